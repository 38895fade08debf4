// The guard's tap closes only what it should, in the real program: a stand-in browser
// (fake_browser.py) whose accessibility the test can make slow at the moment the paw lands, and
// the user acting meanwhile. The keys never follow the user to another program or to a harmless
// tab they moved to, and a pause during the reach closes nothing. A message box open during the
// reach stays in view over the arm.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {copyFileSync, mkdtempSync, realpathSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createInterface} from 'node:readline';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {
    catWindow,
    cleanup,
    failingHome,
    freshConfigHome,
    geometry,
    picture,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    sleep,
    startAccessibilityBus,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {streamFrames} from './frame_stream.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, menu, registered, startWatcher} from './tray_host.mjs';

const FAKE_BROWSER = fileURLToPath(new URL('./fake_browser.py', import.meta.url));
const TABBED_WINDOW = fileURLToPath(new URL('./tabbed_window.py', import.meta.url));

let accessibilityBus;
// A folder holding Debian's Python under a browser's name: the guard knows browsers by the name
// of their executable.
let browserDir;

before(async () => {
    await startDesktop();
    accessibilityBus = await startAccessibilityBus();
    browserDir = mkdtempSync(join(tmpdir(), 'quillory-browser-'));
    copyFileSync(realpathSync('/usr/bin/python3'), join(browserDir, 'chromium'));
});

after(async () => {
    if (accessibilityBus) accessibilityBus.kill();
    if (browserDir) rmSync(browserDir, {recursive: true, force: true});
    stopDesktop();
});

const windowNamed = (pattern) => {
    try {
        return run('xdotool', ['search', '--onlyvisible', '--name', pattern]).trim().split('\n')[0];
    } catch {
        return undefined; // xdotool exits 1 when nothing matches
    }
};

const activate = (id) => run('xdotool', ['windowactivate', '--sync', id]);

// A program of the test's, printing one JSON line per event: `next(p)` waits for the first message
// after the last one taken that `p` accepts; `said(p)` tells whether any message so far does.
async function startProgram(command, args, title, env = {}) {
    const proc = spawn(command, args, {
        env: {...process.env, NO_AT_BRIDGE: '1', ...env},
        stdio: ['pipe', 'pipe', 'inherit'],
    });
    const messages = [];
    createInterface({input: proc.stdout}).on('line', (line) => messages.push(JSON.parse(line)));
    let seen = 0;
    const next = (accept, what, ms = 30000) => waitFor(() => {
        const index = messages.findIndex((m, i) => i >= seen && accept(m));
        if (index < 0) return undefined;
        seen = index + 1;
        return messages[index];
    }, ms, what);
    await next((m) => m.ready, `${title} to start`);
    const id = await waitFor(() => windowNamed(`^${title}$`), 30000, `${title} on screen`);
    return {
        id,
        next,
        said: (accept) => messages.some(accept),
        send: (line) => proc.stdin.write(`${line}\n`),
        stop: () => proc.kill(),
    };
}

// The browser: a listed site in its address bar and in its title, so that it is a distraction
// even when its address bar does not answer in time.
const startBrowser = () => startProgram(
    join(browserDir, 'chromium'),
    [FAKE_BROWSER, 'Distracting videos', 'https://www.distracting.test/watch', 'Videos', 'Notes'],
    'Distracting videos');

// The user's other program: tabs of its own that Ctrl+W would close.
const startOtherProgram = () =>
    startProgram('/usr/bin/python3', [TABBED_WINDOW], 'Tabbed test window');

// Quillory in strict style, started at login (no panel), with its tray item registered with a
// tray host of its own; `stop` ends both. `prefs` go into its settings beside the guard's; a
// failing `folder` (failingHome) is its data folder, released before the folder is removed.
async function startGuarded({prefs = {}, home = freshConfigHome(), folder} = {}) {
    seedSettings(home, {swat_style: 'strict', sites: ['distracting.test'], ...prefs});
    const watcher = startWatcher();
    const q = startQuillory({configHome: home, args: ['--autostart']});
    const {service} = await registered(watcher);
    const cat = await catWindow(60000);
    const stop = async () => {
        await q.stop();
        await watcher.stop();
        if (folder) folder.release();
        cleanup(home);
    };
    return {home, cat, watcher, service, stop};
}

// Starts a focus session from the tray, as a user does, and waits until the tray says it runs.
async function startFocus(watcher, service) {
    // One choice is enough: a Start chosen before the page is up waits for it.
    await clickItem(watcher, service, 'Start');
    await waitFor(async () => (await menu(watcher, service))[0] === 'Pause', 60000,
                  'the focus session to run');
}

const overlayShown = () => quilloryWindows().length === 2;

test('Ctrl+W never follows the user to another program while the browser is slow to answer',
     {timeout: 300000}, async () => {
         const other = await startOtherProgram();
         const browser = await startBrowser();
         const {home, watcher, service, stop} = await startGuarded();
         try {
             activate(browser.id);
             await startFocus(watcher, service);
             await waitFor(overlayShown, 60000, 'the reach overlay');
             // The paw's tap reads the address bar once more before the keys: that read is the
             // slow one, and the user brings their other program to the front meanwhile.
             browser.send('stall 6');
             await browser.next((m) => m.stalling, 'the tap\'s look at the address bar', 60000);
             activate(other.id);
             await waitFor(() => readSettings(home).swats === 1, 30000,
                           'the swat counted in settings.json');
             await waitFor(() => !overlayShown(), 30000, 'the overlay gone');
             await sleep(2000); // longer than the look may take, for a key it should not send
             assert.ok(!other.said((m) => m.closed),
                       'the other program\'s tab was closed by keys meant for the browser');
             assert.ok(!browser.said((m) => m.closed), 'the browser was not in front any more');
         } finally {
             await stop();
             browser.stop();
             other.stop();
         }
     });

test('a tab switch while the browser is slow to answer closes neither tab', {timeout: 300000},
     async () => {
         const browser = await startBrowser();
         const {home, watcher, service, stop} = await startGuarded();
         try {
             activate(browser.id);
             await startFocus(watcher, service);
             await waitFor(overlayShown, 60000, 'the reach overlay');
             // The tap's look at the address bar is held back for half a second, within the
             // guard's bound, and the user moves to a harmless tab of the same window meanwhile:
             // the title read before the look still names the listed site, the tab now shown
             // does not.
             browser.send('stall 0.5 https://docs.example.org/d/1 Quarterly report - Docs');
             await browser.next((m) => m.switched === 'Notes', 'the switch to the other tab',
                                60000);
             await waitFor(() => readSettings(home).swats === 1, 30000,
                           'the swat counted in settings.json');
             await waitFor(() => !overlayShown(), 30000, 'the overlay gone');
             await sleep(2000); // longer than the look may take, for a key it should not send
             assert.ok(!browser.said((m) => m.closed), 'the tab the user moved to was closed');
         } finally {
             await stop();
             browser.stop();
         }
     });

test('a pause while the cat reaches over closes nothing and counts nothing', {timeout: 300000},
     async () => {
         const browser = await startBrowser();
         const {home, watcher, service, stop} = await startGuarded();
         try {
             activate(browser.id);
             await startFocus(watcher, service);
             await waitFor(overlayShown, 60000, 'the reach overlay');
             // A slow browser gives the pause the longest way to the tap.
             browser.send('stall 6');
             await clickItem(watcher, service, 'Pause');
             await waitFor(async () => (await menu(watcher, service))[0] === 'Resume', 30000,
                           'the session paused');
             await waitFor(() => !overlayShown(), 30000, 'the reach ended');
             // Long enough for a tap that had already begun its slow look to have acted.
             await sleep(3000);
             assert.ok(!browser.said((m) => m.closed), 'a tab was closed after the pause');
             assert.equal(readSettings(home).swats ?? 0, 0, 'a swat was counted after the pause');
         } finally {
             await stop();
             browser.stop();
         }
     });

