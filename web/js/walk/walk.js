// The reach overlay: one stroke, the cat's arm, stretches from the cat to the distracting tab,
// taps it, holds and returns, reporting each stage to the host. Runs once at load; the host
// hands over a reach with WALK.go, which draws the arm at rest over the cat's own, and starts it
// with WALK.shown once the overlay has put that drawing on screen.

import {armShape, armStart, ease, PAW_OUTLINE, TOE_LINES} from '../cat/arm.js';

const arm = document.getElementById('arm');
const limb = document.getElementById('limb');
const paw = document.getElementById('paw');
document.getElementById('pad').setAttribute('d', PAW_OUTLINE);
document.getElementById('toes').setAttribute('d', TOE_LINES);

// Kept between frames; set only by a call whose kit places the cat.
let K = 1;
let A = null;
// The reach handed over and drawn at rest, until the host says that drawing shows.
let reach = null;

function post(type) {
    try {
        window.webkit.messageHandlers.walk.postMessage({type});
    } catch {
        console.log('walk', type);
    }
}

// What the arm last drew: a frame that would draw the same (the hold, the pause) changes nothing,
// so the overlay repaints nothing then.
let drawn = '';

function drawArm(s, t, ext, press = 0) {
    const shape = armShape(s, t, A || s, K, ext, press);
    const key = `${shape.d}|${shape.width}|${shape.transform}`;
    if (key === drawn) return;
    drawn = key;
    limb.setAttribute('d', shape.d);
    limb.setAttribute('stroke-width', shape.width);
    paw.setAttribute('transform', shape.transform);
}

// Runs the steps one after another on animation frames; a late frame finishes every step it
// jumped over, in order, each drawn at its end.
function play(steps) {
    let index = 0;
    let start = performance.now();
    const frame = (now) => {
        while (index < steps.length) {
            const step = steps[index];
            const u = step.duration > 0 ? (now - start) / (step.duration * 1000) : 1;
            if (u < 1) {
                step.draw(Math.max(0, u));
                requestAnimationFrame(frame);
                return;
            }
            step.draw(1);
            if (step.end) step.end();
            start += step.duration * 1000;
            index += 1;
        }
    };
    requestAnimationFrame(frame);
}

function go(payload) {
    const p = payload || {};
    const F = typeof p.fast === 'number' ? p.fast : p.fast ? 0.4 : 1;
    const kit = p.kit || null;
    document.documentElement.setAttribute('style', (kit && kit.vars) || '');
    const t = p.target;
    let s = {x: p.from.x, y: p.from.y};
    const start = armStart(kit, p.win, t);
    if (start) {
        K = start.K;
        s = start.s;
        A = start.a;
    }
    const hold = p.gentle ? 1.4 * F : 0.25 * F;
    let hit = false;

    drawArm(s, t, 0);
    arm.setAttribute('opacity', '1');
    reach = () => {
        post('left');
        play([
            {duration: 0.62 * F, draw: (u) => drawArm(s, t, ease(u))},
            {
                duration: 0.12 * Math.min(1, 1.75 * F),
                draw: (u) => drawArm(s, t, 1, Math.sin(Math.PI * u)),
                end: () => {
                    if (hit) return;
                    hit = true;
                    post('hit');
                },
            },
            {duration: hold, draw: () => drawArm(s, t, 1)},
            {
                duration: 0.5 * F,
                draw: (u) => drawArm(s, t, 1 - ease(u)),
                end: () => {
                    arm.setAttribute('opacity', '0');
                    post('back');
                },
            },
            {duration: p.fast ? 0.25 * F : 1.0, draw: () => {}, end: () => post('done')},
        ]);
    };
}

// The host has seen the arm at rest on screen. The reach's clock starts only now: on a busy
// machine the overlay may come to the screen long after the page drew it, and a clock started
// before would tap, and have the tab closed, with no arm seen. Once per reach.
function shown() {
    const start = reach;
    reach = null;
    if (start) start();
}

window.WALK = {
    go,
    shown
};
