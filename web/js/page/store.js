// The page store: the settings, today's counts, the long-break cycle and the history, loaded,
// checked and saved. With the host the data is the host's map injected as __WT_STORE and every
// write is posted back; without it, local storage under the same keys.

import {dayKey} from './days.js';
import {DESKTOP, native} from './host.js';

const HISTORY_KEEP_MS = 366 * 86400000;

const DEFAULT_SETTINGS = {
    focus: 25,
    short: 5,
    long: 15,
    every: 4,
    coat: 'black',
    takeover: true,
    sound: true,
    auto: false,
    keypop: true,
};
export const SETTING_BOUNDS = {
    focus: [1, 120],
    short: [1, 60],
    long: [1, 90],
    every: [2, 8]
};
const SETTING_SWITCHES = ['takeover', 'sound', 'auto', 'keypop'];

export let settings = {...DEFAULT_SETTINGS};
export let today = null;
// Counted focus sessions by day ("2025-03-10"), kept for a year.
export let pastDays = {};
// Focus sessions counted since the last long break.
export let cycle = 0;
// Stored history entries the page cannot read, written back as they were stored.
let unreadDays = {};

export const store = {
    get(key, fallback) {
        try {
            if (DESKTOP) {
                const map = globalThis.__WT_STORE;
                if (!map || typeof map !== 'object' || !Object.hasOwn(map, key)) return fallback;
                const text = map[key];
                return typeof text === 'string' ? JSON.parse(text) : text;
            }
            const text = localStorage.getItem(key);
            return text === null ? fallback : JSON.parse(text);
        } catch {
            return fallback;
        }
    },
    set(key, value) {
        try {
            const text = JSON.stringify(value);
            if (DESKTOP) {
                if (!globalThis.__WT_STORE || typeof globalThis.__WT_STORE !== 'object')
                    globalThis.__WT_STORE = {};
                globalThis.__WT_STORE[key] = text;
                native({type: 'save', key, value: text});
            } else {
                localStorage.setItem(key, text);
            }
        } catch {
            // A refused write is dropped; the next save writes the whole value again.
        }
    },
};

function isPlainObject(v) { return typeof v === 'object' && v !== null && !Array.isArray(v); }

function isCount(v) { return Number.isInteger(v) && v >= 0; }

// A length or count setting: 0 or no number keeps `current`; halves round up; then clamped.
function boundedSetting(key, value, current) {
    let n = Number(value);
    if (n === 0 || Number.isNaN(n)) n = current;
    const [lo, hi] = SETTING_BOUNDS[key];
    return Math.min(hi, Math.max(lo, Math.floor(n + 0.5)));
}

function dateText(d) { return d.toDateString(); }

// The record of the day of `now`, going on from what the history holds for that day: the date may
// come back to a day already counted (a clock set back, another time zone), and a day's record
// never starts below its history, so the history is never written over with less.
function dayRecord(now, count = 0, minutes = 0) {
    const kept = Object.hasOwn(pastDays, dayKey(now)) ? pastDays[dayKey(now)] : null;
    return {
        date: dateText(now),
        count: Math.max(count, kept ? kept.count : 0),
        minutes: Math.max(minutes, kept ? kept.minutes : 0),
    };
}

// Today's counts, taken up from the history when the day has changed since they were kept.
function todayAt(now) {
    if (today.date !== dateText(now)) today = dayRecord(now);
    return today;
}

// Stored values are checked with the same rules as a change at run time, so a damaged or
// hand-edited store can neither stop the page's start nor give lengths the timer cannot run.
export function loadStore(now = new Date()) {
    const stored = store.get('wt-settings', {});
    settings = Object.assign({...DEFAULT_SETTINGS}, isPlainObject(stored) ? stored : {});
    for (const key of Object.keys(SETTING_BOUNDS)) {
        settings[key] = boundedSetting(key, settings[key], DEFAULT_SETTINGS[key]);
    }
    for (const key of SETTING_SWITCHES) {
        if (typeof settings[key] !== 'boolean') settings[key] = DEFAULT_SETTINGS[key];
    }
    if (typeof settings.coat !== 'string') settings.coat = DEFAULT_SETTINGS.coat;

    const past = store.get('wt-history', {});
    pastDays = {};
    unreadDays = {};
    if (isPlainObject(past)) {
        for (const [key, entry] of Object.entries(past)) {
            if (isPlainObject(entry) && isCount(entry.count) && isCount(entry.minutes))
                pastDays[key] = entry;
            else
                unreadDays[key] = entry;
        }
    }

    const day = store.get('wt-today', null);
    const valid = isPlainObject(day) && day.date === dateText(now) && isCount(day.count) &&
                  isCount(day.minutes);
    today = valid ? dayRecord(now, day.count, day.minutes) : dayRecord(now);
    if (today.count > 0 && !Object.hasOwn(pastDays, dayKey(now))) {
        pastDays[dayKey(now)] = {count: today.count, minutes: today.minutes};
    }

    const storedCycle = store.get('wt-cycle', 0);
    cycle = isCount(storedCycle) ? storedCycle : 0;
}

// Writes the history without the days before `cutoff` (a day key); what the page could not
// read goes back with it unchanged.
function saveHistory(cutoff) {
    for (const days of [pastDays, unreadDays]) {
        for (const day of Object.keys(days)) {
            if (day < cutoff) delete days[day];
        }
    }
    const all = {};
    for (const day of Object.keys({...unreadDays, ...pastDays}).sort())
        all[day] = Object.hasOwn(pastDays, day) ? pastDays[day] : unreadDays[day];
    store.set('wt-history', all);
}

export function save() {
    store.set('wt-settings', settings);
    store.set('wt-today', today);
    store.set('wt-cycle', cycle);
}

// A finished focus session of `minutes`, counted on the day it ends at `now`: the cycle, today
// and the history, which is written at once without the days older than a year. The rest is
// written by the next `save()`.
export function countSession(now, minutes) {
    const day = todayAt(now);
    cycle += 1;
    day.count += 1;
    day.minutes += minutes;
    pastDays[dayKey(now)] = {count: day.count, minutes: day.minutes};
    saveHistory(dayKey(new Date(now.getTime() - HISTORY_KEEP_MS)));
}

// A long break's end starts the cycle over.
export function restartCycle() { cycle = 0; }

// Takes a length, count or switch setting after the same checks as at load; false for a key that
// is none of them, which changes nothing. Nothing is saved here.
export function keepSetting(key, value) {
    if (Object.hasOwn(SETTING_BOUNDS, key))
        settings[key] = boundedSetting(key, value, settings[key]);
    else if (SETTING_SWITCHES.includes(key))
        settings[key] = !!value;
    else
        return false;
    return true;
}

// What the cat wears: its coat or an accessory slot, as the cat has taken it.
export function keepLook(key, id) { settings[key] = id; }
