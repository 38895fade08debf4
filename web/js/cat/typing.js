// Typing on the drawn keyboard: a key code lands on a drawn key, the paw on its side goes there,
// the key shows pressed and its caption pops up over it.

import {clamp, fixed} from './easing.js';
import {hop, PAWS} from './figure.js';
import {byId} from './figure_space.js';
import {gazeAtKey} from './gaze.js';
import {keyLabel, keys} from './keyboard.js';
import {catIs, napping, noteActivity, oneShot, wake} from './moods.js';
import {needs} from './needs.js';
import {setAttr, setText} from './svg.js';

const KEY_DOWN_MS = 190;
const ANY_KEYS = [
    'KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO',
    'KeyP', 'KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK',
    'KeyL', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM',
];

const ALIAS = {
    ArrowDown: 'ArrowUp',
    PageUp: 'ArrowUp',
    PageDown: 'ArrowUp',
    Escape: 'Backquote',
    IntlBackslash: 'Backquote',
    Delete: 'Backspace',
    Insert: 'Backspace',
    NumpadEnter: 'Enter',
    ControlRight: 'ControlLeft',
    F10: 'Digit0',
    F11: 'Minus',
    NumpadSubtract: 'Minus',
    F12: 'Equal',
    NumpadAdd: 'Equal',
    NumpadEqual: 'Equal',
    NumpadMultiply: 'Digit8',
    NumpadDivide: 'Slash',
    IntlRo: 'Slash',
    NumpadDecimal: 'Period',
    Home: 'ArrowLeft',
    End: 'ArrowRight',
    IntlYen: 'Backslash',
};
for (let i = 1; i <= 9; i++)
    ALIAS['F' + i] = 'Digit' + i;
for (let i = 0; i <= 9; i++)
    ALIAS['Numpad' + i] = 'Digit' + i;

let lastTyping = -1e9;
let popT = -1e9;
// Pressed-key copies shown, by code: {copy, until, timer}. Painting in software, the presses and
// the caption wait for the next frame, which puts them on the page with its other changes: the
// keys pressed since the last frame, each once (a later press of the same key shows the same
// copy), and the last caption. A hidden window draws no frame, however many keys come.
const keyCopies = {};
const pressQueue = new Map();
let captionQueue = null;
const keyTransforms = {};

// When a key last moved a paw (the page's monotonic clock).
export function typedAt() { return lastTyping; }

// The key's transform within its layer, from its own group up to the layer.
function keyTransform(key) {
    if (keyTransforms[key.code] === undefined) {
        const parts = [];
        for (let el = key.el; el && !el.classList.contains('catLayer'); el = el.parentNode) {
            const t = el.getAttribute('transform');
            if (t) parts.unshift(t);
        }
        keyTransforms[key.code] = parts.join(' ');
    }
    return keyTransforms[key.code];
}

function liftKey(code) {
    const shown = keyCopies[code];
    if (!shown) return;
    clearTimeout(shown.timer);
    shown.copy.remove();
    delete keyCopies[code];
}

// Shows the key pressed until `until`; a timer lifts it when `timed` (with a graphics
// card), else the frame at that time does.
function showPressed(key, until, timed) {
    const hi = byId('keyHi');
    if (!hi) return;
    liftKey(key.code);
    const copy = key.el.cloneNode(true);
    copy.classList.add('down');
    copy.setAttribute('transform', keyTransform(key));
    hi.appendChild(copy);
    const timer = timed ? setTimeout(() => liftKey(key.code), until - performance.now()) : 0;
    keyCopies[key.code] = {copy, until, timer};
}

// Painting in software, when the next pressed key is to be lifted; its frame must come then.
export function nextKeyLift() {
    let next = Infinity;
    for (const shown of Object.values(keyCopies))
        if (!shown.timer) next = Math.min(next, shown.until);
    return next;
}

// Painting in software, puts the presses since the last frame on the page, each shown for
// KEY_DOWN_MS from this frame's place `slot`, and lifts those whose time is up.
function drawKeys(now, slot) {
    for (const [code, shown] of Object.entries(keyCopies))
        if (!shown.timer && slot >= shown.until - 4) liftKey(code);
    for (const key of pressQueue.values())
        showPressed(key, slot + KEY_DOWN_MS, false);
    pressQueue.clear();
    if (captionQueue) {
        showCaption(captionQueue);
        popT = now;
    }
    captionQueue = null;
}

// One frame's step of the keys and the caption, which fades out after a while.
export function drawTyping(now, slot) {
    drawKeys(now, slot);
    const pop = clamp(1 - (now - popT - 450) / 250, 0, 1);
    const keyPop = byId('keyPop');
    if (keyPop) setAttr(keyPop, 'opacity', fixed(pop, 2));
}

// The same strange code always lands on the same letter.
function anyKey(code) {
    let h = 0;
    for (let i = 0; i < code.length; i++)
        h = (Math.imul(h, 31) + code.charCodeAt(i)) >>> 0;
    return ANY_KEYS[h % ANY_KEYS.length];
}

function drawnKey(code) {
    const aliased = Object.hasOwn(ALIAS, code) ? ALIAS[code] : code;
    const name = Object.hasOwn(keys, aliased) ? aliased : anyKey(aliased);
    const key = keys[name];
    return key ? {code: name, x: key.x, y: key.y, el: key.el} : null;
}

export function catKey(code) {
    code = String(code);
    if (napping()) {
        if (!catIs('twitch')) oneShot('twitch', 300);
        return;
    }
    if (needs().desktop && needs().soundOn() && needs().keyClicks())
        needs().post({type: 'keyboardSound'});
    const caption = keyLabel(code);
    const key = drawnKey(code);
    const now = performance.now();
    if (key) {
        const side = key.x < 160 ? 'L' : 'R';
        const paw = PAWS[side];
        lastTyping = now;
        paw.tx = key.x;
        paw.ty = key.y + 1.5;
        hop(side, 8 + Math.min(10, 0.25 * Math.hypot(paw.x - key.x, paw.y - key.y)));
        paw.last = now;
        gazeAtKey(key, now + 600);
        const shown = needs().keypop() ? {caption, key, side} : null;
        if (needs().softwarePaint) {
            pressQueue.delete(key.code); // the copies go on the page in the order last pressed
            pressQueue.set(key.code, key);
            if (shown) captionQueue = shown;
        } else {
            showPressed(key, now + KEY_DOWN_MS, true);
            if (shown) {
                showCaption(shown);
                popT = now;
            }
        }
    }
    if (catIs('sleep'))
        wake();
    else
        noteActivity();
}

function showCaption({caption, key, side}) {
    const text = byId('keyPopText'), box = byId('keyPopBox'), pop = byId('keyPop');
    if (!text || !box || !pop) return;
    setText(text, caption);
    const w = Math.max(20, 6.6 * caption.length + 10);
    setAttr(box, 'width', fixed(w, 1));
    setAttr(box, 'x', fixed(-w / 2, 1));
    const x = side === 'L' ? key.x - 20 : key.x + 20;
    setAttr(pop, 'transform', `translate(${fixed(x, 1)} ${fixed(key.y - 24, 1)})`);
}

// Pressing a drawn key with the mouse types it.
export function setupKeyPresses() {
    for (const key of Object.values(keys)) {
        key.el.addEventListener('pointerdown', (e) => {
            if (e.button !== 0) return;
            e.stopPropagation();
            e.preventDefault();
            catKey(key.el.getAttribute('data-code'));
        });
    }
}
