// The frame loop: how often the cat is drawn (busy, sitting or still), and what one frame steps,
// in order: the paws, the keys, the lean, the gaze and the breathing.
//
// Two cadences, chosen by how the page is painted (needs().softwarePaint):
// - With a graphics card: busy frames every 33 ms, sitting frames every 200 ms; the breathing, the
//   tail and the sleeping letters run as style animations; pressed keys, blinks and twitches come
//   and go on their own timers.
// - Painting in software every frame repaints, so the motion is thinned, never changed: busy frames
//   every 95 ms (over 10 a second), kept to a grid so they never fall below that rate, each easing
//   as far as the 33 ms steps it stands for, so a paw reaches its key in the same time; a pressed
//   key is drawn in the next frame and lifted two frames (190 ms) later; blinks and twitches snap
//   in and out at their own lengths (140 and 220 ms); the breathing, the tail and the sleeping
//   letters step once a second (pose.js), and never stop while the cat sleeps; the frames of a cat
//   that only sits come from their timer, not as animation frames.

import {clamp, STEP_MS} from './easing.js';
import {askFrame, drawFramesWith} from './frame_request.js';
import {stepGaze, swatLook} from './gaze.js';
import {busyUntil, catIs, lookUntil, setCat} from './moods.js';
import {needs} from './needs.js';
import {stepLean, stepPaws} from './paws.js';
import {posePerFrame, stepPose} from './pose.js';
import {drawTyping, nextKeyLift} from './typing.js';

const FRAME_BUSY_MS = 33;
// Painting in software: half a pressed key's 190 ms, so its lifting falls on a frame.
export const FRAME_BUSY_SOFTWARE_MS = 95;
const FRAME_SLOW_MS = 200;
const FRAME_STILL_MS = 500;
const STILL_AFTER_MS = 12000;
const SLEEP_STOP_MS = 4000;
// A frame may come this much before its time.
const EARLY_MS = 4;

let lastFrame = -1e9;
// Painting in software, the place the last busy frame stood for on the grid of busy frames; none
// while the frames are not busy.
let lastSlot = null;

function onFrame() {
    const now = performance.now();
    const asleep = catIs('sleep');
    const software = needs().softwarePaint;
    const active = now < busyUntil() || !!swatLook() || needs().winding();
    const looking = now < lookUntil();
    const still = !active && now > busyUntil() + STILL_AFTER_MS && !asleep;
    if (still !== catIs('still')) setCat('still', still);
    const busy = active || looking;
    const interval = busy    ? (software ? FRAME_BUSY_SOFTWARE_MS : FRAME_BUSY_MS)
                     : still ? FRAME_STILL_MS
                             : FRAME_SLOW_MS;
    const onGrid = software && busy && lastSlot !== null;
    const due = onGrid ? lastSlot + interval : lastFrame + interval;
    const fromTimer = software && !busy;
    if (now < due - EARLY_MS) {
        askFrame(due - now, fromTimer);
        return;
    }
    // Busy frames in software keep to a grid, so a late frame does not put the next one off; the
    // grid starts anew after a pause, or when the frames fell a whole frame behind.
    const slot = onGrid && now - due < interval ? due : now;
    // A frame eases as far as the 33 ms steps of the time it stands for; the first busy frame
    // after a pause one step, as what it shows has only just begun; a frame after a pause as far
    // as one of its own rhythm, so a still cat's eyes take one step toward a new pointer rather
    // than jumping there.
    const steps = software && busy ? (onGrid ? slot - lastSlot : STEP_MS) / STEP_MS
                                   : clamp(now - lastFrame, STEP_MS, interval) / STEP_MS;
    runFrame(now, slot, asleep, steps);
    lastFrame = now;
    lastSlot = software && busy ? slot : null;
    if (still || (asleep && now > busyUntil() + SLEEP_STOP_MS)) return;
    // A pressed key waiting to be lifted has its frame.
    askFrame(Math.min(slot + interval, nextKeyLift()) - now, fromTimer);
}

function runFrame(now, slot, asleep, steps) {
    const awake = !asleep;
    stepPaws(now, slot, awake, steps);
    drawTyping(now, slot);
    stepLean(now, awake, steps);
    stepGaze(now, asleep, steps);
    if (posePerFrame()) stepPose(now);
}

// The loop draws from now on; its first frame comes at once.
export function startFrames() {
    drawFramesWith(onFrame);
    askFrame(0);
}
