// The cat's moods: classes on the cat container that the timer, the clock, pats and swats
// switch, and the calls that keep the frame loop running while something happens.

import {askFrame} from './frame_request.js';
import {needs} from './needs.js';

// Moods that move nothing the frame loop draws.
const QUIET_MOODS = ['blink', 'still'];

let busyEnd = 0;
let lookEnd = 0;
// Wall-clock time of the user's last pointer report, key, click or scroll, for napping.
let activityAt = Date.now();
let blinkTimer = 0;
let twitchTimer = 0;
let flicking = 0;
const FLICK_WAIT_MS = 1000;
let flicksDue = [];
let flickWait = 0;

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

export function noteActivity() { activityAt = Date.now(); }

// The idle blink and ear twitch do not wake the frame loop, so a cat that only sits stays
// without frames. They snap rather than ease (class `flick`): in a software-rendered web view
// every eased change costs many repaints, and these come every few seconds for hours. After
// `ms` the end too waits for the next moment the picture changes anyway (see `whenDrawn`).
export function idleFlick(cls, ms) {
    flicking += 1;
    markMood('flick', true);
    markMood(cls, true);
    const stop = () => {
        markMood(cls, false);
        flicking -= 1;
        if (flicking) return;
        void getComputedStyle(catWrapEl()).transform; // settles the snap back before easing returns
        markMood('flick', false);
    };
    setTimeout(() => whenDrawn(stop), ms);
}

// An idle blink or twitch starts and ends at the next moment the picture changes anyway, a frame
// of the cat's or the page's beat (the desk clock's tick), waiting at most FLICK_WAIT_MS: a
// repaint costs the web view about as much whatever it holds, so one that comes on its own
// nearly doubles what a cat sitting beside a running clock costs. Beside a running clock a blink
// so lasts a second, a slow blink; while the cat's frames run, at most until the next one.
function whenDrawn(flick) {
    flicksDue.push(flick);
    if (!flickWait) flickWait = setTimeout(beat, FLICK_WAIT_MS);
}

// Starts the idle flicks that wait: called by the frame loop and by the page's beat.
export function beat() {
    clearTimeout(flickWait);
    flickWait = 0;
    const due = flicksDue;
    flicksDue = [];
    for (const flick of due)
        flick();
}

function scheduleBlink() {
    blinkTimer = setTimeout(() => {
        whenDrawn(() => {
            const shades = document.documentElement.classList.contains('wear-shades');
            if (!catIs('sleep') && !shades) idleFlick('blink', 140);
        });
        scheduleBlink();
    }, 2400 + Math.random() * 4000);
}

function scheduleTwitch() {
    twitchTimer = setTimeout(() => {
        whenDrawn(() => idleFlick('twitch', 220));
        scheduleTwitch();
    }, 6000 + Math.random() * 9000);
}

export function startBlinks() {
    clearTimeout(blinkTimer);
    clearTimeout(twitchTimer);
    scheduleBlink();
    scheduleTwitch();
}
