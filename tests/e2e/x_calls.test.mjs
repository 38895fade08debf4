// The program's own requests to the X server (the veil over the stretched cat, the picture it
// shows as the veil lifts, the keyboard it gives back) may fail, as they fail when a window goes
// away while they are on their way: the program carries on. A library preloaded into the program
// (tests/e2e/x_calls.cpp) makes every call of one kind that the program itself makes fail, or
// takes the shape extension away, or stops the program the moment a veil lifts, to see what the
// server drew.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {
    acrossScreen,
    atDesk,
    geometry,
    picture,
    run,
    startDesktop,
    startOtherWindow,
    stopDesktop,
    waitFor
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, menu, startCatWithTray} from './tray_host.mjs';

// Another program's window below the cat, which the keyboard may go to when the break ends.
let other;
before(async () => {
    await startDesktop();
    ({proc: other} = await startOtherWindow('+40+40', 'another program'));
});
after(() => {
    other?.kill();
    stopDesktop();
});

const X_CALLS = process.env.QUILLORY_X_CALLS ||
                new URL('../../build/tests/libx_calls.so', import.meta.url).pathname;

const DESK = {
    x: 600,
    y: 300
};
// Longer than the veil's last resort: by then it has lifted, one way or the other.
const VEIL_AT_MOST_MS = 3000;
const atPlace = (g) => atDesk(g, DESK);

// The calls on the way of a break: the veil, its lifting with the window's picture, and the
// keyboard given back (the cat has it at the start, so it lets go of it at the end, to the other
// program's window).
const CALLS = [
    'XShapeCombineRectangles',
    'XShapeCombineMask',
    'XCreatePixmap',
    'XSetWindowBackgroundPixmap',
    'XFreePixmap',
    'XSetInputFocus',
    'XGetWindowProperty',
    'XGetWindowAttributes',
];

// One start of the program per call: it must live through the call's failure.
async function livesThrough(call, t) {
    const cat = await startCatWithTray(
        {cat_pos: [DESK.x, DESK.y], store: {'wt-settings': JSON.stringify({takeover: true})}}, [],
        {LD_PRELOAD: X_CALLS, QUILLORY_X_FAILS: call});
    try {
        const failed = () => cat.q.output().stderr.includes(`x_calls: ${call} made to fail`);
        const ended = () => cat.q.proc.exitCode !== null || cat.q.proc.signalCode !== null;
        // Every wait ends when the program does, and says why.
        const until = async (accept, what) => {
            const outcome = await waitFor(
                async () => (ended() ? 'ended' : (await accept()) && 'done'), 30000, what);
            if (outcome === 'ended')
                assert.fail(
                    `the program ended, waiting for ${what}: ${cat.q.output().stderr.slice(-600)}`);
        };
        const click = async (label) => {
            await until(async () => (await menu(cat.watcher, cat.service)).includes(label),
                        `${label} in the tray's menu`);
            await clickItem(cat.watcher, cat.service, label);
        };
        await pageDrawn(cat.id);
        // The window's picture is lent to the server only when the page's drawing reaches the
        // window before the veil is lifted otherwise (by its last resort, or by the break's end):
        // each break lasts until the call was made or the last resort is surely over, and breaks
        // come until the call was made.
        let breaks = 0;
        while (!failed() && breaks < 25) {
            breaks++;
            await click('Skip');
            await until(() => acrossScreen(geometry(cat.id)), 'the break across the screen');
            await waitFor(() => failed() || ended(), VEIL_AT_MOST_MS, 'the call').catch(() => {});
            await click('Skip');
            await until(() => atPlace(geometry(cat.id)), 'the cat back at its desk');
        }
        assert.ok(failed(), `the program made no ${call} call in ${breaks} breaks`);
        await click('Start');
        await until(async () => (await menu(cat.watcher, cat.service))[0] === 'Pause',
                    'the timer started');
        assert.doesNotMatch(cat.q.output().stderr, /X Window System error/);
        t.diagnostic(`${call} failed in break ${breaks}, and the program carried on`);
    } finally {
        await cat.stop();
    }
}

for (const call of CALLS)
    test(`a failed ${call} of the program's own ends nothing: the break comes and goes, and the ` +
             'program answers after it',
         {timeout: 240000}, (t) => livesThrough(call, t));

