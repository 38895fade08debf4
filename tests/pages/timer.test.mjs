import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {MIN, openCat, state, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

async function runFocus(page) {
    await wt(page, 'toggle()');
    const s = await state(page);
    await page.clock.runFor(s.left + 300);
}

test('long-break cycle with every 4; a skip does not count', async () => {
    const p = await openCat();
    const seen = [];
    for (let i = 0; i < 4; i += 1) {
        if (i === 2) {
            await wt(p.page, 'skip()'); // skipped focus: short break, cycle unchanged
            const s = await state(p.page);
            assert.deepEqual([s.mode, s.running, s.cycle], ['short', true, 2]);
            await wt(p.page, 'skip()');
        }
        await runFocus(p.page);
        const s = await state(p.page);
        seen.push([s.mode, s.cycle]);
        await wt(p.page, 'skip()');
    }
    assert.deepEqual(seen, [['short', 1], ['short', 2], ['short', 3], ['long', 4]]);
    const s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.cycle, s.today.count, s.today.minutes],
                     ['focus', false, 0, 4, 100]);
    await p.close();
});

test('a focus session completing after midnight counts on the new day', async () => {
    const yesterday = new Date('2025-03-10T23:50:00').toDateString();
    const p = await openCat({
        at: '2025-03-10T23:50:00',
        store: {
            'wt-today': {date: yesterday, count: 2, minutes: 50},
            'wt-history': {'2025-03-10': {count: 2, minutes: 50}}
        }
    });
    await runFocus(p.page);
    const s = await state(p.page);
    assert.deepEqual(s.today,
                     {date: new Date('2025-03-11T00:20:00').toDateString(), count: 1, minutes: 25});
    assert.deepEqual(
        s.history, {'2025-03-10': {count: 2, minutes: 50}, '2025-03-11': {count: 1, minutes: 25}});
    await p.close();
});

test('history is pruned before the day 366 days back', async () => {
    // The session completes at 2025-03-10 10:25; 366 days earlier is 2024-03-09.
    const p = await openCat({
        store: {
            'wt-history': {
                '2024-03-08': {count: 1, minutes: 25},
                '2024-03-09': {count: 2, minutes: 50},
                '2024-12-01': {count: 3, minutes: 75}
            }
        }
    });
    await runFocus(p.page);
    const saved = (await posted(p.page, 'save')).filter((m) => m.key === 'wt-history');
    assert.equal(saved.length, 1);
    assert.deepEqual(Object.keys(JSON.parse(saved[0].value)),
                     ['2024-03-09', '2024-12-01', '2025-03-10']);
    await p.close();
});

test('a history write keeps the entries the page cannot read as they were stored', async () => {
    const stored = {
        '2024-03-01': {count: 1.5, minutes: 25}, // older than a year: pruned like any day
        '2025-02-01': {count: 2.5, minutes: 60},
        '2025-03-01': {count: 2, minutes: 'many'},
        '2025-03-02': 'x',
        '2025-03-03': {count: -1, minutes: 25},
        '2025-03-09': {count: 3, minutes: 75},
    };
    const p = await openCat({store: {'wt-history': stored}});
    await runFocus(p.page);
    const saved = (await posted(p.page, 'save')).filter((m) => m.key === 'wt-history');
    assert.equal(saved.length, 1);
    const want = {...stored, '2025-03-10': {count: 1, minutes: 25}};
    delete want['2024-03-01'];
    assert.deepEqual(JSON.parse(saved[0].value), want);
    // The page's own view holds only what it can read.
    assert.deepEqual(
        (await state(p.page)).history,
        {'2025-03-09': {count: 3, minutes: 75}, '2025-03-10': {count: 1, minutes: 25}});
    await p.close();
});

const kinds = (msgs) => msgs.map((m) => (m.type === 'state' ? `state ${m.mode} ${
                                                                  m.running ? 'running'
                                                                  : m.fresh ? 'fresh'
                                                                            : 'stopped'}`
                                         : m.type === 'save' ? `save ${m.key}`
                                                             : m.type));

test('message order when a focus session ends and when its break ends', async (t) => {
    for (const auto of[false, true]) {
        await t.test(`auto ${auto}`, async () => {
            const p = await openCat({store: {'wt-settings': {auto}}});
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(25 * MIN - 1000);
            await clearPosted(p.page);
            await p.page.clock.runFor(1300);
            assert.deepEqual(kinds(await posted(p.page)), [
                'save wt-history', 'state short fresh', 'expand', 'state short running',
                'save wt-settings', 'save wt-today', 'save wt-cycle', 'overlayPainted'
            ]);
            await p.page.clock.runFor((await state(p.page)).left - 1000);
            await clearPosted(p.page);
            await p.page.clock.runFor(1300);
            assert.deepEqual(kinds(await posted(p.page)), [
                'compact', 'state focus fresh', ...(auto ? ['state focus running'] : []),
                'save wt-settings', 'save wt-today', 'save wt-cycle'
            ]);
            await p.close();
        });
    }
});

test('state is posted only when it changes', async () => {
    const p = await openCat();
    await clearPosted(p.page);
    await p.page.evaluate(() => {
        __hooks.render();
        __hooks.render();
    });
    await p.page.clock.runFor(5000);
    assert.deepEqual(await posted(p.page), []);
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(3000);
    const times = (await posted(p.page, 'state')).map((m) => m.time);
    assert.deepEqual(times, ['25:00', '24:59', '24:58', '24:57']);
    await p.close();
});

test('reset and mode switches change no counts and save nothing', async () => {
    const p = await openCat({store: {'wt-cycle': 3}});
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(MIN);
    await wt(p.page, 'reset()');
    await wt(p.page, 'mode("long")');
    const s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.left, s.cycle], ['long', false, 15 * MIN, 3]);
    assert.deepEqual(await posted(p.page, 'save'), []);
    await p.close();
});

// A hidden window's timers may fire late or all at once; the deadline keeps the time right.
test('time jumps: late ticks end a session once and keep the time exact', async () => {
    const p = await openCat();
    await p.page.evaluate(() => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
        document.dispatchEvent(new Event('visibilitychange'));
    });
    await wt(p.page, 'toggle()');
    await p.page.clock.fastForward(10 * MIN);
    let s = await state(p.page);
    assert.deepEqual([s.mode, s.clock], ['focus', '15:00']);
    await p.page.clock.fastForward(3 * 60 * MIN);
    s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.today.count, s.cycle, s.clock],
                     ['short', true, 1, 1, '5:00']);
    await p.page.clock.fastForward(6 * MIN);
    s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.today.count, s.cycle], ['focus', false, 1, 1]);
    const last = (await posted(p.page, 'state')).at(-1);
    assert.deepEqual([last.mode, last.fresh, last.time], ['focus', true, '25:00']);
    await p.close();
});

// A clock set back (by hand, by a time service) must not stretch a running session: its end goes
// back with the clock, so the tray never shows more than the session had, and the break ends (and
// leaves the screen) on time. A clock that jumps ahead still ends it at once, as above.
test('a clock set back takes a running session\'s end back with it', async () => {
    const p = await openCat();
    await wt(p.page, 'skip()'); // a five-minute break, running
    await p.page.clock.runFor(MIN);
    assert.equal((await state(p.page)).left, 4 * MIN);
    await clearPosted(p.page);
    const now = await p.page.evaluate(() => Date.now());
    await p.page.clock.setSystemTime(now - 2 * 60 * MIN);
    await p.page.clock.runFor(1000);
    let s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.left], ['short', true, 4 * MIN - 1000]);
    // What the host shows in the tray is the time the page sends.
    assert.deepEqual((await posted(p.page, 'state')).map((m) => m.time), ['3:59']);

    // Paused and resumed, the session keeps what it had.
    await wt(p.page, 'toggle()');
    await p.page.clock.setSystemTime(now - 3 * 60 * MIN);
    await wt(p.page, 'toggle()');
    assert.equal((await state(p.page)).left, 4 * MIN - 1000);

    await p.page.clock.runFor(4 * MIN - 1000 + 300);
    s = await state(p.page);
    assert.deepEqual([s.mode, s.running], ['focus', false]);
    assert.ok(kinds(await posted(p.page)).includes('compact'), 'the break left the screen');
    const shown =
        (await posted(p.page, 'state')).filter((m) => m.mode === 'short').map((m) => m.time);
    const seconds = (time) => time.split(':').reduce((total, part) => total * 60 + Number(part));
    assert.ok(shown.every((time) => seconds(time) <= 5 * 60), shown.join(' '));
    await p.close();
});

