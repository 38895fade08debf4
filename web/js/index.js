// The cat page's start, run once at load, and its interface to the host, `WT`.

import {startCat} from './cat/cat.js';
import {dropped} from './cat/pat.js';
import {keepCat} from './page/cat.js';
import {drawClock} from './page/clock.js';
import {setupClockInput, setupSpaceKey, winding} from './page/clock_input.js';
import {fmt} from './page/countdown.js';
import {keyRelayed} from './page/end_keys.js';
import {markLook, setupForm} from './page/form.js';
import {DESKTOP, native, paintedByGpu} from './page/host.js';
import {putOnCoat, wearStoredAccessories} from './page/look.js';
import {setupOverlay} from './page/overlay.js';
import {loadStore, settings} from './page/store.js';
import {
    breakRunning,
    left,
    reset,
    setMode,
    skip,
    startTimer,
    tickMain,
    timerNow,
    toggle,
    watchVisibility
} from './page/timer.js';
import {accessory, applySetting, render, wearCoat} from './page/view.js';

function startPage() {
    if (DESKTOP) document.documentElement.classList.add('desktop');
    loadStore();
    startTimer(render);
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
        // Only a host that says the page is painted by a graphics card gets the full frame rate.
        softwarePaint: !paintedByGpu(),
        now: timerNow,
    });
    keepCat(cat);
    drawClock(fmt(left()));
    wearStoredAccessories();
    setupClockInput(applySetting);
    setupOverlay();
    setupSpaceKey();
    setupForm({applySetting, wearCoat, accessory});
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
        key(code) {
            keyRelayed();
            cat.key(code);
        },
        keys(names) {
            keyRelayed();
            cat.keys(names);
        },
        click: cat.click,
        scroll: cat.scroll,
        swat: cat.swat,
        swatAim: cat.swatAim,
        walkKit: cat.walkKit,
        dropped,
    };
    watchVisibility();
    tickMain();
    cat.pawCursors();
    // Last in the start: the stored coat, which is not saved either.
    putOnCoat(settings.coat);
    markLook();
    render();
    cat.startBlinks();
}

startPage();
