// Touching the cat: pats with hearts and a purr, lifting it to carry the window, the cat's
// side of a swat, and the paw's tap on the desk clock.

import {hop} from './figure.js';
import {EYES_MID, forgetKeyGaze, gazeAtClock, setSwatLook} from './gaze.js';
import {catWrapEl, napping, oneShot, poke, setCat, wake} from './moods.js';
import {needs} from './needs.js';
import {pawToClock} from './paws.js';
import {sounds} from './sounds.js';

export const TAP_MS = 250;
const HEART_EVERY_MS = 380;
const LIFT_PX = 5;
const SWAT_CALM_MS = 1000;

let swatSide = 'reach';
// Each pattable element's way to end a press that lifted the cat.
const drops = new Set();
let swatCalmTimer = 0;

function hearts(x, y) {
    const heart = document.createElement('span');
    heart.className = 'heart';
    heart.textContent = '♥';
    heart.style.left = `${x}px`;
    heart.style.top = `${y - 10}px`;
    heart.style.setProperty('--dx', `${(Math.random() * 40 - 20).toFixed(1)}px`);
    document.body.appendChild(heart);
    setTimeout(() => heart.remove(), 1200);
}

// Pressing and holding pats; in the cat window, moving more than 5 px while pressed lifts the
// cat and the host carries the window.
export function makePattable(el, onStart, onEnd, onLift, filter) {
    let press = null;
    const stopHearts = () => {
        if (press && press.timer) clearInterval(press.timer);
        if (press) press.timer = 0;
    };
    el.addEventListener('pointerdown', (e) => {
        // A carry whose end never reached the page is over: the button was up in between.
        if (press && press.lifted) end();
        if (press || e.button !== 0) return;
        const pat = !filter || !!filter(e);
        if (!pat && !needs().desktop) return;
        e.preventDefault();
        try {
            el.setPointerCapture(e.pointerId);
        } catch {
            // The press goes on without capture.
        }
        press = {at: Date.now(), pat, lifted: false, timer: 0};
        press.from = {x: e.clientX, y: e.clientY};
        press.point = {x: e.clientX, y: e.clientY};
        if (!pat) return;
        onStart();
        hearts(press.point.x, press.point.y);
        press.timer = setInterval(() => {
            if (Date.now() - press.at > TAP_MS) sounds.purrStart();
            hearts(press.point.x, press.point.y);
        }, HEART_EVERY_MS);
    });
    el.addEventListener('pointermove', (e) => {
        if (!press) return;
        press.point = {x: e.clientX, y: e.clientY};
        if (!needs().desktop || !onLift || press.lifted) return;
        if (Math.hypot(e.clientX - press.from.x, e.clientY - press.from.y) <= LIFT_PX) return;
        press.lifted = true;
        document.documentElement.classList.add('carrying');
        stopHearts();
        sounds.purrStop();
        needs().post({type: 'drag', on: true});
        onLift();
    });
    function end() {
        if (!press) return;
        stopHearts();
        const {at, pat, lifted} = press;
        press = null;
        const held = Date.now() - at;
        if (lifted) {
            document.documentElement.classList.remove('carrying');
            needs().post({type: 'drag', on: false});
        }
        sounds.purrStop();
        if (pat || lifted) onEnd(held, lifted);
    }
    // A menu, a lost focus or a lost capture swallows the release: the press ends there.
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture', 'contextmenu'])
        el.addEventListener(type, end);
    addEventListener('blur', end);
    drops.add(() => {
        if (press && press.lifted) end();
    });
}

// The desktop has put the carried cat down: while it moved the window it kept the release, so
// the press that lifted the cat ends here.
export function dropped() {
    for (const drop of drops)
        drop();
}

// A press on a pattable part of the drawn cat pats it rather than clicking.
export function isPattablePress(e) {
    const t = e.target;
    return !!(t && t.closest && t.closest('.catLayer') && t.closest('.pattable'));
}

export function setupPat() {
    const wrap = catWrapEl();
    if (wrap) {
        makePattable(wrap,
                     () => {
                         if (napping()) {
                             oneShot('twitch', 300);
                             return;
                         }
                         wake();
                         setCat('sleep', false);
                         setCat('pat', true);
                     },
                     (held, lifted) => {
                         setCat('pat', false);
                         if (napping()) return;
                         if (!lifted && held < TAP_MS) sounds.meow(true);
                     },
                     () => setCat('pat', false), isPattablePress);
    }
    // The host starts a window drag on a lift; every release in the page ends it.
    if (needs().desktop)
        addEventListener('pointerup', () => needs().post({type: 'drag', on: false}));
}

function clearSwatGaze() { setSwatLook(null); }

function swatShake() {
    setSwatLook({x: EYES_MID.x, y: EYES_MID.y, front: true});
    oneShot('nono', 950);
    if (needs().soundOn()) sounds.noNo();
    swatCalmTimer = setTimeout(() => {
        setCat('angry', false);
        clearSwatGaze();
    }, SWAT_CALM_MS);
}

// A later swat or aim owns the anger and the gaze: the last shake's calming is called off.
function cancelSwatCalm() {
    clearTimeout(swatCalmTimer);
    swatCalmTimer = 0;
}

export function catSwat(stage) {
    cancelSwatCalm();
    wake();
    switch (stage) {
    case 'warn':
        setCat('angry', true);
        if (needs().soundOn()) sounds.meow(true);
        forgetKeyGaze();
        break;
    case 'leave':
        setCat(swatSide, true);
        break;
    case 'hit':
        sounds.hiss();
        break;
    case 'nono':
        swatShake();
        break;
    case 'back':
        setCat(swatSide, false);
        swatShake();
        break;
    default:
        for (const cls of ['angry', 'reach', 'reachL'])
            setCat(cls, false);
        clearSwatGaze();
    }
}

// Looks 300 units from between the eyes toward the target; the gaze follows at the next frame.
export function swatAim(dx, dy) {
    cancelSwatCalm();
    dx = Number(dx) || 0;
    dy = Number(dy) || 0;
    const d = Math.hypot(dx, dy) || 1;
    setSwatLook({x: EYES_MID.x + (dx / d) * 300, y: EYES_MID.y + (dy / d) * 300});
    swatSide = dx < 0 ? 'reachL' : 'reach';
}

export function catTapsTomato() {
    const now = performance.now();
    pawToClock(now + 650);
    gazeAtClock(now + 1000);
    hop('R', 10);
    const g = document.getElementById('tomato');
    if (g) {
        g.classList.remove('tapped');
        void g.getBoundingClientRect(); // restarts the squish
        g.classList.add('tapped');
    }
    poke();
}
