// The cat page's start, run once at load, and its interface to the host, `WT`.

import {catHooks, startCat} from './cat/cat.js';
import {keepCat} from './page/cat.js';
import {drawClock, fmt, render, setupClockInput, setupSpaceKey, winding} from './page/clock.js';
import {setupForm} from './page/form.js';
import {DESKTOP, native} from './page/host.js';
import {accessory, wearCoat, wearStoredAccessories, wearStoredCoat} from './page/look.js';
import {overlayEl, setupOverlay} from './page/overlay.js';
import {applySetting, loadStore, pastDays, settings, today} from './page/store.js';
import {
    breakRunning,
    dur,
    left,
    reset,
    S,
    setMode,
    skip,
    tickMain,
    toggle,
    watchVisibility
} from './page/timer.js';

function startPage() {
    if (DESKTOP) document.documentElement.classList.add('desktop');
    loadStore();
    const cat = startCat({
        desktop: DESKTOP,
        post: native,
        soundOn: () => settings.sound,
        // The host answers a key's `keyboardSound` by asking its player (`__kb`, put into this
        // window before the page) for a click; while the player holds none, the answer would play
        // nothing and the round trip only costs both sides a message for every key.
        keyClicks: () => !window.__kb || window.__kb.bufs.length > 0,
        keypop: () => settings.keypop,
        breakRunning,
        winding,
    });
    keepCat(cat);
    drawClock();
    wearStoredAccessories();
    setupClockInput();
    setupOverlay();
    setupSpaceKey();
    setupForm();
    window.WT = {
        toggle,
        reset,
        skip,
        mode(m) {
            setMode(m);
            cat.setCat('sleep', false);
        },
        set: applySetting,
        coat: wearCoat,
        accessory,
        look: cat.look,
        key: cat.key,
        keys: cat.keys,
        click: cat.click,
        scroll: cat.scroll,
        swat: cat.swat,
        swatAim: cat.swatAim,
        walkKit: cat.walkKit,
    };
    watchVisibility();
    tickMain();
    cat.pawCursors();
    wearStoredCoat();
    S.remaining = dur('focus');
    render();
    cat.startBlinks();
}

startPage();

// The page's inside, for the page tests and the benchmarks only.
const hooks = {
    S,
    left,
    fmt,
    render,
    setMode,
    drawClock,
    setupClockInput,
    overlayEl,
    winding
};
window.__hooks = Object.defineProperties(hooks, {
    ...Object.getOwnPropertyDescriptors(catHooks),
    settings: {get: () => settings, enumerable: true},
    today: {get: () => today, enumerable: true},
    pastDays: {get: () => pastDays, enumerable: true},
});
