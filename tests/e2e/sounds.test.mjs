// Keyboard sounds as a user hears them: with the "Classic" set chosen, the cat page decodes its
// clicks and a real key press plays one; with none chosen, the same key press stays silent. The
// program plays into a PulseAudio server of the test's own whose only output is a null sink, and
// the test records that sink's monitor.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    quilloryWindows,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';

const PRESS_KEYS = process.env.QUILLORY_PRESS_KEYS ||
                   new URL('../../build/tests/press_keys', import.meta.url).pathname;
const RATE = 44100;
const SINK = 'quillory_null';

let pulse;
let pulseDir;
let server;

before(async () => {
    await startDesktop();
    pulseDir = mkdtempSync(join(tmpdir(), 'quillory-pulse-'));
    server = `unix:${join(pulseDir, 'native')}`;
    pulse = spawn(
        'pulseaudio',
        [
            '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm=yes',
            '-L', `module-native-protocol-unix auth-anonymous=1 socket=${join(pulseDir, 'native')}`,
            '-L', `module-null-sink sink_name=${SINK} rate=${RATE} channels=1`
        ],
        {
            stdio: 'ignore',
            env: {...process.env, PULSE_RUNTIME_PATH: pulseDir, HOME: pulseDir},
        });
    await waitFor(() => run('pactl', ['--server', server, 'list', 'short', 'sinks']).includes(SINK),
                  10000, 'the PulseAudio server');
});

after(() => {
    if (pulse) pulse.kill();
    stopDesktop();
    rmSync(pulseDir, {recursive: true, force: true});
});

// Records the null sink while `during` runs; resolves to the loudest sample before and after
// its `mark()` call, with how long each part lasted.
async function record(during) {
    const file = join(pulseDir, `rec-${Date.now()}.raw`);
    const rec = spawn(
        'sh',
        [
            '-c', `exec parec --server='${server}' -d ${SINK}.monitor --raw --format=s16le --rate=${
                      RATE} --channels=1 --latency-msec=20 > '${file}'`
        ],
        {stdio: 'ignore'});
    const size = () => statSync(file, {throwIfNoEntry: false})?.size ?? 0;
    await waitFor(() => size() > RATE, 10000, 'the recording'); // half a second is in
    const from = size();
    let at = 0;
    await during(() => { at = size(); });
    rec.kill();
    await new Promise((r) => rec.on('exit', r));
    const bytes = readFileSync(file);
    const peak = (a, b) => {
        let top = 0;
        for (let i = a - (a % 2); i + 1 < b; i += 2)
            top = Math.max(top, Math.abs(bytes.readInt16LE(i)));
        return {peak: top, seconds: (b - a) / 2 / RATE};
    };
    return {before: peak(from, at), after: peak(at, bytes.length)};
}

async function startCat(keyboard) {
    const home = freshConfigHome();
    seedSettings(home, {keyboard});
    const q = startQuillory(
        {configHome: home, args: ['--autostart'], env: {PULSE_SERVER: server, PULSE_SINK: SINK}});
    await waitFor(() => quilloryWindows().length >= 1, 20000, 'the cat window');
    await sleep(3000); // the page loads and decodes its clicks
    return {home, q};
}

const pressKeyA = async () => run(PRESS_KEYS, ['--key', '38']); // X keycode of A

for (const [keyboard, sounds] of [['builtin:classic', true], [null, false]]) {
    test(`keyboard ${keyboard}: a key press ${sounds ? 'plays one click' : 'stays silent'}`,
         async (t) => {
             const cat = await startCat(keyboard);
             try {
                 const {before: quiet, after: pressed} = await record(async (mark) => {
                     await sleep(800);
                     mark();
                     await pressKeyA();
                     await sleep(1200);
                 });
                 t.diagnostic(
                     `peak before ${quiet.peak} over ${quiet.seconds.toFixed(2)} s, ` +
                     `with a key press ${pressed.peak} over ${pressed.seconds.toFixed(2)} s`);
                 assert.ok(quiet.seconds > 0.5 && pressed.seconds > 0.9, 'the sink was recorded');
                 assert.ok(quiet.peak < 200, `silent without a key press (${quiet.peak})`);
                 if (sounds)
                     assert.ok(pressed.peak > 3000, `a click was heard (${pressed.peak})`);
                 else
                     assert.ok(pressed.peak < 200, `no click was heard (${pressed.peak})`);
             } finally {
                 await cat.q.stop();
                 cleanup(cat.home);
             }
         });
}
