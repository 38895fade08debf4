// The cat page in a frame: what it tells the page around it, what it takes from it, and that
// nothing but our own framing page is heard.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {closeBrowser, openPage, ORIGIN} from './harness.mjs';

after(closeBrowser);

const FRAMING = `<!doctype html><html><body style="margin:0">
<iframe id="cat" src="cat/index.html" width="240" height="236" style="border:0"></iframe>
<script>
window.__got = [];
addEventListener('message', (e) => window.__got.push({origin: e.origin, data: e.data}));
window.send = (m) => document.getElementById('cat').contentWindow.postMessage(m, '*');
</script></body></html>`;

// `query` is the frame address's query; `clock` holds the pages on a fake clock at that time;
// `paint` is how the host says the pages are painted, told to the framing page alone as the host
// tells a window's top-level page.
async function openFramed({query = '', clock, paint} = {}) {
    const p = await openPage('framing.html', {
        html: FRAMING.replace('src="cat/index.html"', `src="cat/index.html${query}"`),
        desktop: false,
        viewport: {width: 300, height: 260},
        ...(clock === undefined ? {} : {clock, holdClock: true}),
        ...(paint === undefined ? {} : {
            probe: `if (window.top === window) window.__WT_PAINT = ${JSON.stringify(paint)};`
        }),
    });
    await p.page.waitForFunction(() => window.__got.some((m) => m.data?.t === 'ready'));
    p.frame = p.page.frames().find((f) => new URL(f.url()).pathname === '/cat/index.html');
    return p;
}

const got = (page) => page.evaluate(() => window.__got.map((m) => m.data));
const catState = (frame) => frame.evaluate(() => ({
                                               coat: __hooks.settings.coat,
                                               drawn: document.documentElement.dataset.coat,
                                               running: __hooks.S.running,
                                               headwear: __hooks.settings.headwear,
                                           }));
// Two rounds of the frame's event loop: messages posted before it have been handled.
const settle = (frame) =>
    frame.evaluate(() => new Promise((done) => setTimeout(() => setTimeout(done, 0), 0)));

test('the frame shows the cat page marked for embedding, built from the cat page itself',
     async () => {
         const p = await openFramed();
         const look = await p.frame.evaluate(() => ({
                                                 classes: [...document.documentElement.classList],
                                                 theme: document.documentElement.dataset.theme,
                                                 hasWT: typeof WT === 'object',
                                                 cat: !!document.getElementById('tomato'),
                                                 overlay: !!document.getElementById('overlay'),
                                             }));
         assert.ok(look.classes.includes('desktop') && look.classes.includes('embed'));
         assert.equal(look.theme, 'light');
         assert.ok(look.hasWT && look.cat && look.overlay);
         assert.deepEqual(p.errors, []);
         await p.close();
     });

// The tour's live cats move as the desk cat does: with a graphics card by style animations and
// frames every 33 ms while busy, painting in software (or told nothing) at the cheaper cadence.
// Frames a busy second, as the fake clock's animation frames come.
test('the cat in a frame moves at the cadence the framing page was told', async () => {
    for (const [paint, software, busyFrames] of [
             ['gpu', false, [20, 31]], ['software', true, [10, 11]], [undefined, true, [10, 11]]]) {
        const p = await openFramed({paint, clock: new Date('2025-03-10T10:00:00')});
        await p.page.clock.runFor(2000);
        const seen = await p.frame.evaluate(() => {
            window.__frames = 0;
            const ask = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = (cb) => ask((t) => (__frames++, cb(t)));
            return {
                told: window.__WT_PAINT,
                software: document.documentElement.classList.contains('paint-software'),
                endless: document.getAnimations()
                             .filter((a) => a.effect.getTiming().iterations === Infinity)
                             .map((a) => a.animationName)
                             .sort(),
            };
        });
        assert.equal(seen.told, undefined, 'the frame itself is told nothing');
        assert.equal(seen.software, software, String(paint));
        assert.deepEqual(seen.endless, software ? [] : ['cat-breathe', 'tail-sway'], String(paint));
        // A tapped key keeps the cat busy for 2.5 s.
        await p.page.evaluate(() => send({t: 'key', code: 'KeyM', key: 'm'}));
        await p.frame.waitForFunction(() => __hooks.lastTyping > 0);
        await p.page.clock.runFor(2000);
        const frames = await p.frame.evaluate(() => __frames);
        assert.ok(frames >= 2 * busyFrames[0] && frames <= 2 * busyFrames[1],
                  `${paint}: ${frames} frames in 2 busy seconds`);
        assert.deepEqual(p.errors, []);
        await p.close();
    }
});

