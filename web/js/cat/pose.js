// The figure's breathing and the tail's sway, stepped by the frame loop a few times a second
// rather than run as endless style animations: each step repaints the whole figure in a
// software-rendered web view, and the steps stop with the frames once the cat is still.

const BREATH_MS = 3800;
const SWAY_MS = 3400;
const SWAY_ASLEEP_MS = 8000;
const SWAY_ANGRY_MS = 700;
// Steps of the breathing and the sway: slow enough to cost little, quick enough to read as
// motion. An angry tail swings faster than this, so it steps with every frame.
export const POSE_STEP_MS = 200;

let lastStep = -1e9;
// Both motions resume where they stopped, as paused animations would.
let breathPhase = 0;
let swayPhase = 0;
const shown = {
    breath: '',
    sway: ''
};

// 0 at rest, 1 at the top, easing in and out like the former keyframes.
const wave = (phase) => (1 - Math.cos(2 * Math.PI * phase)) / 2;

function swayPeriod(moods) {
    if (moods.angry) return SWAY_ANGRY_MS;
    return moods.asleep ? SWAY_ASLEEP_MS : SWAY_MS;
}

function writeTransform(el, key, text) {
    if (!el || shown[key] === text) return;
    shown[key] = text;
    el.style.transform = text;
}

let reduced = null;
function reducedMotion() {
    reduced ??= matchMedia('(prefers-reduced-motion: reduce)');
    return reduced.matches;
}

// One step at `now` (the page's monotonic clock) when a step is due; `moods` says whether the
// cat sleeps or is angry, and `every` how long the caller's steps may be apart while it runs (a
// typing cat breathes only on the beat). A step after a longer pause moves on by at most two
// steps' worth.
export function stepPose(now, moods) {
    if (now - lastStep < POSE_STEP_MS - 4 && !moods.angry) return;
    const passed = Math.min(now - lastStep, Math.max(POSE_STEP_MS * 2, moods.every || 0));
    lastStep = now;
    breathPhase = (breathPhase + passed / BREATH_MS) % 1;
    swayPhase = (swayPhase + passed / swayPeriod(moods)) % 1;
    if (reducedMotion()) {
        writeTransform(document.getElementById('cat'), 'breath', '');
        writeTransform(document.getElementById('layerTail'), 'sway', '');
        return;
    }
    const b = wave(breathPhase);
    writeTransform(document.getElementById('cat'), 'breath',
                   `scale(${(1 + 0.01 * b).toFixed(4)}, ${(1 + 0.022 * b).toFixed(4)})`);
    writeTransform(document.getElementById('layerTail'), 'sway',
                   `rotate(${(-6 + 13 * wave(swayPhase)).toFixed(1)}deg)`);
}
