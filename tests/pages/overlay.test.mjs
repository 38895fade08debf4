import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {openCat, state, wt} from './catpage.mjs';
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

test('opening: texts for short and long breaks, focus on the end button', async () => {
    const p = await openCat({store: {'wt-settings': {every: 3}}});
    await wt(p.page, 'skip()');
    let o = await overlay(p.page);
    assert.deepEqual([o.shown, o.expanded, o.title, o.button],
                     [true, true, 'Break time', 'End break early']);
    assert.equal(o.text, 'The cat is lying on your work. Stand up, stretch, drink some water.');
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

test('two presses end the break as a skip does; one press reverts after 6 s', async () => {
    const p = await openCat({store: {'wt-cycle': 2}});
    await wt(p.page, 'skip()');
    await clickEnd(p.page);
    let o = await overlay(p.page);
    assert.deepEqual(
        [o.oneeye, o.button, o.note],
        [true, 'End break anyway', 'The cat opens one eye. Are you sure? You need this break.']);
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

test('reopening clears the pending revert of an earlier opening', async () => {
    const p = await openCat();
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

test('pause and resume inside a break post compact and expand; takeover off shows nothing',
     async () => {
         const p = await openCat();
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

test('a short tap on the sleeping cat meows; a long press purrs and restores the note',
     async () => {
         const p = await openCat();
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

// What the overlay shows that moves, as one text: the sleeping cat's body and tail, the letters,
// the chip's dot and the bar.
function motion(page) {
    return page.evaluate(() => {
        const style = (el) => `${el.style.transform}|${el.style.opacity}`;
        return {
            time: document.getElementById('ovTime').textContent,
            body: style(document.getElementById('lyBody')),
            tail: style(document.getElementById('lyTail')),
            letters: [...document.querySelectorAll('#zzz2 text')].map(style),
            dot: style(document.querySelector('#overlay .ov-dot')),
            bar: document.getElementById('ovBar').style.width,
        };
    });
}

// Samples every 250 ms of the fake clock over `ms`.
async function samples(page, ms) {
    const seen = [];
    for (let t = 0; t < ms; t += 250) {
        seen.push(await motion(page));
        await page.clock.runFor(250);
    }
    return seen;
}

const distinct = (values) => new Set(values).size;

test('a break moves in steps with its countdown: nothing changes between two shown seconds',
     async () => {
         const p = await openCat();
         await wt(p.page, 'skip()');
         await p.page.clock.runFor(2000);
         const seen = await samples(p.page, 12000);
         for (let i = 1; i < seen.length; i++) {
             const {time, ...now} = seen[i];
             const {time: before, ...then} = seen[i - 1];
             if (time === before) assert.deepEqual(now, then, `between ${before} and ${time}`);
         }
         for (let letter = 0; letter < 3; letter++)
             assert.equal(distinct(seen.map((s) => s.letters[letter])), 3, `letter ${letter}`);
         assert.equal(distinct(seen.map((s) => s.body)), 2, 'the cat breathes in and out');
         assert.equal(distinct(seen.map((s) => s.tail)), 2, 'the tail flicks');
         assert.equal(distinct(seen.map((s) => s.dot)), 2, 'the dot pulses');
         assert.ok(distinct(seen.map((s) => s.bar)) > 5, 'the bar shortens');
         // Nothing the engine would animate by itself on every frame.
         const endless = await p.page.evaluate(
             () => document.getElementById('overlay')
                       .getAnimations({subtree: true})
                       .filter((a) => a.effect.getComputedTiming().iterations === Infinity)
                       .map((a) => a.animationName));
         assert.deepEqual(endless, []);
         await p.close();
     });

test('with reduced motion the sleeping cat rests and shows all its letters', async () => {
    const p = await openCat();
    await p.page.emulateMedia({reducedMotion: 'reduce'});
    await wt(p.page, 'skip()');
    const seen = await samples(p.page, 6000);
    assert.equal(distinct(seen.map((s) => JSON.stringify([s.body, s.tail, s.letters, s.dot]))), 1);
    const opacities = await p.page.evaluate(
        () => [...document.querySelectorAll('#zzz2 text')].map((t) => getComputedStyle(t).opacity));
    assert.deepEqual(opacities, ['1', '1', '1']);
    await p.close();
});

test('the sleeping cat gets its fur pictures when the first break shows it', async () => {
    const p = await openCat();
    const fur = () =>
        p.page.evaluate(() => ({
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

test('breaks leave nothing behind: nodes, listeners, timers, object URLs and workers',
     {timeout: 120000}, async () => {
         const p = await openCat({probe: PROBE});
         const cdp = await p.context.newCDPSession(p.page);
         const lying = (type) =>
             p.page.evaluate((t) => document.getElementById('lyingWrap')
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

test('the overlay tells the host the size of its first drawing at each size of the window',
     async () => {
         const p = await openCat();
         const painted = async () =>
             (await posted(p.page, 'overlayPainted')).map((m) => `${m.width}x${m.height}`);
         const viewport = p.page.viewportSize();
         await wt(p.page, 'skip()');
         await p.page.clock.runFor(100);
         const first = `${viewport.width}x${viewport.height}`;
         assert.deepEqual(await painted(), [first]);
         // The host stretches the window: the drawing at the new size is told once.
         await p.page.setViewportSize({width: 900, height: 600});
         await p.page.clock.runFor(100);
         await p.page.clock.runFor(1000);
         assert.deepEqual(await painted(), [first, '900x600']);
         // Closed, the overlay tells nothing; opened again, it tells its size anew.
         await wt(p.page, 'skip()');
         await p.page.setViewportSize({width: 700, height: 500});
         await p.page.clock.runFor(100);
         assert.deepEqual(await painted(), [first, '900x600']);
         await wt(p.page, 'skip()'); // the focus session: the next break
         await p.page.clock.runFor(100);
         assert.deepEqual(await painted(), [first, '900x600', '700x500']);
         await p.close();
     });