// The computer's clock moved by `ms` (set by hand or by a time service, or a computer that slept):
// the wall clock jumps, the page's steady clock does not, and no timer fires for the jump.
async function stepClock(page, ms) {
    const now = await page.evaluate(() => Date.now());
    await page.clock.setSystemTime(now + ms);
}

// The host's side of the machine's sleep: it says the machine has slept `__slept` ms so far, when
// the cat page asks, after `__sleptDelay` ms of the page's clock (at once when 0).
const SLEEPING_HOST = `
    window.__slept = 0;
    window.__sleptDelay = 0;
    const native = window.webkit.messageHandlers.native;
    const others = native.postMessage;
    native.postMessage = (o) => {
        const recorded = others(o);
        if (o.cmd !== 'slept') return recorded;
        const answer = String(window.__slept);
        if (!window.__sleptDelay) return Promise.resolve(answer);
        return new Promise((resolve) => setTimeout(() => resolve(answer), window.__sleptDelay));
    };
`;

// The machine sleeps `ms`: the host's count of time slept grows by it, and the wall clock jumps by
// it, or by `clock` when the clock was also set while it slept.
async function sleepFor(page, ms, clock = ms) {
    await page.evaluate((slept) => { window.__slept += slept; }, ms);
    await stepClock(page, clock);
}

