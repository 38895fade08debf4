// The cat's saved place under a window manager that frames a new window slowly: the window sits
// in a frame at the screen's corner for a moment before the frame is moved where the window
// asked to be. That moment is not a move, and must not become the saved place.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    readSettings,
    run,
    seedSettings,
    startQuillory,
    waitFor,
} from './desktop.mjs';

const FRAMING_WM = process.env.QUILLORY_FRAMING_WM ||
                   new URL('../../build/tests/framing_wm', import.meta.url).pathname;
const PAUSE_MS = 3000; // the frame's time at the corner

let manager;

before(async () => {
    manager = spawn(FRAMING_WM, [String(PAUSE_MS)], {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    manager.stdout.on('data', (d) => { out += d; });
    await waitFor(() => out.includes('ready'), 10000, 'the window manager');
});
after(() => manager.kill());

async function endBySigterm(q) {
    q.proc.kill('SIGTERM');
    await q.exited;
}

test('the place the cat was put at survives its framing, and a later move is still saved',
     {timeout: 120000}, async () => {
         const home = freshConfigHome();
         seedSettings(home, {cat_pos: [400, 300]});
         const q = startQuillory({configHome: home, args: ['--autostart']});
         try {
             const cat = await catWindow(60000);
             await waitFor(() => {
                 const g = geometry(cat);
                 return g.viewable && g.x === 400 && g.y === 300;
             }, 30000, 'the framed cat at 400, 300');
             // Whatever the program saved while framed is written before it ends.
             await endBySigterm(q);
             assert.deepEqual(readSettings(home).cat_pos, [400, 300]);

             const again = startQuillory({configHome: home, args: ['--autostart']});
             try {
                 const moved = await catWindow(60000);
                 await waitFor(() => geometry(moved).viewable, 30000, 'the framed cat');
                 run('xdotool', ['windowmove', moved, '320', '150']);
                 await waitFor(() => readSettings(home)?.cat_pos?.[0] === 320, 20000,
                               'the moved place in settings.json');
                 assert.deepEqual(readSettings(home).cat_pos, [320, 150]);
             } finally {
                 await again.stop();
             }
         } finally {
             await q.stop();
             cleanup(home);
         }
     });