// Which sides of the rectangle [x, y, width, height] inside a picture `size` wide differ from
// `before` in `now` (RGB bytes): a set of 'left', 'right', 'top', 'bottom'.
function sidesChanged(before, now, size, [x, y, width, height]) {
    const sides = new Set();
    for (let row = 0; row < size[1]; row++) {
        for (let column = 0; column < size[0]; column++) {
            const i = (row * size[0] + column) * 3;
            if (before[i] === now[i] && before[i + 1] === now[i + 1] &&
                before[i + 2] === now[i + 2])
                continue;
            if (column < x) sides.add('left');
            if (column >= x + width) sides.add('right');
            if (row < y) sides.add('top');
            if (row >= y + height) sides.add('bottom');
        }
    }
    return sides;
}

// The part [x, y, width, height] of an RGB picture `size` wide.
function crop(bytes, size, [x, y, width, height]) {
    const part = Buffer.alloc(width * height * 3);
    for (let row = 0; row < height; row++)
        bytes.copy(part, row * width * 3, ((y + row) * size[0] + x) * 3,
                   ((y + row) * size[0] + x + width) * 3);
    return part;
}

test('a message box open while the cat reaches over stays in view over the arm', {timeout: 300000},
     async (t) => {
         const failing = failingHome(t);
         if (!failing) return;
         const {home, folder} = failing;
         // The cat at the bottom right, the browser small in the top left corner: the arm
         // crosses the middle of the screen, where a box without an owner opens.
         const browser = await startBrowser();
         run('xdotool',
             ['windowsize', browser.id, '400', '300', 'windowmove', browser.id, '0', '0']);
         const {cat, watcher, service, stop} =
             await startGuarded({prefs: {cat_pos: [1000, 540]}, home, folder});
         let frames;
         try {
             await pageDrawn(cat);
             run('xdotool', ['windowmove', cat, '1010', '540']);
             await waitFor(() => readSettings(home)?.cat_pos?.[0] === 1010, 15000, 'a save');
             folder.fail();
             run('xdotool', ['windowmove', cat, '1000', '540']);
             const box = await waitFor(() => quilloryWindows().find((id) => id !== cat), 30000,
                                       'the box that says the save failed');
             activate(browser.id);
             run('xdotool', ['mousemove', '5', '5']);
             // The box as it draws itself once it has settled behind the browser's focus.
             const own = await waitFor(async () => {
                 const first = picture(box);
                 await sleep(500);
                 return first.equals(picture(box)) && first;
             }, 15000, 'the box settled');

             // The screen over the box and a margin around it, from before the reach until it
             // is over: the box always whole, and the arm seen at two sides of it at once.
             const b = geometry(box);
             const margin = 40;
             const around =
                 [b.x - margin, b.y - margin, b.width + 2 * margin, b.height + 2 * margin];
             const size = [around[2], around[3]];
             const inside = [margin, margin, b.width, b.height];
             let first;
             let covered = 0;
             let across = 0;
             let seen = 0;
             frames = streamFrames('root', around, ({bytes}) => {
                 if (!first) first = Buffer.from(bytes);
                 seen++;
                 if (!crop(bytes, size, inside).equals(own)) covered++;
                 if (sidesChanged(first, bytes, size, inside).size >= 2) across++;
             });
             await waitFor(() => seen > 0, 15000, 'the first picture of the screen');
             await startFocus(watcher, service);
             // The swat's count is not saved, and says nothing more: one box is enough.
             await waitFor(() => quilloryWindows().length === 3, 60000, 'the reach overlay');
             await waitFor(() => browser.said((m) => m.closed), 30000, 'the tab closed');
             await waitFor(() => quilloryWindows().length === 2, 30000, 'the overlay gone');
             await frames.stop();
             assert.ok(across > 0, 'the arm never crossed the box');
             assert.equal(covered, 0, `${covered} of ${seen} pictures show something over the box`);
         } finally {
             if (frames) await frames.stop();
             await stop();
             browser.stop();
         }
     });
