// Pats, lifting the cat, the swat stages and the clock tap on the cat page.
import assert from 'node:assert/strict';
import {after, describe, test} from 'node:test';

import {openCat, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

// Replaces the silent sounds with recorders: each call is noted with its time since `t0`.
async function recordSounds(page) {
    await page.evaluate(() => {
        window.__sounds = [];
        window.__t0 = performance.now();
        const note = (name) => () =>
            window.__sounds.push({name, at: performance.now() - window.__t0});
        const sounds = window.__hooks.sounds;
        sounds.meow = (short) => window.__sounds.push({name: short ? 'meow' : 'long meow', at: 0});
        sounds.purrStart = note('purrStart');
        sounds.purrStop = note('purrStop');
        sounds.hiss = note('hiss');
        sounds.noNo = note('noNo');
    });
}

const sounds = (page) => page.evaluate(() => window.__sounds.map((s) => s.name));
// The break overlay's entrance (its fade, the basket settling) runs on the engine's own time, not
// the held clock: its end is waited for, however long a busy machine takes.
const overlayEntered = (page) => page.waitForFunction(() => {
    const overlay = document.getElementById('overlay');
    return !overlay.hidden && overlay.getAnimations({subtree: true})
                                  .every((a) => a.playState === 'finished' ||
                                                a.effect.getComputedTiming().endTime === Infinity);
});
const heartCount = (page) => page.evaluate(() => document.querySelectorAll('.heart').length);
const moods = (page) => page.evaluate(() => [...document.getElementById('catWrap').classList]);

// The page point over a figure point, checked to land on a part of the wanted kind.
async function pointOf(page, fx, fy, pattable) {
    const pt = await page.evaluate(([x, y]) => {
        const m = document.getElementById('cat').getScreenCTM();
        const p = new DOMPoint(x, y).matrixTransform(m);
        const hit = document.elementFromPoint(p.x, p.y);
        return {x: p.x, y: p.y, pattable: !!(hit && hit.closest('.pattable'))};
    }, [fx, fy]);
    assert.equal(pt.pattable, pattable, `figure point ${fx}, ${fy}`);
    return pt;
}

const HEAD = [159, 122];
const BODY = [112, 215];
const EYE = [184, 96];

describe('pat', () => {
    test('a short press on the head is a tap: one heart, a meow, no purr', async () => {
        const p = await openCat();
        await recordSounds(p.page);
        const at = await pointOf(p.page, ...HEAD, true);
        await p.page.mouse.move(at.x, at.y);
        await p.page.mouse.down();
        assert.ok((await moods(p.page)).includes('pat'));
        await p.page.clock.runFor(200);
        await p.page.mouse.up();
        assert.ok(!(await moods(p.page)).includes('pat'));
        assert.equal(await heartCount(p.page), 1);
        const heard = await sounds(p.page);
        assert.ok(!heard.includes('purrStart'));
        assert.deepEqual(heard.filter((s) => s.includes('meow')), ['meow']);
        await p.page.clock.runFor(1300);
        assert.equal(await heartCount(p.page), 0);
        await p.close();
    });

    test('a long press on the body: hearts at 0, 380 and 760 ms, a purr, no meow', async () => {
        const p = await openCat();
        const at = await pointOf(p.page, ...BODY, true);
        await p.page.mouse.move(at.x, at.y);
        await recordSounds(p.page);
        await p.page.mouse.down();
        const counts = [await heartCount(p.page)];
        for (const step of [379, 2, 378, 2, 239]) {
            await p.page.clock.runFor(step);
            counts.push(await heartCount(p.page));
        }
        assert.deepEqual(counts, [1, 1, 2, 2, 3, 3]);
        await p.page.mouse.up();
        const heard = await p.page.evaluate(() => window.__sounds);
        const purr = heard.find((s) => s.name === 'purrStart');
        assert.ok(purr && purr.at >= 379 && purr.at <= 382, JSON.stringify(heard));
        assert.equal(heard.filter((s) => s.name.includes('meow')).length, 0);
        assert.equal(heard.at(-1).name, 'purrStop');
        assert.ok(!(await moods(p.page)).includes('pat'));
        await p.close();
    });

    test('a napping cat purrs and twitches in its sleep and stays asleep', async () => {
        const p = await openCat();
        await wt(p.page, 'set("takeover", false)');
        await wt(p.page, 'skip()');
        await recordSounds(p.page);
        const at = await pointOf(p.page, ...HEAD, true);
        await p.page.mouse.move(at.x, at.y);
        await p.page.mouse.down();
        const during = await moods(p.page);
        assert.ok(during.includes('twitch') && during.includes('sleep') && !during.includes('pat'));
        await p.page.clock.runFor(800);
        await p.page.mouse.up();
        assert.ok((await moods(p.page)).includes('sleep'));
        assert.equal(await heartCount(p.page), 3);
        const heard = await sounds(p.page);
        assert.ok(heard.includes('purrStart'));
        assert.equal(heard.filter((s) => s.includes('meow')).length, 0);
        await p.close();
    });
});

describe('lift', () => {
    const CASES = [
        {name: 'head, 6 px', point: HEAD, pattable: true, dx: 6, lifted: true, hearts: 1},
        {name: 'head, 5 px', point: HEAD, pattable: true, dx: 5, lifted: false, hearts: 1},
        {name: 'eye, 6 px', point: EYE, pattable: false, dx: 6, lifted: true, hearts: 0},
        {name: 'eye, 5 px', point: EYE, pattable: false, dx: 5, lifted: false, hearts: 0},
    ];
    for (const c of CASES) {
        test(`a press on the ${c.name} ${c.lifted ? 'lifts' : 'does not lift'} the cat`,
             async () => {
                 const p = await openCat();
                 await recordSounds(p.page);
                 await clearPosted(p.page);
                 const at = await pointOf(p.page, ...c.point, c.pattable);
                 await p.page.mouse.move(at.x, at.y);
                 await p.page.mouse.down();
                 await p.page.mouse.move(at.x + (c.dx * 3) / 5, at.y + (c.dx * 4) / 5);
                 const drags = await posted(p.page, 'drag');
                 assert.deepEqual(drags, c.lifted ? [{type: 'drag', on: true}] : []);
                 const root = await p.page.evaluate(
                     () => document.documentElement.classList.contains('carrying'));
                 assert.equal(root, c.lifted);
                 if (c.lifted) assert.ok(!(await moods(p.page)).includes('pat'));
                 await p.page.clock.runFor(800);
                 // Lifted, the hearts and the purr stop.
                 assert.equal(await heartCount(p.page), c.lifted ? c.hearts : c.hearts * 3);
                 await p.page.mouse.up();
                 const after = await posted(p.page, 'drag');
                 assert.deepEqual(after.at(-1), {type: 'drag', on: false});
                 assert.equal(await p.page.evaluate(
                                  () => document.documentElement.classList.contains('carrying')),
                              false);
                 assert.equal((await sounds(p.page)).filter((s) => s.includes('meow')).length, 0);
                 await p.close();
             });
    }
});

// While the desktop carries the window it keeps the release from the page: the press that lifted
// the cat ends when the host says the move is over, or at the latest at the next press.
describe('a carry whose release the page never hears', () => {
    // Pointer events as the page gets them, without the release.
    const press = (page, type, x, y) => page.evaluate(([type, x, y]) => {
        const target = document.elementFromPoint(x, y);
        target.dispatchEvent(new PointerEvent(type, {
            bubbles: true,
            button: 0,
            buttons: 1,
            clientX: x,
            clientY: y,
            pointerId: 7,
            isPrimary: true
        }));
    }, [type, x, y]);
    const CASES = [
        {name: 'the host says the move is over', drop: true},
        {name: 'no word from the host', drop: false},
    ];
    for (const c of CASES) {
        test(`the next held press pats the cat: ${c.name}`, async () => {
            const p = await openCat();
            await recordSounds(p.page);
            await clearPosted(p.page);
            const at = await pointOf(p.page, ...HEAD, true);
            await press(p.page, 'pointerdown', at.x, at.y);
            await press(p.page, 'pointermove', at.x + 20, at.y + 10);
            assert.deepEqual(await posted(p.page, 'drag'), [{type: 'drag', on: true}]);
            if (c.drop) {
                await p.page.evaluate(() => window.WT.dropped());
                assert.deepEqual((await posted(p.page, 'drag')).at(-1), {type: 'drag', on: false});
                assert.equal(await p.page.evaluate(
                                 () => document.documentElement.classList.contains('carrying')),
                             false);
            }
            await press(p.page, 'pointerdown', at.x, at.y);
            assert.ok((await moods(p.page)).includes('pat'), 'the new press pats');
            assert.equal(await p.page.evaluate(
                             () => document.documentElement.classList.contains('carrying')),
                         false);
            await p.page.clock.runFor(800);
            assert.ok((await sounds(p.page)).includes('purrStart'), 'and purrs');
            // Said again once the new press is on, the host's word leaves it alone.
            await p.page.evaluate(() => window.WT.dropped());
            assert.ok((await moods(p.page)).includes('pat'));
            await p.close();
        });
    }
});

describe('swat', () => {
    test('the stages in order pose the cat and make its sounds', async () => {
        const p = await openCat();
        await recordSounds(p.page);
        const STEPS = [
            {call: 'swat("warn")', on: ['angry'], off: ['reach', 'reachL'], sound: 'meow'},
            {call: 'swatAim(-300, -40)', on: ['angry'], off: ['reach', 'reachL']},
            {call: 'swat("leave")', on: ['angry', 'reachL'], off: ['reach']},
            {call: 'swat("hit")', on: ['angry', 'reachL'], off: [], sound: 'hiss'},
            {call: 'swat("back")', on: ['angry', 'nono'], off: ['reachL'], sound: 'noNo'},
            {wait: 960, on: ['angry'], off: ['nono']},
            {wait: 50, on: [], off: ['angry', 'nono']},
        ];
        for (const s of STEPS) {
            await p.page.evaluate(() => (window.__sounds.length = 0));
            if (s.call) await wt(p.page, s.call);
            if (s.wait) await p.page.clock.runFor(s.wait);
            const now = await moods(p.page);
            for (const cls of s.on)
                assert.ok(now.includes(cls), `${s.call || s.wait}: ${cls} on`);
            for (const cls of s.off)
                assert.ok(!now.includes(cls), `${s.call || s.wait}: ${cls} off`);
            if (s.sound) assert.deepEqual(await sounds(p.page), [s.sound], s.call);
        }
        assert.equal(await p.page.evaluate(() => __hooks.swatLook), null);
        await p.close();
    });

    test('the aim turns the gaze toward the target; nono looks at the viewer', async () => {
        const p = await openCat();
        await wt(p.page, 'swatAim(3, 4)');
        assert.deepEqual(await p.page.evaluate(() => __hooks.swatLook),
                         {x: 159 + 180, y: 96 + 240});
        await wt(p.page, 'swat("nono")');
        assert.deepEqual(await p.page.evaluate(() => __hooks.swatLook),
                         {x: 159, y: 96, front: true});
        await p.page.clock.runFor(600);
        const eyes = await p.page.evaluate(() => ({...__hooks.eyeOffset}));
        assert.ok(Math.abs(eyes.x) < 0.2 && Math.abs(eyes.y) < 0.2, JSON.stringify(eyes));
        await p.close();
    });

    const CALM = ['calm', '', 'bogus'];
    for (const stage of CALM) {
        test(`the stage "${stage}" calms the cat`, async () => {
            const p = await openCat();
            await wt(p.page, 'swat("warn")');
            await wt(p.page, 'swatAim(1, 0)');
            await wt(p.page, 'swat("leave")');
            await wt(p.page, `swat(${JSON.stringify(stage)})`);
            const now = await moods(p.page);
            for (const cls of ['angry', 'reach', 'reachL'])
                assert.ok(!now.includes(cls), cls);
            assert.equal(await p.page.evaluate(() => __hooks.swatLook), null);
            await p.close();
        });
    }

    test('a later warn or aim keeps its anger and gaze past the last shake\'s calming',
         async () => {
             const p = await openCat();
             await wt(p.page, 'swat("back")');
             await p.page.clock.runFor(500);
             await wt(p.page, 'swat("warn")');
             await wt(p.page, 'swatAim(3, 4)');
             await p.page.clock.runFor(700);
             assert.ok((await moods(p.page)).includes('angry'));
             assert.deepEqual(await p.page.evaluate(() => __hooks.swatLook),
                              {x: 159 + 180, y: 96 + 240});
             // A new shake calms the cat 1000 ms after itself.
             await wt(p.page, 'swat("nono")');
             await p.page.clock.runFor(1010);
             assert.ok(!(await moods(p.page)).includes('angry'));
             assert.equal(await p.page.evaluate(() => __hooks.swatLook), null);
             await p.close();
         });

    test('an aim alone after a shake keeps its gaze', async () => {
        const p = await openCat();
        await wt(p.page, 'swat("nono")');
        await p.page.clock.runFor(500);
        await wt(p.page, 'swatAim(-3, 4)');
        await p.page.clock.runFor(700);
        assert.deepEqual(await p.page.evaluate(() => __hooks.swatLook),
                         {x: 159 - 180, y: 96 + 240});
        await p.close();
    });

    test('leave before any aim hides the right arm', async () => {
        const p = await openCat();
        await wt(p.page, 'swat("leave")');
        assert.ok((await moods(p.page)).includes('reach'));
        const opacity =
            await p.page.evaluate(() => getComputedStyle(document.getElementById('pawR')).opacity);
        assert.equal(opacity, '0');
        await p.close();
    });
});

test('a click on the clock makes the right paw tap it', async () => {
    const p = await openCat();
    const at = await p.page.evaluate(() => {
        const r = document.getElementById('tomatoBody').getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await p.page.mouse.click(at.x, at.y);
    assert.ok(await p.page.evaluate(
        () => document.getElementById('tomato').classList.contains('tapped')));
    await p.page.clock.runFor(400);
    const paw = await p.page.evaluate(() => ({x: __hooks.PAWS.R.x, y: __hooks.PAWS.R.y}));
    assert.ok(Math.hypot(paw.x - 283, paw.y - 250) < 3, JSON.stringify(paw));
    await p.page.clock.runFor(1500);
    const home = await p.page.evaluate(
        () => ({x: __hooks.PAWS.R.x, y: __hooks.PAWS.R.y, home: __hooks.homeOf('R')}));
    assert.ok(Math.hypot(home.x - home.home.x, home.y - home.home.y) < 1, JSON.stringify(home));
    await p.close();
});

test('the lying cat in the break overlay is patted with hearts and never lifted', async () => {
    const p = await openCat();
    await wt(p.page, 'skip()');
    await overlayEntered(p.page);
    await recordSounds(p.page);
    await clearPosted(p.page);
    const at = await p.page.evaluate(() => {
        const r = document.getElementById('lyingCat').getBoundingClientRect();
        return {x: r.x + r.width * 0.33, y: r.y + r.height * 0.6};
    });
    await p.page.mouse.move(at.x, at.y);
    await p.page.mouse.down();
    await p.page.mouse.move(at.x + 30, at.y);
    await p.page.clock.runFor(800);
    assert.ok(await p.page.evaluate(() => __hooks.overlayEl().classList.contains('ov-pat')));
    assert.equal(await heartCount(p.page), 3);
    await p.page.mouse.up();
    assert.equal((await posted(p.page, 'drag')).filter((m) => m.on).length, 0);
    assert.ok(!(await p.page.evaluate(() => __hooks.overlayEl().classList.contains('ov-pat'))));
    assert.ok((await sounds(p.page)).includes('purrStart'));
    await p.close();
});

test('outside the cat window a press off the body and head is no pat and no lift', async () => {
    const p = await openCat({desktop: false});
    const at = await pointOf(p.page, ...EYE, false);
    await p.page.mouse.move(at.x, at.y);
    await p.page.mouse.down();
    await p.page.mouse.move(at.x + 20, at.y);
    await p.page.clock.runFor(800);
    assert.equal(await heartCount(p.page), 0);
    assert.equal(
        await p.page.evaluate(() => document.documentElement.classList.contains('carrying')),
        false);
    await p.page.mouse.up();
    const head = await pointOf(p.page, ...HEAD, true);
    await p.page.mouse.move(head.x, head.y);
    await p.page.mouse.down();
    await p.page.mouse.move(head.x + 20, head.y);
    assert.ok((await moods(p.page)).includes('pat'));
    assert.equal(await heartCount(p.page), 1);
    await p.page.mouse.up();
    await p.close();
});

// Where a press lands on each thing that takes presses, and what shows that a press is on.
const PRESSED = {
    head: {
        async at(page) { return pointOf(page, ...HEAD, true); },
        on: async (page) => (await moods(page)).includes('pat'),
    },
    'lying cat': {
        async at(page) {
            await wt(page, 'skip()');
            await overlayEntered(page);
            return page.evaluate(() => {
                const r = document.getElementById('lyingCat').getBoundingClientRect();
                return {x: r.x + r.width * 0.33, y: r.y + r.height * 0.6};
            });
        },
        on: (page) => page.evaluate(() => __hooks.overlayEl().classList.contains('ov-pat')),
    },
    clock: {
        at: (page) => page.evaluate(() => {
            const r = document.getElementById('tomatoBody').getBoundingClientRect();
            return {x: r.x + r.width / 2, y: r.y + r.height / 2};
        }),
        on: (page) => page.evaluate(() => __hooks.winding()),
    },
};

// After a press is gone, nothing may follow the pointer: no hearts, no lift, no winding.
async function assertNothingFollows(page, at, heartsBefore) {
    await page.mouse.move(at.x + 3, at.y - 40);
    await page.mouse.move(at.x + 30, at.y - 80);
    await page.clock.runFor(800);
    assert.equal(await heartCount(page), heartsBefore);
    assert.deepEqual((await posted(page, 'drag')).filter((m) => m.on), []);
    const focus = await page.evaluate(() => __hooks.settings.focus);
    assert.equal(focus, 25);
    assert.equal(await page.evaluate(() => __hooks.winding()), false);
}

describe('a press only by the primary button, ended by whatever swallows its release', () => {
    for (const [name, kind] of Object.entries(PRESSED)) {
        test(`a right press on the ${name} starts nothing`, async () => {
            const p = await openCat();
            const at = await kind.at(p.page);
            await clearPosted(p.page);
            await p.page.mouse.move(at.x, at.y);
            // The engine's menu takes the release: only the press reaches the page.
            await p.page.mouse.down({button: 'right'});
            assert.equal(await kind.on(p.page), false);
            await assertNothingFollows(p.page, at, 0);
            await p.close();
        });
    }

    const ENDS = {
        contextmenu: (el) => el.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true})),
        pointercancel: (el) =>
            el.dispatchEvent(new PointerEvent('pointercancel', {pointerId: 1, bubbles: true})),
        lostpointercapture: (el) =>
            el.dispatchEvent(new PointerEvent('lostpointercapture', {pointerId: 1, bubbles: true})),
        blur: () => window.dispatchEvent(new Event('blur')),
    };
    for (const [name, kind] of Object.entries(PRESSED)) {
        test(`a press on the ${name} ends on each lost release`, async (t) => {
            const p = await openCat();
            const at = await kind.at(p.page);
            for (const [end, fire] of Object.entries(ENDS)) {
                await t.test(end, async () => {
                    await clearPosted(p.page);
                    await p.page.mouse.move(at.x, at.y);
                    await p.page.mouse.down();
                    assert.equal(await kind.on(p.page), true);
                    await p.page.evaluate(([f, x, y]) =>
                                              (0, eval)(f)(document.elementFromPoint(x, y)),
                                          [fire.toString(), at.x, at.y]);
                    assert.equal(await kind.on(p.page), false);
                    await assertNothingFollows(p.page, at, await heartCount(p.page));
                    await p.page.mouse.up();
                    await p.page.mouse.move(at.x, at.y);
                    await p.page.clock.runFor(1500);
                });
            }
            await p.close();
        });
    }
});
