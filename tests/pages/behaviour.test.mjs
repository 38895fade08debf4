// The cat's behaviour on the cat page: typing, the mouse, napping and the frame loop's rhythms.
import assert from 'node:assert/strict';
import {after, describe, test} from 'node:test';

import {openCat, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

// The two cadences: with a graphics card the host says 'gpu'; painting in software, 'software',
// as a page told nothing also takes it. Painting in software a cat that only sits asks for no
// animation frame (its frame timer draws them), so the display's refresh rests.
const CADENCES = [
    {paint: 'gpu', busyMs: 33, framesPerSecond: [20, 31], sittingAsksAnimationFrames: true},
    {paint: 'software', busyMs: 95, framesPerSecond: [10, 11], sittingAsksAnimationFrames: false},
];
const openPainted = (paint, opts = {}) =>
    openCat({probe: `window.__WT_PAINT = ${JSON.stringify(paint)};`, ...opts});

// Counts the cat's frames from now on, in `__frames`: the animation frames the page asks for, and
// the frames its frame timer draws itself (a timer that asks for no animation frame while none is
// pending draws one); `__animationFrames` counts the former alone.
async function countFrames(page) {
    await page.evaluate(() => {
        window.__frames = 0;
        window.__animationFrames = 0;
        let pending = 0;
        const ask = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (cb) => {
            window.__frames += 1;
            window.__animationFrames += 1;
            pending += 1;
            return ask((t) => {
                pending -= 1;
                cb(t);
            });
        };
        const later = window.setTimeout.bind(window);
        window.setTimeout = (cb, ms, ...rest) => {
            if (typeof cb !== 'function' || !new Error().stack.includes('/frame_request.js:'))
                return later(cb, ms, ...rest);
            return later(() => {
                const waiting = pending;
                const asked = window.__animationFrames;
                cb();
                if (!waiting && asked === window.__animationFrames) window.__frames += 1;
            }, ms);
        };
    });
}

async function framesDuring(page, ms) {
    const before = await page.evaluate(() => window.__frames);
    await page.clock.runFor(ms);
    return (await page.evaluate(() => window.__frames)) - before;
}

// Notes in `__drawn` when each of the cat's frames runs, from now on.
async function noteFrames(page) {
    await page.evaluate(() => {
        window.__drawn = [];
        const ask = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (cb) => ask((t) => (__drawn.push(performance.now()), cb(t)));
    });
}

// Idle blinks and twitches far apart, or due at their soonest (2.4 s and 6 s from now, then again
// as often): a twitch is a mood change that keeps the cat from turning still.
const blinksEvery = (page, soonest) => page.evaluate((r) => {
    Math.random = () => r;
    __hooks.cat.startBlinks();
}, soonest ? 0 : 1000);

// Painting in software a press shows from the next busy frame, after the screen's next refresh;
// with a graphics card at once. Either way it shows for 190 ms.
const A_FRAME_MS = 95 + 20;
const KEY_GONE_MS = A_FRAME_MS + 190 + 20;

const pressed = (page) =>
    page.evaluate(() => [...document.querySelectorAll('#keyHi .key.down')].map(
                      (k) => k.getAttribute('data-code')));
// The keys pressed once the next frame has put them on the page.
async function pressedNext(page) {
    for (let waited = 0; waited < A_FRAME_MS; waited += 10) {
        const keys = await pressed(page);
        if (keys.length) return keys;
        await page.clock.runFor(10);
    }
    return pressed(page);
}
const caption = (page) => page.evaluate(() => document.getElementById('keyPopText').textContent);
const moods = (page) => page.evaluate(() => [...document.getElementById('catWrap').classList]);

describe('typing', () => {
    const CASES = [
        {code: 'F13', key: 'KeyL', caption: 'F13'},
        {code: 'KeyA', key: 'KeyA', caption: 'A'},
        {code: 'Escape', key: 'Backquote', caption: 'esc'},
        {code: 'F5', key: 'Digit5', caption: 'F5'},
        {code: 'Numpad7', key: 'Digit7', caption: '7'},
        {code: 'PageDown', key: 'ArrowUp', caption: 'pg dn'},
        {code: 'Home', key: 'ArrowLeft', caption: 'home'},
        {code: 'NumpadAdd', key: 'Equal', caption: 'Add'},
        {code: 'IntlYen', key: 'Backslash', caption: 'IntlYen'},
        {code: 'Key42', key: null, caption: '•'},
    ];

    test('each code presses its drawn key, through the aliases or the hash', async () => {
        const p = await openCat();
        for (const c of CASES) {
            await wt(p.page, `key(${JSON.stringify(c.code)})`);
            const keys = await pressedNext(p.page);
            assert.equal(keys.length, 1, c.code);
            if (c.key) assert.equal(keys[0], c.key, c.code);
            assert.equal(await caption(p.page), c.caption, c.code);
            await p.page.clock.runFor(KEY_GONE_MS);
            assert.deepEqual(await pressed(p.page), [], c.code);
        }
        // A strange code always lands on the same letter.
        const twice = [];
        for (let i = 0; i < 2; i++) {
            await wt(p.page, 'key("Key42")');
            twice.push((await pressedNext(p.page))[0]);
            await p.page.clock.runFor(KEY_GONE_MS);
        }
        assert.equal(twice[0], twice[1]);
        assert.match(twice[0], /^Key[A-Z]$/);
        assert.deepEqual(p.errors, []);
        await p.close();
    });

    test('two presses within 190 ms show one copy, gone 190 ms after the second', async () => {
        const p = await openCat();
        await wt(p.page, 'key("KeyJ")');
        await p.page.clock.runFor(100);
        await wt(p.page, 'key("KeyJ")');
        assert.deepEqual(await pressedNext(p.page), ['KeyJ']);
        // Lifted by the first frame after its time is up.
        await p.page.clock.runFor(KEY_GONE_MS);
        assert.deepEqual(await pressed(p.page), []);
        await p.close();
    });

    // Ten keys a second, each drawn pressed within one busy frame of its press and for 190 ms.
    for (const {paint, busyMs} of CADENCES) {
        test(`${paint}: each key shows pressed within a frame of its press, for 190 ms`,
             async () => {
                 const p = await openPainted(paint);
                 await p.page.evaluate(() => {
                     window.__keys = [];
                     new MutationObserver((records) => {
                         for (const r of records) {
                             for (const n of r.addedNodes)
                                 __keys.push({code: n.dataset.code, on: performance.now()});
                             for (const n of r.removedNodes)
                                 __keys.findLast((k) => k.code === n.dataset.code).off =
                                     performance.now();
                         }
                     }).observe(document.getElementById('keyHi'), {childList: true});
                 });
                 const codes = ['KeyA', 'KeyJ', 'KeyE', 'KeyO', 'KeyS'];
                 const at = [];
                 for (let i = 0; i < 30; i++) {
                     at.push(await p.page.evaluate((c) => (WT.key(c), performance.now()),
                                                   codes[i % codes.length]));
                     await p.page.clock.runFor(100);
                 }
                 await p.page.clock.runFor(500);
                 const shown = await p.page.evaluate(() => __keys);
                 assert.equal(shown.length, 30, JSON.stringify(shown));
                 // A frame waits for the screen's next refresh, up to 17 ms.
                 const late = paint === 'gpu' ? 0 : busyMs + 17;
                 shown.forEach((k, i) => {
                     assert.equal(k.code, codes[i % codes.length]);
                     const wait = k.on - at[i];
                     assert.ok(wait >= 0 && wait <= late, `key ${i} drawn ${wait} ms after`);
                     const held = k.off - k.on;
                     assert.ok(Math.abs(held - 190) <= (paint === 'gpu' ? 0 : 17),
                               `key ${i} shown ${held} ms`);
                 });
                 assert.deepEqual(p.errors, []);
                 await p.close();
             });
    }

    test('keys gathered by the host are each pressed, as one key call each', async () => {
        const p = await openCat();
        await clearPosted(p.page);
        await wt(p.page, 'keys(["KeyA", "KeyJ", "Escape", "KeyA"])');
        await pressedNext(p.page);
        const got = await p.page.evaluate(() => ({
                                              L: {tx: __hooks.PAWS.L.tx, ty: __hooks.PAWS.L.ty},
                                              R: {tx: __hooks.PAWS.R.tx, ty: __hooks.PAWS.R.ty},
                                              J: __hooks.keys.KeyJ,
                                              A: __hooks.keys.KeyA,
                                          }));
        // Both A presses show one copy; the oldest first, so the caption is the last key's.
        assert.deepEqual((await pressed(p.page)).sort(), ['Backquote', 'KeyA', 'KeyJ']);
        assert.equal(await caption(p.page), 'A');
        assert.deepEqual([got.L.tx, got.L.ty], [got.J.x, got.J.y + 1.5]);
        assert.deepEqual([got.R.tx, got.R.ty], [got.A.x, got.A.y + 1.5]);
        assert.equal((await posted(p.page, 'keyboardSound')).length, 4);
        await p.page.clock.runFor(KEY_GONE_MS);
        assert.deepEqual(await pressed(p.page), []);
        // Anything but a list of names presses nothing.
        await wt(p.page, 'keys("KeyA")');
        await p.page.clock.runFor(A_FRAME_MS);
        assert.deepEqual(await pressed(p.page), []);
        assert.deepEqual(p.errors, []);
        await p.close();
    });

    // A hidden window draws no frame, and the host hands it every key all the same, all day.
    // Painting in software the keys wait for the next frame: only what it will draw waits.
    test('software: keys while no frame is drawn keep only what the next frame draws', async () => {
        const p = await openPainted('software');
        await wt(p.page, 'set("sound", false)'); // the fake host would keep every click asked for
        await p.page.clock.runFor(1000);
        const cdp = await p.context.newCDPSession(p.page);
        const heap = async () => {
            await cdp.send('HeapProfiler.collectGarbage');
            return (await cdp.send('Runtime.getHeapUsage')).usedSize;
        };
        await p.page.evaluate(() => {
            window.__held = [];
            window.__show = window.requestAnimationFrame;
            window.requestAnimationFrame = (cb) => __held.push(cb);
            window.__added = 0;
            new MutationObserver((records) => {
                for (const r of records)
                    __added += r.addedNodes.length;
            }).observe(document.getElementById('keyHi'), {childList: true});
        });
        const CODES = ['KeyQ', 'KeyW', 'Escape', 'KeyR', 'Space', 'KeyJ', 'F13', 'KeyA'];
        // The host hands keys over as they gather, a few hundred at a time here.
        const type = (count) => p.page.evaluate(([codes, count]) => {
            for (let i = 0; i < count; i += 500)
                WT.keys(Array.from({length: 500}, (_, j) => codes[(i + j) % codes.length]));
        }, [CODES, count]);
        await type(2000);
        await p.page.clock.runFor(1000);
        const before = await heap();
        for (let round = 0; round < 5; round++) {
            await type(10000);
            await p.page.clock.runFor(1000);
        }
        const grown = (await heap()) - before;
        assert.ok(grown < 200000, `the page grew ${grown} bytes over 50,000 keys`);
        assert.deepEqual(await pressed(p.page), []);
        // Shown again: the next frame draws each key pressed since the last one once, and the
        // caption of the last.
        await p.page.evaluate(() => {
            window.requestAnimationFrame = __show;
            for (const cb of __held.splice(0))
                cb(performance.now());
        });
        assert.deepEqual((await pressed(p.page)).sort(),
                         ['Backquote', 'KeyA', 'KeyJ', 'KeyL', 'KeyQ', 'KeyR', 'KeyW', 'Space']);
        assert.equal(await p.page.evaluate(() => __added), 8);
        assert.equal(await caption(p.page), 'A');
        await p.page.clock.runFor(KEY_GONE_MS);
        assert.deepEqual(await pressed(p.page), []);
        assert.deepEqual(p.errors, []);
        await p.close();
    });

    test('the paw on the key follows its side; the caption shows only with keypop on', async () => {
        const p = await openCat();
        await wt(p.page, 'key("KeyJ")');
        await pressedNext(p.page); // the frame that shows the key and its caption
        const paw = await p.page.evaluate(() => ({
                                              L: {...__hooks.PAWS.L},
                                              R: {...__hooks.PAWS.R},
                                              key: {x: __hooks.keys.KeyJ.x, y: __hooks.keys.KeyJ.y},
                                          }));
        assert.equal(paw.L.tx, paw.key.x);
        assert.equal(paw.L.ty, paw.key.y + 1.5);
        const pop =
            await p.page.evaluate(() => document.getElementById('keyPop').getAttribute('opacity'));
        assert.equal(Number(pop), 1);

        await wt(p.page, 'set("keypop", false)');
        await p.page.clock.runFor(1000);
        await wt(p.page, 'key("KeyF")');
        assert.deepEqual(await pressedNext(p.page), ['KeyF']);
        assert.equal(await caption(p.page), 'J');
        assert.equal(Number(await p.page.evaluate(
                         () => document.getElementById('keyPop').getAttribute('opacity'))),
                     0);
        await p.close();
    });

    test('a press on a drawn key types it and is neither a pat nor a lift', async () => {
        const p = await openCat();
        await clearPosted(p.page);
        const box = await p.page.evaluate(() => {
            const r = __hooks.keys.KeyS.el.getBoundingClientRect();
            return {x: r.x + r.width / 2, y: r.y + r.height / 2};
        });
        await p.page.mouse.move(box.x, box.y);
        await p.page.mouse.down();
        await p.page.mouse.move(box.x + 20, box.y);
        assert.deepEqual(await pressedNext(p.page), ['KeyS']);
        await p.page.mouse.up();
        assert.equal((await posted(p.page, 'drag')).filter((m) => m.on).length, 0);
        assert.equal(await p.page.evaluate(() => document.querySelectorAll('.heart').length), 0);
        await p.close();
    });
});

describe('napping and sounds', () => {
    test('during a running break a key only twitches the ear; paused, it wakes the cat',
         async () => {
             const p = await openCat();
             await wt(p.page, 'skip()');
             await p.page.clock.runFor(1000);
             await clearPosted(p.page);
             const before =
                 await p.page.evaluate(() => ({x: __hooks.PAWS.L.tx, y: __hooks.PAWS.L.ty}));
             await wt(p.page, 'key("KeyJ")');
             assert.deepEqual(await pressed(p.page), []);
             assert.ok((await moods(p.page)).includes('twitch'));
             assert.ok((await moods(p.page)).includes('sleep'));
             assert.deepEqual(
                 await p.page.evaluate(() => ({x: __hooks.PAWS.L.tx, y: __hooks.PAWS.L.ty})),
                 before);
             assert.equal((await posted(p.page, 'keyboardSound')).length, 0);
             await wt(p.page, 'click(0)');
             assert.equal(await p.page.evaluate(() => __hooks.M.click), 0);

             await wt(p.page, 'toggle()'); // pauses the break
             await wt(p.page, 'key("KeyJ")');
             assert.ok(!(await moods(p.page)).includes('sleep'));
             assert.equal((await posted(p.page, 'keyboardSound')).length, 1);
             await p.close();
         });

    test('keyboard sounds are asked for only with sound on', async () => {
        const p = await openCat();
        await clearPosted(p.page);
        await wt(p.page, 'key("KeyA")');
        await wt(p.page, 'set("sound", false)');
        await wt(p.page, 'key("KeyA")');
        assert.equal((await posted(p.page, 'keyboardSound')).length, 1);
        await p.close();
    });

    test('90 s without activity puts a stopped cat to sleep; a pointer report wakes it',
         async () => {
             const p = await openCat();
             await p.page.clock.runFor(92000);
             assert.ok((await moods(p.page)).includes('sleep'));
             await wt(p.page, 'look(10, 10, true)');
             assert.ok(!(await moods(p.page)).includes('sleep'));
             await p.close();
         });
});

describe('mouse', () => {
    test('a click within 350 ms of a key counts as mouse use but flashes nothing', async () => {
        const p = await openCat();
        await wt(p.page, 'key("KeyA")');
        await p.page.clock.runFor(100);
        await wt(p.page, 'click(0)');
        await p.page.clock.runFor(70);
        const early = await p.page.evaluate(
            () => ({
                last: __hooks.M.last,
                typing: __hooks.lastTyping,
                click: __hooks.M.click,
                button: document.getElementById('mouseL').getAttribute('opacity'),
            }));
        assert.ok(early.last > early.typing);
        assert.equal(early.click, 0);
        assert.equal(Number(early.button), 0);

        await p.page.clock.runFor(1000);
        await wt(p.page, 'click(1)');
        // A busy frame comes every 95 ms at the most, after the screen's next refresh.
        await p.page.clock.runFor(125);
        const later = await p.page.evaluate(
            () => ({
                L: Number(document.getElementById('mouseL').getAttribute('opacity')),
                R: Number(document.getElementById('mouseR').getAttribute('opacity')),
            }));
        assert.equal(later.L, 0);
        assert.ok(later.R > 0.2, `right button ${later.R}`);
        await p.close();
    });

    test('the pointer across the monitor moves the mouse target on the pad', async () => {
        const p = await openCat();
        await wt(p.page, 'look(0, 0, false, 1, 0)');
        const m = await p.page.evaluate(() => ({tx: __hooks.M.tx, ty: __hooks.M.ty}));
        assert.deepEqual(m, {tx: 34 + 0.5 * 22, ty: 280 - 0.5 * 7});
        await wt(p.page, 'look(0, 0, false, 7, -3)'); // held to the monitor
        assert.deepEqual(await p.page.evaluate(() => ({tx: __hooks.M.tx, ty: __hooks.M.ty})), m);
        await p.close();
    });
});

describe('frame loop', () => {
    for (const {paint, busyMs, framesPerSecond, sittingAsksAnimationFrames} of CADENCES) {
        test(`${paint}: busy frames every ${busyMs} ms, sitting ones every 200 ms, none once still`,
             async () => {
                 const p = await openPainted(paint);
                 await blinksEvery(p.page, false);
                 await countFrames(p.page);
                 await wt(p.page, 'key("KeyA")'); // busy for 2.5 s
                 await p.page.clock.runFor(100);
                 const busy = await framesDuring(p.page, 2000);
                 const [least, most] = framesPerSecond;
                 assert.ok(busy >= 2 * least && busy <= 2 * most, `busy frames ${busy} in 2 s`);
                 await p.page.clock.runFor(1000);
                 const asked = await p.page.evaluate(() => window.__animationFrames);
                 const sitting = await framesDuring(p.page, 5000);
                 assert.ok(sitting >= 20 && sitting <= 26, `sitting frames ${sitting} in 5 s`);
                 const sittingAsked =
                     (await p.page.evaluate(() => window.__animationFrames)) - asked;
                 assert.equal(sittingAsked, sittingAsksAnimationFrames ? sitting : 0,
                              `${sittingAsked} of ${sitting} sitting frames as animation frames`);
                 await p.page.clock.runFor(8000);
                 assert.ok((await moods(p.page)).includes('still'));
                 assert.equal(await framesDuring(p.page, 20000), 0);

                 // A pointer report after 1.2 s without reports runs one frame on a still cat.
                 await wt(p.page, 'look(100, 100, true)');
                 assert.equal(await framesDuring(p.page, 3000), 1);

                 await wt(p.page, 'swat("calm")');
                 assert.ok((await framesDuring(p.page, 1000)) >= least);
                 assert.ok(!(await moods(p.page)).includes('still'));
                 assert.deepEqual(p.errors, []);
                 await p.close();
             });

        // While keys come ten a second, frames keep their rhythm: none further apart than a
        // busy frame and the screen's refresh.
        test(`${paint}: typing draws at least ${framesPerSecond[0]} frames a second`, async () => {
            const p = await openPainted(paint);
            await wt(p.page, 'toggle()'); // the clock ticks beside the typing
            await p.page.clock.runFor(1500);
            await noteFrames(p.page);
            for (let i = 0; i < 40; i++) {
                await wt(p.page, `key("${i % 2 ? 'KeyA' : 'KeyJ'}")`);
                await p.page.clock.runFor(100);
            }
            const drawn = await p.page.evaluate(() => __drawn);
            const gaps = drawn.slice(1).map((t, i) => t - drawn[i]);
            assert.ok(Math.max(...gaps) <= busyMs + 17, `frames ${Math.max(...gaps)} ms apart`);
            const seconds = (drawn.at(-1) - drawn[0]) / 1000;
            assert.ok(drawn.length - 1 >= framesPerSecond[0] * seconds,
                      `${drawn.length} frames in ${seconds} s`);
            assert.deepEqual(p.errors, []);
            await p.close();
        });

        test(`${paint}: a blink lasts 140 ms, a twitch 220 ms`, async () => {
            const p = await openPainted(paint);
            await p.page.evaluate(() => {
                window.__moods = [];
                const wrap = document.getElementById('catWrap');
                let was = new Set(wrap.classList);
                new MutationObserver(() => {
                    const now = new Set(wrap.classList);
                    for (const cls of ['blink', 'twitch']) {
                        if (now.has(cls) !== was.has(cls)) {
                            const easing = document.getAnimations().filter(
                                (a) => a instanceof CSSTransition && a.playState === 'running');
                            __moods.push({
                                cls,
                                on: now.has(cls),
                                at: performance.now(),
                                eased: easing.length > 0
                            });
                        }
                    }
                    was = now;
                }).observe(wrap, {attributes: true, attributeFilter: ['class']});
            });
            await blinksEvery(p.page, true);
            await p.page.clock.runFor(7000);
            const seen = await p.page.evaluate(() => __moods);
            const lasted = (cls) => {
                const on = seen.find((m) => m.cls === cls && m.on);
                const off = seen.find((m) => m.cls === cls && !m.on && m.at > on.at);
                return off.at - on.at;
            };
            assert.equal(lasted('blink'), 140, JSON.stringify(seen));
            assert.equal(lasted('twitch'), 220, JSON.stringify(seen));
            // Painting in software they snap: nothing eases between the two frames. A mood's ear
            // still eases (asked in the same task as the change, so a busy machine cannot let the
            // ease end first).
            if (paint === 'software') assert.ok(seen.every((m) => !m.eased), JSON.stringify(seen));
            const eased = await p.page.evaluate(() => {
                __hooks.cat.setCat('pat', true);
                return document.getAnimations()
                    .filter((a) => a instanceof CSSTransition && a.playState === 'running')
                    .map((a) => a.transitionProperty);
            });
            assert.ok(eased.includes('transform'), `easing ${eased}`);
            assert.deepEqual(p.errors, []);
            await p.close();
        });

        // A sleeping cat never turns still: its frames rest 4 s after its last busy moment, but it
        // breathes, its tail sways and its letters float for as long as it sleeps: by style
        // animations with a graphics card, in steps at least once a second painting in software.
        test(`${paint}: a cat asleep for 30 s keeps breathing, swaying and floating its letters`,
             async () => {
                 const p = await openPainted(paint);
                 await blinksEvery(p.page, false);
                 await countFrames(p.page);
                 await p.page.evaluate(() => __hooks.cat.setCat('sleep', true));
                 await p.page.clock.runFor(6000);
                 assert.equal(await framesDuring(p.page, 4000), 0);
                 // When each part's style last changed, and the longest wait between changes:
                 // each part watched on its own element, so one that moves cannot speak for
                 // another that rests.
                 const PARTS = [
                     '#cat', '#layerTail', '#zzz text:nth-child(1)', '#zzz text:nth-child(2)',
                     '#zzz text:nth-child(3)'
                 ];
                 await p.page.evaluate((parts) => {
                     window.__waits = {};
                     for (const part of parts) {
                         const since = {at: performance.now(), most: 0};
                         __waits[part] = since;
                         new MutationObserver(() => {
                             const now = performance.now();
                             since.most = Math.max(since.most, now - since.at);
                             since.at = now;
                         }).observe(document.querySelector(part), {
                             attributes: true,
                             attributeFilter: ['style']
                         });
                     }
                 }, PARTS);
                 // Each part's running animations: name, length and delay.
                 const running = () => p.page.evaluate(
                     (parts) => parts.map(
                         (part) => document.querySelector(part)
                                       .getAnimations()
                                       .filter((a) => a.playState === 'running')
                                       .map((a) => {
                                           const {duration, delay} = a.effect.getTiming();
                                           return `${a.animationName} ${duration} ${delay}`;
                                       })
                                       .join()),
                     PARTS);
                 for (let second = 0; second < 30; second++) {
                     await p.page.clock.runFor(1000);
                     assert.equal(await p.page.evaluate(() => __hooks.cat.catIs('still')), false,
                                  `still after ${second + 1} s`);
                     // The letters float in turn, 0.8 s apart.
                     assert.deepEqual(await running(),
                                      paint === 'gpu'
                                          ? ['cat-breathe 3800 0', 'tail-sway 8000 0',
                                             'zzz-float 2400 0', 'zzz-float 2400 800',
                                             'zzz-float 2400 1600']
                                          : ['', '', '', '', '']);
                 }
                 // Painting in software each part steps at least once a second. Two steps either
                 // side of the breath's top can sample the same scale, so a part may look the
                 // same for two steps, never longer.
                 if (paint === 'software') {
                     const waits = await p.page.evaluate(
                         () => Object.fromEntries(Object.entries(__waits).map(
                             ([part, w]) => [part, Math.max(w.most, performance.now() - w.at)])));
                     for (const [part, most] of Object.entries(waits))
                         assert.ok(most <= 2100, `${part} rested ${most} ms`);
                 }
                 assert.deepEqual(p.errors, []);
                 await p.close();
             });

        test(`${paint}: with reduced motion the sleeping cat rests, its letters all shown`,
             async () => {
                 const p = await openPainted(paint);
                 await p.page.emulateMedia({reducedMotion: 'reduce'});
                 await p.page.evaluate(() => __hooks.cat.setCat('sleep', true));
                 await p.page.clock.runFor(3000);
                 const look = () => p.page.evaluate(
                     () => [document.getElementById('cat'), document.getElementById('layerTail'),
                            ...document.querySelectorAll('#zzz text')]
                               .map((el) => {
                                   const s = getComputedStyle(el);
                                   return `${s.transform} ${s.opacity}`;
                               }));
                 const first = await look();
                 assert.deepEqual(first, ['none 1', 'none 1', 'none 1', 'none 1', 'none 1']);
                 await p.page.clock.runFor(2500);
                 assert.deepEqual(await look(), first);
                 await p.close();
             });
    }

    // Painting in software each frame eases as far as the 33 ms steps it stands for, so a paw
    // reaches its key in the same time as at 30 frames a second.
    test('a paw reaches its key in the same time in both cadences', async () => {
        const took = {};
        for (const {paint} of CADENCES) {
            const p = await openPainted(paint);
            await p.page.clock.runFor(1000);
            await wt(p.page, 'key("KeyQ")');
            const near = () => p.page.evaluate(() => {
                const key = __hooks.keys.KeyQ;
                const paw = __hooks.PAWS[key.x < 160 ? 'L' : 'R'];
                return Math.hypot(paw.x - key.x, paw.y - key.y - 1.5) < 1;
            });
            took[paint] = 0;
            while (!(await near()) && took[paint] < 2000) {
                await p.page.clock.runFor(10);
                took[paint] += 10;
            }
            await p.close();
        }
        assert.ok(took.gpu > 100 && took.gpu < 1000, JSON.stringify(took));
        assert.ok(Math.abs(took.software - took.gpu) <= 100, JSON.stringify(took));
    });

    // Painting in software a hop eases down from its press, not from the frame before it, so the
    // highest lift drawn for a press is about the one 30 frames a second would show.
    test('a paw hops as high in both cadences', async () => {
        const highest = {};
        for (const {paint} of CADENCES) {
            const p = await openPainted(paint);
            await p.page.clock.runFor(1000);
            await p.page.evaluate(() => {
                window.__highest = {L: 0, R: 0};
                const ask = window.requestAnimationFrame.bind(window);
                window.requestAnimationFrame = (cb) => ask((t) => {
                    cb(t);
                    for (const side of ['L', 'R'])
                        __highest[side] = Math.max(__highest[side], __hooks.PAWS[side].lift);
                });
            });
            const lifts = [];
            // Ten keys a second, falling anywhere between two frames.
            for (let i = 0; i < 45; i++) {
                const code = `Key${'WHISKERED'[i % 9]}`;
                const side = await p.page.evaluate((c) => {
                    __highest = {L: 0, R: 0};
                    return __hooks.keys[c].x < 160 ? 'L' : 'R';
                }, code);
                await wt(p.page, `key("${code}")`);
                await p.page.clock.runFor(100);
                lifts.push(await p.page.evaluate((s) => __highest[s], side));
            }
            highest[paint] = lifts.reduce((a, b) => a + b) / lifts.length;
            await p.close();
        }
        assert.ok(highest.gpu > 5, JSON.stringify(highest));
        assert.ok(Math.abs(highest.software / highest.gpu - 1) <= 0.2, JSON.stringify(highest));
    });

    // With a graphics card the always-running motion is the style animations', composed by the
    // card; painting in software none runs, as each would repaint at every refresh.
    test('endless style animations run only with a graphics card, and pause while still',
         async () => {
             const endless = (page) => page.evaluate(
                 () => document.getAnimations()
                           .filter((a) => a.playState === 'running' &&
                                          a.effect.getTiming().iterations === Infinity)
                           .map((a) => a.animationName)
                           .sort());
             const gpu = await openPainted('gpu');
             await blinksEvery(gpu.page, false);
             assert.deepEqual(await endless(gpu.page), ['cat-breathe', 'tail-sway']);
             await gpu.page.clock.runFor(20000);
             assert.ok(await gpu.page.evaluate(() => __hooks.cat.catIs('still')));
             assert.deepEqual(await endless(gpu.page), []);
             await gpu.close();
             const software = await openPainted('software');
             await software.page.evaluate(() => __hooks.cat.setCat('sleep', true));
             assert.deepEqual(await endless(software.page), []);
             await software.close();
         });

    // With a graphics card the figure and each of its layers is a surface of its own, which the
    // card moves without a repaint; painting in software none is.
    test('the figure and every layer change by transform with a graphics card only', async () => {
        for (const {paint} of CADENCES) {
            const p = await openPainted(paint);
            const layers = await p.page.evaluate(
                () => [...document.getElementById('catWrap').children]
                          .filter((el) => el.classList.contains('catLayer'))
                          .map((el) => `${el.id} ${getComputedStyle(el).willChange}`));
            assert.equal(layers.length, 13);
            const want = paint === 'gpu' ? 'transform' : 'auto';
            assert.deepEqual(layers, layers.map((l) => `${l.split(' ')[0]} ${want}`), paint);
            await p.close();
        }
    });

    test('the pressed key and its caption are the frame\'s, painting in software', async () => {
        const p = await openPainted('software');
        await p.page.clock.runFor(1000);
        await wt(p.page, 'key("KeyJ")');
        assert.deepEqual(await pressed(p.page), [], 'drawn before the frame');
        assert.deepEqual(await pressedNext(p.page), ['KeyJ']);
        assert.equal(await caption(p.page), 'J');
        await p.close();
    });

    test('the hidden overlay\'s sleeping cat does not breathe; the shown one does', async () => {
        const p = await openCat();
        const poses = async () => {
            const seen = new Set();
            for (let i = 0; i < 8; i++) {
                seen.add(await p.page.evaluate(
                    () => getComputedStyle(document.getElementById('lyBody')).transform));
                await p.page.clock.runFor(1000);
            }
            return seen.size;
        };
        assert.equal(await poses(), 1);
        await wt(p.page, 'skip()');
        assert.ok((await poses()) > 1);
        await p.close();
    });
});
