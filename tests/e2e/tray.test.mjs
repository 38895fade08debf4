// The tray as a desktop's tray host sees it over D-Bus: this test is the StatusNotifierWatcher
// (sni_watcher.py) and reads and clicks the item the program registers with it.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    listControls,
    property,
    readSettings,
    run,
    seedSettings,
    setAccessibility,
    sleep,
    startAccessibilityBus,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {
    clickItem,
    menu,
    registered,
    startCatWithTray,
    startWatcher,
    tooltip,
    watching
} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

// Start is chosen as soon as the item registers, while the cat page is most likely still loading,
// as a user at login on a busy machine would: the timer starts once the page is up.
test('the tray registers, shows the timer in its tooltip, and its menu drives the program',
     async (t) => {
         const watcher = startWatcher();
         await watching(watcher);
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home});
         try {
             const {service} = await registered(watcher);
             const registeredAt = Date.now();
             // The menu as it is created, and its Start chosen at once.
             const entries = await watcher.request('layout', {service});
             await watcher.request('click', {service, item: entries[0].id});
             t.diagnostic(`Start chosen ${Date.now() - registeredAt} ms after the item registered`);
             assert.deepEqual(entries.map((e) => (e.type === 'separator' ? '---' : e.label)), [
                 'Start', 'Hide cat', 'Skip', '---', 'Settings and stats\u2026', '---',
                 'Quit Quillory'
             ]);
             const first = await waitFor(async () => {
                 const text = await tooltip(watcher, service);
                 return /^Quillory \u00b7 Focus 2[45]:\d\d$/.test(text) && text;
             }, 60000, 'the running timer in the tooltip');

             assert.equal(service, `org.kde.StatusNotifierItem-${q.proc.pid}-1`);
             const get = (prop) => watcher.request('get', {service, prop});
             assert.equal(await get('Id'), 'main');
             assert.equal(await get('Title'), 'Quillory');
             assert.equal(await get('ItemIsMenu'), false); // a left click is Activate, not the menu
             assert.equal(await get('Menu'), '/MenuBar');
             assert.deepEqual(await get('IconPixmap'), [[64, 64, 64 * 64 * 4]]);

             const cat = await catWindow(30000);
             assert.equal((await menu(watcher, service))[0], 'Pause');
             // The tooltip follows the page's state messages, one a second.
             const seen = new Set([first]);
             await waitFor(async () => seen.add(await tooltip(watcher, service)).size >= 3, 30000,
                           'the tooltip to tick');

             await clickItem(watcher, service, 'Pause');
             await waitFor(async () => (await menu(watcher, service))[0] === 'Resume', 30000,
                           'Resume');
             assert.match(await tooltip(watcher, service),
                          /^Quillory \u00b7 Focus 2[45]:\d\d \(paused\)$/);
             await clickItem(watcher, service, 'Resume');
             await waitFor(async () => (await menu(watcher, service))[0] === 'Pause', 30000,
                           'Pause again');

             await clickItem(watcher, service, 'Hide cat');
             await waitFor(() => !geometry(cat).viewable, 10000, 'the cat window to hide');
             await waitFor(async () => (await menu(watcher, service))[1] === 'Show cat', 10000,
                           'Show cat');
             // Each change is written at once.
             await waitFor(() => readSettings(home)?.cat_hidden === true, 5000, 'cat_hidden saved');
             // The hidden page still reports its timer every second.
             const whileHidden = new Set();
             await waitFor(async () => whileHidden.add(await tooltip(watcher, service)).size >= 3,
                           30000, 'the tooltip to tick while the cat is hidden');
             await clickItem(watcher, service, 'Show cat');
             await waitFor(() => geometry(cat).viewable, 10000, 'the cat window to show');
             await waitFor(async () => (await menu(watcher, service))[1] === 'Hide cat', 10000,
                           'Hide cat');
             await waitFor(() => readSettings(home)?.cat_hidden === false, 5000,
                           'cat_hidden cleared');

             // A left click and a right click on the icon reach the program without harm.
             await watcher.request('Activate', {service});
             await watcher.request('ContextMenu', {service});

             // The process may end before its answer to the click leaves it.
             await clickItem(watcher, service, 'Quit Quillory')
                 .catch((e) => assert.match(e.message, /NoReply/));
             const {code} = await q.exited;
             assert.equal(code, 0);
         } finally {
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });

// A screen reader names the cat's page by its title, which says the running timer; the window
// itself keeps the name the program gave it, as the desktop's task lists and the guard see it.
test('the page\'s title says the timer to a screen reader; the window keeps its name "Quillory"',
     {timeout: 120000}, async () => {
         const bus = await startAccessibilityBus();
         setAccessibility(true);
         const cat = await startCatWithTray();
         try {
             const pageName = () =>
                 listControls(cat.q.proc.pid, {role: 'document web'}).map((c) => c.name).join();
             const windowNames =
                 () => [property(cat.id, '_NET_WM_NAME'), property(cat.id, 'WM_NAME'),
                        listControls(cat.q.proc.pid, {role: 'frame'}).map((c) => c.name).join()];
             const named = [
                 '_NET_WM_NAME(UTF8_STRING) = "Quillory"', 'WM_NAME(STRING) = "Quillory"',
                 'Quillory'
             ];
             await waitFor(() => pageName() === 'Quillory', 30000, 'the page at rest');
             await clickItem(cat.watcher, cat.service, 'Start');
             const titles = new Set();
             await waitFor(() => {
                 const title = pageName();
                 if (/^2[45]:\d\d Focus \u00b7 Quillory$/.test(title)) titles.add(title);
                 assert.deepEqual(windowNames(), named);
                 return titles.size >= 2;
             }, 30000, 'the running timer in the page\'s title');
             await clickItem(cat.watcher, cat.service, 'Pause');
             await waitFor(async () => /\(paused\)$/.test(await tooltip(cat.watcher, cat.service)),
                           30000, 'the paused timer');
             assert.match(pageName(), /^2[45]:\d\d Focus \u00b7 Quillory$/);
             assert.deepEqual(windowNames(), named);
         } finally {
             await cat.stop();
             setAccessibility(false);
             bus.kill();
         }
     });

test('without a watcher at start the item registers once one appears', async () => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const watcher = startWatcher(['--later']);
    const q = startQuillory({configHome: home});
    try {
        const service = `org.kde.StatusNotifierItem-${q.proc.pid}-1`;
        // The tray is built on a desktop with no tray host, and the program keeps running.
        await waitFor(async () => (await watcher.request('names')).includes(service), 20000,
                      'the item on the bus');
        await sleep(500);
        assert.equal(watcher.events.length, 0);
        assert.equal(q.proc.exitCode, null);
        await watcher.request('own');
        assert.equal((await registered(watcher)).service, service);
        assert.equal(await tooltip(watcher, service), 'Quillory');
    } finally {
        await q.stop();
        await watcher.stop();
        cleanup(home);
    }
});

