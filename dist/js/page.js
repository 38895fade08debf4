// The cat page's start, run once at load, and its interface to the host, `WT`.

const DESKTOP = !!(window.__WT_DESKTOP && window.webkit?.messageHandlers?.wt);
if (DESKTOP) document.documentElement.classList.add('desktop');

function native(o) {
    if (!DESKTOP) return;
    try {
        window.webkit.messageHandlers.wt.postMessage(o);
    } catch {
        // The host drops what it cannot take; the next change sends the state again.
    }
}

function startPage() {
    loadStore();
    window.FIGURE && FIGURE.buildKeyboard();
    window.FIGURE && FIGURE.handDrawn();
    window.FIGURE && FIGURE.splitLayers();
    skipUnchangedAttributes();
    setupBehaviour();
    setupPat();
    setupCoats();
    startAccessories();
    setupClockInput();
    setupOverlay();
    setupSpaceKey();
    setupSettingsForm();
    window.WT = {
        toggle,
        reset,
        skip,
        mode(m) {
            setMode(m);
            setCat('sleep', false);
        },
        set: applySetting,
        coat(k) {
            applyCoat(k);
            save();
            render();
        },
        accessory,
        look: catLook,
        key(code) {
            poke();
            catKey(code);
        },
        click(btn) {
            catClick(btn);
            wake();
        },
        scroll(dir) {
            catScroll(dir);
            wake();
        },
        swat: catSwat,
        swatAim,
        walkKit: () => (window.FIGURE ? FIGURE.walkKit() : null),
    };
    watchVisibility();
    tickMain();
    window.FIGURE && FIGURE.pawCursors();
    applyCoat(settings.coat);
    S.remaining = dur('focus');
    render();
    startBlinks();
}

startPage();
