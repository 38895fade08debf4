// The desk clock's input: a click starts or pauses, a drag or the wheel winds it, a double-click
// resets it, and Space starts or pauses unless the break overlay shows.

import {sounds} from '../cat/sounds.js';

import {cat} from './cat.js';
import {clockEl} from './clock.js';
import {lengthKey} from './countdown.js';
import {overlayShowing} from './overlay.js';
import {SETTING_BOUNDS} from './store.js';
import {left, pause, reset, S, start, toggle} from './timer.js';

const WHEEL_STEP = 12;
const DRAG_STEP_PX = 8;

let wind = null;
let wheelAcc = 0;

function roundHalfUp(x) { return Math.floor(x + 0.5); }

// Winding sets the running mode's length through `applySetting`, as any setting changes.
function setMins(mins, applySetting) {
    const [lo, hi] = SETTING_BOUNDS[lengthKey(S.mode)];
    const target = Math.min(hi, Math.max(lo, mins));
    if (target === Math.round(S.remaining / 60000)) return;
    if (S.running) pause();
    sounds.tick();
    cat.gazeAtClock(900, 3);
    applySetting(lengthKey(S.mode), target);
}

export function winding() { return !!wind; }

// A notch is one step whatever its size in pixels (engines differ: about 38 in WebKitGTK, 100
// in chromium), so an event of a step's size or more, or counted in lines or pages, is one
// step; a smooth touchpad's small deltas add up to steps.
function wheelSteps(e) {
    const up = -e.deltaY;
    if (e.deltaMode !== WheelEvent.DOM_DELTA_PIXEL || Math.abs(up) >= WHEEL_STEP) {
        wheelAcc = 0;
        return Math.sign(up);
    }
    wheelAcc += up;
    const steps = Math.trunc(wheelAcc / WHEEL_STEP);
    wheelAcc -= steps * WHEEL_STEP;
    return steps;
}

export function setupClockInput(applySetting) {
    const g = clockEl();
    if (!g) return;
    g.addEventListener('pointerdown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        e.stopPropagation();
        sounds.audio();
        try {
            g.setPointerCapture(e.pointerId);
        } catch {
            // The press goes on without capture.
        }
        wind = {y: e.clientY, moved: false, startMin: Math.round(left() / 60000)};
        cat.gazeAtClock(1200);
    });
    g.addEventListener('pointermove', (e) => {
        if (!wind) return;
        const dy = wind.y - e.clientY;
        if (Math.abs(dy) > 4) wind.moved = true;
        if (wind.moved) setMins(wind.startMin + roundHalfUp(dy / DRAG_STEP_PX), applySetting);
    });
    g.addEventListener('pointerup', () => {
        if (!wind) return;
        const moved = wind.moved;
        wind = null;
        if (moved) return;
        cat.catTapsTomato();
        if (S.running) {
            pause();
            cat.oneShot('twitch', 300);
        } else {
            start();
        }
    });
    // A menu, a lost focus or a lost capture swallows the release: the winding ends untapped.
    const drop = () => (wind = null);
    for (const type of ['pointercancel', 'lostpointercapture', 'contextmenu'])
        g.addEventListener(type, drop);
    addEventListener('blur', drop);
    g.addEventListener(
        'wheel',
        (e) => {
            e.preventDefault();
            setMins(Math.round(S.remaining / 60000) + wheelSteps(e), applySetting);
        },
        {passive: false},
    );
    g.addEventListener('dblclick', () => reset());
}

export function setupSpaceKey() {
    document.addEventListener('keydown', (e) => {
        cat.wake();
        if (e.code !== 'Space') return;
        const t = e.target;
        if (t && t.closest && t.closest('input, button, summary, select, textarea')) return;
        if (overlayShowing()) return;
        e.preventDefault();
        toggle();
    });
}
