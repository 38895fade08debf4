// The focus timer: sessions and breaks, and when a session counts and a long break comes.
// Time left always comes from the deadline `endAt` on the wall clock (see `timerNow`), never from
// counting ticks, so late or throttled ticks (a hidden window, a sleeping computer) cannot make it
// drift. What a change of the timer shows is not the timer's business: it calls `changed`, given
// at start.

import {sounds} from '../cat/sounds.js';

import {cat} from './cat.js';
import {clockRing, clockStand} from './clock.js';
import {lengthKey, untilNextSecond} from './countdown.js';
import {ask, DESKTOP} from './host.js';
import {countSession, cycle, restartCycle, save, settings} from './store.js';

const KNOCK_DELAY_MS = 1250;
// The cat yawns through a running focus session's last minute, never twice within 14 s.
const LAST_MINUTE_MS = 60000;
const YAWN_GAP_MS = 14000;

export const S = {
    mode: 'focus',
    running: false,
    endAt: 0,
    remaining: 25 * 60000
};
// Steps of the wall clock against the steady clock smaller than this are the two clocks' rounding,
// or a pause between reading one and the other, not a clock being set.
const CLOCK_ROUNDING_MS = 100;

let changed = () => {};
// The wall clock and the steady clock when the timer last read them, and how far the wall clock
// stands behind the timer's clock since it was set back.
let lastWall = 0;
let lastSteady = 0;
let setBack = 0;
// Jumps of the wall clock against the steady clock that wait for the host to say how long the
// machine slept meanwhile; the machine's time slept as the host last said it (null before it
// said); whether the page is asking.
let unsettled = 0;
let sleptTotal = null;
let askingSlept = false;
let lastYawn = 0;
let yawnTimer = 0;
let tickTimer = 0;
let wakeLock = null;
let wakeLockAsked = false;
let hiddenBeat = null;
let hiddenBeatUrl = '';

// A stopped focus session of the stored length; `onChange` is called after every change of the
// timer from now on.
export function startTimer(onChange) {
    changed = onChange;
    S.mode = 'focus';
    S.running = false;
    S.remaining = dur('focus');
    // What the machine has slept so far, against which later sleeps are measured.
    askSlept();
}

export function dur(m) { return settings[lengthKey(m)] * 60000; }

export function left() { return S.running ? S.endAt - timerNow() : S.remaining; }

// The timer's clock: the wall clock, less the steps it was set back (by hand, by a time service)
// until it is put right, for which the steady clock says how much time passed meanwhile. The
// steady clock stands still while the machine sleeps, so at waking the wall clock jumps ahead as if
// it had been put ahead: the host says how long the machine slept, and that part of a jump is time
// that passed. The rest is a clock being set: a step ahead first gives back what steps back took,
// and beyond that it is time that passed, as the wall clock says. So a session never has more left
// than it had, a clock set back and put right leaves it as it was, and time slept always counts. A
// jump counts once the host has said, a moment later. Sessions end, the last minute's yawns come
// and the idle nap starts by this clock.
export function timerNow() {
    const wall = Date.now();
    const steady = performance.now();
    if (lastWall) {
        const jump = wall - lastWall - (steady - lastSteady);
        if (Math.abs(jump) > CLOCK_ROUNDING_MS) {
            unsettled += jump;
            askSlept();
        }
    }
    lastWall = wall;
    lastSteady = steady;
    return wall + setBack - unsettled;
}

// Asks the host how long the machine has slept, and then counts the jumps that came meanwhile.
// Without a host no jump is a sleep.
function askSlept() {
    if (askingSlept) return;
    if (!DESKTOP) {
        settleJumps(null);
        return;
    }
    askingSlept = true;
    ask('slept')
        .then((answer) => (/^\d+$/.test(answer) ? Number(answer) : null), () => null)
        .then((total) => {
            askingSlept = false;
            // A session the jump took past its end ends now.
            if (settleJumps(total)) tickMain();
        });
}

// Splits the jumps waiting for the host into time slept, which passed, and steps of the clock;
// `total` is the machine's time slept as the host says it now, or null when it cannot say.
// Returns whether there were any.
function settleJumps(total) {
    let slept = 0;
    if (total !== null) {
        if (sleptTotal !== null) slept = Math.max(0, total - sleptTotal);
        sleptTotal = total;
    }
    const step = unsettled - slept;
    const had = unsettled !== 0;
    unsettled = 0;
    if (step < -CLOCK_ROUNDING_MS)
        setBack -= step;
    else if (step > CLOCK_ROUNDING_MS)
        setBack -= Math.min(setBack, step);
    return had;
}

export function breakRunning() { return S.mode !== 'focus' && S.running; }

// After a setting changed: a stopped timer takes a changed length at once, whichever mode's
// length it was.
export function settingChanged(key) {
    if (!S.running && ['focus', 'short', 'long'].includes(key)) S.remaining = dur(S.mode);
}

