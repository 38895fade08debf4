// The embedded cat's side of the talk with the page that frames it: the pointer goes up, key
// taps, coats, accessories and the focus length come down. Only the framing page of our own origin
// is heard, and only in the shapes below; everything else is dropped unread.

const SLOTS = ['headwear', 'eyewear', 'neckwear', 'clear'];
const TOKEN = /^[A-Za-z0-9]{1,32}$/;

let pressed = false;

// "/" delivers to the parent only when it is of our own origin.
function tell(message) {
    try {
        window.parent.postMessage({meow: 1, ...message}, '/');
    } catch {
        // A parent that cannot take it is no reason to stop the cat.
    }
}

function onClock(target) { return !!(target && target.closest && target.closest('#tomato')); }

function listenToPointer() {
    const options = {capture: true, passive: true};
    addEventListener('pointerdown', (e) => {
        if (onClock(e.target)) return;
        pressed = true;
        try {
            e.target.setPointerCapture(e.pointerId);
        } catch {
            // Not every target can hold the pointer; the press is reported all the same.
        }
        tell({t: 'down', x: e.clientX, y: e.clientY});
    }, options);
    addEventListener('pointermove',
                     (e) => { tell({t: pressed ? 'move' : 'hover', x: e.clientX, y: e.clientY}); },
                     options);
    for (const type of ['pointerup', 'pointercancel']) {
        addEventListener(type, () => {
            if (!pressed) return;
            pressed = false;
            tell({t: 'up'});
        }, options);
    }
    addEventListener('wheel', (e) => tell({t: 'wheel', d: e.deltaY}), options);
}

function isCoat(id) {
    return typeof id === 'string' && TOKEN.test(id) && !!document.getElementById('coat-' + id);
}

function wearCoat(id) {
    if (window.WT && typeof WT.coat === 'function' && isCoat(id)) WT.coat(id);
}

// The clock of a cat at rest shows the new length at once; the page keeps it within its bounds.
function setFocus(minutes) {
    if (window.WT && typeof WT.set === 'function') WT.set('focus', minutes);
}

function tapKey(code, key) {
    for (const type of ['keydown', 'keyup'])
        document.dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true}));
}

// The message's fields, or nothing when it is not one of ours or not of a known shape.
function readMessage(e) {
    if (window.parent === window || e.source !== window.parent) return null;
    if (location.origin === 'null' || e.origin !== location.origin) return null;
    const m = e.data;
    if (!m || typeof m !== 'object' || Array.isArray(m)) return null;
    if (m.t === 'key') {
        if (typeof m.code !== 'string' || !TOKEN.test(m.code)) return null;
        if (typeof m.key !== 'string' || m.key.length > 16) return null;
        return {t: 'key', code: m.code, key: m.key};
    }
    if (m.t === 'coat') return typeof m.coat === 'string' ? {t: 'coat', coat: m.coat} : null;
    if (m.t === 'focus')
        return Number.isFinite(m.minutes) ? {t: 'focus', minutes: m.minutes} : null;
    if (m.t === 'acc') {
        if (!SLOTS.includes(m.slot)) return null;
        if (m.value !== undefined && (typeof m.value !== 'string' || m.value.length > 32))
            return null;
        return {t: 'acc', slot: m.slot, value: m.value ?? ''};
    }
    return null;
}

function listenToParent() {
    addEventListener('message', (e) => {
        const m = readMessage(e);
        if (!m) return;
        if (m.t === 'key')
            tapKey(m.code, m.key);
        else if (m.t === 'coat')
            wearCoat(m.coat);
        else if (m.t === 'focus')
            setFocus(m.minutes);
        else if (window.WT && typeof WT.accessory === 'function')
            WT.accessory(m.slot, m.value);
    });
}

function applyAddress() {
    const params = new URLSearchParams(location.search);
    if (params.has('coat')) wearCoat(params.get('coat'));
    // An awake cat never dozes off, so a frame shown for a while keeps looking alive.
    if (params.has('awake')) document.documentElement.classList.add('awake');
}

listenToPointer();
listenToParent();
tell({t: 'ready'});
applyAddress();
