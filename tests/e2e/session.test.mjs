// A real focus session and break in the real program: the clock is clicked, the minute runs out,
// the cat lies across the screen for the break and returns to the very pixels it left, and the
// counted session is in settings.json. Also where the cat window goes at start and after moves.
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    readSettings,
    run,
    screenshot,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';

before(startDesktop);
after(stopDesktop);

const shots = process.env.QUILLORY_SHOTS; // a folder to keep screenshots in, when set

test('a one-minute focus session runs, the break lies across the screen, and the count is kept',
     {timeout: 240000}, async () => {
         const home = freshConfigHome();
         seedSettings(
             home, {store: {'wt-settings': JSON.stringify({focus: 1, short: 1, takeover: true})}});
         const q = startQuillory({configHome: home});
         try {
             const id = await catWindow(20000);
             await pageDrawn(id); // the page's start: a click before it does nothing
             const before = geometry(id);
             assert.equal(before.width, 240);

             // The desk clock is the timer's control: one click starts the focus minute.
             run('xdotool',
                 ['mousemove', String(before.x + 204), String(before.y + 200), 'click', '1']);
             run('xdotool', ['mousemove', '10', '10']);
             if (shots) {
                 await sleep(3000);
                 screenshot(join(shots, 'session-running.png'));
             }

             // The minute ends: the break starts at once and the window covers its whole monitor.
             const stretched = await waitFor(() => {
                 const g = geometry(id);
                 return g.width === 1280 && g.height === 800 && g;
             }, 90000, 'the cat window across the screen');
             assert.deepEqual([stretched.x, stretched.y], [0, 0]);
             if (shots) {
                 await sleep(3000);
                 screenshot(join(shots, 'break-overlay.png'));
             }

             // The page's saves of the counted session travel beside its request to stretch the
             // window. Each store key is its own message and file write: wait until all of them
             // have landed.
             const counted = await waitFor(() => {
                 const s = readSettings(home);
                 const landed = ['wt-history', 'wt-today', 'wt-cycle'].every(
                     (key) => s?.store?.[key] !== undefined);
                 return landed && JSON.parse(s.store['wt-today']).count > 0 && s;
             }, 30000, 'the counted session in settings.json');
             const today = JSON.parse(counted.store['wt-today']);
             assert.equal(today.count, 1);
             assert.equal(today.minutes, 1);
             const history = JSON.parse(counted.store['wt-history']);
             assert.deepEqual(Object.values(history), [{count: 1, minutes: 1}]);
             assert.equal(JSON.parse(counted.store['wt-cycle']), 1);

             // The break minute ends: the window goes back exactly where and as big as it was.
             const restored = await waitFor(() => {
                 const g = geometry(id);
                 return g.width === 240 && g;
             }, 90000, 'the cat window back in place');
             assert.deepEqual([restored.x, restored.y, restored.width, restored.height],
                              [before.x, before.y, before.width, before.height]);
             // The stretched window's last move may be reported after the break has ended; the
             // place it went back to is saved after it.
             await waitFor(() => {
                 const pos = readSettings(home)?.cat_pos;
                 return pos?.[0] === before.x && pos?.[1] === before.y;
             }, 30000, 'the place saved as it was before the break');
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

test('a move by the window manager is saved and the next start puts the cat back there',
     {timeout: 90000}, async () => {
         const home = freshConfigHome();
         seedSettings(home, {});
         let q = startQuillory({configHome: home});
         try {
             const id = await catWindow(20000);
             run('xdotool', ['windowmove', id, '300', '140']);
             await waitFor(() => {
                 const pos = readSettings(home)?.cat_pos;
                 return pos && pos[0] === 300 && pos[1] === 140;
             }, 10000, 'cat_pos [300, 140] in settings.json');
             await q.stop();

             q = startQuillory({configHome: home});
             const again = geometry(await catWindow(20000));
             assert.deepEqual([again.x, again.y], [300, 140]);
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

test('a saved place whose test point is on no monitor lands in the corner', {timeout: 60000},
     async () => {
         // Where the monitor the cat was on is gone: its saved place lies beyond the only screen.
         const home = freshConfigHome();
         seedSettings(home, {cat_pos: [1200, 700]});
         const q = startQuillory({configHome: home});
         try {
             const g = geometry(await catWindow(20000));
             assert.deepEqual([g.x, g.y], [1280 - 260, 800 - 246]);
         } finally {
             await q.stop();
             cleanup(home);
         }
     });