// Each case starts a 25-minute focus session (or, with `stopped`, leaves it stopped) and plays its
// steps on the fake clock: ['clock', ms] moves the computer's clock, ['sleep', ms, clock] puts
// the machine to sleep for ms (the clock jumping by `clock`, ms by default), ['run', ms] lets time
// pass, ['toggle'] pauses or resumes. Then the timer must show what the user expects.
const HOUR = 60 * MIN;
const CLOCK_STEPS = [
    {
        name: 'set back 2 h a minute in and put right 2 s later: the session goes on, uncounted',
        steps:
            [['run', MIN], ['clock', -2 * HOUR], ['run', 2000], ['clock', 2 * HOUR], ['run', 1000]],
        then: {mode: 'focus', running: true, left: 24 * MIN - 3000, count: 0},
    },
    {
        name: 'set back twice and put right in one step',
        steps: [
            ['run', MIN], ['clock', -HOUR], ['run', 1000], ['clock', -HOUR], ['run', 1000],
            ['clock', 2 * HOUR], ['run', 1000]
        ],
        then: {mode: 'focus', running: true, left: 24 * MIN - 3000, count: 0},
    },
    {
        name: 'set back, paused, put right and resumed',
        steps: [
            ['run', MIN], ['clock', -2 * HOUR], ['run', 1000], ['toggle'], ['clock', 2 * HOUR],
            ['run', 5000], ['toggle'], ['run', 1000]
        ],
        then: {mode: 'focus', running: true, left: 24 * MIN - 2000, count: 0},
    },
    {
        name: 'set back while stopped, started, put right',
        stopped: true,
        steps: [
            ['clock', -2 * HOUR], ['run', 1000], ['toggle'], ['run', MIN], ['clock', 2 * HOUR],
            ['run', 1000]
        ],
        then: {mode: 'focus', running: true, left: 24 * MIN - 1000, count: 0},
    },
    {
        name: 'put ahead 10 min: the session is 10 min nearer its end',
        steps: [['run', MIN], ['clock', 10 * MIN], ['run', 1000]],
        then: {mode: 'focus', running: true, left: 14 * MIN - 1000, count: 0},
    },
    {
        name: 'put ahead 10 min, then back: what passed stays passed',
        steps:
            [['run', MIN], ['clock', 10 * MIN], ['run', 1000], ['clock', -10 * MIN], ['run', 1000]],
        then: {mode: 'focus', running: true, left: 14 * MIN - 2000, count: 0},
    },
    {
        name: 'asleep past the end: the session completes once, on waking',
        steps: [['run', MIN], ['clock', 3 * HOUR], ['run', 1000]],
        then: {mode: 'short', running: true, count: 1},
    },
    {
        name: 'set back 2 h, then asleep 3 h: it completes once, on waking',
        steps:
            [['run', MIN], ['clock', -2 * HOUR], ['run', 2000], ['clock', 3 * HOUR], ['run', 1000]],
        then: {mode: 'short', running: true, count: 1},
    },
    {
        name: 'asleep 10 min: the session is 10 min nearer its end',
        steps: [['run', MIN], ['sleep', 10 * MIN], ['run', 1000]],
        then: {mode: 'focus', running: true, left: 14 * MIN - 1000, count: 0},
    },
    {
        name: 'set back 2 h, then asleep 30 min with 24 min left: it completes on waking',
        steps:
            [['run', MIN], ['clock', -2 * HOUR], ['run', 2000], ['sleep', 30 * MIN], ['run', 1000]],
        then: {mode: 'short', running: true, count: 1},
    },
    {
        name: 'put ahead 10 min, then back, then asleep 20 min past the end: it completes',
        steps: [
            ['run', MIN], ['clock', 10 * MIN], ['run', 1000], ['clock', -10 * MIN], ['run', 1000],
            ['sleep', 20 * MIN], ['run', 1000]
        ],
        then: {mode: 'short', running: true, count: 1},
    },
    {
        name: 'set back 2 h, asleep 10 min, put right: the sleep passed, the clock changed nothing',
        steps: [
            ['run', MIN], ['clock', -2 * HOUR], ['run', 1000], ['sleep', 10 * MIN], ['run', 1000],
            ['clock', 2 * HOUR], ['run', 1000]
        ],
        then: {mode: 'focus', running: true, left: 14 * MIN - 3000, count: 0},
    },
    {
        name: 'asleep 10 min while the clock was set back 1 h: the sleep passed',
        steps: [['run', MIN], ['sleep', 10 * MIN, 10 * MIN - HOUR], ['run', 1000]],
        then: {mode: 'focus', running: true, left: 14 * MIN - 1000, count: 0},
    },
    {
        name: 'asleep 10 min while stopped: nothing passes',
        stopped: true,
        steps: [['run', MIN], ['sleep', 10 * MIN], ['run', 1000], ['toggle'], ['run', 1000]],
        then: {mode: 'focus', running: true, left: 25 * MIN - 1000, count: 0},
    },
];

test(
    'a clock set back and put right leaves a session as it was; sleep past the end completes it once',
    async (t) => {
        for (const c of CLOCK_STEPS) {
            await t.test(c.name, async () => {
                const p = await openCat({probe: SLEEPING_HOST});
                if (!c.stopped) await wt(p.page, 'toggle()');
                for (const [step, ms, clock] of c.steps) {
                    if (step === 'clock') await stepClock(p.page, ms);
                    if (step === 'sleep') await sleepFor(p.page, ms, clock);
                    if (step === 'run') await p.page.clock.runFor(ms);
                    if (step === 'toggle') await wt(p.page, 'toggle()');
                }
                let s = await state(p.page);
                assert.deepEqual([s.mode, s.running, s.today.count],
                                 [c.then.mode, c.then.running, c.then.count]);
                if (c.then.mode === 'focus') {
                    assert.equal(s.left, c.then.left);
                    // And it ends when its time is up, counted once.
                    await p.page.clock.runFor(s.left - 1000);
                    assert.equal((await state(p.page)).mode, 'focus');
                    await p.page.clock.runFor(1300);
                } else {
                    // The break runs its full length from the moment the session completed.
                    assert.ok(s.left > 5 * MIN - 1300 && s.left <= 5 * MIN, String(s.left));
                    await p.page.clock.runFor(s.left + 300);
                    s = await state(p.page);
                    assert.deepEqual([s.mode, s.running], ['focus', false]);
                }
                s = await state(p.page);
                assert.equal(s.today.count, 1);
                assert.equal(s.today.minutes, 25);
                await p.close();
            });
        }
    });