export function start() {
    sounds.audio();
    if (S.running) return;
    S.endAt = timerNow() + S.remaining;
    S.running = true;
    keepAwake(true);
    if (S.mode === 'focus')
        cat.setCat('sleep', false);
    else
        cat.setCat('sleep', true);
    changed();
    armTick();
}

export function pause() {
    if (!S.running) return;
    S.remaining = Math.max(0, S.endAt - timerNow());
    S.running = false;
    keepAwake(false);
    changed();
}

export function setMode(m) {
    S.mode = m;
    S.running = false;
    S.remaining = dur(m);
    clockStand();
    keepAwake(false);
    changed();
}

export function toggle() {
    if (S.running)
        pause();
    else
        start();
}

export function reset() { setMode(S.mode); }

export function skip() {
    sounds.audio();
    complete(true);
}

export function complete(skipped) {
    if (S.mode === 'focus') {
        if (!skipped) countSession(new Date(), settings.focus);
        const long = !skipped && cycle % settings.every === 0;
        setMode(long ? 'long' : 'short');
        sounds.chime();
        clockRing(KNOCK_DELAY_MS);
        start();
    } else {
        if (S.mode === 'long') restartCycle();
        clockStand();
        setMode('focus');
        cat.setCat('sleep', false);
        cat.oneShot('yawn', 2200);
        sounds.meow(false);
        if (settings.auto) start();
    }
    save();
    changed();
}

export function tickMain() {
    clearTimeout(tickTimer);
    const now = timerNow();
    if (S.running && now >= S.endAt) {
        complete(false);
    } else {
        yawnWhenDue(now);
        const awake = document.documentElement.classList.contains('awake');
        if (!S.running && now - cat.lastActivity() > 90000 && !cat.catIs('sleep') && !awake) {
            cat.setCat('sleep', true);
        }
        changed();
        cat.beat();
    }
    armTick();
}

// In a running focus session's last minute the cat yawns once more than 14 s have passed since its
// last yawn. The tick comes only when the shown second changes, so a yawn due before the next tick
// has a timer of its own.
function yawnWhenDue(now) {
    clearTimeout(yawnTimer);
    if (!S.running || S.mode !== 'focus') return;
    const left = S.endAt - now;
    if (left < LAST_MINUTE_MS && now - lastYawn > YAWN_GAP_MS) {
        lastYawn = now;
        cat.oneShot('yawn', 2200);
    }
    const next = Math.max(S.endAt - LAST_MINUTE_MS + 1, lastYawn + YAWN_GAP_MS + 1);
    if (next < S.endAt && next - now < untilNextSecond(left))
        yawnTimer = setTimeout(() => yawnWhenDue(timerNow()), next - now);
}

function armTick() {
    clearTimeout(tickTimer);
    // A running clock ticks when its shown time changes, once a second, so no tick finds nothing
    // to show. (Timers never fire early; one that fired a moment early would only tick again.)
    tickTimer = setTimeout(tickMain, S.running ? untilNextSecond(left()) : 1000);
}

function keepAwake(on) {
    if (on) {
        if (wakeLock || wakeLockAsked || !navigator.wakeLock) return;
        wakeLockAsked = true;
        navigator.wakeLock.request('screen')
            .then((lock) => {
                // The engine lets the lock go when the window hides; showing the page again
                // asks for a new one.
                lock.addEventListener('release', () => {
                    if (wakeLock === lock) wakeLock = null;
                });
                if (S.running)
                    wakeLock = lock;
                else
                    lock.release().catch(() => {});
            })
            .catch(() => {})
            .finally(() => (wakeLockAsked = false));
    } else if (wakeLock) {
        const lock = wakeLock;
        wakeLock = null;
        lock.release().catch(() => {});
    }
}

// A hidden web view may hold the page's own timers back for long stretches; a worker's timer
// keeps a running session's ticks (its `state` reports and its end) coming once a second.
function startHiddenBeat() {
    if (hiddenBeat) return;
    try {
        // One script for every hiding, so no hiding leaves an address behind.
        const code = 'setInterval(() => postMessage(0), 1000);';
        if (!hiddenBeatUrl)
            hiddenBeatUrl = URL.createObjectURL(new Blob([code], {type: 'text/javascript'}));
        hiddenBeat = new Worker(hiddenBeatUrl);
        hiddenBeat.onmessage = () => {
            if (S.running) tickMain();
        };
    } catch {
        hiddenBeat = null;
    }
}

function stopHiddenBeat() {
    if (hiddenBeat) hiddenBeat.terminate();
    hiddenBeat = null;
}

export function watchVisibility() {
    document.addEventListener('visibilitychange', () => {
        if (document.hidden) {
            startHiddenBeat();
            return;
        }
        stopHiddenBeat();
        if (S.running) keepAwake(true);
        tickMain();
    });
}
