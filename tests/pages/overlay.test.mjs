// The break overlay on the cat page, in both of its cadences: told it is painted by a graphics
// card, and painting in software.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {MIN, openPainted, PAINTS, state, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

function overlay(page) {
    return page.evaluate(() => {
        const ov = document.getElementById('overlay');
        return {
            shown: !ov.hidden,
            oneeye: ov.classList.contains('oneeye'),
            button: document.getElementById('endBreakBtn').textContent,
            note: document.getElementById('ovNote').textContent,
            title: document.getElementById('ovTitle').textContent,
            text: document.getElementById('ovText').textContent,
            focused: document.activeElement?.id,
            expanded: document.documentElement.classList.contains('expanded'),
        };
    });
}

const clickEnd = (page) => page.evaluate(() => document.getElementById('endBreakBtn').click());

for (const paint of PAINTS) {
    test(
        `${paint}: opening, texts for short and long breaks, focus on the end button`, async () => {
            const p = await openPainted(paint, {store: {'wt-settings': {every: 3}}});
            await wt(p.page, 'skip()');
            let o = await overlay(p.page);
            assert.deepEqual([o.shown, o.expanded, o.title, o.button],
                             [true, true, 'Break time', 'End break early']);
            assert.equal(o.text,
                         'The cat is lying on your work. Stand up, stretch, drink some water.');
            assert.notEqual(o.focused, 'endBreakBtn');
            await p.page.clock.runFor(60);
            assert.equal((await overlay(p.page)).focused, 'endBreakBtn');
            await wt(p.page, 'mode("long")');
            await wt(p.page, 'toggle()');
            o = await overlay(p.page);
            assert.deepEqual(
                [o.title, o.text],
                ['Long break', 'You finished 3 focus sessions. The cat says you get a real rest.']);
            await p.close();
        });

    test(`${paint}: two presses end the break as a skip does; one press reverts after 6 s`,
         async () => {
             const p = await openPainted(paint, {store: {'wt-cycle': 2}});
             await wt(p.page, 'skip()');
             await clickEnd(p.page);
             let o = await overlay(p.page);
             assert.deepEqual([o.oneeye, o.button, o.note], [
                 true, 'End break anyway',
                 'The cat opens one eye. Are you sure? You need this break.'
             ]);
             await p.page.clock.runFor(5900);
             assert.equal((await overlay(p.page)).button, 'End break anyway');
             await p.page.clock.runFor(200);
             o = await overlay(p.page);
             assert.deepEqual([o.oneeye, o.button, o.note],
                              [false, 'End break early', 'Press and hold the cat to pat it.']);
             await clickEnd(p.page);
             await clearPosted(p.page);
             await clickEnd(p.page);
             const s = await state(p.page);
             assert.deepEqual([s.mode, s.running, s.cycle, (await overlay(p.page)).shown],
                              ['focus', false, 2, false]);
             assert.deepEqual((await posted(p.page)).map((m) => m.type),
                              ['compact', 'state', 'save', 'save', 'save']);
             await p.close();
         });

    test(`${paint}: reopening clears the pending revert of an earlier opening`, async () => {
        const p = await openPainted(paint);
        await wt(p.page, 'skip()');
        await clickEnd(p.page); // stage 1, reverts at +6 s
        await p.page.clock.runFor(1000);
        await wt(p.page, 'toggle()'); // pause: overlay closes
        await wt(p.page, 'toggle()'); // resume: overlay reopens at stage 0
        assert.equal((await overlay(p.page)).button, 'End break early');
        await p.page.clock.runFor(3000);
        await clickEnd(p.page);          // stage 1 again, reverts at +10 s
        await p.page.clock.runFor(2500); // past the first opening's 6 s
        assert.equal((await overlay(p.page)).button, 'End break anyway');
        await p.page.clock.runFor(3600);
        assert.equal((await overlay(p.page)).button, 'End break early');
        await p.close();
    });

    test(
        `${paint}: pause and resume inside a break post compact and expand; takeover off shows nothing`,
        async () => {
            const p = await openPainted(paint);
            await wt(p.page, 'skip()');
            await clearPosted(p.page);
            await wt(p.page, 'toggle()');
            await wt(p.page, 'toggle()');
            assert.deepEqual((await posted(p.page)).map((m) => m.type),
                             ['compact', 'state', 'expand', 'state']);
            await clearPosted(p.page);
            await wt(p.page, 'set("takeover", false)');
            assert.equal((await overlay(p.page)).shown, false);
            await wt(p.page, 'skip()');
            await wt(p.page, 'skip()');
            const types = (await posted(p.page)).map((m) => m.type);
            assert.equal(types.filter((t) => t === 'expand').length, 0);
            assert.equal(types.filter((t) => t === 'compact').length,
                         1); // the close caused by takeover off
            await p.close();
        });

    test(
        `${paint}: a short tap on the sleeping cat meows; a long press purrs and restores the note`,
        async () => {
            const p = await openPainted(paint);
            await wt(p.page, 'skip()');
            await p.page.evaluate(() => {
                window.__sounds = [];
                const sounds = window.__hooks.sounds;
                sounds.meow = (s) => window.__sounds.push(s ? 'meow' : 'long meow');
                sounds.purrStart = () => window.__sounds.push('purr');
                sounds.purrStop = () => window.__sounds.push('stop');
            });
            const ev = (type) =>
                p.page.evaluate((t) => document.getElementById('lyingWrap')
                                           .dispatchEvent(new PointerEvent(
                                               t, {pointerId: 3, bubbles: true, cancelable: true})),
                                type);
            await ev('pointerdown');
            assert.equal((await overlay(p.page)).note, 'prrrr…');
            await p.page.clock.runFor(200);
            await ev('pointerup');
            await ev('pointerdown');
            await p.page.clock.runFor(800);
            await ev('pointerup');
            assert.equal((await overlay(p.page)).note, 'Press and hold the cat to pat it.');
            const sounds = await p.page.evaluate(() => window.__sounds);
            assert.deepEqual(sounds.filter((s) => s !== 'stop'), ['meow', 'purr', 'purr']);
            await p.close();
        });
}