test('with no session bus the program cannot start', async () => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory(
        {configHome: home, env: {DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus'}});
    try {
        const timeout =
            new Promise((resolve) => setTimeout(resolve, 30000, {code: 'still running'}).unref());
        const {code, stderr} = await Promise.race([q.exited, timeout]);
        assert.equal(code, 1);
        assert.match(stderr, /^Quillory could not start: .*session bus/m);
    } finally {
        await q.stop();
        cleanup(home);
    }
});

// A numbered stream of numbers in [0, 1): the same storms at every run.
function seeded(seed) {
    let state = seed;
    return () => {
        state = (state * 1103515245 + 12345) % 2147483648;
        return state / 2147483648;
    };
}

// Twenty storms of 40 clicks within 0.6 s on the tray's Start (Pause, Resume), Hide cat (Show cat)
// and Skip, as a user who clicks fast: whatever the order, once the clicks have taken effect the
// tray agrees with itself and with the settings, the window lies across the screen exactly while
// a running break shows its overlay, stands at its own place otherwise (when shown), the place
// saved is still the one the user left it at, and the program has reported no error.
test('storms of tray clicks leave the cat window where the timer and the menu say, and its place ' +
         'the user\'s',
     {timeout: 400000}, async (t) => {
         const cat = await startCatWithTray({cat_pos: [600, 300]});
         try {
             await pageDrawn(cat.id);
             const entries = await cat.watcher.request('layout', {service: cat.service});
             const items = [entries[0].id, entries[1].id, entries[2].id]; // go, cat, skip
             const read = async () => ({
                 g: geometry(cat.id),
                 menu: (await menu(cat.watcher, cat.service)).slice(0, 2),
                 tip: await tooltip(cat.watcher, cat.service),
             });
             // The same window, menu and tooltip (its time aside) for 1.5 s: the clicks are done.
             const settle = async () => {
                 let last = '';
                 let since = Date.now();
                 let now;
                 const end = Date.now() + 60000;
                 while (Date.now() - since < 1500) {
                     assert.ok(Date.now() < end, `never settled: ${JSON.stringify(now)}`);
                     await sleep(100);
                     now = await read();
                     const key = JSON.stringify({...now, tip: now.tip.replace(/\d+:\d\d/, '')});
                     if (key !== last) since = Date.now();
                     last = key;
                 }
                 return now;
             };
             // The screen's bottom left corner, under the overlay while it shows.
             const overlayDrawn = () => {
                 const [r, g, b] = run('convert', ['x:root[1x1+20+780]', '-depth', '8', 'txt:-'])
                                       .match(/\((\d+),(\d+),(\d+)/)
                                       .slice(1)
                                       .map(Number);
                 return r > 180 && g > 180 && b > 180;
             };
             const place = (g) => `${g.width}x${g.height}+${g.x}+${g.y}`;
             for (let storm = 1; storm <= 20; storm++) {
                 const random = seeded(storm);
                 const clicks = [];
                 const began = Date.now();
                 for (let i = 0; i < 40; i++) {
                     const item = items[Math.floor(random() * 3)];
                     clicks.push(cat.watcher.request('click', {service: cat.service, item}));
                     await sleep(15);
                 }
                 await Promise.all(clicks);
                 const took = Date.now() - began;
                 const now = await settle();
                 const [go, catItem] = now.menu;
                 const running = go === 'Pause';
                 const overlay = running && / break /.test(now.tip);
                 const hidden = catItem === 'Show cat';
                 const what = `storm ${storm} (${took} ms): ${go}, ${catItem}, "${now.tip}", ${
                     place(now.g)}${now.g.viewable ? '' : ' hidden'}`;
                 t.diagnostic(what);
                 // The tray agrees with itself and with the settings.
                 assert.equal(now.tip === 'Quillory', go === 'Start', what);
                 assert.equal(now.tip.endsWith('(paused)'), go === 'Resume', what);
                 assert.equal(readSettings(cat.home).cat_hidden, hidden, what);
                 assert.deepEqual(readSettings(cat.home).cat_pos, [600, 300], what);
                 if (overlay) {
                     assert.ok(now.g.viewable && place(now.g) === '1280x800+0+0', what);
                     await waitFor(overlayDrawn, 10000, `the overlay drawn, ${what}`);
                 } else if (!hidden) {
                     assert.ok(now.g.viewable && place(now.g) === '240x236+600+300', what);
                 } else {
                     assert.ok(!now.g.viewable, what);
                     await clickItem(cat.watcher, cat.service, 'Show cat');
                     await waitFor(() => geometry(cat.id).viewable, 10000, 'the cat shown');
                     const shown = geometry(cat.id);
                     assert.equal(place(shown), '240x236+600+300', `shown after ${what}`);
                 }
             }
             // The program's own lines and the toolkit's warnings name the program.
             const said = cat.q.output().stderr.split('\n').filter((l) => /quillory/i.test(l));
             assert.deepEqual(said, []);
         } finally {
             await cat.stop();
         }
     });
