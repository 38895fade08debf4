// The cat page's live state for the page tests, as `window.__hooks`. The harness serves this module
// with the page and has the page's entry module import it last: it runs after every module of the
// page and just before the entry's own start, and shares the very instances the page runs (a
// module is one instance per address). It reads only what the page's modules export for one
// another; the page itself holds nothing for the tests. Every name reads the live value when
// asked, so what it gives is the page's state at that moment.
import * as figure from '/js/cat/figure.js';
import * as gaze from '/js/cat/gaze.js';
import * as keyboard from '/js/cat/keyboard.js';
import * as moods from '/js/cat/moods.js';
import * as paws from '/js/cat/paws.js';
import * as rough from '/js/cat/rough.js';
import * as catSounds from '/js/cat/sounds.js';
import * as typing from '/js/cat/typing.js';
import * as pageCat from '/js/page/cat.js';
import * as clock from '/js/page/clock.js';
import * as clockInput from '/js/page/clock_input.js';
import * as countdown from '/js/page/countdown.js';
import * as overlay from '/js/page/overlay.js';
import * as store from '/js/page/store.js';
import * as timer from '/js/page/timer.js';
import * as view from '/js/page/view.js';

// Settles once the desk cat's fur is painted as pictures: the start leaves live copies of the
// textured shapes under `#cat`, and each picture takes its copies' place when drawn.
let furPainted = null;
function furReady() {
    furPainted ??= new Promise((done) => {
        const painted = () => !document.querySelector('#cat .furClone');
        if (painted()) return done();
        const watch = new MutationObserver(() => {
            if (!painted()) return;
            watch.disconnect();
            done();
        });
        watch.observe(document.getElementById('cat'), {childList: true, subtree: true});
    });
    return furPainted;
}

// Where the eyes are drawn off their middle, in figure units, as the page last drew them.
function drawnEyes() {
    const look = document.querySelector('#catGEyes .look')?.getAttribute('transform') ?? '';
    const [, x = '0', y = '0'] = look.match(/^translate\((\S+) (\S+)\)$/) ?? [];
    return {x: Number(x), y: Number(y)};
}

const live = {
    // The timer, the store and the redraw.
    S: () => timer.S,
    left: () => timer.left,
    setMode: () => timer.setMode,
    render: () => view.render,
    settings: () => store.settings,
    today: () => store.today,
    pastDays: () => store.pastDays,
    cycle: () => store.cycle,
    // The desk clock and the break overlay, as the page's start draws and wires them.
    drawClock: () => () => clock.drawClock(countdown.fmt(timer.left())),
    setupClockInput: () => () => clockInput.setupClockInput(view.applySetting),
    winding: () => clockInput.winding,
    overlayEl: () => overlay.overlayEl,
    // The cat.
    cat: () => pageCat.cat,
    sounds: () => catSounds.sounds,
    PAWS: () => figure.PAWS,
    keys: () => keyboard.keys,
    homeOf: () => keyboard.homeOf,
    roughen: () => rough.roughen,
    idleFlick: () => moods.idleFlick,
    M: () => paws.mouseState(),
    eyeOffset: drawnEyes,
    lastTyping: () => typing.typedAt(),
    swatLook: () => gaze.swatLook(),
    furReady,
};

window.__hooks = Object.defineProperties(
    {},
    Object.fromEntries(Object.entries(live).map(([name, get]) => [name, {get, enumerable: true}])));
