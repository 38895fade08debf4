import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {MIN, openCat, state, wt} from './catpage.mjs';
import {closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

const DEFAULTS = {
    focus: 25,
    short: 5,
    long: 15,
    every: 4,
    coat: 'black',
    takeover: true,
    sound: true,
    auto: false,
    keypop: true,
    headwear: '',
    eyewear: '',
    neckwear: '',
};

test('no stored data: defaults, first state fresh, nothing saved', async () => {
    const p = await openCat();
    const s = await state(p.page);
    assert.deepEqual(s.settings, DEFAULTS);
    assert.deepEqual(Object.keys(s.settings), Object.keys(DEFAULTS));
    assert.equal(s.today.count, 0);
    assert.equal(s.cycle, 0);
    assert.deepEqual(s.history, {});
    const states = await posted(p.page, 'state');
    assert.deepEqual(states[0], {
        type: 'state',
        time: '25:00',
        mode: 'focus',
        running: false,
        fresh: true,
        settings: DEFAULTS
    });
    assert.equal((await posted(p.page, 'save')).length, 0);
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('stored settings keep extra keys after the defaults and legacy accessories map', async () => {
    const p = await openCat(
        {store: {'wt-settings': {extra: 1, focus: 50, headwear: 'sprout', eyewear: 'hearts'}}});
    const s = await state(p.page);
    assert.deepEqual(Object.keys(s.settings), [
        'focus', 'short', 'long', 'every', 'coat', 'takeover', 'sound', 'auto', 'keypop', 'extra',
        'headwear', 'eyewear', 'neckwear'
    ]);
    assert.equal(s.settings.focus, 50);
    assert.equal(s.settings.every, 4);
    assert.equal(s.settings.headwear, 'tophat');
    assert.equal(s.settings.eyewear, 'hexframes');
    assert.equal(s.clock, '50:00');
    await p.close();
});

// Bad stored values must neither stop the start nor give the timer a length it cannot run.
const BAD_STORES = [
    {name: 'focus 0', store: {'wt-settings': '{"focus":0}'}, focus: 25},
    {name: 'focus text', store: {'wt-settings': '{"focus":"abc"}'}, focus: 25},
    {name: 'focus null', store: {'wt-settings': '{"focus":null}'}, focus: 25},
    {name: 'focus too long', store: {'wt-settings': '{"focus":500}'}, focus: 120},
    {name: 'focus numeric text', store: {'wt-settings': '{"focus":"30"}'}, focus: 30},
    {name: 'settings an array', store: {'wt-settings': '[1,2]'}, focus: 25},
    {name: 'settings a number', store: {'wt-settings': '7'}, focus: 25},
    {name: 'settings null', store: {'wt-settings': 'null'}, focus: 25},
    {name: 'settings not JSON', store: {'wt-settings': '{focus:'}, focus: 25},
    {
        name: 'switch not boolean',
        store: {'wt-settings': '{"auto":"yes","sound":null}'},
        focus: 25,
        auto: false,
        sound: true
    },
    {name: 'today a number', store: {'wt-today': '5'}, focus: 25},
    {name: 'today null', store: {'wt-today': 'null'}, focus: 25},
    {
        name: 'today count a text',
        store: {
            'wt-today': JSON.stringify(
                {date: new Date('2025-03-10T10:00:00').toDateString(), count: 'x', minutes: 3})
        },
        focus: 25
    },
    {name: 'cycle a text', store: {'wt-cycle': '"3"'}, focus: 25},
    {name: 'cycle negative', store: {'wt-cycle': '-2'}, focus: 25},
    {name: 'cycle an object', store: {'wt-cycle': '{}'}, focus: 25},
    {name: 'history an array', store: {'wt-history': '[1]'}, focus: 25},
    {name: 'history entry a text', store: {'wt-history': '{"2025-03-09":"x"}'}, focus: 25},
];

test('bad stored values fall back at start', async (t) => {
    for (const c of BAD_STORES) {
        await t.test(c.name, async () => {
            const p = await openCat({store: c.store, raw: true});
            assert.deepEqual(p.errors.map(String), []);
            const s = await state(p.page);
            assert.equal(s.settings.focus, c.focus);
            assert.equal(s.clock, `${c.focus}:00`);
            assert.equal(s.today.count, 0);
            assert.ok(Number.isInteger(s.cycle) && s.cycle >= 0);
            assert.deepEqual(Object.values(s.history), []);
            if ('auto' in c) assert.equal(s.settings.auto, c.auto);
            if ('sound' in c) assert.equal(s.settings.sound, c.sound);
            // The page runs: a started session counts down and ends on time.
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(c.focus * MIN + 500);
            const end = await state(p.page);
            assert.equal(end.mode, 'short');
            assert.equal(end.today.count, 1);
            await p.close();
        });
    }
});

test('today from yesterday starts over; today without history entry gains one', async () => {
    const day = (d) => new Date(d).toDateString();
    const a = await openCat({
        store: {
            'wt-today': {date: day('2025-03-09T12:00:00'), count: 3, minutes: 75},
            'wt-history': {'2025-03-09': {count: 3, minutes: 75}}
        }
    });
    let s = await state(a.page);
    assert.deepEqual(s.today, {date: day('2025-03-10T10:00:00'), count: 0, minutes: 0});
    assert.deepEqual(s.history, {'2025-03-09': {count: 3, minutes: 75}});
    await a.close();
    const b = await openCat(
        {store: {'wt-today': {date: day('2025-03-10T08:00:00'), count: 2, minutes: 50}}});
    s = await state(b.page);
    assert.equal(s.today.count, 2);
    assert.deepEqual(s.history, {'2025-03-10': {count: 2, minutes: 50}});
    assert.equal((await posted(b.page, 'save')).length, 0);
    await b.close();
});

// The date can come back to a day already counted: a session finished where it was already
// tomorrow (another time zone, a clock a day ahead), then the page opened back on today. Today
// goes on from what the history holds, and the history is never written over with less.
test('a day the date comes back to goes on from its history', async (t) => {
    const day = (d) => new Date(d).toDateString();
    const history = {
        '2025-03-10': {count: 3, minutes: 75},
        '2025-03-11': {count: 1, minutes: 25},
    };
    const cases = [
        {
            name: 'today kept for tomorrow',
            today: {date: day('2025-03-11T09:00:00'), count: 1, minutes: 25}
        },
        {
            name: 'today kept below its history',
            today: {date: day('2025-03-10T08:00:00'), count: 2, minutes: 50}
        },
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            const p = await openCat({store: {'wt-today': c.today, 'wt-history': history}});
            let s = await state(p.page);
            assert.deepEqual(s.today, {date: day('2025-03-10T10:00:00'), count: 3, minutes: 75});
            await wt(p.page, 'toggle()');
            await p.page.clock.runFor(25 * MIN + 300);
            s = await state(p.page);
            assert.deepEqual(s.today, {date: day('2025-03-10T10:00:00'), count: 4, minutes: 100});
            const saved = (await posted(p.page, 'save')).filter((m) => m.key === 'wt-history');
            assert.deepEqual(JSON.parse(saved.at(-1).value), {
                '2025-03-10': {count: 4, minutes: 100},
                '2025-03-11': {count: 1, minutes: 25},
            });
            await p.close();
        });
    }
});

const SETTINGS_CASES = [
    ['focus', 0, 'focus', 25],
    ['focus', '"abc"', 'focus', 25],
    ['focus', 500, 'focus', 120],
    ['focus', -3, 'focus', 1],
    ['every', 1, 'every', 2],
    ['every', 9, 'every', 8],
    ['short', '"12"', 'short', 12],
    ['long', 24.5, 'long', 25],
    ['long', 24.4, 'long', 24],
    ['sound', 0, 'sound', false],
    ['auto', '"on"', 'auto', true],
    ['keypop', '""', 'keypop', false],
    ['takeover', 'false', 'takeover', false],
];

test('applySetting bounds', async (t) => {
    const p = await openCat();
    for (const [key, value, field, want] of SETTINGS_CASES) {
        await t.test(`${key} ${value}`, async () => {
            await p.page.evaluate(() => { window.__posted.length = 0; });
            await wt(p.page, `set("${key}", ${value})`);
            const s = await state(p.page);
            assert.equal(s.settings[field], want);
            const saves = await posted(p.page, 'save');
            assert.deepEqual(saves.map((m) => m.key), ['wt-settings', 'wt-today', 'wt-cycle']);
            assert.equal(JSON.parse(saves[0].value)[field], want);
            const states = await posted(p.page, 'state');
            assert.ok(states.length <= 1);
            await p.page.evaluate((d) => Object.assign(__hooks.settings, d), DEFAULTS);
        });
    }
    await t.test('other keys do nothing', async () => {
        await p.page.evaluate(() => { window.__posted.length = 0; });
        await wt(p.page, 'set("coat", "ginger")');
        await wt(p.page, 'set("toString", 3)');
        assert.equal((await state(p.page)).settings.coat, 'black');
        assert.deepEqual(await posted(p.page), []);
    });
    await p.close();
});

test('length changes reset a stopped timer, every does not', async () => {
    const p = await openCat();
    await wt(p.page, 'toggle()');
    await p.page.clock.runFor(18 * MIN);
    await wt(p.page, 'toggle()');
    assert.equal((await state(p.page)).left, 7 * MIN);
    await wt(p.page, 'set("every", 6)');
    assert.equal((await state(p.page)).left, 7 * MIN);
    await wt(p.page, 'set("short", 10)');
    assert.equal((await state(p.page)).left, 25 * MIN);
    await p.close();
});
