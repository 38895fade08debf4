// Carrying the cat: a press and drag moves its window through the window manager, and the next
// held press on its head pats it as any other does: the eyes squint.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {frame, pageDrawn, W} from './frames.mjs';

before(startDesktop);
after(stopDesktop);

// The cat's open eyes: their yellow-green pixels, with where they lie.
function eyes(bytes) {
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
async function forehead(id) {
    const open = await waitFor(() => {
        const e = eyes(frame(id));
        return e.n > 30 && e;
    }, 30000, 'the cat\'s eyes open');
    return {x: Math.round(open.x), y: Math.round(open.y) - 24, open: open.n};
}

const mouse = (...args) => run('xdotool', args);

// Holds the button on the head for a while: whether the eyes squinted (thin lines in place of the
// open eyes) for 600 ms on end, which a blink never does.
async function patSquints(id) {
    const g = geometry(id);
    const head = await forehead(id);
    mouse('mousemove', String(g.x + head.x), String(g.y + head.y));
    await sleep(200);
    mouse('mousedown', '1');
    let shutSince = 0;
    let squinted = false;
    const end = Date.now() + 4000;
    while (!squinted && Date.now() < end) {
        if (eyes(frame(id)).n < head.open * 0.4)
            shutSince ||= Date.now();
        else
            shutSince = 0;
        squinted = shutSince > 0 && Date.now() - shutSince >= 600;
        await sleep(30);
    }
    mouse('mouseup', '1');
    await sleep(600);
    return squinted;
}

// Presses the head and drags the window away by (dx, dy), then lets go.
async function carry(id, dx, dy) {
    const g = geometry(id);
    const head = await forehead(id);
    const [x, y] = [g.x + head.x, g.y + head.y];
    mouse('mousemove', String(x), String(y));
    await sleep(200);
    mouse('mousedown', '1');
    for (let step = 1; step <= 10; step++) {
        mouse('mousemove', String(x + (dx * step) / 10), String(y + (dy * step) / 10));
        await sleep(60);
    }
    await waitFor(() => geometry(id).x !== g.x, 10000, 'the window carried');
    mouse('mouseup', '1');
    await sleep(800);
}

test('after a carry, a held press on the head pats the cat', {timeout: 240000}, async () => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home, args: ['--autostart']});
    try {
        const id = await catWindow(60000);
        await pageDrawn(id);
        assert.ok(await patSquints(id), 'a press squints before any carry');
        for (const [dx, dy] of [[-200, -120], [150, 60], [-80, -200]]) {
            await carry(id, dx, dy);
            assert.ok(await patSquints(id), `a press squints after a carry by ${dx}, ${dy}`);
        }
    } finally {
        await q.stop();
        cleanup(home);
    }
});
