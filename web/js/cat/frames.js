// The frame loop: how often the cat is drawn (busy, typing, slow or still), and what one frame
// steps, in order: the paws, the keys, the lean, the gaze and the breathing.

import {clamp} from './easing.js';
import {askFrame, drawFramesWith} from './frame_request.js';
import {stepGaze, swatLook} from './gaze.js';
import {beat, busyUntil, catIs, lookUntil, setCat} from './moods.js';
import {needs} from './needs.js';
import {stepLean, stepPaws} from './paws.js';
import {stepPose} from './pose.js';
import {
    drawTyping,
    firstKeyLiftsAt,
    keysShowing,
    typedAt,
    TYPING_FOR_MS,
    typingSince
} from './typing.js';

// The easing below is written per step of this length, whatever the frames' rhythm.
const STEP_MS = 33;
// While the cat is busy (moods, the pointer moving) a frame comes every FRAME_BUSY_MS. Each frame
// costs the web view a repaint, a composite and a hand-over to the window whatever little moved,
// and keys can come ten a second for hours, so a typing cat is drawn on the page's beat (the
// desk clock's tick), a change of the picture the clock makes anyway: once a second the paws hop
// to the keys last pressed, those keys show pressed and the head drops toward them. Only the first
// key after a pause is drawn at once, so the cat is seen to answer when the typing starts.
const FRAME_BUSY_MS = 100;
const FRAME_TYPING_MS = 1000;
const FRAME_SLOW_MS = 200;
const FRAME_STILL_MS = 500;
const STILL_AFTER_MS = 12000;
const SLEEP_STOP_MS = 4000;

let lastFrame = -1e9;
let lastBeat = 0;

function onFrame() {
    const now = performance.now();
    const asleep = catIs('sleep');
    const lastTyping = typedAt();
    // Pressed keys keep the frames coming until they are lifted again.
    const active = now < busyUntil() || !!swatLook() || needs().winding() || keysShowing();
    const looking = now < lookUntil();
    // A sleeping cat turns still sooner: it only breathes, and nothing in it needs frames.
    const quietFor = asleep ? SLEEP_STOP_MS : STILL_AFTER_MS;
    const still = !active && now > busyUntil() + quietFor;
    if (still !== catIs('still')) setCat('still', still);
    const typing = now - lastTyping < TYPING_FOR_MS;
    const interval = typing              ? FRAME_TYPING_MS
                     : active || looking ? FRAME_BUSY_MS
                     : still             ? FRAME_STILL_MS
                                         : FRAME_SLOW_MS;
    const since = now - lastFrame;
    if (typing ? typingFrameDrawn(now, interval) : since < interval - 4) {
        askFrame(typing ? untilTypingFrame(now, interval) : interval - since);
        return;
    }
    // A frame after a pause eases as far as one of its own rhythm, so a still cat's eyes take
    // one step toward a new pointer rather than jumping there.
    const steps = clamp(since, STEP_MS, interval) / STEP_MS;
    beat();
    runFrame(now, asleep, steps);
    stepPose(now, {asleep, angry: catIs('angry'), every: typing ? interval : 0});
    lastFrame = now;
    if (!still) askFrame(typing ? untilTypingFrame(now, interval) : interval);
}

// A typing cat's frames have their places: the last beat and every interval after it, the first
// key of a run of keys, and that key's lifting while no other key has followed it.
function beatSlot(now, interval) {
    return lastBeat + Math.floor((now + 4 - lastBeat) / interval) * interval;
}

function typingFrameDrawn(now, interval) {
    const lift = firstKeyLiftsAt();
    return lastFrame >= typingSince() && lastFrame >= beatSlot(now, interval) - 4 &&
           !(lift <= now && lastFrame < lift);
}

function untilTypingFrame(now, interval) {
    const lift = firstKeyLiftsAt();
    return Math.min(beatSlot(now, interval) + interval, lift > now ? lift : Infinity) - now;
}

function runFrame(now, asleep, steps) {
    const awake = !asleep;
    stepPaws(now, awake, steps);
    drawTyping(now);
    stepLean(now, awake, steps);
    stepGaze(now, asleep, steps);
}

// The page's once-a-second beat: the desk clock ticks and the picture changes anyway. Waiting
// blinks and twitches join it, and so does a typing cat's frame.
export function pageBeat() {
    lastBeat = performance.now();
    beat();
    if (lastBeat - typedAt() < TYPING_FOR_MS) askFrame(0);
}

// The loop draws from now on; its first frame comes at once.
export function startFrames() {
    drawFramesWith(onFrame);
    askFrame(0);
}
