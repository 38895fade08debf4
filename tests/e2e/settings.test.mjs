// The settings file against what a real desktop does to it: a second Quillory in another session
// on the same folder, SIGTERM right after a change, and a data folder that runs full.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    BIN,
    catBesideTour,
    catWindow,
    cleanup,
    closeWindow,
    failingHome,
    freshConfigHome,
    geometry,
    quilloryWindows,
    readSettings,
    run,
    saveInFlight,
    settingsPath,
    sleep,
    slowSaves,
    startDesktop,
    startQuillory,
    stopDesktop,
    tourWindow,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, startCatWithTray} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

function seed(home, prefs) {
    const dir = join(home, 'app.quillory.windows');
    mkdirSync(dir, {recursive: true});
    writeFileSync(join(dir, 'settings.json'), JSON.stringify({onboarded: true, ...prefs}, null, 2));
    return dir;
}

// Windows titled "Quillory" other than the cat: the message boxes.
const dialogs = (cat) => quilloryWindows().filter((id) => id !== cat);

test(
    'a second Quillory on another session bus finds the folder in use and ends with exit 1',
    {timeout: 90000}, async () => {
        const home = freshConfigHome();
        seed(home, {cat_pos: [500, 300]});
        const first = startQuillory({configHome: home, args: ['--autostart']});
        try {
            const cat = await catWindow(40000);
            // Its own private bus: the single-instance hand-over cannot reach the first one.
            const second = spawn('dbus-run-session', ['--', BIN, '--autostart'], {
                env: {...process.env, XDG_CONFIG_HOME: home},
                stdio: ['ignore', 'pipe', 'pipe'],
            });
            let stderr = '';
            second.stderr.on('data', (d) => { stderr += d; });
            const code = await new Promise((resolve) => second.on('exit', resolve));
            assert.equal(code, 1, stderr);
            assert.match(
                stderr,
                /^Quillory could not start: another Quillory, in another session, is using .*app\.quillory\.windows/m);
            assert.equal(first.proc.exitCode, null, 'the first one still runs');
            assert.deepEqual(quilloryWindows(), [cat], 'no second cat');
            assert.deepEqual(readSettings(home).cat_pos, [500, 300]);
            // The first one still saves.
            run('xdotool', ['windowmove', cat, '320', '150']);
            await waitFor(() => readSettings(home)?.cat_pos?.[0] === 320, 10000,
                          'the first one\'s save');
            assert.deepEqual(readSettings(home).cat_pos, [320, 150]);
        } finally {
            await first.stop();
            cleanup(home);
        }
    });