// The host may answer a moment after the page saw the jump: until then the jump counts as nothing,
// not as a clock being set, and the page asks once for all the jumps meanwhile.
test('a host that answers late: the sleep counts once it has said', async () => {
    const p = await openCat({probe: SLEEPING_HOST});
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(MIN);
    await stepClock(p.page, -2 * HOUR);
    await p.page.clock.runFor(2000);
    await p.page.evaluate(() => {
        window.__sleptDelay = 1500;
        window.__nativeCalls.length = 0;
    });
    await sleepFor(p.page, 30 * MIN);
    await p.page.clock.runFor(1200); // the page has seen the jump; the host has not answered
    let s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.left], ['focus', true, 24 * MIN - 3200]);
    await p.page.clock.runFor(2000);
    s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.today.count], ['short', true, 1]);
    const asked = await p.page.evaluate(() => window.__nativeCalls.map((c) => c.cmd));
    assert.deepEqual(asked, ['slept']);
    await p.close();
});

// Without the host (the cat embedded in a page) no jump is a sleep, and nothing is asked.
test('without the host no jump is a sleep', async () => {
    const p = await openCat({desktop: false, probe: SLEEPING_HOST});
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(MIN);
    await stepClock(p.page, -2 * HOUR);
    await p.page.clock.runFor(2000);
    await sleepFor(p.page, 30 * MIN);
    await p.page.clock.runFor(1000);
    const s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.left], ['focus', true, 24 * MIN - 3000]);
    assert.deepEqual(await p.page.evaluate(() => window.__nativeCalls), []);
    await p.close();
});

const catMoods = (page) => page.evaluate(() => [...document.getElementById('catWrap').classList]);

// The cat yawns as the last minute begins and each time more than 14 s have passed since, though
// the timer itself ticks only once a second.
test('the cat yawns five times in the last minute, never twice within 14 s', async () => {
    const p = await openCat();
    await wt(p.page, 'toggle()');
    const end = await p.page.evaluate(() => Date.now() + 25 * 60000);
    await p.page.clock.runFor(23 * MIN);
    await p.page.evaluate(() => {
        window.__yawns = [];
        const wrap = document.getElementById('catWrap');
        let yawning = false;
        new MutationObserver(() => {
            const now = wrap.classList.contains('yawn');
            if (now && !yawning) window.__yawns.push(Date.now());
            yawning = now;
        }).observe(wrap, {attributes: true, attributeFilter: ['class']});
    });
    await p.page.clock.runFor(2 * MIN - 500);
    const left = (await p.page.evaluate(() => window.__yawns)).map((at) => end - at);
    assert.equal(left.length, 5, `yawns with ${left.join(', ')} ms left`);
    assert.ok(left[0] < MIN && left[0] > MIN - 1000, `the first with ${left[0]} ms left`);
    for (let i = 1; i < left.length; i++)
        assert.ok(left[i - 1] - left[i] > 14000, `yawns with ${left.join(', ')} ms left`);
    await p.close();
});

test('a clock set back keeps the last minute\'s yawns coming', async () => {
    const p = await openCat();
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(24 * MIN + 1000); // the first yawn: 59 s left
    assert.ok((await catMoods(p.page)).includes('yawn'));
    await p.page.clock.runFor(3000);
    assert.ok(!(await catMoods(p.page)).includes('yawn'));
    await stepClock(p.page, -2 * HOUR);
    await p.page.clock.runFor(12000); // the next one 14 s after the first
    assert.ok((await catMoods(p.page)).includes('yawn'));
    await p.close();
});

test('a clock set back keeps the idle nap 90 s after the last input, not sooner', async () => {
    const p = await openCat();
    await p.page.clock.runFor(60000);
    await stepClock(p.page, -2 * HOUR);
    await p.page.clock.runFor(32000);
    assert.ok((await catMoods(p.page)).includes('sleep'), 'asleep 92 s after the start');
    await wt(p.page, 'look(10, 10, true)');
    await p.page.clock.runFor(5000);
    assert.ok(!(await catMoods(p.page)).includes('sleep'), 'awake 5 s after a pointer report');
    await stepClock(p.page, 2 * HOUR);
    await p.page.clock.runFor(5000);
    assert.ok(!(await catMoods(p.page)).includes('sleep'), 'awake once the clock is put right');
    await p.page.clock.runFor(82000);
    assert.ok((await catMoods(p.page)).includes('sleep'), 'asleep 92 s after the report');
    await p.close();
});

