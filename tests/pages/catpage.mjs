// Helpers for the cat page's tests: open it on a fake clock and read its state through
// `__hooks`, which the harness's `page_state.js` builds inside the page from its modules.
import {openPage} from './harness.mjs';

export const MIN = 60000;

// Opens the cat page in desktop mode on a fake clock. `store` holds raw store values, which
// are turned into the JSON texts the host injects unless `raw` is set.
export async function openCat({at = '2025-03-10T10:00:00', store, raw = false, ...rest} = {}) {
    let texts;
    if (store) {
        texts =
            raw ? store
                : Object.fromEntries(Object.entries(store).map(([k, v]) => [k, JSON.stringify(v)]));
    }
    const opened =
        await openPage('index.html', {clock: new Date(at), holdClock: true, store: texts, ...rest});
    // The page's first 2 s pass on the fake clock, however slowly the machine loads the page;
    // tests step it by hand from there.
    await opened.page.clock.runFor(2000);
    return opened;
}

// The two ways the host tells the page how it is painted: with a graphics card ('gpu') or in
// software ('software', as a page told nothing also takes it).
export const PAINTS = ['gpu', 'software'];

export const openPainted = (paint, {probe = '', ...opts} = {}) =>
    openCat({probe: `window.__WT_PAINT = ${JSON.stringify(paint)};\n${probe}`, ...opts});

export function state(page) {
    return page.evaluate(() => ({
                             mode: __hooks.S.mode,
                             running: __hooks.S.running,
                             cycle: __hooks.cycle,
                             left: __hooks.left(),
                             today: {...__hooks.today},
                             history: JSON.parse(JSON.stringify(__hooks.pastDays)),
                             settings: {...__hooks.settings},
                             title: document.title,
                             clock: document.getElementById('clockText')?.textContent,
                         }));
}

export function wt(page, call) { return page.evaluate(`window.WT && WT.${call}`); }

// The figure's drawing may not be on the page: give the clock a stand-in figure of the
// same view box so its drawing and input can be tested on their own.
export async function ensureClock(page) {
    await page.evaluate(() => {
        if (document.getElementById('tomato')) return;
        const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
        svg.id = 'cat';
        svg.setAttribute('viewBox', '2 0 316 312');
        svg.style.width = '100%';
        svg.style.overflow = 'visible';
        const g = document.createElementNS('http://www.w3.org/2000/svg', 'g');
        g.id = 'tomato';
        svg.appendChild(g);
        document.getElementById('catWrap').appendChild(svg);
        __hooks.drawClock();
        __hooks.setupClockInput();
        __hooks.render();
    });
}
