// The cat's behaviour: the frame loop that eases paws, mouse, eyes and head, typing on the
// drawn keyboard, the mouse under the left paw, and where the cat looks.

import {PAWS} from './figure.js';
import {ARM_LEN, homeOf, keyLabel, keys} from './keyboard.js';
import {
    beat,
    busyUntil,
    catIs,
    lookUntil,
    napping,
    noteActivity,
    oneShot,
    poke,
    pokeLook,
    setCat,
    wake
} from './moods.js';
import {needs} from './needs.js';
import {stepPose} from './pose.js';
import {setAttr} from './svg.js';

// The easing below is written per step of this length, whatever the frames' rhythm.
const STEP_MS = 33;
// While the cat is busy (moods, the pointer moving) a frame comes every FRAME_BUSY_MS, and
// while it types, every FRAME_TYPING_MS. Each frame costs the web view a repaint and a
// composite whatever little moved, so a typing cat (keys can come ten a second for hours) is
// drawn twice a second: the paws still visibly hop from key to key, the pressed keys flash and
// the head bobs. Its frames fall on the page's beat (the desk clock's tick) and halfway between,
// so one of the two changes of the picture is one the clock makes anyway. The frame halfway
// between draws only the paws, arms, mouse and keys, small areas at the figure's bottom; the head,
// eyes, lean, breathing and tail, which between them cover most of the figure, move on the beat.
const FRAME_BUSY_MS = 100;
const FRAME_TYPING_MS = 500;
const TYPING_FOR_MS = 1000;
const FRAME_SLOW_MS = 200;
const FRAME_STILL_MS = 500;
const STILL_AFTER_MS = 12000;
const SLEEP_STOP_MS = 4000;
const KEY_DOWN_MS = 190;
const CLOCK_CENTRE = {
    x: 290,
    y: 262
};
const CLOCK_TAP = {
    x: 283,
    y: 250
};
const PAD = {
    x: 34,
    y: 280
};
export const EYES_MID = {
    x: 159,
    y: 96
};
const ANY_KEYS = [
    'KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO',
    'KeyP', 'KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK',
    'KeyL', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM',
];

const ALIAS = {
    ArrowDown: 'ArrowUp',
    PageUp: 'ArrowUp',
    PageDown: 'ArrowUp',
    Escape: 'Backquote',
    IntlBackslash: 'Backquote',
    Delete: 'Backspace',
    Insert: 'Backspace',
    NumpadEnter: 'Enter',
    ControlRight: 'ControlLeft',
    F10: 'Digit0',
    F11: 'Minus',
    NumpadSubtract: 'Minus',
    F12: 'Equal',
    NumpadAdd: 'Equal',
    NumpadEqual: 'Equal',
    NumpadMultiply: 'Digit8',
    NumpadDivide: 'Slash',
    IntlRo: 'Slash',
    NumpadDecimal: 'Period',
    Home: 'ArrowLeft',
    End: 'ArrowRight',
    IntlYen: 'Backslash',
};
for (let i = 1; i <= 9; i++)
    ALIAS['F' + i] = 'Digit' + i;
for (let i = 0; i <= 9; i++)
    ALIAS['Numpad' + i] = 'Digit' + i;

// The cat's mouse: where it is and goes on the pad, its click and wheel, the pointer last seen.
export const M = {
    x: PAD.x,
    y: PAD.y,
    tx: PAD.x,
    ty: PAD.y,
    click: 0,
    btn: 0,
    wheel: 0
};
Object.assign(M, {last: -1e9, nx: 0.5, ny: 0.5});

let pointer = {x: 160, y: 260};
let gazeKey = null;
let gazeUntil = 0;
let tomatoGazeUntil = 0;
let pawTomatoUntil = 0;
export let swatLook = null;
export const eyeOffset = {
    x: 0,
    y: 0
};
let headA = 0;
let headDy = 0;
let lean = 0;
// The lean the body was last drawn with: the arms' shoulders follow it, not the eased value.
let leanShown = 0;
let typingBob = 0;
export let lastTyping = -1e9;
let popT = -1e9;
let lastFrame = -1e9;
let lastBeat = 0;
let frameTimer = 0;
let frameAsked = false;
let figureScale = 0;
let written = {};
// Pressed-key copies shown, by code: {copy, until}; and presses and the caption waiting for the
// next frame, which puts them on the page, so typing changes the picture only in frames.
const keyCopies = {};
let pressQueue = [];
let captionQueue = null;
const EYE_PARTS = {
    looks: [],
    pupils: []
};
const keyTransforms = {};

const fixed = (v, d) => v.toFixed(d);
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// Eases `value` toward `goal` by `rate` per step over `steps` steps; once closer than `near` it
// lands, so a settled part stops changing and stops being repainted.
function ease(value, goal, rate, steps, near) {
    const next = goal + (value - goal) * Math.pow(1 - rate, steps);
    return Math.abs(next - goal) < near ? goal : next;
}

// Only the latest request's timer stays pending; it asks for one animation frame.
export function askFrame(delay) {
    clearTimeout(frameTimer);
    frameTimer = setTimeout(() => {
        frameTimer = 0;
        if (frameAsked) return;
        frameAsked = true;
        requestAnimationFrame(onFrame);
    }, Math.max(0, delay));
}

// Writes a style transform or an attribute only when its text changed.
function writeStyle(el, text) {
    if (!el || written[el.id] === text) return;
    written[el.id] = text;
    el.style.transform = text;
}

function byId(id) { return document.getElementById(id); }

// The figure itself breathes by a transform; the desk layer has the same box and keeps still.
function stillBox() { return byId('layerDesk') || byId('cat'); }

function figureK() {
    if (!figureScale) {
        const box = stillBox();
        figureScale = box ? box.getBoundingClientRect().width / 316 : 0;
    }
    return figureScale;
}

function leftOnMouse(t) { return M.last > lastTyping && t - lastTyping >= 350 && t - M.last < 800; }

function onFrame() {
    frameAsked = false;
    const now = performance.now();
    const asleep = catIs('sleep');
    // Pressed keys keep the frames coming until they are lifted again.
    const active = now < busyUntil || !!swatLook || needs().winding() || keysShowing();
    const looking = now < lookUntil;
    // A sleeping cat turns still sooner: it only breathes, and nothing in it needs frames.
    const quietFor = asleep ? SLEEP_STOP_MS : STILL_AFTER_MS;
    const still = !active && now > busyUntil + quietFor;
    if (still !== catIs('still')) setCat('still', still);
    const typing = now - lastTyping < TYPING_FOR_MS;
    const interval = typing              ? FRAME_TYPING_MS
                     : active || looking ? FRAME_BUSY_MS
                     : still             ? FRAME_STILL_MS
                                         : FRAME_SLOW_MS;
    const since = now - lastFrame;
    // A typing cat's frames have their places: the last beat and every interval after it.
    const slot = lastBeat + Math.floor((now + 4 - lastBeat) / interval) * interval;
    if (typing ? lastFrame >= slot - 4 : since < interval - 4) {
        askFrame(typing ? slot + interval - now : interval - since);
        return;
    }
    // A frame after a pause eases as far as one of its own rhythm, so a still cat's eyes take
    // one step toward a new pointer rather than jumping there.
    const steps = clamp(since, STEP_MS, interval) / STEP_MS;
    // Every frame but a typing cat's frame halfway between beats draws the whole cat.
    const whole = !typing || slot - lastBeat < 4;
    beat();
    runFrame(now, asleep, steps, whole);
    if (whole) stepPose(now, {asleep, angry: catIs('angry'), every: typing ? 2 * interval : 0});
    lastFrame = now;
    if (!still) askFrame(typing ? slot + interval - now : interval);
}

// The page's once-a-second beat: the desk clock ticks and the picture changes anyway. Waiting
// blinks and twitches join it, and so does a typing cat's frame.
export function pageBeat() {
    lastBeat = performance.now();
    beat();
    if (lastBeat - lastTyping < TYPING_FOR_MS) askFrame(0);
}

function movePaw(side, p, now, awake, steps) {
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
    p.lift = ease(p.lift, 0, 0.28, steps, 0.05);
}