// On a slow disk the signal comes while the move is still being written: the program ends only
// once it is on disk.
test('SIGTERM while a move is being written ends the program once the place is on disk',
     {timeout: 90000}, async () => {
         const home = freshConfigHome();
         seed(home, {});
         const q = startQuillory({configHome: home, args: ['--autostart'], env: slowSaves()});
         try {
             const cat = await catWindow(40000);
             await pageDrawn(cat); // the page's start
             run('xdotool', ['windowmove', cat, '310', '170']);
             await waitFor(() => saveInFlight(home)?.cat_pos?.[0] === 310, 30000,
                           'the move being written');
             q.proc.kill('SIGTERM');
             assert.notDeepEqual(readSettings(home).cat_pos, [310, 170], 'not on disk yet');
             await q.exited;
             assert.equal(q.proc.signalCode, 'SIGTERM', 'it ends by the signal');
             assert.deepEqual(readSettings(home).cat_pos, [310, 170]);
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

// The issue's own case, a few times over: the change is on disk before a kill that leaves no
// time for any flush, 100 ms after the tray's click was answered.
test('Hide cat is on disk when the program is killed 100 ms after the click', {timeout: 300000},
     async (t) => {
         for (let round = 1; round <= 5; round++) {
             const cat = await startCatWithTray();
             try {
                 await pageDrawn(cat.id);
                 await clickItem(cat.watcher, cat.service, 'Hide cat');
                 await sleep(100);
                 cat.q.proc.kill('SIGKILL');
                 await cat.q.exited;
                 assert.equal(readSettings(cat.home)?.cat_hidden, true, `round ${round}`);
                 t.diagnostic(`round ${round}: hidden on disk`);
             } finally {
                 await cat.stop();
             }
         }
     });

test('a settings file that can be neither read nor kept aside: one message box, and nothing ' +
         'replaces it',
     {timeout: 60000}, async () => {
         const home = freshConfigHome();
         const dir = join(home, 'app.quillory.windows');
         // A folder in the file's place, and a non-empty one where it would be kept aside: even
         // root cannot move it there.
         mkdirSync(join(dir, 'settings.json', 'inside'), {recursive: true});
         mkdirSync(join(dir, 'settings.json.invalid', 'older'), {recursive: true});
         const q = startQuillory({configHome: home, args: ['--autostart']});
         try {
             // Defaults apply, so the tour shows first; closing it starts the cat.
             const tour = await waitFor(tourWindow, 20000, 'the tour window');
             closeWindow(tour);
             const cat = await waitFor(catBesideTour, 20000, 'the cat window');
             await waitFor(() => dialogs(cat).length === 1, 10000, 'the message box');
             run('xdotool', ['windowmove', cat, '330', '180']);
             await sleep(1500);
             // Saving is off for this run: no save fails, so no second box either.
             assert.equal(dialogs(cat).length, 1);
             assert.ok(existsSync(join(dir, 'settings.json', 'inside')));
             assert.ok(existsSync(join(dir, 'settings.json.invalid', 'older')));
             assert.deepEqual(readdirSync(dir).sort(),
                              ['instance.lock', 'settings.json', 'settings.json.invalid']);
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

test('a data folder that cannot be written: one message box, again only after a save worked, ' +
         'and the old file kept',
     {timeout: 120000}, async (t) => {
         const failing = failingHome(t);
         if (!failing) return;
         const {home, folder} = failing;
         const {dir} = folder;
         seed(home, {cat_pos: [400, 300]});
         const q = startQuillory({configHome: home, args: ['--autostart']});
         try {
             const cat = await catWindow(40000);
             // The window at its seeded place, and that place saved: the window manager's first
             // placement may be reported before it.
             const saved = await waitFor(() => {
                 const text = readFileSync(settingsPath(home), 'utf8');
                 const g = geometry(cat);
                 return g.x === 400 && g.y === 300 &&
                        JSON.stringify(JSON.parse(text).cat_pos) === '[400,300]' && text;
             }, 30000, 'the seeded place shown and saved');

             folder.fail();
             run('xdotool', ['windowmove', cat, '350', '200']);
             await waitFor(() => dialogs(cat).length === 1, 10000, 'the message box');
             // More failing saves: no second box while the first save has not worked again.
             run('xdotool', ['windowmove', cat, '360', '210']);
             await sleep(1000);
             run('xdotool', ['windowmove', cat, '370', '220']);
             await sleep(1000);
             assert.equal(dialogs(cat).length, 1);
             assert.equal(readFileSync(settingsPath(home), 'utf8'), saved, 'the old file stays');
             assert.deepEqual(JSON.parse(saved).cat_pos, [400, 300]);
             assert.deepEqual(readdirSync(dir).filter((n) => n.endsWith('.tmp')), []);

             folder.work();
             run('xdotool', ['windowmove', cat, '380', '230']);
             await waitFor(() => readSettings(home)?.cat_pos?.[0] === 380, 10000,
                           'a save that works');

             folder.fail();
             run('xdotool', ['windowmove', cat, '390', '240']);
             await waitFor(() => dialogs(cat).length === 2, 10000, 'a second message box');
             assert.deepEqual(readSettings(home).cat_pos, [380, 230]);
         } finally {
             await q.stop();
             folder.release();
             cleanup(home);
         }
     });