// The parts of the overlay that move by themselves: the sleeping cat's body and tail, its three
// letters and the chip's dot.
const MOVING = `() => [document.getElementById('lyBody'), document.getElementById('lyTail'),
                       ...document.querySelectorAll('#zzz2 text'),
                       document.querySelector('#overlay .ov-dot')]`;
const PART_NAMES = ['body', 'tail', 'letter 1', 'letter 2', 'letter 3', 'dot'];

// A part's look as numbers: the transform's matrix (identity for none) and the opacity.
const LOOK = `(el) => {
    const s = getComputedStyle(el);
    const m = s.transform === 'none' ? [1, 0, 0, 1, 0, 0]
                                     : s.transform.slice(7, -1).split(',').map(Number);
    return [...m, Number(s.opacity)];
}`;

// Painting in software: each change of a moving part's look, with the time since the overlay
// opened (the break starts at `opened` on the page's clock) and the countdown shown then.
async function watchSteps(page, opened) {
    await page.evaluate(([moving, look, t0]) => {
        const parts = eval(moving)(), lookOf = eval(look);
        window.__steps = [];
        new MutationObserver((records) => {
            for (const el of new Set(records.map((r) => r.target))) {
                const part = parts.indexOf(el);
                if (part >= 0) {
                    __steps.push({
                        part,
                        ms: performance.now() - t0,
                        look: lookOf(el),
                        time: document.getElementById('ovTime').textContent,
                    });
                }
            }
        })
            .observe(document.getElementById('overlay'),
                     {subtree: true, attributes: true, attributeFilter: ['style']});
    }, [MOVING, LOOK, opened]);
}

const looksNow = (page) =>
    page.evaluate(([moving, look]) => eval(moving)().map(eval(look)), [MOVING, LOOK]);

// With a graphics card: the looks of the moving parts when their style animations have run for
// each of `times` (ms since they started), read from the animations themselves, paused there.
function animatedLooks(page, times) {
    return page.evaluate(([moving, look, ts]) => {
        const parts = eval(moving)(), lookOf = eval(look);
        const animations = parts.flatMap((el) => el.getAnimations());
        animations.forEach((a) => a.pause());
        return ts.map((t) => {
            animations.forEach((a) => { a.currentTime = t; });
            return parts.map(lookOf);
        });
    }, [MOVING, LOOK, times]);
}

