// How long saves from the settings panel keep the program's main thread from answering its tray
// host while the user's own keyboard sound is as large as allowed: the tray's tooltip is asked for
// every 20 ms (bench/tray_latency.py), as a tray host may, while the focus length is changed in the
// panel N times, first with no keyboard sound (the reference), then with a 7.9 MB sample.
//
//   node bench/sample_stall.mjs [BUILD_DIR] [--saves N]     (BUILD_DIR defaults to build/; N = 12)
//
// Prints the replies' longest, 99th percentile and median times in each run, and the ratio of the
// longest with the sample to the longest in the reference. Each save gives the cat window its start
// script anew, which must not carry the sample. The sample is a WAV header and noise: the host
// never looks inside it, and noise does not compress in its copies.
import {spawn} from 'node:child_process';
import {randomBytes} from 'node:crypto';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    pressButton,
    readSettings,
    seedSettings,
    sleep,
    startQuillory,
    waitFor
} from '../tests/e2e/desktop.mjs';
import {registered, startWatcher, watching} from '../tests/e2e/tray_host.mjs';

import {buildDir, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';

const LATENCY = fileURLToPath(new URL('./tray_latency.py', import.meta.url));
const SAMPLE_BYTES = Math.floor(7.9 * 1024 * 1024);

function writeSample(home) {
    const header = Buffer.from('RIFF\x24\0\0\0WAVEfmt ', 'latin1');
    writeFileSync(join(home, 'app.quillory.windows', 'keyboard-sample'),
                  Buffer.concat([header, randomBytes(SAMPLE_BYTES - header.length)]));
}

const focusSaved = (home) => JSON.parse(readSettings(home)?.store?.['wt-settings'] ?? '{}').focus;

// Asks for the tooltip every 20 ms while `during` runs; resolves to the replies' times in ms.
async function trayReplies(service, during) {
    const asker = spawn('/usr/bin/python3', [LATENCY, service, '3600', '20'],
                        {stdio: ['ignore', 'pipe', 'ignore']});
    const times = [];
    createInterface({input: asker.stdout}).on('line', (line) => times.push(JSON.parse(line).ms));
    try {
        await waitFor(() => times.length >= 10, 20000, 'the first replies');
        await during();
    } finally {
        asker.kill();
    }
    return times;
}

// One run of Quillory with the panel open: the replies during `saves` saves of the focus length.
async function measure(build, withSample, saves) {
    const home = freshConfigHome();
    seedSettings(home, withSample ? {keyboard: 'big.wav'} : {});
    if (withSample) writeSample(home);
    const watcher = startWatcher();
    await watching(watcher);
    const q = startQuillory({configHome: home, bin: join(build, 'quillory')});
    try {
        const {service} = await registered(watcher);
        await catWindow(60000, {alone: false});
        // The panel's Timer page, where it opens, once it shows the lengths.
        pressButton(q.proc.pid, 'Focus 45 minutes');
        await waitFor(() => focusSaved(home) === 45, 20000, 'the first save');
        await sleep(2000);
        return await trayReplies(service, async () => {
            for (let i = 0; i < saves; i++) {
                const minutes = i % 2 ? 45 : 15;
                pressButton(q.proc.pid, `Focus ${minutes} minutes`);
                await waitFor(() => focusSaved(home) === minutes, 20000, `focus ${minutes} saved`);
                await sleep(700);
            }
        });
    } finally {
        await q.stop();
        await watcher.stop();
        cleanup(home);
    }
}

function summary(label, times) {
    const ms = [...times].sort((a, b) => a - b);
    const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
    return [label, ms.length, ms.at(-1).toFixed(0), at(0.99).toFixed(0), at(0.5).toFixed(1)];
}

async function main() {
    const build = buildDir();
    const saves = option('--saves', 12);
    const reference = await measure(build, false, saves);
    const sample = await measure(build, true, saves);
    console.log(table([
        [
            `replies to a tray host during ${saves} saves`, 'replies', 'longest ms', 'p99 ms',
            'median ms'
        ],
        summary('no keyboard sound (reference)', reference),
        summary('a 7.9 MB own keyboard sound', sample),
    ]));
    console.log(`longest with the sample / longest in the reference: ${
        (Math.max(...sample) / Math.max(...reference)).toFixed(2)}`);
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