// A server without the shape extension cannot veil a window: the program asks for no shape there,
// and its break shows as the window stretches.
test('on a display without shapes the program asks for none, and the break comes and goes',
     {timeout: 120000}, async () => {
         const cat = await startCatWithTray(
             {cat_pos: [DESK.x, DESK.y], store: {'wt-settings': JSON.stringify({takeover: true})}},
             [], {LD_PRELOAD: X_CALLS, QUILLORY_X_LACKS: 'SHAPE'});
         try {
             await pageDrawn(cat.id);
             const click = async (label) => {
                 await waitFor(async () => (await menu(cat.watcher, cat.service)).includes(label),
                               30000, `${label} in the tray's menu`);
                 await clickItem(cat.watcher, cat.service, label);
             };
             await click('Skip');
             await waitFor(() => acrossScreen(geometry(cat.id)), 30000,
                           'the break across the screen');
             await click('Skip');
             await waitFor(() => atPlace(geometry(cat.id)), 30000, 'the cat back at its desk');
             await click('Start');
             await waitFor(async () => (await menu(cat.watcher, cat.service))[0] === 'Pause', 30000,
                           'the timer started');
             assert.doesNotMatch(cat.q.output().stderr, /extension "SHAPE" missing/);
         } finally {
             await cat.stop();
         }
     });

// Where nothing is drawn, a window of the transparent cat reads black.
const drawnPixel = (r, g, b) => r + g + b > 30;

// At display scale 2 the window's drawing has twice its logical size in pixels. Lent to the server
// as the lifting veil's background, it must cover the whole window: the program is stopped the
// moment the shape goes, before it draws anything more, and the window shows what the server drew.
test('at display scale 2 the veil lifts onto the whole of the overlay\'s picture',
     {timeout: 240000}, async (t) => {
         const cat = await startCatWithTray(
             {cat_pos: [DESK.x, DESK.y], store: {'wt-settings': JSON.stringify({takeover: true})}},
             [], {LD_PRELOAD: X_CALLS, QUILLORY_X_PAUSE: 'lift', GDK_SCALE: '2'});
         const stderr = () => cat.q.output().stderr;
         const count = (text) => stderr().split(text).length - 1;
         try {
             const click = async (label) => {
                 await waitFor(async () => (await menu(cat.watcher, cat.service)).includes(label),
                               30000, `${label} in the tray's menu`);
                 await clickItem(cat.watcher, cat.service, label);
             };
             // The page is up: the timer answers the tray.
             await click('Start');
             await waitFor(async () => (await menu(cat.watcher, cat.service))[0] === 'Pause', 60000,
                           'the timer started');
             // The veil lifts onto its picture only when the page's drawing reaches the window
             // before the veil's last resort: breaks until it does.
             let breaks = 0;
             while (!count('x_calls: paused') && breaks < 25) {
                 breaks++;
                 const lifts = count('x_calls: veil lifted');
                 await click('Skip');
                 await waitFor(() => count('x_calls: veil lifted') > lifts, 30000,
                               'the veil lifted');
                 if (count('x_calls: paused')) break;
                 await click('Skip');
                 await waitFor(() => geometry(cat.id).width === 480, 30000, 'the cat at its desk');
             }
             assert.ok(count('x_calls: paused'),
                       `no veil lifted onto its picture in ${breaks} breaks`);
             // What the server drew into the window (the compositor shows it a moment later).
             const screen = picture(cat.id);
             if (process.env.QUILLORY_SHOTS)
                 run('import', [
                     '-window', cat.id, `${process.env.QUILLORY_SHOTS}/veil_lifted_at_scale_2.png`
                 ]);
             cat.q.proc.kill('SIGCONT');
             // Each quarter of the window: what share of it the picture covers. (The overlay is
             // then only starting to fade in over the backdrop: faint, but everywhere.)
             const shares = [];
             for (const [left, top] of [[0, 0], [640, 0], [0, 400], [640, 400]]) {
                 let drawn = 0, n = 0;
                 for (let y = top; y < top + 400; y += 4) {
                     for (let x = left; x < left + 640; x += 4, n++) {
                         const i = (y * 1280 + x) * 3;
                         if (drawnPixel(screen[i], screen[i + 1], screen[i + 2])) drawn++;
                     }
                 }
                 shares.push(drawn / n);
             }
             t.diagnostic(`break ${breaks}: the picture's share of each quarter: ${
                 shares.map((s) => s.toFixed(2))}`);
             assert.ok(
                 shares.every((s) => s > 0.9),
                 `the picture covers only part of the window: ${shares.map((s) => s.toFixed(2))}`);
         } finally {
             cat.q.proc.kill('SIGCONT');
             await cat.stop();
         }
     });
