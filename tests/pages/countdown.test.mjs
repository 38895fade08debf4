// The countdown's arithmetic, loaded as a module without a page.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fmt, untilNextSecond} from '../../web/js/page/countdown.js';

const MIN = 60000;

test('fmt', () => {
    const cases = [
        [120 * MIN, '120:00'], [0, '0:00'], [-500, '0:00'], [59001, '1:00'], [754000, '12:34'],
        [1, '0:01']
    ];
    for (const [ms, want] of cases)
        assert.equal(fmt(ms), want, `${ms} ms`);
});

test('the next tick comes when the shown time changes', () => {
    const cases = [
        // [time left, wait, shown now, shown after the wait]
        [25 * MIN, 1000, '25:00', '24:59'],
        [25 * MIN - 1, 999, '25:00', '24:59'],
        [1500, 500, '0:02', '0:01'],
        [1000, 1000, '0:01', '0:00'],
        [1, 1, '0:01', '0:00'],
        [0, 0, '0:00', '0:00'],
        [-20, 0, '0:00', '0:00'],
    ];
    for (const [ms, wait, now, then] of cases) {
        assert.equal(untilNextSecond(ms), wait, `${ms} ms left`);
        assert.deepEqual([fmt(ms), fmt(ms - wait)], [now, then], `${ms} ms left`);
        // A moment earlier the shown time is still the one before.
        if (wait > 1) assert.equal(fmt(ms - wait + 1), now, `${ms} ms left`);
    }
});
