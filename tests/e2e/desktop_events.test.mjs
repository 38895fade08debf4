// What every desktop does to the cat, in the real program: right-clicks, the page's process dying
// in the middle of a break, and close requests from the window manager. The cat neither shows the
// engine's menu nor loses counted sessions, comes back by itself, and a close only hides it.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {
    geometry,
    readSettings,
    run,
    sleep,
    startDesktop,
    stopDesktop,
    waitFor,
    webProcess,
} from './desktop.mjs';
import {changed, frame, jumpAfter, MOUSE, pageDrawn, settled} from './frames.mjs';
import {clickItem, menu, startCatWithTray as startCat, tooltip} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

// Places on the cat window (CSS pixels at scale 1): the cat's body and the desk clock.
const BODY = {
    x: 120,
    y: 110
};
const CLOCK = {
    x: 204,
    y: 200
};

// Until the page has drawn itself, its script has not started: clicks on it go nowhere.
const pageStarted = pageDrawn;

const at = (g, place) => [String(g.x + place.x), String(g.y + place.y)];

// The cat's body and tail below its head, away from the eyes, the ears, the keys and the clock:
// a resting cat only breathes and sways there, a step at a time; a cat kept busy moves it in
// frame after frame.
const TRUNK = {
    x: 60,
    y: 118,
    w: 150,
    h: 66
};

// Whether the trunk rests over `ms` of pictures taken every 150 ms: it changes in fewer than half
// of them (breathing and the tail's sway step about once a second painting in software, and
// never stop while the cat is awake but for a rare still moment).
async function trunkRests(id, ms) {
    let previous = frame(id);
    let looks = 0, changes = 0;
    const end = Date.now() + ms;
    while (Date.now() < end) {
        await sleep(150);
        const now = frame(id);
        looks++;
        if (changed(previous, now, TRUNK) > 0) changes++;
        previous = now;
    }
    return changes * 2 < looks;
}

// The root window's children that are mapped: a popup menu is one of them.
function mappedTopWindows() {
    return run('xwininfo', ['-root', '-children'])
        .split('\n')
        .map((line) => line.match(/^\s+(0x[0-9a-f]+)/)?.[1])
        .filter((id) => id && geometry(id).viewable);
}

const store = (settings, key) => JSON.parse(settings.store[key]);

test('a right-click on the cat or on its clock opens no menu window', async () => {
    const cat = await startCat();
    try {
        await pageStarted(cat.id);
        const g = geometry(cat.id);
        for (const [what, place] of [['the cat', BODY], ['the clock', CLOCK]]) {
            const before = new Set(mappedTopWindows());
            run('xdotool', ['mousemove', ...at(g, place), 'click', '3']);
            await sleep(1200);
            const opened = mappedTopWindows().filter((id) => !before.has(id));
            run('xdotool', ['key', 'Escape']);
            assert.deepEqual(opened, [], `no window opened after a right-click on ${what}`);
        }
        assert.equal(cat.q.proc.exitCode, null);
    } finally {
        await cat.stop();
    }
});