test('ready is posted once, marked as ours, and only to our own origin', async () => {
    const p = await openFramed();
    await p.page.waitForTimeout(300);
    const all = await p.page.evaluate(() => window.__got);
    const ready = all.filter((m) => m.data?.t === 'ready');
    assert.equal(ready.length, 1);
    assert.deepEqual(ready[0], {origin: ORIGIN, data: {meow: 1, t: 'ready'}});
    await p.close();
});

test('a press on the clock tells nothing and still starts the timer; a press elsewhere does',
     async () => {
         const p = await openFramed();
         const box = await p.frame.locator('#tomato').boundingBox();
         await p.page.evaluate(() => { window.__got.length = 0; });
         await p.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
         await p.page.mouse.down();
         await p.page.mouse.up();
         await settle(p.frame);
         assert.equal((await catState(p.frame)).running, true);
         const afterClock = (await got(p.page)).map((m) => m.t);
         assert.ok(!afterClock.includes('down') && !afterClock.includes('up'), afterClock.join());

         await p.page.mouse.move(20, 20);
         await p.page.mouse.down();
         await p.page.mouse.move(24, 26);
         await p.page.mouse.up();
         await settle(p.frame);
         const afterBody = (await got(p.page)).filter((m) => m.t !== 'hover');
         assert.deepEqual(afterBody.map((m) => m.t), ['down', 'move', 'up']);
         assert.deepEqual([afterBody[0].x, afterBody[0].y], [20, 20]);
         await p.close();
     });

test('coats by message: an id is worn and kept across a reload; "cat" and odd shapes are not',
     async () => {
         const p = await openFramed();
         await p.page.evaluate(() => send({t: 'coat', coat: 'ginger'}));
         await settle(p.frame);
         assert.deepEqual(await catState(p.frame),
                          {coat: 'ginger', drawn: 'ginger', running: false, headwear: ''});
         for (const bad of [{t: 'coat', coat: 'cat'}, {t: 'coat', coat: 'Calico'},
                            {t: 'coat', coat: ['white']}, {t: 'coat', coat: 'x) ; alert(1'}, 'coat',
                            [{t: 'coat', coat: 'white'}], {t: 'acc', slot: 'hat'}]) {
             await p.page.evaluate((m) => send(m), bad);
             await settle(p.frame);
             assert.equal((await catState(p.frame)).coat, 'ginger', JSON.stringify(bad));
         }
         await p.page.evaluate(() => send({t: 'acc', slot: 'headwear', value: 'beret'}));
         await settle(p.frame);
         assert.equal((await catState(p.frame)).headwear, 'beret');

         await p.page.evaluate(() => {
             window.__got.length = 0;
             document.getElementById('cat').contentWindow.location.reload();
         });
         await p.page.waitForFunction(() => window.__got.some((m) => m.data?.t === 'ready'));
         p.frame = p.page.frames().find((f) => new URL(f.url()).pathname === '/cat/index.html');
         const reloaded = await catState(p.frame);
         assert.equal(reloaded.coat, 'ginger');
         assert.equal(reloaded.drawn, 'ginger');
         assert.equal(reloaded.headwear, 'beret');
         await p.close();
     });