// A clock a day ahead, corrected back in the running page: the day it comes back to goes on
// from its history instead of starting over and writing that day over with less.
test('a clock corrected back a day goes on with the day it comes back to', async () => {
    const day = (d) => new Date(d).toDateString();
    const p = await openCat({
        at: '2025-03-11T10:00:00',
        store: {
            'wt-today': {date: day('2025-03-10T12:00:00'), count: 3, minutes: 75},
            'wt-history': {'2025-03-10': {count: 3, minutes: 75}}
        }
    });
    await runFocus(p.page);
    assert.deepEqual((await state(p.page)).today,
                     {date: day('2025-03-11T10:25:00'), count: 1, minutes: 25});
    const now = await p.page.evaluate(() => Date.now());
    await p.page.clock.setSystemTime(now - 24 * 60 * MIN);
    await wt(p.page, 'skip()'); // the break
    await runFocus(p.page);
    const s = await state(p.page);
    assert.deepEqual(s.today, {date: day('2025-03-10T10:50:00'), count: 4, minutes: 100});
    assert.deepEqual(s.history, {
        '2025-03-10': {count: 4, minutes: 100},
        '2025-03-11': {count: 1, minutes: 25},
    });
    await p.close();
});

test('clock falls over 1250 ms after a focus end unless the break is switched', async () => {
    const p = await openCat();
    const cls = () =>
        p.page.evaluate(() => document.getElementById('tomato').getAttribute('class') || '');
    await runFocus(p.page);
    assert.match(await cls(), /ringing/);
    await p.page.clock.runFor(1300);
    assert.match(await cls(), /knocked/);
    await wt(p.page, 'skip()');
    assert.doesNotMatch(await cls(), /knocked/);
    await wt(p.page, 'skip()');
    await wt(p.page, 'skip()');
    await p.page.clock.runFor(1300);
    assert.doesNotMatch(await cls(), /knocked|ringing/);
    await p.close();
});

// A stand-in for the engine's screen wake lock: counts the requests and the locks held, and
// can let every lock go as the engine does when the window hides.
function fakeWakeLock(page) {
    return page.evaluate(() => {
        const wl = {asked: 0, held: []};
        wl.request = async () => {
            wl.asked += 1;
            const lock = new EventTarget();
            lock.release = async () => {
                wl.held = wl.held.filter((l) => l !== lock);
                lock.dispatchEvent(new Event('release'));
            };
            wl.held.push(lock);
            return lock;
        };
        wl.engineDrops = () => Promise.all(wl.held.map((l) => l.release()));
        Object.defineProperty(navigator, 'wakeLock', {configurable: true, value: wl});
    });
}

function setHidden(page, hidden) {
    return page.evaluate(async (h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        if (h) await navigator.wakeLock.engineDrops();
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
}

test('the wake lock the engine lets go on hiding is taken again on showing', async () => {
    const p = await openCat();
    await fakeWakeLock(p.page);
    const lock = () => p.page.evaluate(
        () => ({asked: navigator.wakeLock.asked, held: navigator.wakeLock.held.length}));
    await wt(p.page, 'toggle()');
    assert.deepEqual(await lock(), {asked: 1, held: 1});
    await setHidden(p.page, true);
    assert.deepEqual(await lock(), {asked: 1, held: 0});
    await setHidden(p.page, false);
    assert.deepEqual(await lock(), {asked: 2, held: 1});
    await wt(p.page, 'toggle()');
    assert.deepEqual(await lock(), {asked: 2, held: 0});
    // Paused, hiding and showing ask for nothing.
    await setHidden(p.page, true);
    await setHidden(p.page, false);
    assert.deepEqual(await lock(), {asked: 2, held: 0});
    await p.close();
});
