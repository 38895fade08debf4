// Under a plainer window manager than most (tests/e2e/framing_wm.cpp). It frames a new window
// slowly: the window sits in a frame at the screen's corner for a moment before the frame is moved
// where the window asked to be. That moment is not a move, and must not become the saved place.
// And it never chooses a window for the keyboard: where the keyboard goes after a break is the
// program's choice alone.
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
    startKeyWindow,
    startQuillory,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, menu, startCatWithTray} from './tray_host.mjs';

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

// The window with the keyboard focus, as the X server says: 0 for none, 1 for whatever lies under
// the pointer (PointerRoot), else the id of a window or of one of its own inner windows.
function focusWindow() {
    const out = run('xdotool', ['getwindowfocus', '-f']).trim();
    return Number(out);
}

// Whether window `id` or one of its inner windows has the keyboard.
function hasKeyboard(id) {
    const focus = focusWindow();
    if (focus === Number(id)) return true;
    if (focus <= 1) return false;
    return run('xwininfo', ['-children', '-id', String(focus)])
        .includes(`Parent window id: 0x${Number(id).toString(16)}`);
}

// The desktop's own choice is none here: after a break the keyboard goes to the topmost window of
// another program, or, with none, to no window. Never to whatever lies under the pointer: the cat,
// where a Space starts the timer.
test('after a break the keyboard goes to the topmost window of another program, or to none, and ' +
         'never to the cat under the pointer',
     {timeout: 240000}, async () => {
         const cat = await startCatWithTray(
             {cat_pos: [600, 300], store: {'wt-settings': JSON.stringify({takeover: true})}});
         const keys = await startKeyWindow({activate: false});
         try {
             await pageDrawn(cat.id);
             await waitFor(() => geometry(String(keys.id)).viewable, 30000, 'the typing window');
             const click = async (label) => {
                 await waitFor(async () => (await menu(cat.watcher, cat.service)).includes(label),
                               30000, `${label} in the tray's menu`);
                 await clickItem(cat.watcher, cat.service, label);
             };
             const aBreak = async (when) => {
                 await click('Skip');
                 await waitFor(() => hasKeyboard(cat.id), 30000,
                               `the stretched cat with the keyboard ${when}`);
                 await click('Skip');
                 await waitFor(() => {
                     const g = geometry(cat.id);
                     return g.width === 240 && g.x === 600 && g.y === 300 && !hasKeyboard(cat.id);
                 }, 30000, `the cat back at its desk without the keyboard ${when}`);
                 // The pointer over the cat: what it types into is what gets the keys.
                 run('xdotool', ['mousemove', '720', '418']);
             };

             run('xdotool', ['windowfocus', '--sync', String(keys.id)]);
             await aBreak('with the typing window open');
             run('xdotool', ['type', '--delay', '40', 'ok so ']);
             await waitFor(() => keys.text() === 'ok so ', 30000, '"ok so " typed');
             assert.equal((await menu(cat.watcher, cat.service))[0], 'Start',
                          'the timer untouched');

             keys.proc.kill();
             await waitFor(() => {
                 try {
                     geometry(String(keys.id));
                     return false;
                 } catch {
                     return true; // no such window
                 }
             }, 15000, 'the typing window gone');
             await aBreak('with no other window');
             assert.equal(focusWindow(), 0, 'the keyboard with no window');
         } finally {
             keys.proc.kill();
             await cat.stop();
         }
     });
