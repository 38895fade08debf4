// Pictures of the cat window: what a part of it shows, and how much it changes from one frame to
// the next, as a user's eyes would tell that a page call arrived.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';

import {geometry, pointerHeld, run, sleep, waitFor} from './desktop.mjs';
import {streamFrames} from './frame_stream.mjs';

export const W = 240;
export const H = 236;
// Parts of the cat window (CSS pixels at scale 1): the mouse on its pad at the bottom left, the
// little keyboard in the middle, and the head with the eyes.
export const MOUSE = {
    x: 8,
    y: 180,
    w: 56,
    h: 50
};
export const KEYBOARD = {
    x: 57,
    y: 186,
    w: 128,
    h: 40
};

// One picture of the cat window as RGB bytes, W x H.
export function frame(id) {
    const bytes =
        execFileSync('import', ['-window', id, '-depth', '8', 'rgb:-'], {maxBuffer: 1 << 22});
    assert.equal(bytes.length, W * H * 3, 'the cat window is 240 x 236');
    return bytes;
}

// How many pixels of `region` differ clearly between two frames.
export function changed(a, b, region) {
    let count = 0;
    for (let y = region.y; y < region.y + region.h; y++) {
        for (let x = region.x; x < region.x + region.w; x++) {
            const i = (y * W + x) * 3;
            const d = Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) +
                      Math.abs(a[i + 2] - b[i + 2]);
            if (d > 60) count++;
        }
    }
    return count;
}

// The window's pictures from just before `act` until `stop(most)` is true or `ms` have passed, as
// fast as the X server gives them: the largest change in `region` from one picture to the next.
// Watched from before the act, so that what it shows is seen however briefly it shows and however
// slowly a busy machine runs the test.
async function largestChange(id, region, act, ms, stop) {
    let previous = null;
    let acted = false;
    let most = 0;
    let done;
    const over = new Promise((resolve) => { done = resolve; });
    const stream = streamFrames(id, null, ({width, height, bytes}) => {
        assert.deepEqual([width, height], [W, H], 'the cat window is 240 x 236');
        if (acted) most = Math.max(most, changed(previous, bytes, region));
        previous = Buffer.from(bytes);
        if (acted && stop(most)) done();
    });
    try {
        await waitFor(() => previous, 15000, 'a first picture of the cat window');
        acted = true;
        act();
        const timer = setTimeout(done, ms);
        await over;
        clearTimeout(timer);
    } finally {
        await stream.stop();
    }
    return most;
}

// The largest change in `region` from one picture to the next over `ms` after `act`. The cat
// eases slowly after the pointer rests; what a call starts jumps from one picture to the next.
export const biggestJump = (id, region, ms, act) => largestChange(id, region, act, ms, () => false);

// The same until a change of more than `enough` pixels of `region` or `ms` have passed: what a
// call must show, however slowly a busy machine gets the call to the page and the page to the
// screen.
export const jumpAfter = (id, region, act, {enough, ms = 30000}) =>
    largestChange(id, region, act, ms, (most) => most > enough);

// Waits until `region` has stayed the same (changes of at most `tolerance` pixels aside) for
// `quiet` ms of frames: the cat has finished what it was doing there.
export async function settled(id, region, {quiet = 800, tolerance = 2, ms = 30000} = {}) {
    let previous = frame(id);
    let stillSince = Date.now();
    await waitFor(async () => {
        await sleep(50);
        const now = frame(id);
        if (changed(previous, now, region) > tolerance) stillSince = Date.now();
        previous = now;
        return Date.now() - stillSince >= quiet;
    }, ms, 'the picture to settle');
}

// Whether the page has drawn the cat's scene: the clock, the keyboard and the mouse pad are light
// or coloured, where an empty transparent window is black.
export const drawn = (id) => sceneIn(frame(id));

// The same for a picture of the cat window.
export function sceneIn(bytes) {
    let lit = 0;
    for (let i = 0; i < bytes.length; i += 3)
        if (bytes[i] + bytes[i + 1] + bytes[i + 2] > 150) lit++;
    return lit > 2000;
}

// Waits until the cat page has drawn its scene: a user then sees the cat, and the page has started.
export const pageDrawn = (id, ms = 90000) => waitFor(() => drawn(id), ms, 'the cat page drawn');

// The cat's open eyes: their yellow-green pixels, with where they lie.
export function eyes(bytes) {
    let n = 0;
    let sx = 0;
    let sy = 0;
    for (let i = 0; i < bytes.length; i += 3) {
        const [r, g, b] = [bytes[i], bytes[i + 1], bytes[i + 2]];
        if (g > 150 && g >= r && g - b > 80) {
            n++;
            sx += (i / 3) % W;
            sy += Math.floor(i / 3 / W);
        }
    }
    return {n, x: sx / n, y: sy / n};
}

// Where a press pats the head: above the eyes, between them, once the eyes are open.
export async function forehead(id) {
    const open = await waitFor(() => {
        const e = eyes(frame(id));
        return e.n > 30 && e;
    }, 30000, 'the cat\'s eyes open');
    return {x: Math.round(open.x), y: Math.round(open.y) - 24, open: open.n};
}

// Presses the head and drags the window away by (dx, dy), then lets go.
export async function carry(id, dx, dy) {
    const g = geometry(id);
    const head = await forehead(id);
    const [x, y] = [g.x + head.x, g.y + head.y];
    run('xdotool', ['mousemove', String(x), String(y)]);
    await sleep(200);
    run('xdotool', ['mousedown', '1']);
    for (let step = 1; step <= 10; step++) {
        run('xdotool', ['mousemove', String(x + (dx * step) / 10), String(y + (dy * step) / 10)]);
        await sleep(60);
    }
    await waitFor(() => geometry(id).x !== g.x, 10000, 'the window carried');
    run('xdotool', ['mouseup', '1']);
    // The window manager lets the pointer go once the drag is over, with the window where it was
    // put: the same place twice in a row.
    await waitFor(() => !pointerHeld(), 10000, 'the drag\'s end');
    let last = '';
    await waitFor(() => {
        const {x, y} = geometry(id);
        const same = `${x},${y}` === last;
        last = `${x},${y}`;
        return same;
    }, 10000, 'the window at its place');
}
