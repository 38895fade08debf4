// The focus timer: sessions, breaks, the daily counts, the long-break cycle and the history.
// Time left always comes from the wall-clock deadline `endAt`, never from counting ticks, so
// late or throttled ticks (a hidden window, a sleeping computer) cannot make it drift.

const HISTORY_KEEP_MS = 366 * 86400000;
const KNOCK_DELAY_MS = 1250;

const S = {
    mode: 'focus',
    running: false,
    endAt: 0,
    remaining: 25 * 60000,
    cycle: 0
};
let lastYawn = 0;
let lastActivity = Date.now();
let tickTimer = 0;
let wakeLock = null;
let wakeLockAsked = false;
let hiddenBeat = null;

function lengthKey(m) { return m === 'focus' ? 'focus' : m === 'short' ? 'short' : 'long'; }

function dur(m) { return settings[lengthKey(m)] * 60000; }

function left() { return S.running ? S.endAt - Date.now() : S.remaining; }

function start() {
    audio();
    if (S.running) return;
    S.running = true;
    S.endAt = Date.now() + S.remaining;
    keepAwake(true);
    if (S.mode === 'focus')
        setCat('sleep', false);
    else
        setCat('sleep', true);
    render();
}

function pause() {
    if (!S.running) return;
    S.remaining = Math.max(0, S.endAt - Date.now());
    S.running = false;
    keepAwake(false);
    render();
}

function setMode(m) {
    S.mode = m;
    S.running = false;
    S.remaining = dur(m);
    clockStand();
    keepAwake(false);
    render();
}

function toggle() {
    if (S.running)
        pause();
    else
        start();
}

function reset() { setMode(S.mode); }

function skip() {
    audio();
    complete(true);
}

function countFocus() {
    const now = new Date();
    if (today.date !== dateText(now)) today = newDay(now);
    S.cycle += 1;
    today.count += 1;
    today.minutes += settings.focus;
    const key = dayKey(now);
    history[key] = {count: today.count, minutes: today.minutes};
    const cutoff = dayKey(new Date(now.getTime() - HISTORY_KEEP_MS));
    for (const day of Object.keys(history)) {
        if (day < cutoff) delete history[day];
    }
    store.set('wt-history', history);
}

function complete(skipped) {
    if (S.mode === 'focus') {
        if (!skipped) countFocus();
        const long = !skipped && S.cycle % settings.every === 0;
        setMode(long ? 'long' : 'short');
        chime();
        clockRing(KNOCK_DELAY_MS);
        start();
    } else {
        if (S.mode === 'long') S.cycle = 0;
        clockStand();
        setMode('focus');
        setCat('sleep', false);
        oneShot('yawn', 2200);
        meow(false);
        if (settings.auto) start();
    }
    save();
    render();
}

function tickMain() {
    clearTimeout(tickTimer);
    const now = Date.now();
    if (S.running && now >= S.endAt) {
        complete(false);
    } else {
        if (S.running && S.mode === 'focus' && S.endAt - now < 60000 && now - lastYawn > 14000) {
            lastYawn = now;
            oneShot('yawn', 2200);
        }
        const awake = document.documentElement.classList.contains('awake');
        if (!S.running && now - lastActivity > 90000 && !catIs('sleep') && !awake) {
            setCat('sleep', true);
        }
        render();
    }
    tickTimer = setTimeout(tickMain, S.running ? 250 : 1000);
}

function keepAwake(on) {
    if (on) {
        if (wakeLock || wakeLockAsked || !navigator.wakeLock) return;
        wakeLockAsked = true;
        navigator.wakeLock.request('screen')
            .then((lock) => (wakeLock = lock))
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
        const code = 'setInterval(() => postMessage(0), 1000);';
        hiddenBeat = new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));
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

function watchVisibility() {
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
