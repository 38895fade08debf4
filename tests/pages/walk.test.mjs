// The reach overlay under a fake clock: the stage messages and their times, one "hit" whatever
// the frames do, the arm on the side of the target, the coat's colours from the kit.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {closeBrowser, openPage} from './harness.mjs';

after(closeBrowser);

// Records each stage with the page's clock at the moment it was posted.
const RECORDER = `
  window.__stages = [];
  window.webkit = { messageHandlers: { walk: { postMessage(m) {
    window.__stages.push({type: m.type, t: Math.round(performance.now())}); } } } };
`;

async function openWalk() {
    const p = await openPage('walk.html', {
        initScript: RECORDER,
        clock: Date.UTC(2026, 0, 5, 9, 0, 0),
        holdClock: true,
        viewport: {width: 1280, height: 800},
    });
    await p.page.waitForFunction(() => window.WALK);
    return p;
}

// Hands the reach over and, as the host does once the overlay shows the arm at rest, starts it.
const go = (page, payload) => page.evaluate((p) => {
    window.__t0 = performance.now();
    WALK.go(p);
    WALK.shown();
}, payload);

// The stages so far, each with its time after the call.
const stages = (page) => page.evaluate(
    () => window.__stages.map((s) => ({type: s.type, t: Math.round(s.t - window.__t0)})));

const plain = {
    from: {x: 1000, y: 700},
    target: {x: 300, y: 60},
    gentle: false,
    kit: null
};

const arm = (page) =>
    page.evaluate(() => ({
                      opacity: document.getElementById('arm').getAttribute('opacity'),
                      d: document.getElementById('limb').getAttribute('d'),
                      width: document.getElementById('limb').getAttribute('stroke-width'),
                      paw: document.getElementById('paw').getAttribute('transform'),
                      style: document.documentElement.getAttribute('style'),
                  }));

// Within a frame (16 ms) of `ms` after the call.
function near(actual, ms, what) {
    assert.ok(actual >= ms && actual <= ms + 20, `${what} at ${actual} ms, expected ${ms} ms`);
}

test('the stages come at their times: left at once, hit, back and done', async () => {
    for (const [gentle, backAt] of [[false, 1490], [true, 2640]]) {
        const p = await openWalk();
        assert.equal((await arm(p.page)).opacity, '0', 'nothing shows before the call');
        await go(p.page, {...plain, gentle});
        let s = await stages(p.page);
        assert.deepEqual(s, [{type: 'left', t: 0}]);
        assert.equal((await arm(p.page)).opacity, '1');
        await p.page.clock.runFor(5000);
        s = await stages(p.page);
        assert.deepEqual(s.map((x) => x.type), ['left', 'hit', 'back', 'done']);
        near(s[1].t, 740, 'hit');
        near(s[2].t, backAt, 'back');
        near(s[3].t, backAt + 1000, 'done');
        assert.equal((await arm(p.page)).opacity, '0', 'the arm is hidden again');
        await p.close();
    }
});

test('fast runs every movement at 0.4 and pauses 0.1 s at the end', async () => {
    const p = await openWalk();
    await go(p.page, {...plain, fast: true});
    await p.page.clock.runFor(3000);
    const s = await stages(p.page);
    assert.deepEqual(s.map((x) => x.type), ['left', 'hit', 'back', 'done']);
    near(s[1].t, 248 + 84, 'hit');         // 0.62 × 0.4 + 0.12 × 0.7
    near(s[2].t, 332 + 100 + 200, 'back'); // hold 0.25 × 0.4, return 0.5 × 0.4
    near(s[3].t, 632 + 100, 'done');
    await p.close();
});

