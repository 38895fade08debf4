// The curves of the cats' always-running style animations (moods.css, cat.css), for painting in
// software, where the pages step the motion instead of animating it: a step samples the curve the
// style animation would follow at that moment, with its period, extremes and delays, so the desk
// cat (pose.js) and the sleeping cat of the break overlay keep the shape they have with a graphics
// card.

// The style timing function cubic-bezier(x1, y1, x2, y2), as a function of the progress t (0..1).
function cubicBezier(x1, y1, x2, y2) {
    const along = (a, b, s) => 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
    return (t) => {
        let lo = 0, hi = 1;
        for (let i = 0; i < 24; i++) {
            const mid = (lo + hi) / 2;
            if (along(x1, x2, mid) < t)
                lo = mid;
            else
                hi = mid;
        }
        return along(y1, y2, (lo + hi) / 2);
    };
}

const EASE = cubicBezier(0.25, 0.1, 0.25, 1);
const EASE_IN = cubicBezier(0.42, 0, 1, 1);
export const EASE_IN_OUT = cubicBezier(0.42, 0, 0.58, 1);

// The value at the progress `p` (any number: one period is 0..1) of `frames`, [offset, value]
// pairs from offset 0 to 1, each stretch between two of them eased by `timing`, as a style
// animation eases between its keyframes.
export function keyframes(frames, timing) {
    return (p) => {
        const at = p - Math.floor(p);
        let i = 1;
        while (i < frames.length - 1 && frames[i][0] <= at)
            i++;
        const [from, a] = frames[i - 1];
        const [to, b] = frames[i];
        return a + (b - a) * timing((at - from) / (to - from));
    };
}

// Breathing (cat-breathe, ly-breathe): in to scale(1.01, 1.022) at half the period and out again.
const breath = keyframes([[0, 0], [0.5, 1], [1, 0]], EASE_IN_OUT);
export function breathAt(p) {
    const b = breath(p);
    return `scale(${(1 + 0.01 * b).toFixed(4)}, ${(1 + 0.022 * b).toFixed(4)})`;
}

// The desk cat's tail (tail-sway): from -6 to 7 degrees and back.
const sway = keyframes([[0, -6], [0.5, 7], [1, -6]], EASE_IN_OUT);
export const swayAt = (p) => `rotate(${sway(p).toFixed(1)}deg)`;

// The sleeping cat's tail (ly-flick): at rest until 80 % of the period, then -8 degrees at 86 %,
// 4 at 92 % and back at rest at the end; `FLICK_TURNS` are the moments it turns and comes back.
const flick = keyframes([[0, 0], [0.8, 0], [0.86, -8], [0.92, 4], [1, 0]], EASE);
export const FLICK_TURNS = [0.86, 0.92, 1];
export const flickAt = (p) => `rotate(${flick(p).toFixed(1)}deg)`;

// The sleeping letters (zzz-float): each rises from 6 units below to 14 right and 26 up over
// LETTER_MS, shown by a quarter of the way and gone at the end, eased in; the second and third
// start LETTER_DELAY_MS and twice that later, and until then keep their resting style, unseen.
const LETTER_MS = 2400;
const LETTER_DELAY_MS = 800;
const rise = keyframes([[0, 0], [1, 1]], EASE_IN);
const shown = keyframes([[0, 0], [0.25, 1], [1, 0]], EASE_IN);
export function letterAt(ms, i) {
    const since = ms - i * LETTER_DELAY_MS;
    if (since < 0) return {transform: '', opacity: '0'};
    const p = since / LETTER_MS;
    const r = rise(p);
    return {
        transform: `translate(${(14 * r).toFixed(1)}px, ${(6 - 32 * r).toFixed(1)}px)`,
        opacity: shown(p).toFixed(2),
    };
}
