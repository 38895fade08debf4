// The always-running motion of the desk cat: the figure's breathing, the tail's sway and the
// sleeping letters. With a graphics card they are style animations (moods.css). Painting in
// software an endless animation repaints the figure at every screen refresh, so they step
// instead: once a second, on the page's beat (the desk clock's tick) when it comes, and at every
// frame for an angry tail, which swings faster than that. They rest while the cat is still, and
// never while it sleeps.

import {easeIn} from './easing.js';
import {catIs} from './moods.js';
import {needs} from './needs.js';

const BREATH_MS = 3800;
const SWAY_MS = 3400;
const SWAY_ASLEEP_MS = 8000;
const SWAY_ANGRY_MS = 700;
const LETTER_MS = 2400;
const LETTER_DELAY_MS = 800;
// Steps at least this often; one that the beat misses comes a little later on a timer.
export const POSE_STEP_MS = 1000;
const MISSED_BEAT_MS = 100;

let lastStep = -1e9;
let stepTimer = 0;
// Each motion resumes where it stopped, as a paused animation would.
let breathPhase = 0;
let swayPhase = 0;
let letterMs = 0;
const shown = {};

// 0 at rest, 1 at the top, easing in and out like the keyframes.
const wave = (phase) => (1 - Math.cos(2 * Math.PI * phase)) / 2;

function writeStyle(el, key, property, text) {
    if (!el || shown[key] === text) return;
    shown[key] = text;
    el.style[property] = text;
}

let reduced = null;
function reducedMotion() {
    reduced ??= matchMedia('(prefers-reduced-motion: reduce)');
    return reduced.matches;
}

// A floating letter `ms` into the float of `LETTER_MS`: rising from 6 units below to 14 right and
// 26 up, shown by a quarter of the way and gone at the end, eased in as the keyframes are.
export function letterAt(ms) {
    const p = (((ms % LETTER_MS) + LETTER_MS) % LETTER_MS) / LETTER_MS;
    const rise = easeIn(p);
    const opacity = p < 0.25 ? easeIn(p / 0.25) : 1 - easeIn((p - 0.25) / 0.75);
    return {
        transform: `translate(${(14 * rise).toFixed(1)}px, ${(6 - 32 * rise).toFixed(1)}px)`,
        opacity: opacity.toFixed(2),
    };
}

// Places the letters `ms` into their float, each one LETTER_DELAY_MS behind the one before; with
// reduced motion they rest, fully shown.
export function floatLetters(letters, ms, keyPrefix = '') {
    letters.forEach((letter, i) => {
        const at =
            reducedMotion() ? {transform: '', opacity: '1'} : letterAt(ms - i * LETTER_DELAY_MS);
        writeStyle(letter, `${keyPrefix}t${i}`, 'transform', at.transform);
        writeStyle(letter, `${keyPrefix}o${i}`, 'opacity', at.opacity);
    });
}

function swayPeriod(asleep, angry) {
    if (angry) return SWAY_ANGRY_MS;
    return asleep ? SWAY_ASLEEP_MS : SWAY_MS;
}

// Whether the frame loop steps the motion at each frame: painting in software, for an angry tail.
export function posePerFrame() { return needs().softwarePaint && catIs('angry'); }

// One step at `now` (the page's monotonic clock), painting in software. A step after a longer
// pause moves on by at most two steps' worth.
export function stepPose(now) {
    clearTimeout(stepTimer);
    stepTimer = 0;
    if (!needs().softwarePaint) return;
    const asleep = catIs('sleep');
    const passed = Math.min(now - lastStep, 2 * POSE_STEP_MS);
    lastStep = now;
    stepTimer = setTimeout(() => stepPose(performance.now()), POSE_STEP_MS + MISSED_BEAT_MS);
    if (catIs('still')) return;
    breathPhase = (breathPhase + passed / BREATH_MS) % 1;
    swayPhase = (swayPhase + passed / swayPeriod(asleep, catIs('angry'))) % 1;
    const cat = document.getElementById('cat'), tail = document.getElementById('layerTail');
    if (asleep) {
        letterMs += passed;
        floatLetters([...document.querySelectorAll('#zzz text')], letterMs);
    }
    if (reducedMotion()) {
        writeStyle(cat, 'breath', 'transform', '');
        writeStyle(tail, 'sway', 'transform', '');
        return;
    }
    const b = wave(breathPhase);
    writeStyle(cat, 'breath', 'transform',
               `scale(${(1 + 0.01 * b).toFixed(4)}, ${(1 + 0.022 * b).toFixed(4)})`);
    writeStyle(tail, 'sway', 'transform', `rotate(${(-6 + 13 * wave(swayPhase)).toFixed(1)}deg)`);
}

// The page's beat: the picture changes anyway, and the motion steps with it.
export function poseBeat() {
    if (needs().softwarePaint) stepPose(performance.now());
}
