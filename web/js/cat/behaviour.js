// The cat's behaviour started: the input that feeds it (the host's reports, or the page's own
// events without the host) and the frame loop that draws it.

import {watchFigureSize} from './figure_space.js';
import {startFrames} from './frames.js';
import {findEyes, lookAtPagePoint} from './gaze.js';
import {poke, pokeLook, wake} from './moods.js';
import {needs} from './needs.js';
import {isPattablePress} from './pat.js';
import {catClick, catMouseMove, catScroll, restPaws} from './paws.js';
import {catKey, setupKeyPresses} from './typing.js';

export function catLook(x, y, inside, nx, ny) {
    pokeLook();
    lookAtPagePoint(Number(x) || 0, Number(y) || 0);
    if (nx !== undefined && nx !== null) catMouseMove(nx, ny);
    wake(true);
}

// Anything done on the page itself keeps the cat busy; seen in the capture phase, since the
// keys and the clock keep their presses to themselves.
function setupPagePokes() {
    for (const type of ['pointermove', 'pointerdown', 'keydown', 'wheel'])
        addEventListener(type, poke, {capture: true, passive: true});
}

// Without the host the page's own events feed the cat.
function setupPageInput() {
    addEventListener('pointermove', (e) => {
        lookAtPagePoint(e.clientX, e.clientY);
        catMouseMove(e.clientX / innerWidth, e.clientY / innerHeight);
        wake();
    });
    addEventListener('pointerdown', (e) => {
        if (!isPattablePress(e)) catClick(e.button === 2 ? 1 : 0);
    });
    addEventListener('wheel', (e) => catScroll(e.deltaY), {passive: true});
    addEventListener('keydown', (e) => {
        if (!e.repeat) catKey(e.code);
    });
}

export function setupBehaviour() {
    watchFigureSize();
    restPaws();
    setupKeyPresses();
    findEyes();
    setupPagePokes();
    if (!needs().desktop) setupPageInput();
    startFrames();
}
