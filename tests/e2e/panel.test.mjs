// The settings panel in WebKitGTK: when it opens, how it comes forward, and its controls pressed
// through the accessibility tree acting on the settings, the cat, the timer and the program.
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {processTree, webProcessCount} from '../../bench/processes.mjs';

import {
    cleanup,
    closeWindow,
    freshConfigHome,
    geometry,
    panelWindows,
    pressButton,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {clickItem, registered, startWatcher, tooltip, watching} from './tray_host.mjs';

after(stopDesktop);

const SHOTS = process.env.QUILLORY_SHOTS || tmpdir();

before(async () => {
    mkdirSync(SHOTS, {recursive: true}); // a fresh build has no pictures folder yet
    await startDesktop();
});

const activeWindow = () => {
    try {
        return String(Number(run('xdotool', ['getactivewindow']).trim()));
    } catch {
        return '';
    }
};
const onePanel = (what) =>
    waitFor(() => panelWindows().length === 1 && panelWindows()[0], 30000, what);
// The program's web processes: the panel's page runs in one of its own.
const webProcesses = (pid) => webProcessCount(processTree(pid));
const storedSettings = (home) => {
    const s = readSettings(home);
    return s && s.store && s.store['wt-settings'] ? JSON.parse(s.store['wt-settings']) : {};
};

test('the panel opens at start, 780 x 540 and titled Quillory, and its presses act',
     {timeout: 240000}, async () => {
         const watcher = startWatcher();
         await watching(watcher);
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home});
         try {
             const {service} = await registered(watcher);
             const panel = await onePanel('the panel at start');
             const [cat] = await waitFor(() => quilloryWindows().length === 1 && quilloryWindows(),
                                         20000, 'the cat');
             const g = geometry(panel);
             assert.deepEqual([g.width, g.height, g.viewable], [780, 540, true]);
             assert.match(run('xprop', ['-id', panel, 'WM_NAME']), /"Quillory"/);

             // Every page, pictured.
             for (const [name, file] of [['Timer', 'timer'], ['Stats', 'stats'],
                                         ['Breaks', 'breaks'], ['Your cat', 'cat'],
                                         ['Sounds', 'sounds'], ['Focus guard', 'guard']]) {
                 pressButton(q.proc.pid, name);
                 await sleep(900);
                 run('import', ['-window', panel, join(SHOTS, `quillory-panel-${file}.png`)]);
             }

             // A daily goal pill lands in settings.json.
             pressButton(q.proc.pid, 'Stats');
             pressButton(q.proc.pid, 'Daily goal 6 sessions');
             await waitFor(() => readSettings(home)?.goal === 6, 30000, 'goal 6 in settings.json');

             // A focus length changes the cat's clock: started, the tray tooltip counts from it.
             pressButton(q.proc.pid, 'Timer');
             pressButton(q.proc.pid, 'Focus 45 minutes');
             await waitFor(() => storedSettings(home).focus === 45, 30000, 'focus 45 stored');
             pressButton(q.proc.pid, 'Start');
             await waitFor(async () => /^Quillory \u00b7 Focus 4[45]:\d\d$/.test(
                               await tooltip(watcher, service)),
                           30000, 'the tooltip counting down from 45 minutes');

             // A coat changes the cat.
             pressButton(q.proc.pid, 'Your cat');
             const before = join(SHOTS, 'quillory-cat-black.png');
             run('import', ['-window', cat, before]);
             pressButton(q.proc.pid, 'Coat Ginger');
             await waitFor(() => storedSettings(home).coat === 'ginger', 30000, 'the ginger coat');
             const ginger = join(SHOTS, 'quillory-cat-ginger.png');
             const colours = (file) => run('convert', [file, '-scale', '1x1!', 'txt:-']);
             await waitFor(() => {
                 run('import', ['-window', cat, ginger]);
                 return colours(before) !== colours(ginger);
             }, 30000, 'the cat to look different');
             run('import', ['-window', panel, join(SHOTS, 'quillory-panel-cat-ginger.png')]);

             // "Show the cat on your desktop" hides the cat window and shows it again.
             pressButton(q.proc.pid, 'Show the cat on your desktop');
             await waitFor(() => quilloryWindows().length === 0, 10000, 'the cat hidden');
             await waitFor(() => readSettings(home)?.cat_hidden === true, 10000,
                           'cat_hidden saved');
             pressButton(q.proc.pid, 'Show the cat on your desktop');
             await waitFor(() => quilloryWindows().length === 1, 10000, 'the cat shown');

             // Quit closes everything and ends with 0.
             pressButton(q.proc.pid, 'Quit Quillory');
             const {code} = await q.exited;
             assert.equal(code, 0);
             assert.deepEqual([...panelWindows(), ...quilloryWindows()], []);
         } finally {
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });

test('the tray icon, its menu and a second launch bring the one panel forward', {timeout: 180000},
     async () => {
         const watcher = startWatcher();
         await watching(watcher);
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home, args: ['--autostart']});
         try {
             const {service} = await registered(watcher);
             await waitFor(() => quilloryWindows().length === 1, 20000, 'the cat');
             await sleep(3000);
             assert.deepEqual(panelWindows(), [], 'no panel with --autostart');
             const catOnly = webProcesses(q.proc.pid);

             // A left click on the tray icon opens it; another brings it back from the taskbar.
             await watcher.request('Activate', {service});
             const panel = await onePanel('the panel from the tray');
             await waitFor(() => webProcesses(q.proc.pid) > catOnly, 10000,
                           'the panel\'s web process');
             run('xdotool', ['windowminimize', '--sync', panel]);
             await waitFor(() => panelWindows().length === 0, 10000, 'the panel minimised');
             await watcher.request('Activate', {service});
             assert.equal(await onePanel('the panel restored'), panel);
             await waitFor(() => activeWindow() === panel, 10000, 'the panel focused');
             // So does the tray menu's entry.
             run('xdotool', ['windowminimize', '--sync', panel]);
             await waitFor(() => panelWindows().length === 0, 10000, 'the panel minimised again');
             await clickItem(watcher, service, 'Settings and stats\u2026');
             assert.equal(await onePanel('the panel from the tray menu'), panel);

             // Closed, a second launch opens it again, and a third only focuses it.
             closeWindow(panel);
             await waitFor(() => panelWindows().length === 0, 10000, 'the panel closed');
             // Its web process does not stay behind.
             await waitFor(() => webProcesses(q.proc.pid) === catOnly, 10000,
                           `${catOnly} web processes again, as before the panel opened`);
             for (let launch = 0; launch < 2; ++launch) {
                 const second = startQuillory({configHome: home});
                 assert.equal((await second.exited).code, 0);
                 const again = await onePanel('the panel from a second launch');
                 await waitFor(() => activeWindow() === again, 10000, 'the panel focused');
                 if (launch === 0) {
                     // Another window on top, so the next launch has to bring it forward.
                     run('xdotool', ['windowactivate', '--sync', quilloryWindows()[0]]);
                 }
             }
             await sleep(1000);
             assert.equal(panelWindows().length, 1, 'one panel');
         } finally {
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });
