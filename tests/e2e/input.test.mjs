// Global input as a user sees it: the cat follows the pointer with its eyes, its paw goes to its
// little mouse when the user clicks or scrolls elsewhere, it types along with real key presses
// (not with synthetic ones), and the command-line test actions run on time. Page calls are seen
// only through what the page then draws, in screenshots of the cat window.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    quilloryWindows,
    run,
    seedSettings,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {streamFrames} from './frame_stream.mjs';
import {
    biggestJump,
    changed,
    frame,
    jumpAfter,
    KEYBOARD,
    MOUSE,
    pageDrawn,
    sceneIn,
    settled,
    W
} from './frames.mjs';

// xdotool's input comes through XTEST, which the relay drops for keys. press_keys presses a key
// on the X server's own keyboard device instead, as a physical keyboard would.
const PRESS_KEYS = process.env.QUILLORY_PRESS_KEYS ||
                   new URL('../../build/tests/press_keys', import.meta.url).pathname;
const pressKey = (keycode) => run(PRESS_KEYS, ['--key', String(keycode)]);

let other; // another program's window at the top left, 500 x 400
let otherId;

before(async () => {
    await startDesktop();
    other = spawn('xmessage', ['-geometry', '500x400+0+0', 'another program'], {stdio: 'ignore'});
    otherId =
        await waitFor(() => run('xdotool', ['search', '--onlyvisible', '--name', '^xmessage$'])
                                .trim()
                                .split('\n')[0],
                      10000, 'the other program');
});

after(() => {
    if (other) other.kill();
    stopDesktop();
});

// Where the cat's eyes are: the mean x of their yellow-green pixels.
function eyesX(bytes) {
    let sum = 0;
    let n = 0;
    for (let i = 0; i < bytes.length; i += 3) {
        const [r, g, b] = [bytes[i], bytes[i + 1], bytes[i + 2]];
        if (g > 150 && g >= r && g - b > 80) {
            sum += (i / 3) % W;
            n++;
        }
    }
    return n > 30 ? sum / n : null;
}

// Where the eyes rest: their x once every look for 300 ms, with the eyes open, agrees.
async function restingEyesX(id) {
    let since = null;
    let last = null;
    return waitFor(() => {
        const x = eyesX(frame(id));
        if (x === null) return false; // a blink: the eyes are read again once open
        if (last === null || Math.abs(x - last) >= 0.2) [since, last] = [Date.now(), x];
        return Date.now() - since >= 300 && x;
    }, 30000, "the cat's eyes at rest");
}

// The cat window once the page has drawn the cat: a user sees it then, and the page has started.
async function startCat(args = [], env = {}) {
    const home = freshConfigHome();
    seedSettings(home, {});
    const spawned = Date.now();
    const q = startQuillory({configHome: home, args: ['--autostart', ...args], env});
    const id = await catWindow(30000, {alone: false});
    return {home, q, id, spawned};
}

async function startDrawnCat(args = []) {
    const cat = await startCat(args);
    await pageDrawn(cat.id);
    return cat;
}

async function stopCat({home, q}) {
    await q.stop();
    cleanup(home);
}

// The pointer rests somewhere: the cat's mouse follows it (a busy machine may be slow to show that,
// and a pointer that was there already moves nothing) and the picture there settles.
async function restPointerAt(cat, x, y) {
    const move = () => run('xdotool', ['mousemove', String(x), String(y)]);
    await jumpAfter(cat.id, MOUSE, move, {enough: 2, ms: 5000});
    await settled(cat.id, MOUSE, {quiet: 1500});
}

const clickButton = (button) => () => run('xdotool', ['click', String(button)]);

// Clicks (or turns the wheel) where the pointer rests: how much the mouse's corner then changes,
// watched until the paw has clearly moved or long enough for a busy machine to show it.
function mouseJumpAfterButton(cat, button) {
    return jumpAfter(cat.id, MOUSE, clickButton(button), {enough: 40});
}

// The same when nothing should move: the frames of a while after the click.
function mouseStillAfterButton(cat, button) {
    return biggestJump(cat.id, MOUSE, 1500, clickButton(button));
}

test('pointer moves reach the page as look: the eyes follow the pointer', async (t) => {
    const cat = await startDrawnCat();
    const eyesPast = (from, sign) => waitFor(() => {
        const x = eyesX(frame(cat.id));
        return x !== null && sign * (x - from) > 1.5 && x;
    }, 30000, `the eyes ${sign > 0 ? 'right' : 'left'} of ${from.toFixed(2)}`);
    try {
        run('xdotool', ['mousemove', '5', '450']);
        const left = await restingEyesX(cat.id);
        run('xdotool', ['mousemove', '1275', '450']);
        const right = await eyesPast(left, 1);
        run('xdotool', ['mousemove', '5', '450']);
        const leftAgain = await eyesPast(right, -1);
        t.diagnostic(`eyes at x ${left.toFixed(2)}, ${right.toFixed(2)}, ${leftAgain.toFixed(2)}`);
    } finally {
        await stopCat(cat);
    }
});

