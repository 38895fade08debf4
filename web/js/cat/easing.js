// The frame loop's arithmetic: easing a value toward its goal per step, clamping, and numbers
// written with a fixed count of decimals so an unchanged value writes the same text.

// The easing rates are written per step of this length (30 frames a second), whatever the
// frames' rhythm.
export const STEP_MS = 33;

export const fixed = (v, d) => v.toFixed(d);
export const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// Eases `value` toward `goal` by `rate` per step over `steps` steps; once closer than `near` it
// lands, so a settled part stops changing and stops being repainted.
export function ease(value, goal, rate, steps, near) {
    const next = goal + (value - goal) * Math.pow(1 - rate, steps);
    return Math.abs(next - goal) < near ? goal : next;
}
