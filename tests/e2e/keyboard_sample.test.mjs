// The user's own keyboard sound, as large as allowed, in the real program: saving settings from
// the panel keeps the program answering its tray host at once, as it does with no sample. The
// test is the tray host (sni_watcher.py) and asks the item for its tooltip every 20 ms while the
// focus length is changed in the panel, as bench/tray_latency.py does.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {randomBytes} from 'node:crypto';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {createInterface} from 'node:readline';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    panelWindows,
    readSettings,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {registered, startWatcher, watching} from './tray_host.mjs';

const TRAY_LATENCY = fileURLToPath(new URL('../../bench/tray_latency.py', import.meta.url));
// Just under the 8 MiB limit.
const SAMPLE_BYTES = 7.9 * 1024 * 1024;
// The focus length pills 15 and 45 in the panel's Timer page, in the panel's own pixels.
const PILLS = {
    15: [396, 302],
    45: [580, 302]
};

before(startDesktop);
after(stopDesktop);

// A WAV header and noise: the host never looks inside, and noise does not compress in its copies.
function writeSample(home) {
    const header = Buffer.from('RIFF\x24\0\0\0WAVEfmt ', 'latin1');
    writeFileSync(join(home, 'app.quillory.windows', 'keyboard-sample'),
                  Buffer.concat([header, randomBytes(SAMPLE_BYTES - header.length)]));
}

// Asks for the tooltip every 20 ms while `during` runs; resolves to the answers' times in ms.
async function trayLatency(service, during) {
    const asker = spawn('/usr/bin/python3', [TRAY_LATENCY, service, '600', '20'],
                        {stdio: ['ignore', 'pipe', 'ignore']});
    const times = [];
    createInterface({input: asker.stdout}).on('line', (line) => times.push(JSON.parse(line).ms));
    try {
        await waitFor(() => times.length >= 10, 20000, 'the first answers');
        await during();
    } finally {
        asker.kill();
    }
    return times;
}

const focusSaved = (home) => JSON.parse(readSettings(home)?.store?.['wt-settings'] ?? '{}').focus;

for (const withSample of [false, true]) {
    test(`${withSample ? 'a 7.9 MB own keyboard sound' : 'no keyboard sound'}: saves from the ` +
             'panel keep the tray answered at once',
         async (t) => {
             const home = freshConfigHome();
             seedSettings(home, withSample ? {keyboard: 'big.wav'} : {});
             if (withSample) writeSample(home);
             const watcher = startWatcher();
             await watching(watcher);
             const q = startQuillory({configHome: home});
             try {
                 const {service} = await registered(watcher);
                 await catWindow(60000, {alone: false});
                 const panel = await waitFor(() => panelWindows()[0], 60000, 'the panel');
                 // The panel draws its Timer page once the cat page has told its state.
                 await sleep(3000);
                 const times = await trayLatency(service, async () => {
                     for (const minutes of [15, 45, 15, 45, 15, 45]) {
                         const [x, y] = PILLS[minutes];
                         run('xdotool',
                             ['mousemove', '--window', panel, String(x), String(y), 'click', '1']);
                         await waitFor(() => focusSaved(home) === minutes, 20000,
                                       `focus ${minutes} saved`);
                         await sleep(700);
                     }
                 });
                 const longest = Math.max(...times);
                 t.diagnostic(`${times.length} answers, the longest in ${longest.toFixed(0)} ms`);
                 assert.ok(longest < 250, `the tray waited ${longest.toFixed(0)} ms`);
             } finally {
                 await q.stop();
                 await watcher.stop();
                 cleanup(home);
             }
         });
}
