// The break overlay: the sleeping cat in its basket, the time left, ideas for the break and
// the two-step early end.

import {paintFurOf} from '../cat/rough.js';
import {sounds} from '../cat/sounds.js';
import {setText} from '../cat/svg.js';

import {cat} from './cat.js';
import {native} from './host.js';
import {settings} from './store.js';
import {complete, dur, left, S} from './timer.js';

const END_REVERT_MS = 6000;
const NOTE_IDLE = 'Press and hold the cat to pat it.';
// With a graphics card the sleeping cat, the chip's dot and the bar move by style animations.
// Painting in software they move in steps with the countdown, so that a break redraws a few small
// areas once a second instead of animating across the screen: the letters rise and fade through
// three places, one place behind the other, and the chip's dot dims, every second; the cat
// breathes in and out every other second (the body is the largest area to redraw) and flicks its
// tail for one second in five; the bar moves with the time.
const BREATH_BEATS = 2;
const FLICK_EVERY = 5;
const LETTER_STEPS = [
    {x: 3.5, y: -2, opacity: 1},
    {x: 7.7, y: -11.6, opacity: 0.6},
    {x: 11.9, y: -21.2, opacity: 0.2},
];

let endStage = 0;
let endStageTimer = 0;
let beat = 0;
let shownTime = '';
let paintedSize = '';

export function overlayEl() { return document.getElementById('overlay'); }

export function overlayShowing() {
    const ov = overlayEl();
    return !!ov && !ov.hidden;
}

export function setOverlayTime(time) { setText(document.getElementById('ovTime'), time); }

export function setOverlayBar(frac) {
    const bar = document.getElementById('ovBar');
    const width = `${(100 * frac).toFixed(2)}%`;
    if (bar && bar.style.width !== width) bar.style.width = width;
}

function setStyle(el, property, value) {
    if (el && el.style[property] !== value) el.style[property] = value;
}

const reducedMotion = () => matchMedia('(prefers-reduced-motion: reduce)').matches;

// The sleeping cat's pose at beat `n`; with reduced motion it rests, its letters all shown.
export function stepSleepingCat(n) {
    const moving = !reducedMotion();
    const breathIn = moving && Math.floor(n / BREATH_BEATS) % 2 === 1;
    setStyle(document.getElementById('lyBody'), 'transform', breathIn ? 'scale(1.01, 1.022)' : '');
    setStyle(document.getElementById('lyTail'), 'transform',
             moving && n % FLICK_EVERY === FLICK_EVERY - 1 ? 'rotate(-8deg)' : '');
    const dot = document.querySelector('#overlay .ov-dot');
    setStyle(dot, 'opacity', moving && n % 2 ? '0.35' : '');
    const letters = document.querySelectorAll('#zzz2 text');
    letters.forEach((letter, i) => {
        const step = LETTER_STEPS[(((n - i) % 3) + 3) % 3];
        setStyle(letter, 'transform', moving ? `translate(${step.x}px, ${step.y}px)` : '');
        setStyle(letter, 'opacity', moving ? String(step.opacity) : '');
    });
}

// Called by the redraw while the overlay shows: the bar and, painting in software, the sleeping
// cat move once, when the shown time changes.
export function overlayTick(frac, time) {
    if (time === shownTime) return;
    shownTime = time;
    setOverlayBar(frac);
    if (cat.paintsInSoftware()) stepSleepingCat(++beat);
}

function setEndStage(stage) {
    clearTimeout(endStageTimer);
    endStageTimer = 0;
    endStage = stage;
    const ov = overlayEl();
    ov.classList.toggle('oneeye', stage === 1);
    document.getElementById('endBreakBtn').textContent =
        stage === 1 ? 'End break anyway' : 'End break early';
    document.getElementById('ovNote').textContent =
        stage === 1 ? 'The cat opens one eye. Are you sure? You need this break.' : NOTE_IDLE;
    if (stage === 1) endStageTimer = setTimeout(() => setEndStage(0), END_REVERT_MS);
}

export function openOverlay() {
    const ov = overlayEl();
    if (!ov) return;
    setEndStage(0);
    const long = S.mode === 'long';
    document.getElementById('ovTitle').textContent = long ? 'Long break' : 'Break time';
    document.getElementById('ovText').textContent =
        long ? `You finished ${settings.every} focus sessions. The cat says you get a real rest.`
             : 'The cat is lying on your work. Stand up, stretch, drink some water.';
    ov.hidden = false;
    shownTime = document.getElementById('ovTime').textContent;
    setOverlayBar(Math.min(1, Math.max(0, left() / dur(S.mode))));
    if (cat.paintsInSoftware()) stepSleepingCat(beat);
    paintFurOf(document.getElementById('lyingCat'));
    const basket = document.getElementById('lyingWrap');
    basket.classList.remove('settle');
    void basket.getBoundingClientRect(); // restarts the entrance animation
    basket.classList.add('settle');
    setTimeout(() => document.getElementById('endBreakBtn').focus({preventScroll: true}), 50);
    paintedSize = '';
    tellPainted();
}

// The host shows the window it stretched for the break once the overlay has been drawn at the
// window's new size: the size of each first drawing is told, two frames later, when the drawing
// is on its way to the screen.
function tellPainted() {
    const size = `${innerWidth}x${innerHeight}`;
    if (!overlayShowing() || size === paintedSize) return;
    requestAnimationFrame(() => requestAnimationFrame(() => {
                              if (!overlayShowing() || size !== `${innerWidth}x${innerHeight}` ||
                                  size === paintedSize)
                                  return;
                              paintedSize = size;
                              native(
                                  {type: 'overlayPainted', width: innerWidth, height: innerHeight});
                          }));
}

export function closeOverlay() {
    const ov = overlayEl();
    if (!ov) return;
    clearTimeout(endStageTimer);
    endStageTimer = 0;
    ov.hidden = true;
}

function pressEndButton() {
    if (endStage === 0) {
        sounds.meow(true);
        setEndStage(1);
        return;
    }
    setEndStage(0);
    complete(true);
}

export function setupOverlay() {
    const ov = overlayEl();
    if (!ov) return;
    document.getElementById('endBreakBtn').addEventListener('click', pressEndButton);
    addEventListener('resize', tellPainted);
    // Every press on the lying cat is a pat; it is never lifted.
    cat.makePattable(document.getElementById('lyingWrap'),
                     () => {
                         ov.classList.add('ov-pat');
                         document.getElementById('ovNote').textContent = 'prrrr…';
                     },
                     (held) => {
                         ov.classList.remove('ov-pat');
                         document.getElementById('ovNote').textContent = NOTE_IDLE;
                         if (held < cat.TAP_MS) sounds.meow(true);
                     });
}
