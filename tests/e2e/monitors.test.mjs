// A screen that changes size while the program runs, as with xrandr: a cat left on no monitor goes
// to the corner of the one that remains, as at start, and a break in progress covers the screen as
// it now is and returns to a place on it. (Run by ctest on a 1920 x 1080 screen.)
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    readSettings,
    seedSettings,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, registered, startWatcher, watching} from './tray_host.mjs';

const SCREEN_SIZE = process.env.QUILLORY_SCREEN_SIZE ||
                    new URL('../../build/tests/screen_size', import.meta.url).pathname;

before(startDesktop);
after(stopDesktop);

// The monitor becomes `width` x `height` until the returned function gives it its size back.
async function resizeScreen(width, height) {
    const holder =
        spawn(SCREEN_SIZE, [String(width), String(height)], {stdio: ['ignore', 'pipe', 'inherit']});
    let said = '';
    holder.stdout.on('data', (d) => { said += d; });
    await waitFor(() => said.includes('ready'), 10000, `the screen at ${width} x ${height}`);
    const gone = new Promise((resolve) => holder.on('exit', resolve));
    return async () => {
        holder.kill();
        await gone;
    };
}

const place = (g) => `${g.width}x${g.height}+${g.x}+${g.y}`;

async function windowAt(id, expected, what) {
    await waitFor(() => place(geometry(id)) === expected, 15000,
                  `${what} (${expected}, last ${place(geometry(id))})`);
}

test('the cat keeps to the monitor when the screen shrinks, at its desk and during a break',
     {timeout: 240000}, async () => {
         const watcher = startWatcher();
         await watching(watcher);
         const home = freshConfigHome();
         seedSettings(home, {store: {'wt-settings': JSON.stringify({takeover: true})}});
         const q = startQuillory({configHome: home, args: ['--autostart']});
         const restores = [];
         try {
             const {service} = await registered(watcher);
             const id = await catWindow(60000);
             await pageDrawn(id);
             // In the corner of 1920 x 1080: 260 x 246 in from its right and bottom edges.
             await windowAt(id, '240x236+1660+834', 'the cat in its corner');

             // A break, and the screen shrinks under it: the overlay covers the smaller screen,
             // and the cat comes back to the corner of that screen, not to its old place off it.
             await clickItem(watcher, service, 'Skip');
             await windowAt(id, '1920x1080+0+0', 'the break across the screen');
             restores.push(await resizeScreen(1280, 800));
             await windowAt(id, '1280x800+0+0', 'the break across the smaller screen');
             await clickItem(watcher, service, 'Skip');
             await windowAt(id, '240x236+1020+554', 'the cat in the smaller screen\'s corner');
             await waitFor(() => `${readSettings(home).cat_pos}` === '1020,554', 10000,
                           'the new place saved');

             // At its desk, the screen shrinks again: the cat, now off it, goes to its corner.
             restores.push(await resizeScreen(1024, 768));
             await windowAt(id, '240x236+764+522', 'the cat in the corner of 1024 x 768');
             await waitFor(() => `${readSettings(home).cat_pos}` === '764,522', 10000,
                           'its place on the smaller screen saved');
         } finally {
             for (const restore of restores.reverse())
                 await restore();
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });
