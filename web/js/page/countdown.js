// The countdown's arithmetic: which length a mode runs, how the time left is shown and when the
// shown time next changes.

export function lengthKey(mode) {
    return mode === 'focus' ? 'focus' : mode === 'short' ? 'short' : 'long';
}

// Whole seconds, rounded up, as minutes and seconds ("24:59").
export function fmt(ms) {
    const s = Math.max(0, Math.ceil(ms / 1000));
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// The shown time counts whole seconds rounded up, so it changes when the time left `ms` falls to
// a whole second: the wait until then, at most a second, and none once the time is up.
export function untilNextSecond(ms) {
    if (ms <= 0) return 0;
    return ms - (Math.ceil(ms / 1000) - 1) * 1000;
}
