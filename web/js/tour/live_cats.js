// The tour's two live cats: embedded cat pages in frames, shown once they say they are ready,
// and a preview loop that taps keys in them so they look busy.

const FADE_AFTER_READY_MS = 250;
const SHOW_AT_LATEST_MS = 1000;
// The word the cats type, a letter at a time, round after round.
const WORD = 'whiskered';

let frames = [];
const onReady = new Map(); // frame -> what its ready report does
let letter = 0;
let coatOfReady = null;  // the coat to tell the last step's cat when it is ready
let focusOfReady = null; // and the focus length its clock shows
let isShown = () => true;

function post(frame, message) {
    // "/" reaches the frame only while it holds a page of our own origin.
    frame.contentWindow?.postMessage(message, '/');
}

function show(frame) { frame.classList.add('live'); }

function wait(ms) { return new Promise((done) => setTimeout(done, ms)); }

// Taps go only to a cat on the step in view: a cat out of sight has nothing to show.
function tapKey() {
    const ch = WORD[letter];
    letter = (letter + 1) % WORD.length;
    for (const frame of frames)
        if (isShown(frame)) post(frame, {t: 'key', code: 'Key' + ch.toUpperCase(), key: ch});
}

// The sparkles around the first cat twinkle once per round.
function twinkle() {
    for (const stage of document.querySelectorAll('.stage')) {
        stage.classList.remove('twinkle');
        void stage.offsetWidth;
        stage.classList.add('twinkle');
    }
}

async function previewLoop() {
    await wait(1500);
    for (;;) {
        twinkle();
        await wait(2600 + 1500); // a glide of the pointer and a rest, which the cats ignore
        if (Math.random() < 0.5) await wait(1200); // a click, which the cats ignore too
        for (let i = 0; i < 3; i++) {
            tapKey();
            await wait(900 + Math.random() * 500);
        }
        await wait(3500);
    }
}

// `hello` and `ready` are the frames; `shown(frame)` tells whether its step is in view.
export function startLiveCats(hello, ready, shown) {
    frames = [hello, ready];
    isShown = shown;
    for (const frame of frames) {
        const fallback = setTimeout(() => show(frame), SHOW_AT_LATEST_MS);
        onReady.set(frame, () => {
            clearTimeout(fallback);
            setTimeout(() => show(frame), FADE_AFTER_READY_MS);
            if (frame !== ready) return;
            if (coatOfReady) post(ready, {t: 'coat', coat: coatOfReady});
            if (focusOfReady !== null) post(ready, {t: 'focus', minutes: focusOfReady});
        });
    }
    addEventListener('message', (e) => {
        if (e.origin !== location.origin || location.origin === 'null') return;
        const frame = frames.find((f) => f.contentWindow === e.source);
        const m = e.data;
        if (!frame || !m || m.meow !== 1 || m.t !== 'ready') return;
        onReady.get(frame)();
    });
    previewLoop();
}

// The last step's cat wears the chosen coat and its clock shows the chosen focus length; told
// again whenever a choice changes.
export function dressReadyCat(ready, id, focus) {
    if (id !== coatOfReady) {
        coatOfReady = id;
        post(ready, {t: 'coat', coat: id});
    }
    if (Number.isFinite(focus) && focus !== focusOfReady) {
        focusOfReady = focus;
        post(ready, {t: 'focus', minutes: focus});
    }
}
