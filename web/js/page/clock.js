// The desk clock's face: its drawing, its shown time and bar, and its ringing and falling over.

import {setAttr, setText, svgEl} from '../cat/svg.js';

import {cat} from './cat.js';

const CLOCK_LABEL =
    'Desk clock timer. Click to start or pause, drag around it to wind, double-click to reset.';

let clockEpoch = 0;
let ringTimer = 0;

export function clockEl() { return document.getElementById('tomato'); }

// Draws the clock showing `time` into the figure's empty `tomato` group, in its own units (x 1 to
// 55, y 253 to 287), moved to the right end of the desk.
export function drawClock(time) {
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
    text.textContent = time;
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

// The face shows `time` and a bar `frac` full.
export function showTime(time, frac) {
    setText(document.getElementById('clockText'), time);
    const bar = document.getElementById('clockBar');
    if (bar) setAttr(bar, 'width', (44 * frac).toFixed(2));
}
