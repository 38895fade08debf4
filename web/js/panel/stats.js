// The focus history read as statistics: local calendar days, the streak, the best run, the week
// and durations. The history maps a local date "YYYY-MM-DD" to {count, minutes}.

import {dayKey} from '../page/days.js';

const DAY_MS = 86400000;

// A day is taken at noon, so a change of summer time never moves it to another date.
function noonOf(date) {
    const d = new Date(date);
    d.setHours(12, 0, 0, 0);
    return d;
}

// Day n before today (0 is today), at noon.
export function dayAt(n, now = Date.now()) {
    const d = noonOf(now);
    d.setDate(d.getDate() - n);
    return d;
}

function number(v) { return typeof v === 'number' && Number.isFinite(v) ? v : 0; }

export function dayRecord(history, key) {
    const r = history && typeof history === 'object' && !Array.isArray(history) &&
                      Object.hasOwn(history, key)
                  ? history[key]
                  : null;
    if (!r || typeof r !== 'object') return {count: 0, minutes: 0};
    return {count: number(r.count), minutes: number(r.minutes)};
}

export function streak(history, now = Date.now()) {
    const count = (n) => dayRecord(history, dayKey(dayAt(n, now))).count;
    let n = count(0) > 0 ? 0 : 1;
    let days = 0;
    while (count(n) > 0) {
        ++days;
        ++n;
    }
    return days;
}

function noonOfKey(key) {
    const [y, m, d] = key.split('-').map(Number);
    return new Date(y, m - 1, d, 12).getTime();
}

export function bestRun(history) {
    if (!history || typeof history !== 'object' || Array.isArray(history)) return 0;
    const dates =
        Object.keys(history)
            .filter((k) => /^\d{4}-\d{2}-\d{2}$/.test(k) && dayRecord(history, k).count > 0)
            .sort();
    let best = 0;
    let run = 0;
    let last = null;
    for (const key of dates) {
        const t = noonOfKey(key);
        run = last !== null && Math.round((t - last) / DAY_MS) === 1 ? run + 1 : 1;
        best = Math.max(best, run);
        last = t;
    }
    return best;
}

// The seven days from six days ago to today, oldest first.
export function week(history, now = Date.now()) {
    const days = [];
    for (let n = 6; n >= 0; --n) {
        const date = dayAt(n, now);
        days.push({n, date, ...dayRecord(history, dayKey(date))});
    }
    return days;
}

export function duration(minutes) {
    const m = Math.max(0, Math.round(minutes));
    if (m < 60) return m + 'm';
    const rest = m % 60;
    return Math.floor(m / 60) + 'h' + (rest ? ' ' + rest + 'm' : '');
}

export function plural(n, word) { return n + ' ' + word + (n === 1 ? '' : 's'); }
