// The paws and the cat's mouse: each paw eases to its key or home, the left one rests on the
// mouse while the user moves theirs, the arms reach from the shoulders to the paws, and the body
// leans toward the mouse or the desk clock.

import {clamp, ease, fixed, STEP_MS} from './easing.js';
import {hop, PAWS} from './figure.js';
import {byId, figureK, writeStyle} from './figure_space.js';
import {askFrame} from './frame_request.js';
import {ARM_LEN, homeOf, keys} from './keyboard.js';
import {napping} from './moods.js';
import {setAttr} from './svg.js';
import {typedAt} from './typing.js';

const CLOCK_TAP = {
    x: 283,
    y: 250
};
const PAD = {
    x: 34,
    y: 280
};

// The cat's mouse: where it is and goes on the pad, its click and wheel, the pointer last seen.
const M = {
    x: PAD.x,
    y: PAD.y,
    tx: PAD.x,
    ty: PAD.y,
    click: 0,
    btn: 0,
    wheel: 0
};
Object.assign(M, {last: -1e9, nx: 0.5, ny: 0.5});

let pawTomatoUntil = 0;
let lean = 0;

export function mouseState() { return {...M}; }

function leftOnMouse(t) {
    const lastTyping = typedAt();
    return M.last > lastTyping && t - lastTyping >= 350 && t - M.last < 800;
}

// The paws at home by their keys and the mouse in the middle of its pad.
export function restPaws() {
    for (const side of ['L', 'R']) {
        if (!keys.KeyJ || !keys.KeyF) break;
        const home = homeOf(side);
        Object.assign(PAWS[side], {x: home.x, y: home.y, tx: home.x, ty: home.y, lift: 0});
    }
    Object.assign(M, {x: PAD.x, y: PAD.y, tx: PAD.x, ty: PAD.y});
}

function movePaw(side, p, now, slot, awake, steps) {
    if (now - p.last > 800) {
        const home = homeOf(side);
        p.tx = home.x;
        p.ty = home.y;
    }
    if (side === 'R' && now < pawTomatoUntil) {
        p.tx = CLOCK_TAP.x;
        p.ty = CLOCK_TAP.y;
        p.last = now - 500;
    }
    const onMouse = side === 'L' && awake && leftOnMouse(now);
    const gx = onMouse ? M.x : p.tx;
    const gy = onMouse ? M.y - 3 : p.ty;
    p.x = ease(p.x, gx, 0.38, steps, 0.05);
    p.y = ease(p.y, gy, 0.38, steps, 0.05);
    // A hop that began within the frame's time is lowered only from its start, as frames every
    // 33 ms would show it: the first frame after a press draws it as high as theirs, never higher.
    const hopSteps = Math.min(steps, Math.max(1, (slot - p.hopAt) / STEP_MS));
    p.lift = ease(p.lift, 0, 0.28, hopSteps, 0.05);
}

function drawLimb(side, p, k) {
    const px = p.x, py = p.y - p.lift;
    const a = (lean * Math.PI) / 180;
    const ox = p.sx - 160, oy = p.sy - 280;
    const sx = 160 + ox * Math.cos(a) - oy * Math.sin(a);
    const sy = 280 + ox * Math.sin(a) + oy * Math.cos(a);
    const dx = px - sx, dy = py - 2 - sy;
    writeStyle(byId('layerPaw' + side),
               `translate(${fixed((px - 2) * k, 2)}px, ${fixed(py * k, 2)}px)`);
    writeStyle(byId('layerArm' + side),
               `translate(${fixed((sx - 2) * k, 2)}px, ${fixed(sy * k, 2)}px) ` +
                   `rotate(${fixed((-Math.atan2(dx, dy) * 180) / Math.PI, 2)}deg) ` +
                   `scaleY(${fixed(Math.hypot(dx, dy) / ARM_LEN, 4)})`);
}

function drawMouse(now, awake, steps) {
    if (awake && leftOnMouse(now)) {
        M.x = ease(M.x, M.tx, 0.3, steps, 0.05);
        M.y = ease(M.y, M.ty, 0.3, steps, 0.05);
    }
    M.click = ease(M.click, 0, 0.2, steps, 0.005);
    M.wheel = ease(M.wheel, 0, 0.18, steps, 0.005);
    const mouse = byId('mouse');
    if (!mouse) return;
    setAttr(
        mouse, 'transform',
        `translate(${fixed(M.x, 1)} ${fixed(M.y, 1)}) scale(1 ${fixed(1 - M.click * 0.05, 3)})`);
    const shown = fixed(M.click * 0.9, 2);
    const left = byId('mouseL'), right = byId('mouseR'), wheel = byId('wheel');
    if (left) setAttr(left, 'opacity', M.btn === 0 ? shown : '0');
    if (right) setAttr(right, 'opacity', M.btn === 1 ? shown : '0');
    if (wheel) {
        setAttr(wheel, 'transform', `translate(0 ${fixed(M.wheel * 1.8, 2)})`);
        setAttr(wheel, 'fill', Math.abs(M.wheel) > 0.1 ? '#F2A33A' : '#8F887D');
    }
}

// One frame's step of the paws, the arms and the mouse; `slot` is the time the frame stands for.
export function stepPaws(now, slot, awake, steps) {
    const k = figureK();
    for (const side of ['L', 'R'])
        movePaw(side, PAWS[side], now, slot, awake, steps);
    if (k) {
        for (const side of ['L', 'R'])
            drawLimb(side, PAWS[side], k);
    }
    drawMouse(now, awake, steps);
}

// One frame's step of the body's lean.
export function stepLean(now, awake, steps) {
    const leanTarget = now < pawTomatoUntil ? 8 : awake && leftOnMouse(now) ? -5 : 0;
    lean = ease(lean, leanTarget, 0.08, steps, 0.02);
    const leanText = `rotate(${fixed(lean, 2)} 160 280)`;
    for (const id of ['catG', 'catGHead', 'catGEyes', 'neckwearPose', 'catGTail']) {
        const el = byId(id);
        if (el) setAttr(el, 'transform', leanText);
    }
}

// The right paw goes to tap the clock until `until` (the page's monotonic clock).
export function pawToClock(until) { pawTomatoUntil = until; }

export function catMouseMove(nx, ny) {
    nx = Number(nx);
    ny = Number(ny);
    if (!Number.isFinite(nx) || !Number.isFinite(ny)) return;
    if (Math.abs(nx - M.nx) + Math.abs(ny - M.ny) > 0.0015) M.last = performance.now();
    M.nx = nx;
    M.ny = ny;
    M.tx = PAD.x + (clamp(nx, 0, 1) - 0.5) * 22;
    M.ty = PAD.y + (clamp(ny, 0, 1) - 0.5) * 7;
}

export function catClick(btn) {
    if (napping()) return;
    const now = performance.now();
    M.last = now;
    if (!leftOnMouse(now)) return;
    M.click = 1;
    M.btn = Number(btn) ? 1 : 0;
    hop('L', 5);
    // The frame after typing may still be a slow one: the click shows at the busy rhythm.
    askFrame(0);
}

export function catScroll(dir) {
    if (napping()) return;
    const now = performance.now();
    M.last = now;
    if (!leftOnMouse(now)) return;
    M.wheel = Number(dir) > 0 ? 1 : -1;
    askFrame(0);
}
