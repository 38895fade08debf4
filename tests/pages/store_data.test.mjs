// The page store loaded as a module without a page: what it takes from stored data, how a session
// is counted and what it writes. A stand-in host bridge records the writes.
import assert from 'node:assert/strict';
import {beforeEach, test} from 'node:test';

const writes = [];
globalThis.__WT_DESKTOP = true;
globalThis.webkit = {
    messageHandlers: {wt: {postMessage: (m) => writes.push(structuredClone(m))}}
};
const store = await import('../../web/js/page/store.js');

const NOW = new Date('2025-03-10T10:00:00');
const day = (d) => new Date(d).toDateString();

// Loads the store from `stored` (key to value, turned into the texts the host injects).
function load(stored = {}, now = NOW) {
    globalThis.__WT_STORE =
        Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, JSON.stringify(v)]));
    store.loadStore(now);
    writes.length = 0;
}

function written(key) {
    return writes.filter((m) => m.type === 'save' && m.key === key).map((m) => JSON.parse(m.value));
}

beforeEach(() => load());

test('stored data is taken where it is sound and left where it is not', async (t) => {
    const cases = [
        {name: 'nothing stored', stored: {}, want: {count: 0, cycle: 0, history: {}}},
        {
            name: 'today and cycle kept',
            stored: {'wt-today': {date: day(NOW), count: 2, minutes: 50}, 'wt-cycle': 2},
            want: {count: 2, cycle: 2, history: {'2025-03-10': {count: 2, minutes: 50}}}
        },
        {
            name: 'today of another day starts over',
            stored: {'wt-today': {date: day('2025-03-09T10:00:00'), count: 2, minutes: 50}},
            want: {count: 0, cycle: 0, history: {}}
        },
        {
            name: 'today with a fractional count starts over',
            stored: {'wt-today': {date: day(NOW), count: 1.5, minutes: 50}},
            want: {count: 0, cycle: 0, history: {}}
        },
        {
            name: 'cycle a fraction',
            stored: {'wt-cycle': 1.5},
            want: {count: 0, cycle: 0, history: {}}
        },
        {
            name: 'history keeps only readable days',
            stored: {
                'wt-history': {
                    '2025-03-08': {count: 1, minutes: 25},
                    '2025-03-09': {count: 'x', minutes: 25},
                    '2025-03-07': null
                }
            },
            want: {count: 0, cycle: 0, history: {'2025-03-08': {count: 1, minutes: 25}}}
        },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            load(c.stored);
            assert.deepEqual(
                {count: store.today.count, cycle: store.cycle, history: store.pastDays}, c.want);
            assert.deepEqual(writes, [], 'loading writes nothing');
        });
    }
});

test('settings: lengths bounded and rounded, switches boolean, unknown keys refused', () => {
    const cases = [
        ['focus', 0, 25], ['focus', 'abc', 25], ['focus', 500, 120], ['focus', -3, 1],
        ['every', 1, 2], ['every', 9, 8], ['short', '12', 12], ['long', 24.5, 25],
        ['long', 24.4, 24], ['sound', 0, false], ['auto', 'on', true], ['keypop', '', false],
        ['takeover', false, false]
    ];
    for (const [key, value, want] of cases) {
        load();
        assert.equal(store.keepSetting(key, value), true, `${key} ${value}`);
        assert.equal(store.settings[key], want, `${key} ${value}`);
    }
    load();
    const before = {...store.settings};
    for (const key of ['coat', 'toString', 'headwear'])
        assert.equal(store.keepSetting(key, 3), false, key);
    assert.deepEqual(store.settings, before);
    assert.deepEqual(writes, [], 'a kept setting is not saved yet');
    // Stored settings go through the same checks.
    load({'wt-settings': {focus: 500, every: 1, sound: 'yes', short: '7'}});
    assert.deepEqual(
        [store.settings.focus, store.settings.every, store.settings.sound, store.settings.short],
        [120, 2, true, 7]);
});

test('a counted session adds to today, the cycle and the history, and writes the history', () => {
    load({
        'wt-today': {date: day(NOW), count: 1, minutes: 25},
        'wt-cycle': 3,
        'wt-history': {'2025-03-10': {count: 1, minutes: 25}, '2025-03-01': 'unreadable'}
    });
    store.countSession(new Date('2025-03-10T10:30:00'), 40);
    assert.deepEqual([store.today.count, store.today.minutes, store.cycle], [2, 65, 4]);
    assert.deepEqual(written('wt-history'),
                     [{'2025-03-01': 'unreadable', '2025-03-10': {count: 2, minutes: 65}}]);
    assert.equal(writes.length, 1, 'only the history is written at once');
    store.save();
    assert.deepEqual(written('wt-today'), [{date: day(NOW), count: 2, minutes: 65}]);
    assert.deepEqual(written('wt-cycle'), [4]);
    store.restartCycle();
    store.save();
    assert.deepEqual(written('wt-cycle'), [4, 0]);
    assert.equal(store.today.count, 2, 'a new cycle keeps the day');
});

test('a session ending after midnight counts on the new day; a year back is dropped', () => {
    load({
        'wt-today': {date: day('2025-03-10T23:00:00'), count: 2, minutes: 50},
        'wt-history': {
            '2024-03-09': {count: 1, minutes: 25},
            '2024-03-10': {count: 2, minutes: 50},
            '2024-03-08': 'unreadable',
            '2025-03-10': {count: 2, minutes: 50}
        }
    },
         new Date('2025-03-10T23:50:00'));
    store.countSession(new Date('2025-03-11T00:15:00'), 25);
    assert.deepEqual(store.today, {date: day('2025-03-11T00:15:00'), count: 1, minutes: 25});
    // 366 days before 2025-03-11 is 2024-03-10: days before it go, readable or not.
    assert.deepEqual(written('wt-history'), [{
                         '2024-03-10': {count: 2, minutes: 50},
                         '2025-03-10': {count: 2, minutes: 50},
                         '2025-03-11': {count: 1, minutes: 25}
                     }]);
});
