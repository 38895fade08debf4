// The always-running motion of the desk cat: the figure's breathing, the tail's sway and the
// sleeping letters. With a graphics card they are style animations (moods.css). Painting in
// software an endless animation repaints the figure at every screen refresh, so they step
// instead: once a second, on the page's beat (the desk clock's tick) when it comes, and at every
// frame for an angry tail, which swings faster than that. They rest while the cat is still, and
// never while it sleeps.

import {breathAt, letterAt, swayAt} from './curves.js';
import {catIs} from './moods.js';
import {needs} from './needs.js';

const BREATH_MS = 3800;
const SWAY_MS = 3400;
const SWAY_ASLEEP_MS = 8000;
const SWAY_ANGRY_MS = 700;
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

// Places the letters `ms` into their float; with reduced motion they rest, fully shown.
function floatLetters(letters, ms) {
    letters.forEach((letter, i) => {
        const at = reducedMotion() ? {transform: '', opacity: '1'} : letterAt(ms, i);
        writeStyle(letter, `t${i}`, 'transform', at.transform);
        writeStyle(letter, `o${i}`, 'opacity', at.opacity);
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
    writeStyle(cat, 'breath', 'transform', breathAt(breathPhase));
    writeStyle(tail, 'sway', 'transform', swayAt(swayPhase));
}

// The page's beat: the picture changes anyway, and the motion steps with it.
export function poseBeat() {
    if (needs().softwarePaint) stepPose(performance.now());
}
