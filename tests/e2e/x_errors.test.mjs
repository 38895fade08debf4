// The program's own requests to the X server (the veil over the stretched cat, the picture it
// shows as the veil lifts, the keyboard it gives back) may fail, as they fail when a window goes
// away while they are on their way: the program carries on. A library preloaded into the program
// (tests/e2e/x_errors.cpp) makes every call of one kind that the program itself makes fail, or
// takes the shape extension away.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {geometry, run, startDesktop, stopDesktop, waitFor} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, menu, startCatWithTray} from './tray_host.mjs';

// Another program's window below the cat, which the keyboard may go to when the break ends.
let other;
before(async () => {
    await startDesktop();
    other = spawn('xmessage', ['-geometry', '+40+40', 'another program'], {stdio: 'ignore'});
    await waitFor(() => run('xdotool', ['search', '--onlyvisible', '--class', 'xmessage']), 10000,
                  'the other program\'s window');
});
after(() => {
    other?.kill();
    stopDesktop();
});

const X_ERRORS = process.env.QUILLORY_X_ERRORS ||
                 new URL('../../build/tests/libx_errors.so', import.meta.url).pathname;

const DESK = {
    x: 600,
    y: 300
};
const across = (g) => g.viewable && g.width === 1280 && g.height === 800;
const atDesk = (g) => g.viewable && g.x === DESK.x && g.y === DESK.y && g.width === 240;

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
        {LD_PRELOAD: X_ERRORS, QUILLORY_X_FAILS: call});
    try {
        const failed = () => cat.q.output().stderr.includes(`x_errors: ${call} made to fail`);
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
        // window before the veil's last resort, which a busy machine may not: breaks until the
        // call was made.
        let breaks = 0;
        while (!failed() && breaks < 25) {
            breaks++;
            await click('Skip');
            await until(() => across(geometry(cat.id)), 'the break across the screen');
            await click('Skip');
            await until(() => atDesk(geometry(cat.id)), 'the cat back at its desk');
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
             [], {LD_PRELOAD: X_ERRORS, QUILLORY_X_LACKS: 'SHAPE'});
         try {
             await pageDrawn(cat.id);
             const click = async (label) => {
                 await waitFor(async () => (await menu(cat.watcher, cat.service)).includes(label),
                               10000, `${label} in the tray's menu`);
                 await clickItem(cat.watcher, cat.service, label);
             };
             await click('Skip');
             await waitFor(() => across(geometry(cat.id)), 30000, 'the break across the screen');
             await click('Skip');
             await waitFor(() => atDesk(geometry(cat.id)), 30000, 'the cat back at its desk');
             await click('Start');
             await waitFor(async () => (await menu(cat.watcher, cat.service))[0] === 'Pause', 10000,
                           'the timer started');
             assert.doesNotMatch(cat.q.output().stderr, /extension "SHAPE" missing/);
         } finally {
             await cat.stop();
         }
     });
