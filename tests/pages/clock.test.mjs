import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {ensureClock, MIN, openCat, state, wt} from './catpage.mjs';
import {closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

// Presses the clock at y 100, moves by each of `moves` (px, upwards positive) and releases.
function press(page, moves) {
    return page.evaluate((ms) => {
        const g = document.getElementById('tomato');
        const ev = (type, y) => g.dispatchEvent(
            new PointerEvent(type, {pointerId: 7, clientY: y, bubbles: true, cancelable: true}));
        ev('pointerdown', 100);
        for (const dy of ms)
            ev('pointermove', 100 - dy);
        ev('pointerup', 100 - (ms.at(-1) ?? 0));
    }, moves);
}

function wheel(page, deltas) {
    return page.evaluate((ds) => {
        const g = document.getElementById('tomato');
        for (const d of ds)
            g.dispatchEvent(new WheelEvent('wheel', {deltaY: d, bubbles: true, cancelable: true}));
    }, deltas);
}

test('winding by drag', async (t) => {
    const p = await openCat();
    await ensureClock(p.page);
    const cases = [
        {name: 'up 40 px', mode: 'focus', moves: [10, 40], want: ['focus', 30]},
        {name: 'up 20 px rounds 2.5 up', mode: 'focus', moves: [20], want: ['focus', 28]},
        {name: 'far down stops at 1', mode: 'focus', moves: [-400], want: ['focus', 1]},
        {name: 'short break stops at 60', mode: 'short', moves: [900], want: ['short', 60]},
        {name: 'long break stops at 90', mode: 'long', moves: [900], want: ['long', 90]},
        {name: 'focus stops at 120', mode: 'focus', moves: [1200], want: ['focus', 120]},
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            await p.page.evaluate((m) => {
                Object.assign(__hooks.settings, {focus: 25, short: 5, long: 15});
                __hooks.setMode(m);
            }, c.mode);
            await press(p.page, c.moves);
            const s = await state(p.page);
            assert.deepEqual([s.settings[c.want[0]], s.running, s.left],
                             [c.want[1], false, c.want[1] * MIN]);
        });
    }
    await p.close();
});

test('a press that moved more than 4 px never toggles; a still one does', async () => {
    const p = await openCat();
    await ensureClock(p.page);
    await press(p.page, [6, 0]);
    assert.equal((await state(p.page)).running, false);
    await press(p.page, [3]);
    assert.equal((await state(p.page)).running, true);
    await press(p.page, []);
    assert.equal((await state(p.page)).running, false);
    await p.close();
});

test('dragging a running clock pauses it at a whole minute', async () => {
    const p = await openCat();
    await ensureClock(p.page);
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(10 * MIN + 20000);
    await press(p.page, [8]); // 14:40 left rounds to 15, one step up
    const s = await state(p.page);
    assert.deepEqual([s.running, s.settings.focus, s.left], [false, 16, 16 * MIN]);
    await p.close();
});

test('small wheel deltas add up to steps of 12 units, remainder kept', async () => {
    const p = await openCat();
    await ensureClock(p.page);
    await wheel(p.page, [-5, -5]);
    assert.equal((await state(p.page)).settings.focus, 25);
    await wheel(p.page, [-5]);
    assert.equal((await state(p.page)).settings.focus, 26);
    await wheel(p.page, [-9]); // 3 left over + 9 = one step
    assert.equal((await state(p.page)).settings.focus, 27);
    const saves = (await posted(p.page, 'save')).filter((m) => m.key === 'wt-settings');
    assert.deepEqual(saves.map((m) => JSON.parse(m.value).focus), [26, 27]);
    await p.close();
});

test('one wheel notch is one step, whatever the engine gives for it', async (t) => {
    const p = await openCat();
    await ensureClock(p.page);
    const cases = [
        {name: 'WebKitGTK notches up', deltas: [-38, -38, -38], want: 28},
        {name: 'chromium notches down', deltas: [100, 100], want: 23},
        {name: 'a notch of exactly 12', deltas: [-12], want: 26},
        {name: 'a notch in lines', deltas: [-3], mode: 1, want: 26},
        {name: 'a notch clears a touchpad remainder', deltas: [-10, -38, -10], want: 26},
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            await p.page.evaluate(() => {
                __hooks.settings.focus = 25;
                __hooks.setMode('focus');
            });
            await p.page.evaluate(([ds, mode]) => {
                const g = document.getElementById('tomato');
                for (const d of ds) {
                    g.dispatchEvent(new WheelEvent(
                        'wheel', {deltaY: d, deltaMode: mode, bubbles: true, cancelable: true}));
                }
            }, [c.deltas, c.mode ?? 0]);
            assert.equal((await state(p.page)).settings.focus, c.want);
        });
    }
    await p.close();
});

