// The cat window through a break, driven from the tray as a user drives it: the stretch hands the
// keyboard back to the window that had it, the cat comes back to its own place whether it was
// shown or hidden, and only a move the user makes becomes its saved place.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {
    acrossScreen,
    activeWindow,
    atDesk,
    geometry,
    readSettings,
    run,
    SETTLING_MS,
    showWindow,
    sleep,
    startDesktop,
    startKeyWindow,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {carry, pageDrawn} from './frames.mjs';
import {clickItem, menu, startCatWithTray} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

const DESK = {
    x: 600,
    y: 300
};

const atPlace = (g, place = DESK) => atDesk(g, place);

// The cat at 600, 300 with its tray; `click(label)` chooses a tray item once the menu offers it,
// `until(test, what)` waits for the cat window's geometry to pass `test`.
async function startCat() {
    const cat = await startCatWithTray({cat_pos: [DESK.x, DESK.y]});
    await pageDrawn(cat.id); // the page is up: the timer answers the tray
    cat.menu = () => menu(cat.watcher, cat.service);
    // The menu follows the page's state messages, which may come a moment after the window moved.
    cat.click = async (label) => {
        await waitFor(async () => (await cat.menu()).includes(label), 10000,
                      `${label} in the tray's menu`);
        await clickItem(cat.watcher, cat.service, label);
    };
    cat.until = (accept, what) => waitFor(() => accept(geometry(cat.id)), 30000, what);
    return cat;
}

// Shown again, the cat window is settled by the desktop for a moment, and a wrong place could be
// saved at any time until that is over: from the moment it is seen at its place until the
// settling time has passed, the window stays there and settings.json keeps its place. A Hide then
// shows that the time is over in the program too: its save comes after any the settling made.
// The cat is shown again afterwards.
async function holdsItsPlace(cat, what) {
    const saved = () => {
        const settings = readSettings(cat.home);
        assert.deepEqual(settings.cat_pos, [DESK.x, DESK.y], `the place ${what}`);
        return settings;
    };
    const seen = Date.now();
    while (Date.now() - seen <= SETTLING_MS) {
        saved();
        const g = geometry(cat.id);
        assert.ok(atPlace(g), `the cat at ${showWindow(g)} ${what}`);
        await sleep(50);
    }
    await cat.click('Hide cat');
    const clicked = Date.now();
    while (saved().cat_hidden !== true) {
        assert.ok(Date.now() - clicked < 15000, `the Hide saved ${what}`);
        await sleep(50);
    }
    await cat.click('Show cat');
    await cat.until(atPlace, `the cat shown again ${what}`);
}

test('a break that ends gives the keyboard back to the window that had it, or to none of the ' +
         'cat\'s when that window is gone',
     {timeout: 180000}, async () => {
         const cat = await startCat();
         const keys = await startKeyWindow();
         try {
             // Each way a break leaves the screen: skipped, and paused.
             const rounds = [
                 {start: 'Skip', end: 'Skip', go: 'Start'},
                 {start: 'Skip', end: 'Pause', go: 'Resume'},
                 {start: 'Resume', end: 'Skip', go: 'Start'},
             ];
             let typed = '';
             for (const {start, end, go} of rounds) {
                 await cat.click(start);
                 await cat.until(acrossScreen, `the break across the screen after ${start}`);
                 await waitFor(() => activeWindow() === Number(cat.id), 10000,
                               'the stretched cat with the keyboard');
                 await cat.click(end);
                 await cat.until(atPlace, `the cat back at its place after ${end}`);
                 await waitFor(() => activeWindow() === keys.id, 10000,
                               `the keyboard back with the typing window after ${end}`);
                 // Two Spaces that reached the cat would start and stop its timer.
                 run('xdotool', ['type', '--delay', '40', 'ok so ']);
                 typed += 'ok so ';
                 await waitFor(() => keys.text() === typed, 10000, `"${typed}" typed`);
                 assert.equal((await cat.menu())[0], go, `the timer untouched after ${end}`);
             }

             // The window that had the keyboard closes during the break.
             await cat.click('Skip');
             await cat.until(acrossScreen, 'the last break across the screen');
             keys.proc.kill();
             await waitFor(() => activeWindow() === Number(cat.id), 10000,
                           'the stretched cat with the keyboard');
             await cat.click('Skip');
             await cat.until(atPlace, 'the cat back at its place');
             await waitFor(() => activeWindow() !== Number(cat.id), 10000,
                           'the cat at its desk without the keyboard');
         } finally {
             keys.proc.kill();
             await cat.stop();
         }
     });

test(
    'a break that starts while the cat is hidden leaves it hidden, and shown it comes back to its ' +
        'place',
    {timeout: 180000}, async () => {
        const cat = await startCat();
        try {
            const hidden = (g) => !g.viewable;
            const orders = [
                ['Hide cat', 'Skip', 'Skip', 'Show cat'],
                ['Start', 'Hide cat', 'Skip', 'Pause', 'Show cat'],
            ];
            // What each choice leads to, waited for before the next one.
            const after = {
                'Hide cat': hidden,
                'Start': () => true,
            };
            for (const order of orders) {
                let breakShows = false;
                for (const item of order) {
                    await cat.click(item);
                    if (item === 'Skip') breakShows = !breakShows;
                    if (item === 'Pause') breakShows = false;
                    const expected = item === 'Show cat' ? atPlace
                                     : item in after     ? after[item]
                                     : breakShows        ? acrossScreen
                                                         : hidden;
                    await cat.until(expected, `the cat window after ${item} in ${order}`);
                }
                await holdsItsPlace(cat, `after ${order}`);
                // Back to a fresh focus session for the next order.
                if ((await cat.menu())[0] !== 'Start') {
                    await cat.click('Skip');
                    await waitFor(async () => (await cat.menu())[0] === 'Start', 10000,
                                  'a fresh focus session');
                }
            }
        } finally {
            await cat.stop();
        }
    });

