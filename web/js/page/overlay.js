// The break overlay: the sleeping cat in its basket, the time left, ideas for the break and
// the two-step early end.

import {breathAt, EASE_IN_OUT, FLICK_TURNS, flickAt, keyframes, letterAt} from '../cat/curves.js';
import {paintFurOf} from '../cat/rough.js';
import {sounds} from '../cat/sounds.js';
import {setText} from '../cat/svg.js';

import {cat} from './cat.js';
import {endKeysOpened, watchEndKeys} from './end_keys.js';
import {native} from './host.js';
import {settings} from './store.js';
import {complete, dur, left, S} from './timer.js';

const END_REVERT_MS = 6000;
const NOTE_IDLE = 'Press and hold the cat to pat it.';
// With a graphics card the sleeping cat, the chip's dot and the bar move by style animations
// (cat.css, page.css). Painting in software they step instead, so that a break redraws a few
// small areas once a second rather than animating across the screen: each step samples the
// animations' own curves as they stand since the overlay opened, with the countdown's beat, and the
// tail also at each turn of its flick, which is over within one beat; the bar moves with the time.
const BREATH_MS = 4200;
const FLICK_MS = 5000;
const PULSE_MS = 2400;
const pulse = keyframes([[0, 1], [0.5, 0.35], [1, 1]], EASE_IN_OUT);

let endStage = 0;
let endStageTimer = 0;
let openedAt = 0;
let turnTimer = 0;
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

// The sleeping cat's tail `ms` after the overlay opened; the next turn of its flick steps it again.
function stepTail(ms) {
    clearTimeout(turnTimer);
    turnTimer = 0;
    if (reducedMotion()) {
        setStyle(document.getElementById('lyTail'), 'transform', '');
        return;
    }
    setStyle(document.getElementById('lyTail'), 'transform', flickAt(ms / FLICK_MS));
    const round = Math.floor(ms / FLICK_MS) * FLICK_MS;
    const turn = FLICK_TURNS.map((at) => round + at * FLICK_MS).find((at) => at > ms);
    turnTimer = setTimeout(() => stepTail(performance.now() - openedAt), turn - ms);
}

// The sleeping cat, its letters and the chip's dot as their animations stand `ms` after the
// overlay opened; with reduced motion they rest, the letters all shown.
function stepSleepingCat(ms) {
    const moving = !reducedMotion();
    setStyle(document.getElementById('lyBody'), 'transform',
             moving ? breathAt(ms / BREATH_MS) : '');
    stepTail(ms);
    setStyle(document.querySelector('#overlay .ov-dot'), 'opacity',
             moving ? pulse(ms / PULSE_MS).toFixed(2) : '');
    document.querySelectorAll('#zzz2 text').forEach((letter, i) => {
        const at = moving ? letterAt(ms, i) : {transform: '', opacity: ''};
        setStyle(letter, 'transform', at.transform);
        setStyle(letter, 'opacity', at.opacity);
    });
}

// Called by the redraw while the overlay shows: the bar and, painting in software, the sleeping
// cat move once, when the shown time changes.
export function overlayTick(frac, time) {
    if (time === shownTime) return;
    shownTime = time;
    setOverlayBar(frac);
    if (cat.paintsInSoftware()) stepSleepingCat(performance.now() - openedAt);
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
    endKeysOpened();
    shownTime = document.getElementById('ovTime').textContent;
    setOverlayBar(Math.min(1, Math.max(0, left() / dur(S.mode))));
    openedAt = performance.now();
    if (cat.paintsInSoftware()) stepSleepingCat(0);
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
    clearTimeout(turnTimer);
    turnTimer = 0;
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
    const button = document.getElementById('endBreakBtn');
    button.addEventListener('click', pressEndButton);
    watchEndKeys(button, () => {
        if (overlayShowing()) pressEndButton();
    });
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
