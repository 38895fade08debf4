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
import {carry, eyes, forehead, frame, pageDrawn} from './frames.mjs';

before(startDesktop);
after(stopDesktop);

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