function drawLimb(side, p, k) {
    const px = p.x, py = p.y - p.lift;
    const a = (leanShown * Math.PI) / 180;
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

function gazePoint(now) {
    if (swatLook) return swatLook;
    if (now < tomatoGazeUntil) return CLOCK_CENTRE;
    if (gazeKey && now < gazeUntil) return gazeKey;
    return pointer;
}

// `whole`: the head, eyes and lean are drawn too; else only eased toward their goals.
function runFrame(now, asleep, steps, whole) {
    const awake = !asleep;
    const k = figureK();
    for (const side of ['L', 'R'])
        movePaw(side, PAWS[side], now, awake, steps);
    if (k) {
        for (const side of ['L', 'R'])
            drawLimb(side, PAWS[side], k);
    }
    drawMouse(now, awake, steps);
    drawKeys(now);

    const pop = clamp(1 - (now - popT - 450) / 250, 0, 1);
    const keyPop = byId('keyPop');
    if (keyPop) setAttr(keyPop, 'opacity', fixed(pop, 2));

    const leanTarget = now < pawTomatoUntil ? 8 : awake && leftOnMouse(now) ? -5 : 0;
    lean = ease(lean, leanTarget, 0.08, steps, 0.02);
    if (whole) {
        leanShown = lean;
        const leanText = `rotate(${fixed(lean, 2)} 160 280)`;
        for (const id of ['catG', 'catGHead', 'catGEyes', 'neckwearPose', 'catGTail']) {
            const el = byId(id);
            if (el) setAttr(el, 'transform', leanText);
        }
    }

    const g = gazePoint(now);
    const dx = g.x - EYES_MID.x, dy = g.y - EYES_MID.y;
    const dist = Math.hypot(dx, dy) || 1;
    const m = Math.min(1, dist / 90) * 7.5;
    const front = !!(swatLook && swatLook.front);
    eyeOffset.x = ease(eyeOffset.x, front ? 0 : (dx / dist) * m * 0.85, 0.3, steps, 0.02);
    const ty = front      ? 0
               : swatLook ? Math.max(-6, (dy / dist) * 7)
                          : clamp((dy / dist) * m * 0.9, -6, 5.5);
    eyeOffset.y = ease(eyeOffset.y, ty, 0.3, steps, 0.02);
    typingBob = ease(typingBob, 0, 0.1, steps, 0.01);
    const turn = asleep ? 9 : clamp(dx / 40, -3.5, 3.5);
    const onKey = !swatLook && now >= tomatoGazeUntil && gazeKey && now < gazeUntil;
    const drop = swatLook ? clamp((dy / dist) * 3, -2.5, 0)
                 : asleep ? 12
                          : (onKey ? 4 : 0) + typingBob * 1.5;
    headA = ease(headA, turn, 0.1, steps, 0.02);
    headDy = ease(headDy, drop, 0.12, steps, 0.02);
    if (!whole) return;

    const lookText = `translate(${fixed(eyeOffset.x, 2)} ${fixed(eyeOffset.y, 2)})`;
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

// The key's transform within its layer, from its own group up to the layer.
function keyTransform(key) {
    if (keyTransforms[key.code] === undefined) {
        const parts = [];
        for (let el = key.el; el && !el.classList.contains('catLayer'); el = el.parentNode) {
            const t = el.getAttribute('transform');
            if (t) parts.unshift(t);
        }
        keyTransforms[key.code] = parts.join(' ');
    }
    return keyTransforms[key.code];
}

function keysShowing() { return pressQueue.length > 0 || Object.keys(keyCopies).length > 0; }

// Puts the presses since the last frame on the page and lifts the keys whose time is up. A
// press shows for KEY_DOWN_MS from the key press, and at least until the next frame.
function drawKeys(now) {
    const hi = byId('keyHi');
    for (const {key, at} of hi ? pressQueue : []) {
        const old = keyCopies[key.code];
        if (old) old.copy.remove();
        const copy = key.el.cloneNode(true);
        copy.classList.add('down');
        copy.setAttribute('transform', keyTransform(key));
        hi.appendChild(copy);
        keyCopies[key.code] = {copy, until: Math.max(at + KEY_DOWN_MS, now + 1)};
    }
    pressQueue = [];
    for (const [code, shown] of Object.entries(keyCopies)) {
        if (now < shown.until) continue;
        shown.copy.remove();
        delete keyCopies[code];
    }
    // The caption is fully shown for a while from the frame that puts it on the page.
    if (captionQueue) {
        showCaption(captionQueue);
        popT = now;
    }
    captionQueue = null;
}

// The same strange code always lands on the same letter.
function anyKey(code) {
    let h = 0;
    for (let i = 0; i < code.length; i++)
        h = (Math.imul(h, 31) + code.charCodeAt(i)) >>> 0;
    return ANY_KEYS[h % ANY_KEYS.length];
}

function drawnKey(code) {
    const aliased = Object.hasOwn(ALIAS, code) ? ALIAS[code] : code;
    const name = Object.hasOwn(keys, aliased) ? aliased : anyKey(aliased);
    const key = keys[name];
    return key ? {code: name, x: key.x, y: key.y, el: key.el} : null;
}

export function catKey(code) {
    code = String(code);
    if (napping()) {
        if (!catIs('twitch')) oneShot('twitch', 300);
        return;
    }
    if (needs().desktop && needs().soundOn() && needs().keyClicks())
        needs().post({type: 'keyboardSound'});
    const caption = keyLabel(code);
    const key = drawnKey(code);
    const now = performance.now();
    if (key) {
        const side = key.x < 160 ? 'L' : 'R';
        const paw = PAWS[side];
        lastTyping = now;
        paw.tx = key.x;
        paw.ty = key.y + 1.5;
        paw.lift = 8 + Math.min(10, 0.25 * Math.hypot(paw.x - key.x, paw.y - key.y));
        paw.last = now;
        pressQueue.push({key, at: now});
        gazeKey = key;
        gazeUntil = now + 600;
        typingBob = 1;
        if (needs().keypop()) captionQueue = {caption, key, side};
    }
    if (catIs('sleep'))
        wake();
    else
        noteActivity();
}

function showCaption({caption, key, side}) {
    const text = byId('keyPopText'), box = byId('keyPopBox'), pop = byId('keyPop');
    if (!text || !box || !pop) return;
    if (text.textContent !== caption) text.textContent = caption;
    const w = Math.max(20, 6.6 * caption.length + 10);
    setAttr(box, 'width', fixed(w, 1));
    setAttr(box, 'x', fixed(-w / 2, 1));
    const x = side === 'L' ? key.x - 20 : key.x + 20;
    setAttr(pop, 'transform', `translate(${fixed(x, 1)} ${fixed(key.y - 24, 1)})`);
}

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
    PAWS.L.lift = 5;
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

// The point of the figure under a page point.
function figurePoint(x, y) {
    const box = stillBox();
    const ctm = box && box.getScreenCTM && box.getScreenCTM();
    if (!ctm) return {x: 170, y: 150};
    const p = new DOMPoint(x, y).matrixTransform(ctm.inverse());
    return {x: p.x, y: p.y};
}

export function catLook(x, y, inside, nx, ny) {
    pokeLook();
    pointer = figurePoint(Number(x) || 0, Number(y) || 0);
    if (nx !== undefined && nx !== null) catMouseMove(nx, ny);
    wake(true);
}

export function isPattablePress(e) {
    const t = e.target;
    return !!(t && t.closest && t.closest('.catLayer') && t.closest('.pattable'));
}

// Anything done on the page itself keeps the cat busy; seen in the capture phase, since the
// keys and the clock keep their presses to themselves.
function setupPagePokes() {
    for (const type of ['pointermove', 'pointerdown', 'keydown', 'wheel'])
        addEventListener(type, poke, {capture: true, passive: true});
}

// Without the host the page's own events feed the cat.
function setupPageInput() {
    addEventListener('pointermove', (e) => {
        pointer = figurePoint(e.clientX, e.clientY);
        catMouseMove(e.clientX / innerWidth, e.clientY / innerHeight);
        wake();
    });
    addEventListener('pointerdown', (e) => {
        if (!isPattablePress(e)) catClick(e.button === 2 ? 1 : 0);
    });
    addEventListener('wheel', (e) => catScroll(e.deltaY), {passive: true});
    addEventListener('keydown', (e) => {
        if (!e.repeat) catKey(e.code);
    });
}

// The swat's gaze: a point to look at, possibly marked `front`; null gives the gaze back.
export function setSwatLook(point) { swatLook = point; }

export function forgetKeyGaze() { gazeUntil = 0; }

// The desk clock draws the eyes until `until` (the page's monotonic clock).
export function gazeAtClock(until) { tomatoGazeUntil = until; }

// The right paw goes to tap the clock until `until`.
export function pawToClock(until) { pawTomatoUntil = until; }

export function setupBehaviour() {
    const cat = byId('cat');
    if (cat) {
        new ResizeObserver(() => {
            figureScale = 0;
            written = {};
        }).observe(cat);
    }
    for (const side of ['L', 'R']) {
        if (!keys.KeyJ || !keys.KeyF) break;
        const home = homeOf(side);
        Object.assign(PAWS[side], {x: home.x, y: home.y, tx: home.x, ty: home.y, lift: 0});
    }
    Object.assign(M, {x: PAD.x, y: PAD.y, tx: PAD.x, ty: PAD.y});
    for (const key of Object.values(keys)) {
        key.el.addEventListener('pointerdown', (e) => {
            if (e.button !== 0) return;
            e.stopPropagation();
            e.preventDefault();
            catKey(key.el.getAttribute('data-code'));
        });
    }
    EYE_PARTS.looks = [...document.querySelectorAll('#catGEyes .look')];
    EYE_PARTS.pupils = [...document.querySelectorAll('#catGEyes .pupil')];
    setupPagePokes();
    if (!needs().desktop) setupPageInput();
    askFrame(0);
}
