// The break overlay: the sleeping cat in its basket, the time left, ideas for the break and
// the two-step early end.

import {sounds} from '../cat/sounds.js';

import {cat} from './cat.js';
import {settings} from './store.js';
import {complete, dur, left, S} from './timer.js';

const END_REVERT_MS = 6000;
const NOTE_IDLE = 'Press and hold the cat to pat it.';

let endStage = 0;
let endStageTimer = 0;

export function overlayEl() { return document.getElementById('overlay'); }

export function overlayShowing() {
    const ov = overlayEl();
    return !!ov && !ov.hidden;
}

export function setOverlayBar(frac) {
    const bar = document.getElementById('ovBar');
    const width = `${(100 * frac).toFixed(2)}%`;
    if (bar && bar.style.width !== width) bar.style.width = width;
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
    setOverlayBar(Math.min(1, Math.max(0, left() / dur(S.mode))));
    const basket = document.getElementById('lyingWrap');
    basket.classList.remove('settle');
    void basket.getBoundingClientRect(); // restarts the entrance animation
    basket.classList.add('settle');
    setTimeout(() => document.getElementById('endBreakBtn').focus({preventScroll: true}), 50);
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