test('double-click on a running clock resets it', async () => {
    const p = await openCat();
    await ensureClock(p.page);
    await press(p.page, []);
    await p.page.clock.runFor(5000);
    await press(p.page, []);
    await press(p.page, []);
    await p.page.evaluate(() => document.getElementById('tomato').dispatchEvent(
                              new MouseEvent('dblclick', {bubbles: true})));
    const s = await state(p.page);
    assert.deepEqual([s.running, s.left], [false, 25 * MIN]);
    await p.close();
});

test('title and bar', async (t) => {
    // In the cat window too: assistive technology reads the page's title.
    for (const desktop of [false, true]) {
        await t.test(desktop ? 'in the cat window' : 'outside the cat window', async () => {
            const p = await openCat({desktop});
            const bar = () =>
                p.page.evaluate(() => document.getElementById('clockBar').getAttribute('width'));
            assert.equal((await state(p.page)).title, 'Quillory');
            assert.equal(await bar(), '44.00');
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(12 * MIN + 26000);
            await wt(p.page, 'toggle()');
            assert.equal((await state(p.page)).title, '12:34 Focus · Quillory');
            assert.equal(await bar(), (44 * 754 / 1500).toFixed(2));
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(3000);
            assert.equal((await state(p.page)).title, '12:31 Focus · Quillory');
            await wt(p.page, 'mode("long")');
            assert.equal((await state(p.page)).title, 'Quillory');
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(61000);
            assert.equal((await state(p.page)).title, '13:59 Break · Quillory');
            await wt(p.page, 'mode("short")');
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(1000);
            assert.equal((await state(p.page)).title, '4:59 Break · Quillory');
            await p.close();
        });
    }
});

// Written only when its text changes: once a second while the clock runs, never while it stands.
test('the title is written only when its text changes', async () => {
    const p = await openCat();
    await p.page.evaluate(() => {
        window.__titles = [];
        new MutationObserver(() => window.__titles.push(document.title))
            .observe(document.querySelector('title'),
                     {childList: true, characterData: true, subtree: true});
    });
    await p.page.evaluate(() => {
        __hooks.render();
        __hooks.render();
    });
    await p.page.clock.runFor(5000);
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(3000);
    await wt(p.page, 'toggle()');
    await p.page.evaluate(() => __hooks.render());
    await p.page.clock.runFor(5000);
    assert.deepEqual(await p.page.evaluate(() => window.__titles), [
        '25:00 Focus · Quillory', '24:59 Focus · Quillory', '24:58 Focus · Quillory',
        '24:57 Focus · Quillory'
    ]);
    await p.close();
});

// The cat beside the clock moves on its own (it breathes, blinks and twitches); the rest of the
// page changes only with the clock's face (and the page's title with it), once a second.
test('a running clock ticks on each second and changes only its face', async () => {
    const p = await openCat();
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(20000);
    await p.page.evaluate(() => {
        window.__seen = [];
        window.__ticks = [];
        const left = () => __hooks.S.endAt - Date.now();
        const arm = window.setTimeout;
        window.setTimeout = (fn, ms, ...args) => {
            if (fn && fn.name === 'tickMain') window.__ticks.push(left() - ms);
            return arm(fn, ms, ...args);
        };
        const clock = document.getElementById('tomato');
        const cat = document.getElementById('catWrap');
        new MutationObserver((records) => {
            for (const r of records) {
                const el = r.target.nodeType === 1 ? r.target : r.target.parentNode;
                if (cat.contains(el) && !clock.contains(el)) continue;
                window.__seen.push(
                    {what: `${el.id || el.tagName} ${r.attributeName || r.type}`, left: left()});
            }
        })
            .observe(document,
                     {subtree: true, attributes: true, childList: true, characterData: true});
    });
    await p.page.clock.runFor(15000);
    const {seen, ticks} = await p.page.evaluate(() => ({seen: __seen, ticks: __ticks}));
    // Each tick is due when the time left reaches a whole second.
    assert.equal(ticks.length, 15, `ticks at ${ticks}`);
    for (const at of ticks)
        assert.equal(at % 1000, 0, `a tick due with ${at} ms left`);
    assert.deepEqual([...new Set(seen.map((m) => m.what))].sort(),
                     ['TITLE childList', 'clockBar width', 'clockText childList']);
    const times = new Set(seen.map((m) => m.left));
    assert.equal(times.size, 15);
    for (const left of times)
        assert.equal(left % 1000, 0, `the face changed with ${left} ms left`);
    await p.close();
});

test('Space toggles unless the overlay shows', async () => {
    const p = await openCat();
    await p.page.keyboard.press('Space');
    assert.equal((await state(p.page)).running, true);
    await wt(p.page, 'skip()');
    await p.page.keyboard.press('Space');
    const s = await state(p.page);
    assert.deepEqual([s.mode, s.running], ['short', true]);
    await p.close();
});