test('a frame that jumps over the tap still posts "hit" once, and each skipped stage in order',
     async () => {
         const p = await openWalk();
         await go(p.page, plain);
         await p.page.clock.runFor(100);
         await p.page.clock.fastForward(1200); // one late frame, well past the tap
         await p.page.clock.runFor(20);
         let s = await stages(p.page);
         assert.deepEqual(s.map((x) => x.type), ['left', 'hit']);
         await p.page.clock.fastForward(5000); // past back and done at once
         await p.page.clock.runFor(20);
         s = await stages(p.page);
         assert.deepEqual(s.map((x) => x.type), ['left', 'hit', 'back', 'done']);
         await p.page.clock.runFor(3000);
         assert.equal((await stages(p.page)).length, 4, 'nothing more comes');
         await p.close();
     });

// A cat window at (1000, 560) whose drawing fills 158 × 160 CSS pixels from (41, 38): K = 0.5.
const kit = {
    vars: '--c-leg: rgb(200, 100, 50); --c-paw: rgb(10, 20, 30)',
    rect: {x: 41, y: 38, w: 158, h: 160},
    paws: {L: {x: 112, y: 214}, R: {x: 176, y: 217}},
};
const win = {
    x: 1000,
    y: 560
};

test('the arm rests on the cat until the host has seen it on screen; the reach starts then, once',
     async () => {
         const p = await openWalk();
         await p.page.evaluate((pl) => WALK.go(pl), {...plain, win, kit});
         const resting = await arm(p.page);
         assert.equal(resting.opacity, '1', 'the arm at rest is drawn at once');
         // However long the overlay takes to show, the reach waits.
         await p.page.clock.runFor(10000);
         assert.deepEqual(await stages(p.page), []);
         assert.deepEqual(await arm(p.page), resting);

         await p.page.evaluate(() => {
             window.__t0 = performance.now();
             WALK.shown();
         });
         assert.deepEqual(await stages(p.page), [{type: 'left', t: 0}]);
         await p.page.clock.runFor(400);
         await p.page.evaluate(() => WALK.shown()); // a second word changes nothing
         await p.page.clock.runFor(5000);
         const s = await stages(p.page);
         assert.deepEqual(s.map((x) => x.type), ['left', 'hit', 'back', 'done']);
         near(s[1].t, 740, 'hit');
         await p.close();
     });

