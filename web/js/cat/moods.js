// The cat's moods: classes on the cat container that the timer, the clock, pats and swats
// switch, and the calls that keep the frame loop running while something happens.

import {askFrame} from './frame_request.js';
import {needs} from './needs.js';

// Moods that move nothing the frame loop draws.
const QUIET_MOODS = ['blink', 'still'];

let busyEnd = 0;
let lookEnd = 0;
// When the user last moved the pointer, pressed a key, clicked or scrolled, on the clock the page
// naps the cat by (which reads as the wall clock when the page loads).
let activityAt = Date.now();
let blinkTimer = 0;
let twitchTimer = 0;
let flicking = 0;
const BLINK_MS = 140;
const TWITCH_MS = 220;

// Until when (the page's monotonic clock) something happens and the frames keep coming.
export function busyUntil() { return busyEnd; }

// Until when the pointer moves and the eyes follow it at the busy rhythm.
export function lookUntil() { return lookEnd; }

export function lastActivity() { return activityAt; }

export function catWrapEl() { return document.getElementById('catWrap'); }

export function catIs(cls) {
    const wrap = catWrapEl();
    return !!wrap && wrap.classList.contains(cls);
}

function markMood(cls, on) {
    const wrap = catWrapEl();
    if (wrap) wrap.classList.toggle(cls, !!on);
}

// Moods move the head and paws, so every mood but a blink asks for frames for a while.
export function setCat(cls, on) {
    markMood(cls, on);
    if (QUIET_MOODS.includes(cls)) return;
    busyEnd = Math.max(busyEnd, performance.now() + 1500);
    askFrame(0);
}

// A second one-shot of the same class is cut short by the first one's timer.
export function oneShot(cls, ms) {
    setCat(cls, true);
    setTimeout(() => setCat(cls, false), ms);
}

export function napping() { return needs().breakRunning() && catIs('sleep'); }

export function poke() {
    const now = performance.now();
    const busy = now < busyEnd;
    busyEnd = now + 2500;
    if (!busy) askFrame(0);
}

export function pokeLook() {
    const now = performance.now();
    const looking = now < lookEnd;
    lookEnd = now + 1200;
    if (!looking) askFrame(0);
}

export function wake(mouseOnly) {
    if (!mouseOnly) poke();
    noteActivity();
    if (catIs('sleep') && !needs().breakRunning()) setCat('sleep', false);
}

export function noteActivity() { activityAt = needs().now(); }

// An idle blink or ear twitch, a one-shot of `ms`. Painting in software it snaps in and out
// (class `flick`) rather than easing: every eased change repaints at each screen refresh for its
// whole length, and these come every few seconds for hours.
export function idleFlick(cls, ms) {
    const snap = needs().softwarePaint;
    if (snap) {
        flicking += 1;
        markMood('flick', true);
    }
    setCat(cls, true);
    setTimeout(() => {
        setCat(cls, false);
        if (!snap) return;
        flicking -= 1;
        if (flicking) return;
        void getComputedStyle(catWrapEl()).transform; // settles the snap back before easing returns
        markMood('flick', false);
    }, ms);
}

function scheduleBlink() {
    blinkTimer = setTimeout(() => {
        const shades = document.documentElement.classList.contains('wear-shades');
        if (!catIs('sleep') && !shades) idleFlick('blink', BLINK_MS);
        scheduleBlink();
    }, 2400 + Math.random() * 4000);
}

function scheduleTwitch() {
    twitchTimer = setTimeout(() => {
        idleFlick('twitch', TWITCH_MS);
        scheduleTwitch();
    }, 6000 + Math.random() * 9000);
}

export function startBlinks() {
    clearTimeout(blinkTimer);
    clearTimeout(twitchTimer);
    scheduleBlink();
    scheduleTwitch();
}