test('clicks on the desktop and on other programs reach the page, clicks on the cat window do not',
     async (t) => {
         const cat = await startDrawnCat();
         try {
             const g = geometry(cat.id);
             // The desktop's root window: nobody's window is there.
             await restPointerAt(cat, 800, 150);
             const onDesktop = await mouseJumpAfterButton(cat, 1);
             await restPointerAt(cat, 250, 120); // the other program
             const onOther = await mouseJumpAfterButton(cat, 3);
             // The page gets the relayed clicks by now: one on the cat window must not come.
             // Its transparent top-left corner is still the program's own window.
             await restPointerAt(cat, g.x + 4, g.y + 4);
             const onCat = await mouseStillAfterButton(cat, 1);

             t.diagnostic(`pixels changed at the mouse: cat ${onCat}, desktop ${onDesktop}, other ${
                 onOther}`);
             assert.ok(
                 onDesktop > 40,
                 `the paw went to the mouse after a left click on the desktop (${onDesktop} px)`);
             assert.ok(onOther > 40, `and after a right click on another program (${onOther} px)`);
             assert.ok(onCat < 10,
                       `nothing moved at the mouse after a click on the cat window (${onCat} px)`);
         } finally {
             await stopCat(cat);
         }
     });

test('wheel buttons give scroll: the paw turns the mouse wheel', async (t) => {
    const cat = await startDrawnCat();
    try {
        // Over another program: openbox turns wheel turns on the bare desktop into desktop
        // switches.
        await restPointerAt(cat, 250, 200);
        // The mouse rests without input: what moves it next is the wheel.
        await settled(cat.id, MOUSE, {quiet: 800, tolerance: 9});
        const scrolled = await mouseJumpAfterButton(cat, 5);
        t.diagnostic(`pixels changed at the mouse after a wheel turn: ${scrolled}`);
        assert.ok(scrolled > 40, `the paw went to the mouse after a wheel turn (${scrolled} px)`);
    } finally {
        await stopCat(cat);
    }
});

// The cat breathes, blinks, twitches and sways whenever it likes, which moves pixels at its
// keyboard: what a key press shows there is told from what the keyboard shows without one, watched
// over spans of the same length, taken in turn, so that both see the same idle motion.
const SPAN_MS = 1500;
const SPANS = 4;
// What a key press moves at the keyboard beyond the idle motion: the paw and the key going down.
const PRESS_PX = 40;

// The largest jump at the keyboard in any of SPANS spans of SPAN_MS without a key, and in any of
// SPANS spans after `act`, the two taken in turn.
async function keyboardJumps(cat, act) {
    let idle = 0;
    let acted = 0;
    for (let i = 0; i < SPANS; i++) {
        idle = Math.max(idle, await biggestJump(cat.id, KEYBOARD, SPAN_MS, () => {}));
        acted = Math.max(acted, await biggestJump(cat.id, KEYBOARD, SPAN_MS, act));
    }
    return {idle, acted};
}

test('a key pressed on a keyboard reaches the page, an injected one does not', async (t) => {
    const cat = await startDrawnCat();
    try {
        run('xdotool', ['windowactivate', '--sync', otherId]); // keys go to the other program
        await restPointerAt(cat, 250, 200);
        const {idle, acted: injected} =
            await keyboardJumps(cat, () => run('xdotool', ['key', 'j']));
        const real = await jumpAfter(cat.id, KEYBOARD, () => pressKey(44), // X keycode of J
                                     {enough: idle + PRESS_PX});

        t.diagnostic(
            `pixels changed at the keyboard: idle ${idle}, injected ${injected}, real ${real}`);
        assert.ok(real > idle + PRESS_PX,
                  `the cat pressed a key after a real key press (${real} px)`);
        assert.ok(injected <= idle + PRESS_PX,
                  `nothing more moved at the keyboard after xdotool's key (${injected} px)`);
    } finally {
        await stopCat(cat);
    }
});

// The keyboard's changes from one picture of the cat window to the next, from the moment the
// window shows, before its page has drawn anything, until the page has drawn and the keyboard has
// then not moved more than `big` pixels for `rest` ms, or until `until` ms after the start: for
// each picture, when it came (ms after the program started), how much of the keyboard changed, and
// whether the scene is drawn. Recorded as the pictures come, so that what the page shows early
// or briefly is there however slowly a busy machine runs the test.
async function keyboardRecord(cat, {big = Infinity, rest, until}) {
    const record = [];
    let previous = null;
    let lastMove = null; // the page's first drawing, then each move of more than `big`
    let done;
    const over = new Promise((resolve) => { done = resolve; });
    const stream = streamFrames(cat.id, null, ({bytes}) => {
        const ms = Date.now() - cat.spawned;
        const drawnNow = sceneIn(bytes);
        const change = previous ? changed(previous, bytes, KEYBOARD) : 0;
        record.push({ms, change, drawn: drawnNow});
        previous = Buffer.from(bytes);
        if (drawnNow && (lastMove === null || change > big)) lastMove = ms;
        if ((lastMove !== null && ms - lastMove > rest) || ms > until) done();
    });
    try {
        await over;
    } finally {
        await stream.stop();
    }
    return record;
}