// Whether two looks are the same but for the rounding of the texts the page writes: the matrix's
// scale and turn and the opacity to 0.02, its translation to 0.06 px.
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= (i === 4 || i === 5 ? 0.06 : 0.02));
const turn = (look) => (Math.atan2(look[1], look[0]) * 180) / Math.PI;

// With a graphics card the sleeping cat, its letters and the dot run the style animations, which
// the card composes; the page writes none of their steps.
test('gpu: the sleeping cat breathes, flicks its tail and floats its letters by style animations',
     async () => {
         const p = await openPainted('gpu');
         await wt(p.page, 'skip()');
         const running = () => p.page.evaluate(
             (moving) => eval(moving)().map(
                 (el) => el.getAnimations()
                             .filter((a) => a.playState === 'running')
                             .map((a) => {
                                 const t = a.effect.getComputedTiming();
                                 return `${a.animationName} ${t.duration} ${t.delay} ${
                                     t.iterations} ${a.effect.getKeyframes()[0].easing}`;
                             })
                             .join()),
             MOVING);
         assert.deepEqual(await running(), [
             'ly-breathe 4200 0 Infinity ease-in-out', 'ly-flick 5000 0 Infinity ease',
             'zzz-float 2400 0 Infinity ease-in', 'zzz-float 2400 800 Infinity ease-in',
             'zzz-float 2400 1600 Infinity ease-in', 'ov-pulse 2400 0 Infinity ease-in-out'
         ]);
         await p.page.clock.runFor(7000);
         const inline = await p.page.evaluate(
             (moving) => eval(moving)().map((el) => el.getAttribute('style') ?? ''), MOVING);
         assert.deepEqual(inline, ['', '', '', '', '', '']);
         await p.close();
     });

// Painting in software nothing runs by itself: each part steps, at least once a second, and each
// step is the look its style animation would have at that moment since the overlay opened.
test('software: the sleeping cat steps the curves of its style animations', async () => {
    const p = await openPainted('software');
    const gpu = await openPainted('gpu');
    try {
        await wt(gpu.page, 'skip()');
        await wt(p.page, 'skip()');
        const opened = await p.page.evaluate(() => performance.now());
        await watchSteps(p.page, opened);
        const SPAN_MS = 15000;
        const EVERY_MS = 100;
        const seen = [];
        for (let ms = EVERY_MS; ms <= SPAN_MS; ms += EVERY_MS) {
            await p.page.clock.runFor(EVERY_MS);
            seen.push({ms, looks: await looksNow(p.page)});
        }
        // Each step shows the look of that very moment.
        const steps = await p.page.evaluate(() => __steps);
        const wanted = await animatedLooks(gpu.page, steps.map((s) => s.ms));
        steps.forEach((s, i) => {
            assert.ok(
                near(s.look, wanted[i][s.part]),
                `${PART_NAMES[s.part]} at ${s.ms} ms: ${s.look} instead of ${wanted[i][s.part]}`);
        });
        // At every moment each part shows a look its animation had within the last second.
        const grid = Array.from({length: SPAN_MS / 10 + 1}, (_, i) => i * 10);
        const along = await animatedLooks(gpu.page, grid);
        for (const {ms, looks} of seen) {
            looks.forEach((look, part) => {
                const recent = grid.flatMap((g, i) => (g <= ms && g > ms - 1100 ? [i] : []));
                assert.ok(recent.some((i) => near(look, along[i][part])),
                          `${PART_NAMES[part]} at ${ms} ms: ${look}`);
            });
        }
        const of = (part) => steps.filter((s) => s.part === part);
        // The shape as written: the tail flicks to both sides, the letters come and go whole,
        // the cat breathes in and out.
        const tail = of(1).map((s) => turn(s.look));
        assert.ok(Math.min(...tail) < -7.5 && Math.max(...tail) > 3.5, `tail ${tail}`);
        for (const letter of [2, 3, 4]) {
            const opacity = of(letter).map((s) => s.look[6]);
            assert.ok(Math.min(...opacity) < 0.2 && Math.max(...opacity) > 0.85,
                      `${PART_NAMES[letter]} ${opacity}`);
        }
        const breath = of(0).map((s) => s.look[3]);
        assert.ok(Math.max(...breath) > 1.02 && Math.min(...breath) < 1.002, `breath ${breath}`);
        // Only the tail's flick, which is over within a second, steps between two shown seconds.
        const beats = steps.filter((s) => s.part !== 1);
        assert.ok(beats.every((s, i) => i === 0 || s.time !== beats[i - 1].time ||
                                        s.ms === beats[i - 1].ms),
                  'a step between two shown seconds');
        const endless = await p.page.evaluate(
            () => document.getElementById('overlay')
                      .getAnimations({subtree: true})
                      .filter((a) => a.effect.getComputedTiming().iterations === Infinity)
                      .map((a) => a.animationName));
        assert.deepEqual(endless, []);
        assert.deepEqual([...p.errors, ...gpu.errors], []);
    } finally {
        await p.close();
        await gpu.close();
    }
});