test('a right-click on the cat, the clock or the sleeping cat leaves nothing stuck: the window ' +
         'does not follow the pointer, the clock is not wound, and the frames calm',
     {timeout: 240000}, async () => {
         const settings = {coat: 'ginger', focus: 25, short: 5, takeover: true};
         const cat = await startCat({store: {'wt-settings': JSON.stringify(settings)}});
         const focusSaved = () => JSON.parse(readSettings(cat.home).store['wt-settings']).focus;
         try {
             await pageStarted(cat.id);
             const placed = geometry(cat.id);
             await waitFor(() => readSettings(cat.home)?.cat_pos, 10000, 'the first placement');
             const savedPos = readSettings(cat.home).cat_pos;
             const unmoved = (what) => {
                 const g = geometry(cat.id);
                 assert.deepEqual([g.x, g.y, g.width, g.height],
                                  [placed.x, placed.y, placed.width, placed.height],
                                  `the window stays after ${what}`);
                 assert.deepEqual(readSettings(cat.home).cat_pos, savedPos);
             };
             // Right-click, Escape for the menu that must not be there, then the pointer wanders
             // over the window, the clock and the desktop with no button held.
             const wander = async (g) => {
                 for (const [dx, dy] of [[40, 40], [CLOCK.x - 6, CLOCK.y],
                                         [CLOCK.x + 8, CLOCK.y + 4], [CLOCK.x - 10, CLOCK.y - 6],
                                         [-150, -120], [300, 60]]) {
                     run('xdotool', ['mousemove', String(g.x + dx), String(g.y + dy)]);
                     await sleep(250);
                 }
             };
             for (const [what, place] of [['the cat', BODY], ['the clock', CLOCK]]) {
                 run('xdotool', ['mousemove', ...at(placed, place), 'click', '3']);
                 await sleep(500);
                 run('xdotool', ['key', 'Escape']);
                 await wander(placed);
                 await sleep(800);
                 unmoved(`a right-click on ${what}`);
                 assert.equal(focusSaved(), 25, `the clock is not wound after ${what}`);
             }

             // The sleeping cat across the screen, during a break.
             await clickItem(cat.watcher, cat.service, 'Skip');
             const across = await waitFor(() => {
                 const g = geometry(cat.id);
                 return g.width === 1280 && g;
             }, 30000, 'the cat window across the screen');
             await sleep(2500); // the sleeping cat settles into place
             const before = new Set(mappedTopWindows());
             run('xdotool', ['mousemove', '640', '420', 'click', '3']);
             await sleep(1200);
             const opened = mappedTopWindows().filter((id) => !before.has(id));
             run('xdotool', ['key', 'Escape']);
             assert.deepEqual(opened, [],
                              'no window opened after a right-click on the sleeping cat');
             for (const [x, y] of [[300, 200], [900, 600], [640, 300]]) {
                 run('xdotool', ['mousemove', String(x), String(y)]);
                 await sleep(250);
             }
             const still = geometry(cat.id);
             assert.deepEqual([still.x, still.y, still.width, still.height],
                              [across.x, across.y, across.width, across.height]);
             await clickItem(cat.watcher, cat.service, 'Skip');
             await waitFor(() => geometry(cat.id).width === 240, 10000,
                           'the cat back in its place');
             unmoved('the break');
             assert.equal(focusSaved(), 25);

             // Nothing keeps the cat busy: with the pointer away, its frames calm and its body
             // rests.
             run('xdotool', ['mousemove', '10', '10']);
             let rests = false;
             const calmBy = Date.now() + 60000;
             while (!rests && Date.now() < calmBy)
                 rests = await trunkRests(cat.id, 4000);
             assert.ok(rests, 'the cat calms within a minute');
             assert.equal(cat.q.proc.exitCode, null);
         } finally {
             await cat.stop();
         }
     });

test('the page process dies during a break: the cat returns to its place and comes back with ' +
         'the counted session, and its timer starts from the tray',
     {timeout: 300000}, async () => {
         const cat = await startCat(
             {store: {'wt-settings': JSON.stringify({focus: 1, short: 1, takeover: true})}});
         try {
             await pageStarted(cat.id);
             const placed = geometry(cat.id);
             // The first placement, in the corner, is saved like any later move.
             await waitFor(() => {
                 const pos = readSettings(cat.home)?.cat_pos;
                 return pos && pos[0] === placed.x && pos[1] === placed.y;
             }, 10000, `cat_pos [${placed.x}, ${placed.y}] in settings.json`);

             run('xdotool', ['mousemove', ...at(placed, CLOCK), 'click', '1']);
             run('xdotool', ['mousemove', '10', '10']);
             await waitFor(() => geometry(cat.id).width === 1280, 120000,
                           'the cat window across the screen');
             const counted = await waitFor(() => {
                 const s = readSettings(cat.home);
                 const landed = ['wt-history', 'wt-today', 'wt-cycle'].every(
                     (key) => s?.store?.[key] !== undefined);
                 return landed && store(s, 'wt-today').count > 0 && s;
             }, 30000, 'the counted session in settings.json');
             assert.equal(store(counted, 'wt-today').count, 1);

             const dying = webProcess(cat.q.proc.pid);
             assert.ok(dying, 'the web process');
             process.kill(dying, 'SIGKILL');

             const back = await waitFor(() => {
                 const g = geometry(cat.id);
                 return g.width === 240 && g;
             }, 10000, 'the cat window back in its place');
             assert.deepEqual([back.x, back.y, back.height], [placed.x, placed.y, placed.height]);
             await waitFor(() => {
                 const p = webProcess(cat.q.proc.pid);
                 return p && p !== dying;
             }, 15000, 'a new web process');

             // A wheel turn on the clock makes the page save its settings, today's count and the
             // cycle as it holds them: the count it started from is the counted session. The wheel
             // turns again every two seconds until the new page has started and hears it.
             let turned = 0;
             const rewritten = await waitFor(() => {
                 const s = readSettings(cat.home);
                 if (store(s, 'wt-settings').focus !== 1) return s;
                 if (Date.now() - turned > 2000) {
                     run('xdotool', ['mousemove', ...at(back, CLOCK), 'click', '4']);
                     turned = Date.now();
                 }
                 return false;
             }, 60000, 'the wound clock saved');
             run('xdotool', ['mousemove', '10', '10']);
             assert.equal(store(rewritten, 'wt-today').count, 1);
             assert.equal(store(rewritten, 'wt-cycle'), 1);
             assert.deepEqual(store(rewritten, 'wt-history'), store(counted, 'wt-history'));

             // The tray follows the new page: its timer starts from the tray.
             await waitFor(async () => (await menu(cat.watcher, cat.service))[0] === 'Start', 30000,
                           'Start in the tray');
             await clickItem(cat.watcher, cat.service, 'Start');
             await waitFor(async () => /^Quillory \u00b7 Focus \d+:\d\d$/.test(
                               await tooltip(cat.watcher, cat.service)),
                           30000, 'the running timer in the tooltip');
         } finally {
             await cat.stop();
         }
     });