test('after a break, Hide cat and Show cat keep the cat at its place, and only the user\'s moves ' +
         'are saved',
     {timeout: 180000}, async () => {
         const cat = await startCat();
         try {
             let place = DESK;
             for (let round = 0; round < 2; round++) {
                 await cat.click('Skip');
                 await cat.until(acrossScreen, 'the break across the screen');
                 await cat.click('Skip');
                 await cat.until((g) => atPlace(g, place), 'the cat back at its place');
                 for (let hides = 0; hides < 2; hides++) {
                     await cat.click('Hide cat');
                     await cat.until((g) => !g.viewable, 'the cat hidden');
                     await cat.click('Show cat');
                     await cat.until((g) => g.viewable, 'the cat shown');
                     const g = geometry(cat.id);
                     assert.ok(atPlace(g, place),
                               `shown at ${showWindow(g)}, its place is ${place.x}, ${place.y}`);
                 }
                 assert.deepEqual(readSettings(cat.home).cat_pos, [place.x, place.y]);
                 // The user carries it, at once: that place is saved, and is the one it keeps
                 // from then on.
                 await carry(cat.id, round ? 120 : -280, round ? 100 : -150);
                 const carried = geometry(cat.id);
                 place = {x: carried.x, y: carried.y};
                 await waitFor(() =>
                                   `${readSettings(cat.home)?.cat_pos}` === `${place.x},${place.y}`,
                               10000, 'the user\'s place in settings.json');
             }
         } finally {
             await cat.stop();
         }
     });

// A user who moves the cat through the window manager (Alt+drag, a keyboard move) a moment after a
// break or a Show, while the desktop may still be settling the window, has moved it all the same:
// the place is saved once that time is over, and the next break brings the cat back there.
test('a move through the window manager just after a break or a Show is saved, and the next ' +
         'break comes back to it',
     {timeout: 180000}, async () => {
         const cat = await startCat();
         try {
             const breakRound = async (place) => {
                 await cat.click('Skip');
                 await cat.until(acrossScreen, 'the break across the screen');
                 await cat.click('Skip');
                 await cat.until((g) => atPlace(g, place), 'the cat back at its place');
             };
             const hideAndShow = async (place) => {
                 await cat.click('Hide cat');
                 await cat.until((g) => !g.viewable, 'the cat hidden');
                 await cat.click('Show cat');
                 await cat.until((g) => atPlace(g, place), 'the cat shown at its place');
             };
             let place = DESK;
             for (const [round, showAgain] of [breakRound, hideAndShow, breakRound].entries()) {
                 await showAgain(place);
                 place = {x: 300 + 40 * round, y: 140 + 20 * round};
                 run('xdotool', ['windowmove', cat.id, String(place.x), String(place.y)]);
                 await cat.until((g) => atPlace(g, place),
                                 `the cat moved to ${place.x}, ${place.y}`);
                 await waitFor(() =>
                                   `${readSettings(cat.home)?.cat_pos}` === `${place.x},${place.y}`,
                               SETTLING_MS + 15000, `${place.x}, ${place.y} in settings.json`);
             }
             await breakRound(place);
         } finally {
             await cat.stop();
         }
     });

// Fast tray commands around a break can leave the hidden window where a stretch's requests put it
// (the window manager carries them out later and one at a time): at the screen's corner at the desk
// size, or at the desk place at the screen's size. Shown again, the cat comes to its own place, at
// its own size, and stays there.
test('a hidden cat shown again comes to its place, wherever its hidden window was left',
     {timeout: 180000}, async () => {
         const cat = await startCat();
         try {
             const leftovers = [
                 {x: 0, y: 0, width: 240, height: 236},
                 {x: 600, y: 300, width: 1280, height: 800},
                 {x: 0, y: 0, width: 1280, height: 800},
             ];
             for (const [round, left] of leftovers.entries()) {
                 if (round === 1) {
                     await cat.click('Skip');
                     await cat.until(acrossScreen, 'the break across the screen');
                     await cat.click('Skip');
                     await cat.until(atPlace, 'the cat back at its place');
                 }
                 await cat.click('Hide cat');
                 await cat.until((g) => !g.viewable, 'the cat hidden');
                 const id = String(cat.id);
                 run('xdotool', ['windowmove', '--sync', id, String(left.x), String(left.y)]);
                 run('xdotool',
                     ['windowsize', '--sync', id, String(left.width), String(left.height)]);
                 const what = `left hidden at ${showWindow(geometry(cat.id))}`;
                 await cat.click('Show cat');
                 await cat.until((g) => g.viewable, `the cat shown, ${what}`);
                 // The same geometry for a second and a half: the window has come to rest.
                 let last = '';
                 let since = Date.now();
                 await waitFor(() => {
                     const now = showWindow(geometry(cat.id));
                     if (now !== last) [last, since] = [now, Date.now()];
                     return Date.now() - since > 1500;
                 }, 30000, `the cat at rest, ${what}`);
                 assert.ok(atPlace(geometry(cat.id)), `shown at ${last}, ${what}`);
                 assert.deepEqual(readSettings(cat.home).cat_pos, [DESK.x, DESK.y], what);
             }
         } finally {
             await cat.stop();
         }
     });