for (const paint of PAINTS) {
    test(`${paint}: with reduced motion the sleeping cat rests and shows all its letters`,
         async () => {
             const p = await openPainted(paint);
             await p.page.emulateMedia({reducedMotion: 'reduce'});
             await wt(p.page, 'skip()');
             const looks = new Set();
             for (let t = 0; t < 6000; t += 250) {
                 looks.add(JSON.stringify(await p.page.evaluate(
                     ([moving, look]) => eval(moving)().map(eval(look)), [MOVING, LOOK])));
                 await p.page.clock.runFor(250);
             }
             assert.equal(looks.size, 1);
             const opacities =
                 await p.page.evaluate(() => [...document.querySelectorAll('#zzz2 text')].map(
                                           (t) => getComputedStyle(t).opacity));
             assert.deepEqual(opacities, ['1', '1', '1']);
             await p.close();
         });

    test(`${paint}: the sleeping cat gets its fur pictures when the first break shows it`,
         async () => {
             const p = await openPainted(paint);
             const fur = () => p.page.evaluate(
                 () => ({
                     copies: document.querySelectorAll('#lyingCat .furClone').length,
                     pictures: document.querySelectorAll('#lyingCat .furPicture').length,
                 }));
             assert.deepEqual(await fur(), {copies: 6, pictures: 0});
             await wt(p.page, 'skip()');
             await p.page.waitForFunction(() => !document.querySelector('#lyingCat .furClone'));
             const {pictures} = await fur();
             assert.ok(pictures >= 3, `${pictures} pictures`);
             await wt(p.page, 'skip()');
             await wt(p.page, 'skip()');
             assert.equal((await fur()).pictures, pictures, 'later breaks paint none again');
             await p.close();
         });
}

// Counts what the page keeps alive: timers not yet run or cleared, object URLs not revoked and
// workers not ended. The frame loop's one timer is pending or not as its frames come (an idle
// twitch keeps the cat from turning still): it is left out, told by where it is made.
const PROBE = `(() => {
  const timers = new Set(), urls = new Set(), workers = new Set();
  window.__live = () => ({timers: timers.size, urls: urls.size, workers: workers.size});
  for (const [make, clear, once] of [['setTimeout', 'clearTimeout', true],
                                     ['setInterval', 'clearInterval', false]]) {
    const made = window[make], cleared = window[clear];
    window[make] = function (fn, ...rest) {
      if (/\\/frame_request\\.js:/.test(new Error().stack)) return made.call(window, fn, ...rest);
      let id;
      const run = typeof fn === 'function'
          ? function (...args) { if (once) timers.delete(id); return fn.apply(this, args); } : fn;
      id = made.call(window, run, ...rest);
      timers.add(id);
      return id;
    };
    window[clear] = function (id) { timers.delete(id); return cleared.call(window, id); };
  }
  const create = URL.createObjectURL, revoke = URL.revokeObjectURL;
  URL.createObjectURL = (o) => { const u = create(o); urls.add(u); return u; };
  URL.revokeObjectURL = (u) => { urls.delete(u); revoke(u); };
  const Made = window.Worker;
  window.Worker = class extends Made {
    constructor(...args) { super(...args); workers.add(this); }
    terminate() { workers.delete(this); super.terminate(); }
  };
})();`;

