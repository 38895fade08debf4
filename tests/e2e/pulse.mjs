// A PulseAudio server of the test's own whose only output is a null sink: programs started with
// its `env` play into it, and its monitor can be recorded. Nothing reaches a real sound card.
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {run, waitFor} from './desktop.mjs';

export const RATE = 44100;
const SINK = 'quillory_null';

export async function startPulse() {
    const dir = mkdtempSync(join(tmpdir(), 'quillory-pulse-'));
    const socket = join(dir, 'native');
    const server = `unix:${socket}`;
    const daemon = spawn(
        'pulseaudio',
        [
            '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm=yes',
            '-L', `module-native-protocol-unix auth-anonymous=1 socket=${socket}`, '-L',
            `module-null-sink sink_name=${SINK} rate=${RATE} channels=1`
        ],
        {stdio: 'ignore', env: {...process.env, PULSE_RUNTIME_PATH: dir, HOME: dir}});
    const pactl = (...args) => run('pactl', ['--server', server, ...args]);
    await waitFor(() => pactl('list', 'short', 'sinks').includes(SINK), 10000,
                  'the PulseAudio server');
    return {
        // For the environment of a program that is to play into the sink.
        env: {PULSE_SERVER: server, PULSE_SINK: SINK},
        // The streams playing into the sink now, and how many of them are corked (paused).
        streams() {
            const text = pactl('list', 'sink-inputs');
            return {
                open: (text.match(/^Sink Input #/gm) || []).length,
                corked: (text.match(/^\s*Corked: yes/gm) || []).length,
            };
        },
        // Records the sink while `during` runs; resolves to the loudest sample before and after
        // its `mark()` call, with how long each part lasted and the pitch of what was loud (the
        // sign changes a second among samples louder than 2000, halved). Its second argument
        // tells the loudest sample since the mark so far.
        async record(during) {
            const file = join(dir, `rec-${Date.now()}.raw`);
            const rec = spawn(
                'sh',
                [
                    '-c',
                    `exec parec --server='${server}' -d ${SINK}.monitor --raw --format=s16le ` +
                        `--rate=${RATE} --channels=1 --latency-msec=20 > '${file}'`
                ],
                {stdio: 'ignore'});
            const size = () => statSync(file, {throwIfNoEntry: false})?.size ?? 0;
            await waitFor(() => size() > RATE, 10000, 'the recording'); // half a second is in
            const from = size();
            let at = 0;
            const peak = (bytes, a, b) => {
                let top = 0;
                let loud = 0;
                let changes = 0;
                let sign = 0;
                for (let i = a - (a % 2); i + 1 < b; i += 2) {
                    const v = bytes.readInt16LE(i);
                    top = Math.max(top, Math.abs(v));
                    if (Math.abs(v) <= 2000) continue;
                    loud++;
                    if (sign && Math.sign(v) !== sign) changes++;
                    sign = Math.sign(v);
                }
                return {
                    peak: top,
                    seconds: (b - a) / 2 / RATE,
                    pitch: loud ? changes / 2 / (loud / RATE) : 0
                };
            };
            const peakSoFar = () => {
                const bytes = readFileSync(file);
                return peak(bytes, at, bytes.length).peak;
            };
            await during(() => { at = size(); }, peakSoFar);
            rec.kill();
            await new Promise((r) => rec.on('exit', r));
            const bytes = readFileSync(file);
            rmSync(file);
            return {before: peak(bytes, from, at), after: peak(bytes, at, bytes.length)};
        },
        stop() {
            daemon.kill();
            rmSync(dir, {recursive: true, force: true});
        },
    };
}

// A 16-bit mono WAV file at RATE of `frames` frames, a square wave of `hz` at `amplitude` for the
// first `toneFrames` of them and silence after.
export function squareWav({frames, hz, amplitude, toneFrames = frames}) {
    const wav = Buffer.alloc(44 + frames * 2);
    wav.write('RIFF', 0, 'latin1');
    wav.writeUInt32LE(36 + frames * 2, 4);
    wav.write('WAVEfmt ', 8, 'latin1');
    wav.writeUInt32LE(16, 16);
    wav.writeUInt16LE(1, 20);
    wav.writeUInt16LE(1, 22);
    wav.writeUInt32LE(RATE, 24);
    wav.writeUInt32LE(RATE * 2, 28);
    wav.writeUInt16LE(2, 32);
    wav.writeUInt16LE(16, 34);
    wav.write('data', 36, 'latin1');
    wav.writeUInt32LE(frames * 2, 40);
    const half = RATE / hz / 2;
    for (let i = 0; i < toneFrames; i++)
        wav.writeInt16LE(Math.floor(i / half) % 2 ? amplitude : -amplitude, 44 + i * 2);
    return wav;
}