// The page is held 4 s at every load, so that the tray's Start comes while the new page loads.
test('Start chosen while the page is loaded again after its process died starts the timer',
     {timeout: 180000}, async (t) => {
         const cat = await startCat({}, [], {QUILLORY_TEST_PAGE_DELAY_MS: '4000'});
         try {
             await pageStarted(cat.id);
             const dying = webProcess(cat.q.proc.pid);
             assert.ok(dying, 'the web process');
             process.kill(dying, 'SIGKILL');
             // A new web process: the program has seen the old one end and loads the page again.
             await waitFor(() => {
                 const p = webProcess(cat.q.proc.pid);
                 return p && p !== dying;
             }, 30000, 'a new web process');
             const chosen = Date.now();
             await clickItem(cat.watcher, cat.service, 'Start');
             await waitFor(async () => /^Quillory \u00b7 Focus \d+:\d\d$/.test(
                               await tooltip(cat.watcher, cat.service)),
                           60000, 'the running timer in the tooltip');
             t.diagnostic(`the timer ran ${Date.now() - chosen} ms after Start was chosen`);
             assert.doesNotMatch(cat.q.output().stderr, /dropped/);
         } finally {
             await cat.stop();
         }
     });

test('a close request hides the cat, as Hide cat does, and Show cat brings it back',
     {timeout: 90000}, async () => {
         const cat = await startCat();
         try {
             await pageStarted(cat.id);
             const closes = [
                 ['wmctrl -c', () => run('wmctrl', ['-i', '-c', cat.id])],
                 [
                     'Alt+F4',
                     () => {
                         run('xdotool', ['windowactivate', '--sync', cat.id]);
                         run('xdotool', ['key', 'alt+F4']);
                     }
                 ],
             ];
             for (const [what, close] of closes) {
                 close();
                 await waitFor(() => !geometry(cat.id).viewable, 10000, `hidden by ${what}`);
                 await waitFor(() => readSettings(cat.home)?.cat_hidden === true, 10000,
                               'cat_hidden in settings.json');
                 await waitFor(async () => (await menu(cat.watcher, cat.service))[1] === 'Show cat',
                               10000, 'Show cat in the tray');
                 assert.equal(cat.q.proc.exitCode, null);

                 await clickItem(cat.watcher, cat.service, 'Show cat');
                 await waitFor(() => geometry(cat.id).viewable, 10000, 'the cat shown again');
                 await waitFor(() => readSettings(cat.home)?.cat_hidden === false, 10000,
                               'cat_hidden false in settings.json');
             }
         } finally {
             await cat.stop();
         }
     });

test('a close request during a break: the break ends with the cat hidden, and once shown it ' +
         'hears the desktop again',
     {timeout: 180000}, async () => {
         const cat = await startCat();
         try {
             await pageStarted(cat.id);
             await clickItem(cat.watcher, cat.service, 'Skip'); // the focus session: a break starts
             await waitFor(() => geometry(cat.id).width === 1280, 30000,
                           'the cat window across the screen');
             run('wmctrl', ['-i', '-c', cat.id]);
             await waitFor(() => readSettings(cat.home)?.cat_hidden === true, 10000,
                           'cat_hidden in settings.json');
             const during = geometry(cat.id);
             assert.ok(during.viewable && during.width === 1280, 'the break stays on screen');

             await clickItem(cat.watcher, cat.service, 'Skip'); // the break ends
             await waitFor(() => !geometry(cat.id).viewable, 10000, 'the cat hidden after it');
             await clickItem(cat.watcher, cat.service, 'Show cat');
             await waitFor(() => {
                 const g = geometry(cat.id);
                 return g.viewable && g.width === 240;
             }, 10000, 'the cat shown in its place');

             // The input relay: a click on the desktop sends the paw to the cat's little mouse.
             await pageStarted(cat.id);
             run('xdotool', ['mousemove', '800', '150']);
             await settled(cat.id, MOUSE, {quiet: 1500});
             // A busy machine may miss the paw's few frames: a few clicks, each watched for 10 s.
             const jumps = [];
             while (jumps.length < 6 && !jumps.some((j) => j > 40)) {
                 jumps.push(await jumpAfter(cat.id, MOUSE, () => run('xdotool', ['click', '1']),
                                            {enough: 40, ms: 10000}));
             }
             assert.ok(jumps.some((j) => j > 40),
                       `the paw went to the mouse after a click (${jumps.join(', ')} px)`);
         } finally {
             await cat.stop();
         }
     });