test('a word that the arm shows before any reach was handed over starts nothing', async () => {
    const p = await openWalk();
    await p.page.evaluate(() => WALK.shown());
    await p.page.evaluate((pl) => WALK.go(pl), plain);
    await p.page.clock.runFor(5000);
    assert.deepEqual(await stages(p.page), []);
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('a target left of the cat takes the left arm, any other the right one', async () => {
    // Shoulders: x = 1000 + 41 + (141 − 2) × 0.5 or (179 − 2) × 0.5, y = 560 + 38 + 79.
    for (const [target, shoulder, pawAt] of [
             [{x: 300, y: 60}, 'M1110.5 677.0', {x: 1096, y: 705}],
             [{x: 1200, y: 60}, 'M1129.5 677.0', {x: 1128, y: 706.5}],
             [{x: 1119, y: 60}, 'M1129.5 677.0', {x: 1128, y: 706.5}], // the cat's very middle
    ]) {
        const p = await openWalk();
        await go(p.page, {...plain, target, win, kit});
        const a = await arm(p.page);
        assert.ok(a.d.startsWith(shoulder + ' Q'), `${a.d} for a target at ${target.x}`);
        // At rest the paw sits on the cat's own resting paw, at the kit's scale.
        assert.match(a.paw, new RegExp(`^translate\\(${pawAt.x.toFixed(1)} ${
                                pawAt.y.toFixed(1)}\\) rotate\\(-?[0-9.]+\\) scale\\(0.500\\)$`));
        assert.equal(a.width, '7.5');
        assert.equal(a.style, kit.vars);
        await p.close();
    }
});

test('without a kit the arm starts at "from" at scale 1 in the default colours', async () => {
    const p = await openWalk();
    await go(p.page, {...plain, win});
    let a = await arm(p.page);
    assert.ok(a.d.startsWith('M1000.0 700.0 Q'), a.d);
    assert.equal(a.width, '15.0');
    assert.equal(a.style, '');
    const colour =
        await p.page.evaluate(() => getComputedStyle(document.getElementById('limb')).stroke);
    assert.equal(colour, 'rgb(20, 19, 24)');
    // On the tab: the paw tip on the target, pressed at the middle of the tap.
    await p.page.clock.runFor(680);
    a = await arm(p.page);
    assert.match(a.paw, /^translate\(300\.0 (6[0-6])\.[0-9]\)/, a.paw);
    await p.close();
});

// Where the paw lands, drawn: the box of its pad on the page.
const padBox = (page) => page.evaluate(() => {
    const r = document.getElementById('pad').getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
});

test('from the tap to the end of the hold the paw lies on the tab\'s close box and the arm ends ' +
         'under it',
     async () => {
         // Selected tabs as the host finds them, and the spot it aims at: 18 px in from the
         // tab's right edge, half way down.
         const tabs = [
             {x: 60, y: 10, width: 220, height: 34},   // far left of the cat: its left arm
             {x: 1040, y: 20, width: 200, height: 30}, // right above it: its right arm
             {x: 400, y: 300, width: 180, height: 28}, // a window in the middle of the screen
         ];
         for (const tab of tabs) {
             const target = {x: tab.x + tab.width - 18, y: tab.y + Math.trunc(tab.height / 2)};
             for (const [what, payload] of [['with a kit', {win, kit}], ['without one', {win}]]) {
                 const p = await openWalk();
                 await go(p.page, {...plain, ...payload, target});
                 for (const at of [620, 680, 740, 900]) { // the tap begins, presses, ends; held
                     await p.page.clock.runFor(
                         at - (await p.page.evaluate(() => performance.now() - window.__t0)));
                     const box = await padBox(p.page);
                     const when = `${what}, ${at} ms after the call, tab ${JSON.stringify(tab)}`;
                     assert.ok(
                         box.left <= target.x && target.x <= box.right && box.top <= target.y + 1 &&
                             target.y - 1 <= box.bottom,
                         `the paw ${JSON.stringify(box)} on ${JSON.stringify(target)}, ${when}`);
                     const {d, paw} = await arm(p.page);
                     const end = d.match(/ ([-0-9.]+) ([-0-9.]+)$/).slice(1).map(Number);
                     const on =
                         paw.match(/^translate\(([-0-9.]+) ([-0-9.]+)\)/).slice(1).map(Number);
                     assert.deepEqual(end, on, `the arm ends where the paw is, ${when}`);
                     assert.ok(Math.abs(on[0] - target.x) < 0.1 &&
                                   Math.abs(on[1] - target.y) <= 6.1,
                               `the paw's tip ${on} at most a press below the target, ${when}`);
                 }
                 await p.close();
             }
         }
     });

test('the kit\'s colours reach the arm', async () => {
    const p = await openWalk();
    await go(p.page, {...plain, win, kit});
    const colours =
        await p.page.evaluate(() => ({
                                  limb: getComputedStyle(document.getElementById('limb')).stroke,
                                  pad: getComputedStyle(document.getElementById('pad')).fill,
                              }));
    assert.deepEqual(colours, {limb: 'rgb(200, 100, 50)', pad: 'rgb(10, 20, 30)'});
    await p.close();
});

test('outside the host the stages go to the console and the reach still ends', async () => {
    const p = await openPage('walk.html', {
        initScript: 'window.webkit = undefined;',
        clock: Date.UTC(2026, 0, 5, 9, 0, 0),
        holdClock: true,
        viewport: {width: 1280, height: 800},
    });
    const logged = [];
    p.page.on('console', (m) => logged.push(m.text()));
    await p.page.waitForFunction(() => window.WALK);
    // The console's lines reach the test after the page wrote them, the last one too.
    const last = p.page.waitForEvent('console', (m) => m.text() === 'walk done');
    await p.page.evaluate((pl) => {
        WALK.go(pl);
        WALK.shown();
    }, plain);
    await p.page.clock.runFor(3000);
    await last;
    assert.deepEqual(logged, ['walk left', 'walk hit', 'walk back', 'walk done']);
    assert.deepEqual(p.errors, []);
    await p.close();
});