for (const paint of PAINTS) {
    test(`${paint}: breaks leave nothing behind: nodes, listeners, timers, object URLs and workers`,
         {timeout: 120000}, async () => {
             const p = await openPainted(paint, {probe: PROBE});
             const cdp = await p.context.newCDPSession(p.page);
             const lying = (type) => p.page.evaluate(
                 (t) => document.getElementById('lyingWrap')
                            .dispatchEvent(new PointerEvent(
                                t, {pointerId: 5, bubbles: true, cancelable: true})),
                 type);
             const hide = (hidden) => p.page.evaluate((h) => {
                 Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
                 document.dispatchEvent(new Event('visibilitychange'));
             }, hidden);
             // One break as a user lives it: patted, the end button pressed once, the window hidden
             // and shown again, then skipped.
             const oneBreak = async () => {
                 await wt(p.page, 'skip()');
                 await p.page.clock.runFor(3000);
                 await lying('pointerdown');
                 await p.page.clock.runFor(900);
                 await lying('pointerup');
                 await p.page.evaluate(() => document.getElementById('endBreakBtn').click());
                 await hide(true);
                 await p.page.clock.runFor(2000);
                 await hide(false);
                 await p.page.clock.runFor(7000);
                 await wt(p.page, 'skip()');
                 await p.page.clock.runFor(3000);
             };
             // Once the cat has calmed, the fewest of a few looks, so a blink in flight does not
             // count.
             const counts = async () => {
                 await p.page.clock.runFor(16000);
                 const looks = [];
                 for (let i = 0; i < 4; i++) {
                     await cdp.send('HeapProfiler.collectGarbage');
                     const dom = await cdp.send('Memory.getDOMCounters');
                     looks.push({
                         nodes: dom.nodes,
                         listeners: dom.jsEventListeners,
                         ...(await p.page.evaluate(() => window.__live())),
                     });
                     await p.page.clock.runFor(700);
                 }
                 return Object.fromEntries(
                     Object.keys(looks[0]).map((k) => [k, Math.min(...looks.map((l) => l[k]))]));
             };
             await oneBreak();
             const first = await counts();
             for (let i = 0; i < 5; i++)
                 await oneBreak();
             assert.deepEqual(await counts(), first);
             // The hidden window's worker ends when the page shows; its script's address is one for
             // the page's life.
             assert.equal(first.workers, 0);
             assert.ok(first.urls <= 1, `${first.urls} object URLs`);
             await p.close();
         });

    // The window takes the new size, and the page has handled it: the browser tells a page of its
    // new size at its next rendering step, which a busy machine may hold back past the test's next
    // step of the clock.
    const resized = async (page, size) => {
        await page.evaluate(() => {
            window.__resized =
                new Promise((done) => addEventListener('resize', done, {once: true}));
        });
        await page.setViewportSize(size);
        await page.evaluate(() => window.__resized);
    };

    test(
        `${paint}: the overlay tells the host the size of its first drawing at each size of the window`,
        async () => {
            const p = await openPainted(paint);
            const painted = async () =>
                (await posted(p.page, 'overlayPainted')).map((m) => `${m.width}x${m.height}`);
            const viewport = p.page.viewportSize();
            await wt(p.page, 'skip()');
            await p.page.clock.runFor(100);
            const first = `${viewport.width}x${viewport.height}`;
            assert.deepEqual(await painted(), [first]);
            // The host stretches the window: the drawing at the new size is told once.
            await resized(p.page, {width: 900, height: 600});
            await p.page.clock.runFor(100);
            await p.page.clock.runFor(1000);
            assert.deepEqual(await painted(), [first, '900x600']);
            // Closed, the overlay tells nothing; opened again, it tells its size anew.
            await wt(p.page, 'skip()');
            await resized(p.page, {width: 700, height: 500});
            await p.page.clock.runFor(100);
            assert.deepEqual(await painted(), [first, '900x600']);
            await wt(p.page, 'skip()'); // the focus session: the next break
            await p.page.clock.runFor(100);
            assert.deepEqual(await painted(), [first, '900x600', '700x500']);
            await p.close();
        });
}

