// Global input as a user sees it: the cat follows the pointer with its eyes, its paw goes to its
// little mouse when the user clicks or scrolls elsewhere, it types along with real key presses
// (not with synthetic ones), and the command-line test actions run on time. Page calls are seen
// only through what the page then draws, in screenshots of the cat window.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    geometry,
    quilloryWindows,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {biggestJump, changed, frame, KEYBOARD, MOUSE, W} from './frames.mjs';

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

// The eyes' x from the first frame in which they are open: the cat blinks now and then.
async function openEyesX(id) {
    return waitFor(() => eyesX(frame(id)), 3000, "the cat's eyes open");
}

async function startCat(args = []) {
    const home = freshConfigHome();
    seedSettings(home, {});
    const spawned = Date.now();
    const q = startQuillory({configHome: home, args: ['--autostart', ...args]});
    const [id] = await waitFor(() => quilloryWindows().length >= 1 && quilloryWindows(), 20000,
                               'the cat window');
    return {home, q, id, spawned};
}

async function stopCat({home, q}) {
    await q.stop();
    cleanup(home);
}

// The pointer rests somewhere, the cat's paw leaves the mouse and the picture settles.
async function restPointerAt(x, y) {
    run('xdotool', ['mousemove', String(x), String(y)]);
    await sleep(2500);
}

// Clicks (or turns the wheel) where the pointer rests: how much the mouse's corner then changes.
function mouseJumpAfterButton(cat, button) {
    return biggestJump(cat.id, MOUSE, 1200, () => run('xdotool', ['click', String(button)]));
}

test('pointer moves reach the page as look: the eyes follow the pointer', async (t) => {
    const cat = await startCat();
    try {
        await sleep(1500);
        await restPointerAt(5, 450);
        const left = await openEyesX(cat.id);
        await restPointerAt(1275, 450);
        const right = await openEyesX(cat.id);
        await restPointerAt(5, 450);
        const leftAgain = await openEyesX(cat.id);
        t.diagnostic(`eyes at x ${left.toFixed(2)}, ${right.toFixed(2)}, ${leftAgain.toFixed(2)}`);
        assert.ok(right - left > 1.5,
                  `eyes moved right with the pointer (${left.toFixed(2)} -> ${right.toFixed(2)})`);
        assert.ok(right - leftAgain > 1.5,
                  `and back left (${right.toFixed(2)} -> ${leftAgain.toFixed(2)})`);
    } finally {
        await stopCat(cat);
    }
});

test('clicks on the desktop and on other programs reach the page, clicks on the cat window do not',
     async (t) => {
         const cat = await startCat();
         try {
             await sleep(1500);
             const g = geometry(cat.id);
             // The cat window's transparent top-left corner is still the program's own window.
             await restPointerAt(g.x + 4, g.y + 4);
             const onCat = await mouseJumpAfterButton(cat, 1);
             await restPointerAt(800, 150); // the desktop's root window: nobody's window is there
             const onDesktop = await mouseJumpAfterButton(cat, 1);
             await restPointerAt(250, 120); // the other program
             const onOther = await mouseJumpAfterButton(cat, 3);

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
    const cat = await startCat();
    try {
        await sleep(1500);
        // Over another program: openbox turns wheel turns on the bare desktop into desktop
        // switches.
        await restPointerAt(250, 200);
        const quiet = await biggestJump(cat.id, MOUSE, 800, () => {});
        const scrolled = await mouseJumpAfterButton(cat, 5);
        t.diagnostic(`pixels changed at the mouse: resting ${quiet}, wheel ${scrolled}`);
        assert.ok(quiet < 10, `the mouse rests without input (${quiet} px)`);
        assert.ok(scrolled > 40, `the paw went to the mouse after a wheel turn (${scrolled} px)`);
    } finally {
        await stopCat(cat);
    }
});

test('a key pressed on a keyboard reaches the page, an injected one does not', async (t) => {
    const cat = await startCat();
    try {
        await sleep(1500);
        run('xdotool', ['windowactivate', '--sync', otherId]); // keys go to the other program
        await restPointerAt(250, 200);
        const injected =
            await biggestJump(cat.id, KEYBOARD, 1000, () => run('xdotool', ['key', 'j']));
        await sleep(1000);
        const real =
            await biggestJump(cat.id, KEYBOARD, 1000, () => pressKey(44)); // X keycode of J

        t.diagnostic(`pixels changed at the keyboard: injected ${injected}, real ${real}`);
        assert.ok(real > 20, `the cat pressed a key after a real key press (${real} px)`);
        assert.ok(injected < 10,
                  `nothing moved at the keyboard after xdotool's key (${injected} px)`);
    } finally {
        await stopCat(cat);
    }
});

// When did the keyboard move, in ms after the program was started?
async function keyboardMoves(cat, until) {
    const moved = [];
    let previous = frame(cat.id);
    while (Date.now() < cat.spawned + until) {
        const now = frame(cat.id);
        if (changed(previous, now, KEYBOARD) > 20) moved.push(Date.now() - cat.spawned);
        previous = now;
        await sleep(20);
    }
    return moved;
}

test('--demo-typing: the cat types from 2 s after start, eleven keys 160 ms apart', async (t) => {
    run('xdotool', ['mousemove', '250', '200']);
    const cat = await startCat(['--demo-typing']);
    try {
        await sleep(1200); // the page draws itself
        const moved = await keyboardMoves(cat, 9000);
        // A typing cat is drawn twice a second.
        assert.ok(moved.length >= 3, `the keyboard moved in several frames (${moved.length})`);
        // Typing is one burst: no pause longer than a frame and a half within it.
        const first = moved[0];
        let last = first;
        for (const t of moved.slice(1)) {
            if (t - last > 750) break;
            last = t;
        }
        t.diagnostic(`keyboard moving from ${first} to ${last} ms after start`);
        // The companion starts a few hundred ms after the program; the first key 2 s after that.
        assert.ok(first >= 1800 && first <= 5000,
                  `typing began about 2 s after start (${first} ms)`);
        // Eleven keys 160 ms apart span 1.6 s; the paws settle after the last one.
        assert.ok(last - first >= 1400 && last - first <= 4000,
                  `typing lasted about 1.8 s (${last - first} ms)`);
    } finally {
        await stopCat(cat);
    }
});

test('--test-break skips the stopped focus session after 2 s: the break covers the screen',
     async () => {
         const cat = await startCat(['--test-break']);
         try {
             const early = geometry(cat.id);
             assert.deepEqual([early.width, early.height], [240, 236], 'still the cat before 2 s');
             const stretched = await waitFor(() => {
                 const big = quilloryWindows().map(geometry).find((g) => g.width === 1280 &&
                                                                         g.height === 800);
                 return big && Date.now() - cat.spawned;
             }, 10000, 'the cat window across the screen');
             assert.ok(stretched >= 1800, `not before 2 s (${stretched} ms after start)`);
         } finally {
             await stopCat(cat);
         }
     });
