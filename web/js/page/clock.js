// The desk clock: its drawing, the redraw of the timer's display, the `state` report to the
// host, and the clock's input (click, wind by drag or wheel, double-click, Space).

import {sounds} from '../cat/sounds.js';
import {svgEl} from '../cat/svg.js';

import {cat} from './cat.js';
import {DESKTOP, native} from './host.js';
import {closeOverlay, openOverlay, overlayShowing, overlayTick} from './overlay.js';
import {applySetting, SETTING_BOUNDS, settings} from './store.js';
import {dur, left, lengthKey, pause, reset, S, start, toggle} from './timer.js';

const CLOCK_LABEL =
    'Desk clock timer. Click to start or pause, drag around it to wind, double-click to reset.';
const WHEEL_STEP = 12;
const DRAG_STEP_PX = 8;

let wind = null;
let wheelAcc = 0;
let lastState = '';
let clockEpoch = 0;
let ringTimer = 0;

function clockEl() { return document.getElementById('tomato'); }

// Draws the clock into the figure's empty `tomato` group, in its own units (x 1 to 55,
// y 253 to 287), moved to the right end of the desk.
export function drawClock() {
    const g = clockEl();
    if (!g || g.childElementCount) return;
    g.setAttribute('transform', 'translate(262 0)');
    g.setAttribute('role', 'button');
    g.setAttribute('aria-label', CLOCK_LABEL);
    const defs = svgEl('defs', {}, g);
    const grad = svgEl('linearGradient', {id: 'gClockBody', x1: 0, y1: 0, x2: 0, y2: 1}, defs);
    svgEl('stop', {offset: 0, 'stop-color': '#FBF6EC'}, grad);
    svgEl('stop', {offset: 1, 'stop-color': '#E7DDCB'}, grad);
    svgEl('ellipse', {
        class: 'clock-shadow',
        cx: 28,
        cy: 290,
        rx: 30,
        ry: 10.6,
        fill: 'url(#gSoftShadow)',
        opacity: 0.22,
    },
          g);
    const body = svgEl('g', {id: 'tomatoBody'}, g);
    svgEl('rect', {
        x: 1,
        y: 253,
        width: 54,
        height: 34,
        rx: 7,
        fill: 'url(#gClockBody)',
        stroke: '#BFB3A0',
        'stroke-width': 0.8,
    },
          body);
    svgEl('path', {
        d: 'M8 254.7 H48',
        stroke: '#FFFFFF',
        'stroke-width': 1.2,
        'stroke-linecap': 'round',
        opacity: 0.9,
        fill: 'none',
    },
          body);
    svgEl('rect', {
        x: 6,
        y: 258,
        width: 44,
        height: 18,
        rx: 3,
        fill: '#B9C4A4',
        stroke: '#8E9A7C',
        'stroke-width': 0.8,
    },
          body);
    const text = svgEl('text', {
        id: 'clockText',
        class: 'clock-text',
        x: 28,
        y: 267.4,
        'text-anchor': 'middle',
        'dominant-baseline': 'central',
    },
                       body);
    text.textContent = fmt(left());
    svgEl('rect', {x: 6, y: 279.5, width: 44, height: 3, rx: 1.5, fill: '#DCD2C0'}, body);
    svgEl('rect', {id: 'clockBar', x: 6, y: 279.5, width: 44, height: 3, rx: 1.5, fill: '#E2553E'},
          body);
    svgEl('circle', {cx: 47, cy: 253, r: 2, fill: '#E2553E'}, body);
}

export function clockStand() {
    clockEpoch += 1;
    clearTimeout(ringTimer);
    const g = clockEl();
    if (g) g.classList.remove('ringing', 'knocked');
}

// Rings now; after `ms` it stops ringing and falls over, unless the clock was stood up again
// (a reset, a mode switch or the break's end) in between.
export function clockRing(ms) {
    const g = clockEl();
    if (g) g.classList.add('ringing');
    const epoch = clockEpoch;
    ringTimer = setTimeout(() => {
        if (g) g.classList.remove('ringing');
        if (epoch !== clockEpoch) return;
        if (g) g.classList.add('knocked');
        cat.reachForClock();
    }, ms);
}

export function fmt(ms) {
    const s = Math.max(0, Math.ceil(ms / 1000));
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

function setTextIfChanged(el, text) {
    if (el && el.textContent !== text) el.textContent = text;
}

export function render() {
    const ms = left();
    const full = dur(S.mode);
    const frac = Math.min(1, Math.max(0, ms / full));
    const time = fmt(ms);
    setTextIfChanged(document.getElementById('clockText'), time);
    const bar = document.getElementById('clockBar');
    const barWidth = (44 * frac).toFixed(2);
    if (bar && bar.getAttribute('width') !== barWidth) bar.setAttribute('width', barWidth);
    const wantOverlay = S.mode !== 'focus' && S.running && settings.takeover;
    // The hidden overlay's time is filled in when it opens, not at every tick.
    if (wantOverlay || overlayShowing()) setTextIfChanged(document.getElementById('ovTime'), time);
    if (overlayShowing()) overlayTick(frac, time);

    // The host titles the cat window itself and never reads the page's title, so there the
    // title is not rewritten every second.
    if (!DESKTOP) {
        const shown = S.running || ms !== full;
        const title =
            shown ? `${time} ${S.mode === 'focus' ? 'Focus' : 'Break'} · Quillory` : 'Quillory';
        if (document.title !== title) document.title = title;
    }

    if (wantOverlay && !overlayShowing()) {
        native({type: 'expand'});
        document.documentElement.classList.add('expanded');
        openOverlay();
    } else if (!wantOverlay && overlayShowing()) {
        closeOverlay();
        document.documentElement.classList.remove('expanded');
        native({type: 'compact'});
    }

    if (DESKTOP) {
        const fresh = !S.running && ms === full;
        const msg = {type: 'state', time, mode: S.mode, running: S.running, fresh, settings};
        const text = JSON.stringify(msg);
        if (text !== lastState) {
            lastState = text;
            native(msg);
        }
    }
}

function roundHalfUp(x) { return Math.floor(x + 0.5); }

function setMins(mins) {
    const [lo, hi] = SETTING_BOUNDS[lengthKey(S.mode)];
    const target = Math.min(hi, Math.max(lo, mins));
    if (target === Math.round(S.remaining / 60000)) return;
    if (S.running) pause();
    sounds.tick();
    cat.gazeAtClock(900, 3);
    applySetting(lengthKey(S.mode), target);
    render();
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

export function setupClockInput() {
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
        if (wind.moved) setMins(wind.startMin + roundHalfUp(dy / DRAG_STEP_PX));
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
            setMins(Math.round(S.remaining / 60000) + wheelSteps(e));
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