// Typing at five keys a second, each key held 80 ms.
const TYPING_MS = 200;
const HOLD_MS = 80;
// A held key repeats after a delay (the X server's default is 660 ms), then 25 times a second.
const REPEAT_DELAY_MS = 600;
const REPEAT_MS = 40;

// A character's key: its code, its virtual key code and the text it types.
function keyOf(ch) {
    if (ch === ' ') return {key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' '};
    if (ch === '\n') return {key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r'};
    if (ch === '.') return {key: '.', code: 'Period', windowsVirtualKeyCode: 190, text: '.'};
    if (ch === ',') return {key: ',', code: 'Comma', windowsVirtualKeyCode: 188, text: ','};
    const up = ch.toUpperCase();
    return {key: ch, code: `Key${up}`, windowsVirtualKeyCode: up.charCodeAt(0), text: ch};
}

// The user's keyboard on the cat window: the browser's own key events, which its buttons answer as
// they answer a keyboard (the fake clock stamps them when the page gets them).
async function keyEvent(cdp, ch, down, {repeat = false} = {}) {
    const {text, ...key} = keyOf(ch);
    await cdp.send('Input.dispatchKeyEvent', {
        ...key,
        type: down ? 'keyDown' : 'keyUp',
        ...(down ? {text} : {}),
        autoRepeat: repeat,
    });
}

// A key event that a busy page gets `ago` ms after the key was pressed, stamped with that moment
// as the engine stamps it.
function lateKeyEvent(page, ch, down, ago) {
    return page.evaluate(([{key, code}, type, ms]) => {
        const e = new KeyboardEvent(type, {key, code, bubbles: true, cancelable: true});
        Object.defineProperty(e, 'timeStamp', {value: performance.now() - ms});
        document.activeElement.dispatchEvent(e);
    }, [keyOf(ch), down ? 'keydown' : 'keyup', ago]);
}

// Holds the key of `ch` down for `holdMs`, repeating as a keyboard does, and lets it go. A key
// `alreadyDown` when the window got the keyboard sends it only its repeats and its release.
async function pressKey(p, cdp, ch,
                        {holdMs = HOLD_MS, delayMs = REPEAT_DELAY_MS, alreadyDown = false} = {}) {
    if (!alreadyDown) await keyEvent(cdp, ch, true);
    let held = 0;
    for (let next = delayMs; next < holdMs; next += REPEAT_MS) {
        await p.page.clock.runFor(next - held);
        held = next;
        await keyEvent(cdp, ch, true, {repeat: true});
    }
    await p.page.clock.runFor(holdMs - held);
    await keyEvent(cdp, ch, false);
}

// What the user sees of the break: the overlay's end button, or null once the break has ended.
async function endButton(page) {
    const o = await overlay(page);
    const states = await posted(page, 'state');
    return o.shown && states.at(-1).mode !== 'focus' ? o.button : null;
}

const relay = (page, ch) => wt(page, `keys(${JSON.stringify([keyOf(ch).code])})`);
// The window gets the keyboard: the host gave it the focus for the break.
const keyboardComes = (page) => page.evaluate(() => dispatchEvent(new FocusEvent('focus')));

// Prose typed at five keys a second: what the user types before the window of the break has the
// keyboard (relayed to the page, or gone to the other window while the break's window waits for
// the keyboard), and what reaches the overlay after it.
const TYPED_BEFORE =
    'so the plan for today is to write the notes and then read them again, and after ' +
    'that the list for the next week';
const TYPED_ON =
    [' one line a day\nwith a word or two. then the', '\nthen the next one, and the last'];

// Each way a break comes while the user types: the tray's Skip in the middle of a word, or the
// session running out. The break's window has the keyboard `late` ms after the overlay opens (a
// busy desktop takes longer), and its page may itself be busy for `busy` ms and get the keys typed
// meanwhile all at once, each stamped with when it was pressed. The first key the overlay gets
// is a Space or an Enter.
const ARRIVALS = [
    {name: 'Skip from the tray', skipAfter: 23, late: 0, busy: 0, on: TYPED_ON[0]},
    {name: 'Skip, the next key an Enter', skipAfter: 23, late: 0, busy: 0, on: TYPED_ON[1]},
    {name: 'Skip, the keyboard 1.5 s late', skipAfter: 23, late: 1500, busy: 0, on: TYPED_ON[0]},
    {name: 'Skip, the page busy for 1.5 s', skipAfter: 23, late: 0, busy: 1500, on: TYPED_ON[0]},
    {name: 'the focus session running out', runsOut: true, late: 300, busy: 0, on: TYPED_ON[1]},
];

for (const arrival of ARRIVALS) {
    test(`typing across a break's arrival (${arrival.name}) neither presses the end button nor ` +
             'ends the break; a press after a pause still does, twice',
         {timeout: 120000}, async () => {
             const p = await openPainted(
                 'gpu', {store: arrival.runsOut ? {'wt-settings': {focus: 1}} : undefined});
             const cdp = await p.context.newCDPSession(p.page);
             try {
                 // Every word the end button says from now on: a first press lasts only 6 s.
                 await p.page.evaluate(() => {
                     const button = document.getElementById('endBreakBtn');
                     window.__said = [];
                     new MutationObserver(() => __said.push(button.textContent))
                         .observe(button, {childList: true, characterData: true, subtree: true});
                 });
                 if (arrival.runsOut) {
                     await wt(p.page, 'toggle()');
                     await p.page.clock.runFor(MIN - 2500);
                 }
                 let openedAt = null;
                 let keyboardAt = null;
                 const onPage = [...arrival.on];
                 const pending = []; // keys pressed while the page is busy
                 for (let i = 0, t = 0; onPage.length; i += 1, t += TYPING_MS) {
                     if (arrival.skipAfter === i) await wt(p.page, 'skip()');
                     if (openedAt === null && (await overlay(p.page)).shown) openedAt = t;
                     if (openedAt === null) {
                         await relay(p.page, TYPED_BEFORE[i]);
                     } else if (t - openedAt >= arrival.late) {
                         if (keyboardAt === null) {
                             keyboardAt = t;
                             await keyboardComes(p.page);
                         }
                         const ch = onPage.shift();
                         if (t - keyboardAt < arrival.busy) {
                             pending.push({ch, t});
                         } else {
                             for (const key of pending.splice(0)) {
                                 await lateKeyEvent(p.page, key.ch, true, t - key.t);
                                 await lateKeyEvent(p.page, key.ch, false, t - key.t - HOLD_MS);
                             }
                             await pressKey(p, cdp, ch);
                             await p.page.clock.runFor(TYPING_MS - HOLD_MS);
                             continue;
                         }
                     }
                     await p.page.clock.runFor(TYPING_MS);
                 }
                 assert.equal(await endButton(p.page), 'End break early', 'after the typing');
                 assert.deepEqual(new Set(await p.page.evaluate(() => __said)),
                                  new Set(['End break early']), 'while typing');
                 // The user stops, looks, and ends the break by keyboard.
                 await p.page.clock.runFor(1200);
                 await pressKey(p, cdp, ' ');
                 assert.equal(await endButton(p.page), 'End break anyway');
                 await p.page.clock.runFor(1200);
                 await pressKey(p, cdp, ' ');
                 assert.equal(await endButton(p.page), null, 'the break ended');
                 assert.deepEqual(p.errors, []);
             } finally {
                 await p.close();
             }
         });
}

// What the end button says after each way of pressing keys on a break that comes with the user's
// hands off the keyboard. Steps: [ms] waits; a character presses its key; ['hold', ch, options]
// holds it down (see pressKey); ['down', ch] and ['up', ch] press and release it; ['relay', ch] is
// a key the host relays from another window; ['keyboard'] gives the window the keyboard and
// ['blur'] takes it away; ['skip'] is the tray's Skip, which brings the break or ends it.
const PRESSES = [
    {name: 'Space twice after pauses', steps: [['skip'], 1200, ' ', 1200, ' '], after: null},
    {name: 'Enter twice after pauses', steps: [['skip'], 1200, '\n', 1200, '\n'], after: null},
    {name: 'Space then Enter after pauses', steps: [['skip'], 1200, ' ', 1100, '\n'], after: null},
    {
        name: 'Space too soon after the break came',
        steps: [['skip'], 700, ' '],
        after: 'End break early'
    },
    {
        name: 'the second Space too soon after the first',
        steps: [['skip'], 1200, ' ', 400, ' '],
        after: 'End break anyway'
    },
    {
        name: 'Space right after a letter',
        steps: [['skip'], 1200, 'a', 500, ' '],
        after: 'End break early'
    },
    {
        name: 'Enter right after a letter',
        steps: [['skip'], 1200, ' ', 1200, 'a', 300, '\n'],
        after: 'End break anyway'
    },
    {
        name: 'Space right after a key relayed from another window',
        steps: [['skip'], 900, ['relay', 'a'], 400, ' '],
        after: 'End break early'
    },
    {
        name: 'Space soon after the window got the keyboard',
        steps: [['skip'], 600, ['keyboard'], 700, ' '],
        after: 'End break early'
    },
    {
        name: 'Space twice after the window got the keyboard and pauses',
        steps: [['skip'], 600, ['keyboard'], 1100, ' ', 1100, ' '],
        after: null
    },
    {
        name: 'Space held down across the arrival',
        steps: [
            ['relay', ' '], 100, ['skip'], 100, ['keyboard'],
            ['hold', ' ', {holdMs: 2000, delayMs: 400, alreadyDown: true}]
        ],
        after: 'End break early'
    },
    {
        name: 'Enter held down across the arrival',
        steps: [
            ['relay', '\n'], 100, ['skip'], 100, ['keyboard'],
            ['hold', '\n', {holdMs: 2000, delayMs: 400, alreadyDown: true}]
        ],
        after: 'End break early'
    },
    {
        name: 'Enter held down after a pause presses once',
        steps: [['skip'], 1200, ['hold', '\n', {holdMs: 2000}]],
        after: 'End break anyway'
    },
    {
        name: 'Enter held down after a pause presses once, however late it repeats',
        steps: [['skip'], 1200, ['hold', '\n', {holdMs: 3000, delayMs: 1500}]],
        after: 'End break anyway'
    },
    {
        name: 'Space held down after a pause presses once, on its release',
        steps: [['skip'], 1200, ['hold', ' ', {holdMs: 2000}]],
        after: 'End break anyway'
    },
    {
        name: 'a letter pressed before the Space after a pause is released',
        steps: [['skip'], 1200, ['down', ' '], 60, 'a', 60, ['up', ' ']],
        after: 'End break early'
    },
    {
        name: 'a Space released after the window lost the keyboard and got it back',
        steps: [['skip'], 1200, ['down', ' '], 60, ['blur'], 300, ['keyboard'], 60, ['up', ' ']],
        after: 'End break early'
    },
    {
        name: 'a Space released after the tray ended the break',
        steps: [['skip'], 1200, ' ', 1200, ['down', ' '], 60, ['skip'], 60, ['up', ' ']],
        after: null
    },
];

test('the end button takes a key only pressed anew after a quiet second', {timeout: 120000},
     async () => {
         const p = await openPainted('gpu');
         const cdp = await p.context.newCDPSession(p.page);
         try {
             const failures = [];
             for (const {name, steps, after} of PRESSES) {
                 for (const step of steps) {
                     if (typeof step === 'number') {
                         await p.page.clock.runFor(step);
                     } else if (typeof step === 'string') {
                         await pressKey(p, cdp, step);
                     } else if (step[0] === 'relay') {
                         await relay(p.page, step[1]);
                     } else if (step[0] === 'keyboard') {
                         await keyboardComes(p.page);
                     } else if (step[0] === 'blur') {
                         await p.page.evaluate(() => dispatchEvent(new FocusEvent('blur')));
                     } else if (step[0] === 'skip') {
                         await wt(p.page, 'skip()');
                     } else if (step[0] === 'down' || step[0] === 'up') {
                         await keyEvent(cdp, step[1], step[0] === 'down');
                     } else {
                         await pressKey(p, cdp, step[1], step[2]);
                     }
                 }
                 const said = await endButton(p.page);
                 if (said !== after) failures.push(`${name}: ${said} instead of ${after}`);
                 // The next case starts from a stopped focus session, the keys quiet.
                 await wt(p.page, 'mode("focus")');
                 await p.page.clock.runFor(7000);
             }
             assert.deepEqual(failures, []);
             assert.deepEqual(p.errors, []);
         } finally {
             await p.close();
         }
     });