// A record's pictures from the page's first drawing on that moved the keyboard more than `big`
// pixels (that first drawing among them), and when the drawing settled: the end of the first
// 300 ms after it in which nothing moved more than `idle`.
function movesAfterDrawing(record, big, idle) {
    const from = record.findIndex((r) => r.drawn);
    assert.ok(from >= 0, 'the page drew the cat');
    const after = record.slice(from);
    let settledAt = null;
    for (let i = 0, quietFrom = after[0].ms; i < after.length && settledAt === null; i++) {
        if (after[i].change > idle) quietFrom = after[i].ms;
        if (after[i].ms - quietFrom >= 300) settledAt = after[i].ms;
    }
    return {drawnAt: after[0].ms, settledAt, moves: after.filter((r) => r.change > big)};
}

// The keys come 160 ms apart from 2 s after the companion's start: a page that is drawn by then
// shows them as they come, one that is still loading gets them all once it has started. How long
// the typing lasts on screen depends on how fast the machine draws; the tests of the typing
// demo's timeline are the host's unit tests. Typing is told from what a cat that does not type
// shows at its keyboard from the same start, watched first: its idle motion, and the moves of its
// page's first drawing. The pointer rests in the middle of the screen, where the cat's own mouse
// stands at start: the page's first look at it is no use of the mouse, which would take a paw off
// the keyboard.
test('--demo-typing: the cat types, not before 2 s after start', async (t) => {
    run('xdotool', ['mousemove', '640', '400']);
    let idle = 0;
    let resting;
    const still = await startCat();
    try {
        resting = await keyboardRecord(still, {rest: 3000, until: 120000});
        await settled(still.id, KEYBOARD, {quiet: 300, tolerance: 20});
        for (let i = 0; i < SPANS; i++)
            idle = Math.max(idle, await biggestJump(still.id, KEYBOARD, SPAN_MS, () => {}));
    } finally {
        await stopCat(still);
    }
    const big = idle + PRESS_PX;
    const drawing = movesAfterDrawing(resting, big, idle).moves.length;
    const cat = await startCat(['--demo-typing']);
    try {
        const typing = movesAfterDrawing(
            await keyboardRecord(cat, {big, rest: 3000, until: 120000}), big, idle);
        const at = typing.moves.map((m) => m.ms);
        t.diagnostic(`idle motion ${idle} px; the drawing alone moves ${drawing} pictures; page ` +
                     `drawn ${typing.drawnAt} ms after start, settled ${typing.settledAt}; ` +
                     `${at.length} pictures moved, from ${at[0]} to ${at.at(-1)} ms`);
        assert.ok(at.length >= drawing + 2,
                  `the keyboard moved in several pictures beyond the drawing's (${at.length})`);
        // The companion starts a few hundred ms after the program; the first key 2 s after that.
        // Before then only the page's first drawing may move the keyboard, until it has settled.
        const early = typing.moves.filter((m) => m.ms < 1800 && typing.settledAt !== null &&
                                                 m.ms > typing.settledAt);
        assert.deepEqual(early.map((m) => m.ms), [], 'typing began no sooner than 2 s after start');
    } finally {
        await stopCat(cat);
    }
});

// When the cat window, after the start, lies across the screen: ms after the program started.
const stretchedAt = (cat) => waitFor(() => {
    const big = quilloryWindows().map(geometry).find((g) => g.width === 1280 && g.height === 800);
    return big && Date.now() - cat.spawned;
}, 90000, 'the cat window across the screen');

test('--test-break skips the stopped focus session after 2 s: the break covers the screen',
     async (t) => {
         const cat = await startCat(['--test-break']);
         try {
             const stretched = await stretchedAt(cat);
             t.diagnostic(`across the screen ${stretched} ms after start`);
             assert.ok(stretched >= 1800, `not before 2 s (${stretched} ms after start)`);
         } finally {
             await stopCat(cat);
         }
     });

// The break test's skip is made while the page is still loading: it waits for the page.
test('--test-break works when the page takes 6 s to load', async (t) => {
    const cat = await startCat(['--test-break'], {QUILLORY_TEST_PAGE_DELAY_MS: '6000'});
    try {
        const stretched = await stretchedAt(cat);
        t.diagnostic(`across the screen ${stretched} ms after start`);
        assert.ok(stretched >= 6000, `not before the page (${stretched} ms after start)`);
        assert.doesNotMatch(cat.q.output().stderr, /dropped/);
    } finally {
        await stopCat(cat);
    }
});
