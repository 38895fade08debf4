// Keyboard sounds as a user hears them: with the "Classic" set or a sound file of the user's own
// chosen, the cat page decodes its clicks and a real key press plays one; with none chosen, the
// same key press stays silent. The
// program plays into a PulseAudio server of the test's own whose only output is a null sink, and
// the test records that sink's monitor.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {
    catWindow,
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
import {pageDrawn} from './frames.mjs';
import {squareWav, startPulse} from './pulse.mjs';

const PRESS_KEYS = process.env.QUILLORY_PRESS_KEYS ||
                   new URL('../../build/tests/press_keys', import.meta.url).pathname;

let pulse;

before(async () => {
    await startDesktop();
    pulse = await startPulse();
});

after(() => {
    if (pulse) pulse.stop();
    stopDesktop();
});

// A loud 0.1 s click as a WAV file: 16-bit mono at 44.1 kHz, a square wave at 1 kHz.
const clickWav = () => squareWav({frames: 4410, hz: 1000, amplitude: 20000});

async function startCat(keyboard) {
    const home = freshConfigHome();
    seedSettings(home, {keyboard});
    if (keyboard === 'click.wav')
        writeFileSync(join(home, 'app.quillory.windows', 'keyboard-sample'), clickWav());
    const q = startQuillory({configHome: home, args: ['--autostart'], env: pulse.env});
    const id = await catWindow(30000, {alone: false});
    // The page has drawn its scene: it has loaded, and its clicks are decoding.
    await pageDrawn(id);
    return {home, q};
}

const pressKeyA = () => run(PRESS_KEYS, ['--key', '38']); // X keycode of A

for (const [keyboard, sounds] of [['builtin:classic', true], ['click.wav', true], [null, false]]) {
    test(`keyboard ${keyboard}: key presses ${sounds ? 'play clicks' : 'stay silent'}`, async (
                                                                                            t) => {
        const cat = await startCat(keyboard);
        try {
            const {before: quiet, after: pressed} = await pulse.record(async (mark, peak) => {
                await sleep(800);
                mark();
                // Presses a second apart: a slow machine may still be decoding the clicks at the
                // first ones. With a keyboard sound they go on until one is heard (or for a
                // minute); without one, five presses must all stay silent.
                for (let i = 0; i < (sounds ? 60 : 5) && !(sounds && peak() > 3000); i++) {
                    pressKeyA();
                    await sleep(1000);
                }
            });
            t.diagnostic(`peak before ${quiet.peak} over ${quiet.seconds.toFixed(2)} s, ` +
                         `with key presses ${pressed.peak} over ${pressed.seconds.toFixed(2)} s`);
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

const TABBED_WINDOW = fileURLToPath(new URL('./tabbed_window.py', import.meta.url));

// The names on the test's own session bus.
function busNames() {
    const out = run('gdbus', [
        'call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
        '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.ListNames'
    ]);
    return [...out.matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

const mediaPlayers = () => busNames().filter((n) => n.startsWith('org.mpris.MediaPlayer2'));

// A test swat at start-up plays the cat's warning meow, its hiss and its recorded "no no"; a
// desktop would list a program that registers an MPRIS name among its media controls. Still to
// do: WebKitGTK 2.50 registers one for any page whose audio plays, through a media element or
// through Web Audio alike, so the page alone cannot keep the name off the bus.
test('the cat\u2019s sounds leave no media player on the session bus',
     {todo: 'the engine registers a media player for Web Audio too'}, async (t) => {
         const front =
             spawn('/usr/bin/python3', [TABBED_WINDOW], {stdio: ['pipe', 'ignore', 'ignore']});
         await waitFor(
             () =>
                 run('xdotool', ['search', '--onlyvisible', '--name', 'Tabbed test window']).trim(),
             20000, 'a window in front');
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory(
             {configHome: home, args: ['--autostart', '--test-swat'], env: pulse.env});
         try {
             assert.deepEqual(mediaPlayers(), [], 'none before the program');
             const {after: swat} = await pulse.record(async (mark) => {
                 mark();
                 await catWindow(60000, {alone: false});
                 // The swat's overlay comes and goes; its "no no" plays as the cat comes back.
                 await waitFor(() => quilloryWindows().length === 2, 60000,
                               'the swat\u2019s overlay');
                 await waitFor(() => quilloryWindows().length === 1, 60000, 'the swat\u2019s end');
                 await sleep(2500);
             });
             t.diagnostic(`loudest sample during the swat: ${swat.peak}`);
             assert.ok(swat.peak > 3000, `the swat was heard (${swat.peak})`);
             assert.deepEqual(mediaPlayers(), []);
         } finally {
             await q.stop();
             front.kill();
             cleanup(home);
         }
     });
