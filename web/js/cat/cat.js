// The cat: its figure, hand-drawn look, keyboard and layers, behaviour, moods, pats, coats and
// accessories, started once into the page's `catWrap` (made when missing) by `startCat`. The page
// holding it hands it what it needs (see needs.js) and drives it through the object returned.

import {mountAccessories} from './accessories.js';
import {catLook, setupBehaviour} from './behaviour.js';
import {
    ACCESSORIES,
    ACCESSORY_SLOTS,
    applyCoat,
    coatList,
    COATS,
    currentAccessory,
    setupCoats,
    swatchSecond,
    wear
} from './coats.js';
import {hop, mountFigure, PAWS, walkKit} from './figure.js';
import {gazeAtClock} from './gaze.js';
import {buildKeyboard, pawCursors, splitLayers} from './keyboard.js';
import {catIs, lastActivity, oneShot, poke, setCat, startBlinks, wake} from './moods.js';
import {handNeeds, needs} from './needs.js';
import {catSwat, catTapsTomato, makePattable, setupPat, swatAim, TAP_MS} from './pat.js';
import {catClick, catScroll} from './paws.js';
import {poseBeat} from './pose.js';
import {handDrawn} from './rough.js';
import {catKey} from './typing.js';

// Runs the cat's start once: figure, keyboard, hand-drawn pass, layers, behaviour, pats and the
// coat list. The paw cursors and the blinks come later in the page's start, by their calls.
export function startCat(given) {
    handNeeds(given);
    // The style animations that painting in software steps instead stay off (moods.css).
    document.documentElement.classList.toggle('paint-software', needs().softwarePaint);
    mountFigure();
    mountAccessories();
    buildKeyboard();
    handDrawn();
    splitLayers();
    setupBehaviour();
    setupPat();
    setupCoats();
    return cat;
}

const cat = {
    // Input, as the host relays it or the page's own events give it.
    key(code) {
        poke();
        catKey(code);
    },
    // The keys the host hands over together (those that came before its main loop's turn), oldest
    // first, each as `key` takes it.
    keys(names) {
        if (!Array.isArray(names)) return;
        for (const name of names)
            cat.key(name);
    },
    click(btn) {
        catClick(btn);
        wake();
    },
    scroll(dir) {
        catScroll(dir);
        wake();
    },
    look: catLook,
    swat: catSwat,
    swatAim,
    walkKit,

    // Moods, for the timer, the clock and the overlay.
    setCat,
    oneShot,
    wake,
    poke,
    catIs,
    lastActivity,
    startBlinks,
    // The page's picture is about to change anyway (the desk clock ticks): painting in software,
    // the breathing, the tail and the sleeping letters step with it.
    beat: poseBeat,
    // Whether the page is painted in software, so what moves steps rather than runs.
    paintsInSoftware: () => needs().softwarePaint,
    pawCursors,

    // The look: each returns what was applied.
    coat: applyCoat,
    wear,
    currentAccessory,
    coatList,
    COATS,
    ACCESSORIES,
    ACCESSORY_SLOTS,
    swatchSecond,

    // The desk clock, drawn into the figure's `tomato` by the page.
    catTapsTomato,
    // The eyes go to the clock for `ms`; a minute step also lifts the right paw by `lift`.
    gazeAtClock(ms, lift) {
        gazeAtClock(performance.now() + ms);
        if (lift) hop('R', lift);
        poke();
    },
    // The clock fell over: the right paw reaches after it.
    reachForClock() {
        Object.assign(PAWS.R, {tx: 276, ty: 262, last: performance.now()});
        hop('R', 14);
        poke();
    },

    // Any element patted like the cat (the break overlay's sleeping cat): never lifted.
    makePattable: (el, onStart, onEnd) => makePattable(el, onStart, onEnd),
    TAP_MS,
};
