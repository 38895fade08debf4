// The cat's behaviour on the cat page: typing, the mouse, napping and the frame loop's rhythms.
import assert from 'node:assert/strict';
import {after, describe, test} from 'node:test';

import {openCat, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

// Counts the animation frames the page asks for from now on.
async function countFrames(page) {
    await page.evaluate(() => {
        window.__frames = 0;
        const ask = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (cb) => {
            window.__frames += 1;
            return ask(cb);
        };
    });
}

async function framesDuring(page, ms) {
    const before = await page.evaluate(() => window.__frames);
    await page.clock.runFor(ms);
    return (await page.evaluate(() => window.__frames)) - before;
}

// A typing cat's frames come once a second, each after the screen's next refresh; key presses
// and captions reach the page in the next frame.
const TYPING_FRAME_MS = 1000;
const A_FRAME_MS = TYPING_FRAME_MS + 40;
// A pressed key shows for 190 ms and at least until the next frame, which may put it on the
// page up to a frame after the press: it is gone two frames after the press at the latest.
const KEY_GONE_MS = 2 * A_FRAME_MS;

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
// Starts the clock, lets it run a while, and from then on notes in `__ticks` when its shown time
// changes, once a second.
async function startTicking(page) {
    await wt(page, 'toggle()');
    await page.clock.runFor(1500);
    await page.evaluate(() => {
        window.__ticks = [];
        new MutationObserver(() => __ticks.push(performance.now()))
            .observe(document.getElementById('clockText'),
                     {childList: true, characterData: true, subtree: true});
    });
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

    test('a lone key is drawn at once and lifts 190 ms after its press', async () => {
        const p = await openCat();
        await wt(p.page, 'toggle()'); // the clock ticks, and a typing cat's frames keep to it
        for (const [i, code] of ['KeyJ', 'KeyF', 'KeyA'].entries()) {
            await p.page.clock.runFor(1500 + 300 * i); // each key at another time of the tick
            await wt(p.page, `key("${code}")`);
            await p.page.clock.runFor(40);
            assert.deepEqual(await pressed(p.page), [code], `${code} waits`);
            await p.page.clock.runFor(190);
            assert.deepEqual(await pressed(p.page), [], `${code} stays down`);
        }
        assert.deepEqual(p.errors, []);
        await p.close();
    });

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
        // A busy frame comes every 100 ms, after the screen's next refresh.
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
    test('slow while typing, faster while busy, slower while sitting, none once still',
         async () => {
             const p = await openCat();
             await countFrames(p.page);
             await wt(p.page, 'key("KeyA")'); // busy for 2.5 s, typing for 1 s
             // The key at once, its lifting, then the clock's next tick; each frame waits for its
             // timer and then for the screen's next refresh.
             const typing = await framesDuring(p.page, 1000);
             assert.ok(typing >= 2 && typing <= 3, `typing frames ${typing}`);
             const busy = await framesDuring(p.page, 1000);
             assert.ok(busy >= 7 && busy <= 11, `busy frames ${busy}`);
             await p.page.clock.runFor(1000);
             const sitting = await framesDuring(p.page, 5000);
             assert.ok(sitting >= 20 && sitting <= 26, `sitting frames ${sitting}`);
             await p.page.clock.runFor(8000);
             assert.ok((await moods(p.page)).includes('still'));
             assert.equal(await framesDuring(p.page, 20000), 0);

             // A pointer report after 1.2 s without reports runs one frame on a still cat.
             await wt(p.page, 'look(100, 100, true)');
             assert.equal(await framesDuring(p.page, 3000), 1);

             await wt(p.page, 'swat("calm")');
             assert.ok((await framesDuring(p.page, 1000)) >= 8);
             assert.ok(!(await moods(p.page)).includes('still'));
             assert.deepEqual(p.errors, []);
             await p.close();
         });

    test('a typing cat draws the first key at once, then only on the clock\'s tick', async () => {
        const p = await openCat();
        await startTicking(p.page);
        await p.page.evaluate(() => {
            window.__drawn = [];
            const ask = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = (cb) =>
                ask((t) => (__drawn.push(performance.now()), cb(t)));
        });
        await wt(p.page, 'key("KeyA")');
        await p.page.clock.runFor(40);
        assert.deepEqual(await pressed(p.page), ['KeyA'], 'the first key waits');
        await p.page.clock.runFor(60);
        for (let i = 1; i < 40; i++) { // ten keys a second for four seconds
            await wt(p.page, 'key("KeyA")');
            await p.page.clock.runFor(100);
        }
        const {ticks, drawn} = await p.page.evaluate(() => ({ticks: __ticks, drawn: __drawn}));
        assert.ok(ticks.length >= 3, `ticks ${ticks}`);
        // From the first tick on, every frame is on a tick.
        const typed = drawn.filter((t) => t >= ticks[0] && t <= ticks.at(-1));
        for (const t of typed) {
            const off = (t - ticks[0]) % 1000;
            assert.ok(off < 25 || off > 975, `a frame ${off.toFixed(0)} ms off its place`);
        }
        const seconds = (ticks.at(-1) - ticks[0]) / 1000;
        assert.ok(typed.length >= seconds && typed.length <= seconds + 1,
                  `${typed.length} frames in ${seconds} s`);
        for (const tick of ticks)
            assert.ok(drawn.some((t) => t >= tick && t - tick < 25), `no frame on ${tick}`);
        assert.deepEqual(p.errors, []);
        await p.close();
    });

    // While the typing goes on, the whole cat moves on the clock's tick: the paws hop to the keys,
    // the keys show pressed, and the head drops and turns toward them.
    test('while typing goes on, paws, keys, head and breath all move on the tick', async () => {
        const p = await openCat();
        await startTicking(p.page);
        await p.page.evaluate(() => {
            window.__changes = [];
            const part = (el) => {
                for (let at = el; at; at = at.parentNode) {
                    if ([
                            'layerHead', 'layerEyes', 'layerNeckwear', 'catGEyes', 'catG', 'cat',
                            'layerTail', 'layerPawL', 'layerPawR', 'layerArmL', 'layerArmR', 'keyHi'
                        ].includes(at.id))
                        return at.id;
                }
                return null;
            };
            new MutationObserver((records) => {
                for (const r of records) {
                    const what = part(r.target);
                    if (what) __changes.push({what, at: performance.now()});
                }
            })
                .observe(document.getElementById('catWrap'),
                         {subtree: true, attributes: true, childList: true});
        });
        const head = () => p.page.evaluate(() => {
            const m =
                document.getElementById('layerHead')
                    .style.transform.match(/^translateY\((-?[\d.]+)%\) rotate\((-?[\d.]+)deg\)$/);
            return {drop: Number(m[1]), turn: Number(m[2])};
        });
        const sideOf = (code) => p.page.evaluate((c) => Math.sign(__hooks.keys[c].x - 159), code);
        const looks = [];
        for (const code of ['KeyL', 'KeyE']) {
            for (let i = 0; i < 25; i++) { // ten keys a second for 2.5 s
                await wt(p.page, `key("${code}")`);
                await p.page.clock.runFor(100);
            }
            looks.push({code, side: await sideOf(code), ...(await head())});
        }
        for (const look of looks) {
            assert.ok(look.drop > 0, `the head does not drop: ${JSON.stringify(look)}`);
            assert.equal(Math.sign(look.turn), look.side,
                         `the head turns away from the key: ${JSON.stringify(look)}`);
        }
        const {ticks, changes} =
            await p.page.evaluate(() => ({ticks: __ticks, changes: __changes}));
        assert.ok(ticks.length >= 4, `ticks ${ticks}`);
        const offTick = (t) => {
            const off = (t - ticks[0]) % 1000;
            return off > 25 && off < 975;
        };
        const typed = changes.filter((c) => c.at >= ticks[0] && c.at <= ticks.at(-1));
        const between = new Set(typed.filter((c) => offTick(c.at)).map((c) => c.what));
        assert.deepEqual([...between], [], 'changes between ticks');
        const onTick = new Set(typed.filter((c) => !offTick(c.at)).map((c) => c.what));
        for (const part of ['layerPawL', 'layerPawR', 'keyHi', 'layerHead', 'cat', 'layerTail'])
            assert.ok(onTick.has(part), `${part} never moves: ${[...onTick]}`);
        assert.deepEqual(p.errors, []);
        await p.close();
    });

    test('a sleeping cat stops its frames 4 s after its last busy moment', async () => {
        const p = await openCat();
        await countFrames(p.page);
        await p.page.evaluate(() => __hooks.cat.setCat('sleep', true));
        await p.page.clock.runFor(6000);
        assert.equal(await framesDuring(p.page, 20000), 0);
        await p.close();
    });

    // In a software-rendered web view every running animation costs a core's share: the
    // breathing and the tail's sway are stepped by the frames instead, and rest with them.
    const IDLE = [
        {name: 'awake', setup: () => {}},
        {name: 'asleep', setup: () => __hooks.cat.setCat('sleep', true)},
    ];
    for (const c of IDLE) {
        test(`an ${c.name} cat breathes and sways while its frames run, and rests once still`,
             async () => {
                 const p = await openCat();
                 await p.page.evaluate(c.setup);
                 const endless = () => p.page.evaluate(
                     () => document.getAnimations()
                               .filter((a) => a.playState === 'running' &&
                                              a.effect.getTiming().iterations === Infinity)
                               .map((a) => a.animationName)
                               .filter((name) => name !== 'zzz-float'));
                 const pose = () =>
                     p.page.evaluate(() => [document.getElementById('cat').style.transform,
                                            document.getElementById('layerTail').style.transform]);
                 assert.deepEqual(await endless(), []);
                 const seen = [];
                 for (let i = 0; i < 6; i++) {
                     await p.page.clock.runFor(400);
                     seen.push(await pose());
                 }
                 const breaths = new Set(seen.map(([b]) => b)),
                       sways = new Set(seen.map(([, t]) => t));
                 assert.ok(breaths.size >= 4, `breathing ${[...breaths]}`);
                 assert.ok(sways.size >= 4, `sway ${[...sways]}`);
                 for (const [breath, sway] of seen) {
                     const [sx, sy] =
                         breath.match(/^scale\(([\d.]+), ([\d.]+)\)$/).slice(1).map(Number);
                     assert.ok(sx >= 1 && sx <= 1.01 && sy >= 1 && sy <= 1.022, breath);
                     const deg = Number(sway.match(/^rotate\((-?[\d.]+)deg\)$/)[1]);
                     assert.ok(deg >= -6 && deg <= 7, sway);
                 }
                 await p.page.clock.runFor(20000);
                 assert.ok(await p.page.evaluate(() => __hooks.cat.catIs('still')));
                 const rest = await pose();
                 await p.page.clock.runFor(10000);
                 assert.deepEqual(await pose(), rest);
                 assert.deepEqual(await endless(), []);
                 await p.close();
             });
    }

    test('the idle blink and twitch snap both ways; a mood\'s ear eases', async () => {
        const p = await openCat();
        const easing = () => p.page.evaluate(
            () => document.getAnimations()
                      .filter((a) => a instanceof CSSTransition && a.playState === 'running')
                      .map((a) => a.transitionProperty));
        await p.page.evaluate(() => {
            __hooks.idleFlick('blink', 140);
            __hooks.idleFlick('twitch', 140);
        });
        assert.deepEqual(await easing(), []);
        // Each ends at the first frame or clock tick after its 140 ms, within a second.
        await p.page.clock.runFor(1150);
        assert.ok(!(
            await p.page.evaluate(() => __hooks.cat.catIs('blink') || __hooks.cat.catIs('flick'))));
        assert.deepEqual(await easing(), []);
        // Asked in the same task as the change: a busy machine could otherwise let the ease end
        // before the question comes.
        const eased = await p.page.evaluate(() => {
            __hooks.cat.setCat('pat', true);
            return document.getAnimations()
                .filter((a) => a instanceof CSSTransition && a.playState === 'running')
                .map((a) => a.transitionProperty);
        });
        assert.ok(eased.includes('transform'), `easing ${eased}`);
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
        assert.equal(await poses(), 2);
        await p.close();
    });
});
