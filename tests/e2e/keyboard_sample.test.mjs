// The user's own keyboard sound, as large as allowed, in the real program: the sample reaches the
// cat page and is what a key press plays, after saves from the panel (each gives the cat window
// its start script anew) and after the page's process died and the page was loaded again. The
// program plays into a PulseAudio server of the test's own; the test records it and tells the
// sample by its pitch. How long the saves keep the program from answering is a figure of
// bench/sample_stall.mjs, not a test.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    pressButton,
    readSettings,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
    webProcess,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {RATE, squareWav, startPulse} from './pulse.mjs';

const PRESS_KEYS = process.env.QUILLORY_PRESS_KEYS ||
                   new URL('../../build/tests/press_keys', import.meta.url).pathname;
const pressKeyA = () => run(PRESS_KEYS, ['--key', '38']); // X keycode of A

// Just under the 8 MiB limit: a tone of TONE_HZ for 0.2 s, then silence. The player plays it at
// 0.96 to 1.04 times its speed.
const SAMPLE_BYTES = Math.floor(7.9 * 1024 * 1024);
const TONE_HZ = 600;

let pulse;

before(async () => {
    await startDesktop();
    pulse = await startPulse();
});

after(() => {
    if (pulse) pulse.stop();
    stopDesktop();
});

// SAMPLE_BYTES of WAV at the sink's rate, its tone a square wave.
const toneWav = () => squareWav(
    {frames: (SAMPLE_BYTES - 44) / 2, hz: TONE_HZ, amplitude: 16000, toneFrames: RATE / 5});

async function startWithSample(args) {
    const home = freshConfigHome();
    seedSettings(home, {keyboard: 'big.wav'});
    writeFileSync(join(home, 'app.quillory.windows', 'keyboard-sample'), toneWav());
    const q = startQuillory({configHome: home, args, env: pulse.env});
    const id = await catWindow(60000, {alone: false});
    await pageDrawn(id);
    return {home, q};
}

// Presses a key a second apart until the sink plays something loud (a slow machine may still be
// decoding the sample at the first ones), for a minute at most; then it must be the sample's tone.
async function keyPlaysTheSample(t, when) {
    const {after: heard} = await pulse.record(async (mark, peak) => {
        await sleep(500);
        mark();
        for (let i = 0; i < 60 && peak() <= 3000; i++) {
            pressKeyA();
            await sleep(1000);
        }
    });
    t.diagnostic(`${when}: loudest ${heard.peak}, pitch ${heard.pitch.toFixed(0)} Hz`);
    assert.ok(heard.peak > 3000, `${when}: a key press was heard (${heard.peak})`);
    assert.ok(Math.abs(heard.pitch - TONE_HZ) < TONE_HZ * 0.08,
              `${when}: what was heard is the sample (${heard.pitch.toFixed(0)} Hz)`);
}

const focusSaved = (home) => JSON.parse(readSettings(home)?.store?.['wt-settings'] ?? '{}').focus;

test('a 7.9 MB own keyboard sound is what key presses play, before and after saves from the panel',
     {timeout: 300000}, async (t) => {
         const cat = await startWithSample([]);
         try {
             await keyPlaysTheSample(t, 'at start');
             for (const minutes of [15, 45, 15]) {
                 // The panel's Timer page, where it opens, once it shows the lengths.
                 pressButton(cat.q.proc.pid, `Focus ${minutes} minutes`);
                 await waitFor(() => focusSaved(cat.home) === minutes, 20000,
                               `focus ${minutes} saved`);
             }
             await keyPlaysTheSample(t, 'after three saves');
         } finally {
             await cat.q.stop();
             cleanup(cat.home);
         }
     });

test('after the cat page\'s process died, the page loaded again plays the own keyboard sound',
     {timeout: 300000}, async (t) => {
         const cat = await startWithSample(['--autostart']);
         try {
             await keyPlaysTheSample(t, 'at start');
             const dying = webProcess(cat.q.proc.pid);
             assert.ok(dying, 'the web process');
             process.kill(dying, 'SIGKILL');
             await waitFor(() => {
                 const p = webProcess(cat.q.proc.pid);
                 return p && p !== dying;
             }, 30000, 'a new web process');
             await keyPlaysTheSample(t, 'after the reload');
         } finally {
             await cat.q.stop();
             cleanup(cat.home);
         }
     });
