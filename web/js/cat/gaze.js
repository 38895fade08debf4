// Where the cat looks: the pointer, a key just pressed, the desk clock or a swat's aim. The eyes
// and the head turn and drop toward it, eased frame by frame; a pressed key also bobs the head.

import {clamp, ease, fixed} from './easing.js';
import {byId, figurePoint, writeStyle} from './figure_space.js';
import {catIs} from './moods.js';
import {setAttr} from './svg.js';

const CLOCK_CENTRE = {
    x: 290,
    y: 262
};
export const EYES_MID = {
    x: 159,
    y: 96
};

let pointer = {x: 160, y: 260};
let gazeKey = null;
let gazeUntil = 0;
let tomatoGazeUntil = 0;
let swatPoint = null;
const offset = {
    x: 0,
    y: 0
};
let headA = 0;
let headDy = 0;
let typingBob = 0;
const EYE_PARTS = {
    looks: [],
    pupils: []
};

// The swat's gaze: a point to look at, possibly marked `front`; null when there is none.
export function swatLook() { return swatPoint; }

// Sets the swat's gaze; null gives the gaze back.
export function setSwatLook(point) { swatPoint = point; }

// The pointer is at this page point.
export function lookAtPagePoint(x, y) { pointer = figurePoint(x, y); }

// The eyes go to a pressed key until `until` (the page's monotonic clock), and the head bobs.
export function gazeAtKey(key, until) {
    gazeKey = key;
    gazeUntil = until;
    typingBob = 1;
}

export function forgetKeyGaze() { gazeUntil = 0; }

// The desk clock draws the eyes until `until` (the page's monotonic clock).
export function gazeAtClock(until) { tomatoGazeUntil = until; }

export function findEyes() {
    EYE_PARTS.looks = [...document.querySelectorAll('#catGEyes .look')];
    EYE_PARTS.pupils = [...document.querySelectorAll('#catGEyes .pupil')];
}

function gazePoint(now) {
    if (swatPoint) return swatPoint;
    if (now < tomatoGazeUntil) return CLOCK_CENTRE;
    if (gazeKey && now < gazeUntil) return gazeKey;
    return pointer;
}

// One frame's step of the eyes and the head.
export function stepGaze(now, asleep, steps) {
    const g = gazePoint(now);
    const dx = g.x - EYES_MID.x, dy = g.y - EYES_MID.y;
    const dist = Math.hypot(dx, dy) || 1;
    const m = Math.min(1, dist / 90) * 7.5;
    const front = !!(swatPoint && swatPoint.front);
    offset.x = ease(offset.x, front ? 0 : (dx / dist) * m * 0.85, 0.3, steps, 0.02);
    const ty = front       ? 0
               : swatPoint ? Math.max(-6, (dy / dist) * 7)
                           : clamp((dy / dist) * m * 0.9, -6, 5.5);
    offset.y = ease(offset.y, ty, 0.3, steps, 0.02);
    typingBob = ease(typingBob, 0, 0.1, steps, 0.01);
    const turn = asleep ? 9 : clamp(dx / 40, -3.5, 3.5);
    const onKey = !swatPoint && now >= tomatoGazeUntil && gazeKey && now < gazeUntil;
    const drop = swatPoint ? clamp((dy / dist) * 3, -2.5, 0)
                 : asleep  ? 12
                           : (onKey ? 4 : 0) + typingBob * 1.5;
    headA = ease(headA, turn, 0.1, steps, 0.02);
    headDy = ease(headDy, drop, 0.12, steps, 0.02);

    const lookText = `translate(${fixed(offset.x, 2)} ${fixed(offset.y, 2)})`;
    for (const el of EYE_PARTS.looks)
        setAttr(el, 'transform', lookText);
    const big = dist < 70 || catIs('pat');
    for (const el of EYE_PARTS.pupils) {
        setAttr(el, 'rx', big ? '7.6' : '6.8');
        setAttr(el, 'ry', big ? '9.2' : '8.4');
    }
    const headText = `translateY(${fixed((headDy / 312) * 100, 2)}%) rotate(${fixed(headA, 2)}deg)`;
    for (const id of ['layerHead', 'layerEyes', 'layerNeckwear'])
        writeStyle(byId(id), headText);
}
