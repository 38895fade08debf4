// Keyboard sounds as a user hears them: with the "Classic" set chosen, the cat page decodes its
// clicks and a real key press plays one; with none chosen, the same key press stays silent. The
// program plays into a PulseAudio server of the test's own whose only output is a null sink, and
// the test records that sink's monitor.
import assert from 'node:assert/strict';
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
import {startPulse} from './pulse.mjs';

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

async function startCat(keyboard) {
    const home = freshConfigHome();
    seedSettings(home, {keyboard});
    const q = startQuillory({configHome: home, args: ['--autostart'], env: pulse.env});
    await waitFor(() => quilloryWindows().length >= 1, 20000, 'the cat window');
    await sleep(3000); // the page loads and decodes its clicks
    return {home, q};
}

const pressKeyA = () => run(PRESS_KEYS, ['--key', '38']); // X keycode of A

for (const [keyboard, sounds] of [['builtin:classic', true], [null, false]]) {
    test(`keyboard ${keyboard}: a key press ${sounds ? 'plays one click' : 'stays silent'}`,
         async (t) => {
             const cat = await startCat(keyboard);
             try {
                 const {before: quiet, after: pressed} = await pulse.record(async (mark) => {
                     await sleep(800);
                     mark();
                     pressKeyA();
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