test('"clear" by message takes off all three accessories', async () => {
    const p = await openFramed();
    const worn = () => p.frame.evaluate(
        () => ['headwear', 'eyewear', 'neckwear'].map((slot) => __hooks.settings[slot]));
    for (const [slot, value] of [['headwear', 'beret'], ['eyewear', 'glasses'],
                                 ['neckwear', 'bow']])
        await p.page.evaluate((m) => send(m), {t: 'acc', slot, value});
    await settle(p.frame);
    assert.deepEqual(await worn(), ['beret', 'glasses', 'bow']);
    await p.page.evaluate(() => send({t: 'acc', slot: 'clear'}));
    await settle(p.frame);
    assert.deepEqual(await worn(), ['', '', '']);
    await p.close();
});

test('the address: ?coat= wears a coat the page has, and nothing else', async () => {
    const plain = await openFramed();
    const standing = (await catState(plain.frame)).coat;
    await plain.close();
    assert.notEqual(standing, 'siamese');
    for (const [query, coat] of [['?coat=siamese', 'siamese'], ['?coat=Calico', standing],
                                 ['?coat=cat', standing], ['?coat=', standing]]) {
        const p = await openFramed({query});
        const {coat: worn, drawn} = await catState(p.frame);
        assert.deepEqual([worn, drawn], [coat, coat], query);
        await p.close();
    }
});

test('the address: ?awake keeps a stopped cat from dozing off', async () => {
    for (const [query, sleeps] of [['', true], ['?awake', false], ['?coat=ginger&awake', false]]) {
        const p = await openFramed({query, clock: new Date('2025-03-10T10:00:00')});
        await p.page.clock.runFor(92000);
        const moods =
            await p.frame.evaluate(() => [...document.getElementById('catWrap').classList]);
        assert.equal(moods.includes('sleep'), sleeps, query);
        await p.close();
    }
});

test('a key message taps the key in the page; a malformed one does nothing', async () => {
    const p = await openFramed();
    await p.frame.evaluate(() => {
        window.__keys = [];
        for (const type of ['keydown', 'keyup'])
            document.addEventListener(type, (e) => window.__keys.push([type, e.code, e.key]));
    });
    await p.page.evaluate(() => send({t: 'key', code: 'KeyM', key: 'm'}));
    await p.page.evaluate(() => send({t: 'key', code: 'Key M', key: 'm'}));
    await p.page.evaluate(() => send({t: 'key', code: 'KeyM', key: 7}));
    await p.page.evaluate(() => send({t: 'key', code: 'KeyM'}));
    await settle(p.frame);
    assert.deepEqual(await p.frame.evaluate(() => window.__keys),
                     [['keydown', 'KeyM', 'm'], ['keyup', 'KeyM', 'm']]);
    await p.close();
});

test('a page of another origin is not heard, nor asked how pages are painted', async () => {
    const p = await openFramed();
    const OTHER = 'http://elsewhere.test';
    await p.context.route(`${OTHER}/**`, (route) => route.fulfill({
        status: 200,
        contentType: 'text/html',
        body: FRAMING.replace('src="cat/index.html"', `src="${ORIGIN}/cat/index.html"`)
                  .replace('<body', '<script>window.__WT_PAINT = "gpu";</script><body'),
    }));
    await p.page.goto(`${OTHER}/framing.html`);
    const frame = await (await p.page.waitForSelector('#cat')).contentFrame();
    await frame.waitForFunction(() => typeof window.WT === 'object');
    assert.ok(
        await frame.evaluate(() => document.documentElement.classList.contains('paint-software')));
    const before = await catState(frame);
    assert.notEqual(before.coat, 'siamese');
    await frame.evaluate(() => {
        window.__keys = [];
        document.addEventListener('keydown', (e) => window.__keys.push(e.code));
    });
    await p.page.evaluate(() => send({t: 'coat', coat: 'siamese'}));
    await p.page.evaluate(() => send({t: 'key', code: 'KeyM', key: 'm'}));
    await settle(frame);
    assert.deepEqual(await catState(frame), before);
    assert.deepEqual(await frame.evaluate(() => window.__keys), []);
    assert.deepEqual(await p.page.evaluate(() => window.__got), [],
                     'nothing is told to a page of another origin');
    await p.close();
});
