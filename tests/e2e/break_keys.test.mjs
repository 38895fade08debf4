// A break that comes while the user types in another program: the stretched cat takes the keyboard
// with its end button focused, and the keys typed on keep the break; a user who stops and presses
// Space (or Enter) twice, each after a pause, still ends it by keyboard. Real keys at typing speed
// on the X server's own keyboard, so that the program relays those typed before the break.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    acrossScreen,
    activeWindow,
    atDesk,
    geometry,
    run,
    showWindow,
    sleep,
    startDesktop,
    startKeyWindow,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, menu, startCatWithTray, tooltip} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

const PRESS_KEYS = process.env.QUILLORY_PRESS_KEYS ||
                   new URL('../../build/tests/press_keys', import.meta.url).pathname;
const DESK = {
    x: 600,
    y: 300
};
// X keycodes of Space and Return on the server's layout.
const SPACE = 65;
const RETURN = 36;
// Prose with short words: a Space every few keys, so that typing on across the break's arrival
// gives its end button several.
const PROSE = 'so we go on with it as it is and fix it';
// A user's pause before a deliberate press, at least the quiet second the button asks for.
const PAUSE_MS = 1500;

const atPlace = (g) => atDesk(g, DESK);
const inBreak = (tip) => /^Quillory \u00b7 Short break \d+:\d\d$/.test(tip);

// Types `text` at five keys a second; resolves when the last key is up.
function typeProse(text) {
    const typist = spawn(PRESS_KEYS, ['--type', '5', text], {stdio: 'ignore'});
    return new Promise((resolve, reject) => typist.on('exit', (code) => {
        if (code === 0)
            resolve();
        else
            reject(new Error(`press_keys ended with ${code}`));
    }));
}

async function startCat(store = {}) {
    const cat = await startCatWithTray(
        {cat_pos: [DESK.x, DESK.y], store: {'wt-settings': JSON.stringify(store)}});
    await pageDrawn(cat.id); // the page is up: the timer answers the tray
    cat.tip = () => tooltip(cat.watcher, cat.service);
    cat.click = async (label) => {
        await waitFor(async () => (await menu(cat.watcher, cat.service)).includes(label), 10000,
                      `${label} in the tray's menu`);
        await clickItem(cat.watcher, cat.service, label);
    };
    // What the user sees of the break: the tooltip and the stretched window.
    cat.breakShows = async (when) => {
        const tip = await cat.tip();
        assert.ok(inBreak(tip), `the tooltip ${when}: ${tip}`);
        assert.ok(acrossScreen(geometry(cat.id)), `the break across the screen ${when}`);
    };
    return cat;
}

// The tooltip and the cat window as the user sees them, from now until `stop()`: each change,
// looked at ten times a second, so that a break that comes and goes is seen.
function watchScreen(cat) {
    const seen = [];
    let watching = true;
    const done = (async () => {
        while (watching) {
            const g = geometry(cat.id);
            const now = {tip: await cat.tip(), window: showWindow(g), across: acrossScreen(g)};
            if (JSON.stringify(now) !== JSON.stringify(seen.at(-1))) seen.push(now);
            await sleep(100);
        }
    })();
    return {
        seen,
        breakCame: () => seen.some((s) => inBreak(s.tip) && s.across),
        stop: () => {
            watching = false;
            return done;
        },
        // The last few changes.
        history: () => seen.slice(-6).map((s) => `${s.tip} (${s.window})`).join(', then '),
    };
}

// The two ways a break comes while the user types: Skip in the tray once the typing is under way,
// and a one-minute focus session running out under typing started a few seconds before its end.
// Each resolves once the typing is over. Each break is then ended with its own key pressed twice.
const ARRIVALS = [
    {
        name: 'Skip in the tray',
        settings: {},
        end: SPACE,
        async arrive(cat, keys) {
            const typing = typeProse(PROSE);
            await waitFor(() => keys.text().length >= 12, 30000, 'the typing under way');
            await cat.click('Skip');
            return typing;
        },
    },
    {
        name: 'the focus session running out',
        settings: {focus: 1},
        end: RETURN,
        async arrive(cat) {
            await cat.click('Start');
            await waitFor(async () => /Focus 0:0[0-3]$/.test(await cat.tip()), 90000,
                          'the last seconds of the focus session');
            return typeProse(PROSE);
        },
    },
];

for (const arrival of ARRIVALS) {
    test(`a break that comes by ${arrival.name} while the user types is not ended by the keys ` +
             'typed on; two presses after pauses end it',
         {timeout: 240000}, async (t) => {
             const cat = await startCat(arrival.settings);
             const keys = await startKeyWindow();
             try {
                 const screen = watchScreen(cat);
                 await arrival.arrive(cat, keys);
                 await waitFor(() => screen.breakCame(), 30000, 'the break across the screen');
                 await screen.stop();
                 const last = screen.seen.at(-1);
                 assert.ok(inBreak(last.tip) && last.across,
                           `the break after the typing: ${screen.history()}`);
                 // The keys typed before the break reached the other program whole; the rest went
                 // to the break, a few Spaces among them.
                 const before = keys.text();
                 assert.ok(PROSE.startsWith(before), `"${before}" typed`);
                 const onBreak = PROSE.slice(before.length);
                 t.diagnostic(`typed on the break: "${onBreak}"`);
                 assert.ok(onBreak.split(' ').length > 3,
                           `the break came too late in the typing: "${onBreak}" left for it`);
                 await waitFor(() => activeWindow() === Number(cat.id), 10000,
                               'the stretched cat with the keyboard');

                 // The user stops, looks, and ends the break by keyboard: one press only asks.
                 await sleep(PAUSE_MS);
                 await cat.breakShows('after the pause');
                 run(PRESS_KEYS, ['--key', String(arrival.end)]);
                 await sleep(PAUSE_MS);
                 await cat.breakShows('after one press');
                 run(PRESS_KEYS, ['--key', String(arrival.end)]);
                 await waitFor(async () => (await cat.tip()) === 'Quillory', 30000,
                               'the break ended');
                 await waitFor(() => atPlace(geometry(cat.id)), 30000, 'the cat back at its place');
                 await waitFor(() => activeWindow() === keys.id, 10000,
                               'the keyboard back with the other program');
             } finally {
                 keys.proc.kill();
                 await cat.stop();
             }
         });
}
