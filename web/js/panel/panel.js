// The settings-and-stats panel: draws its pages from the menu model the host pushes, and answers
// a press with the pressed entry's index path. It keeps no settings of its own.

import {accessoryDefs} from '../cat/accessories.js';
import morphdom from '../vendor/morphdom.js';

import {GLYPHS} from './glyphs.js';
import {esc, find, pathAttr, pick, status} from './model.js';
import {pageHTML} from './pages.js';

export const PAGES = [
    ['timer', 'Timer', '#ff8a3d', 'stopwatch'],
    ['stats', 'Stats', '#f5b324', 'bars'],
    ['breaks', 'Breaks', '#6e62d9', 'moon'],
    ['cat', 'Your cat', '#f0679a', 'cat'],
    ['sound', 'Sounds', '#34b36b', 'speaker'],
    ['guard', 'Focus guard', '#3d8fe0', 'shield'],
];

const view = {
    page: 'timer',
    model: [],
    history: {},
    lastHTML: ''
};
// A change of the dial's arc shorter than this (in px) is drawn at once: a running clock's tick
// moves it by a fraction of a pixel, which a 0.6 s transition would repaint sixty times a second
// without anything to see. Larger changes (a new mode, a reset, another length) still glide.
const ARC_GLIDE_PX = 2;

const boxes = new Map(); // accessory id to its drawing's measured box
const root = document.getElementById('root');

function send(msg) {
    try {
        window.webkit.messageHandlers.panel.postMessage(msg);
    } catch (e) {
        console.log('panel', JSON.stringify(msg), e);
    }
}

function updateButton(model) {
    const found =
        find(model, 'Update to') || find(model, 'Updating') || find(model, 'Check for Updates');
    if (!found) return '';
    const label = found.e.t.replace(/\u2026/g, '');
    const cls = found.e.t.startsWith('Update to') ? 'update hot' : 'update quiet';
    return found.e.en === false
               ? `<button class="${cls}" disabled>${esc(label)}</button>`
               : `<button class="${cls}"${pathAttr(found.path)}>${esc(label)}</button>`;
}

function sidebar(model, st) {
    const pages = PAGES
                      .map(([key, name, colour, glyph]) =>
                               `<button class="nav${key === view.page ? ' on' : ''}" data-go="${
                                   key}"${key === view.page ? ' aria-current="page"' : ''}>` +
                               `<span class="glyph" style="background:${colour}">${
                                   GLYPHS[glyph]}</span>${esc(name)}</button>`)
                      .join('');
    const paused = st.extra.includes('paused');
    const quit = find(model, 'Quit');
    return `<nav class="side"><div class="brand"><img src="mark.webp" width="26" height="26" alt="">` +
           `<b>Quillory</b></div>${pages}<div class="spacer"></div>` +
           `<div class="now"><i class="dot${paused ? ' paused' : ''}"></i><div><b>${
               esc(st.time)}</b>` +
           `<small>${esc(st.mode + (st.extra ? ' \u00b7 ' + st.extra : ''))}</small></div></div>` +
           updateButton(model) +
           (quit ? `<button class="quiet quit"${pathAttr(quit.path)}>Quit Quillory</button>` : '') +
           `</nav>`;
}

// Marks the arc's new drawing to be set at once when its change is too small to see glide, and no
// glide of an earlier change is still under way (that one is left to reach the new length).
function settleSmallArcChange(from, to) {
    const length = (el) => parseFloat(el.getAttribute('stroke-dasharray'));
    if (Math.abs(length(to) - length(from)) < ARC_GLIDE_PX && !from.getAnimations().length)
        to.classList.add('settled');
}

function draw() {
    const st = status(view.model);
    const mode = st.mode.toLowerCase();
    document.body.className = mode.includes('short')  ? 'short'
                              : mode.includes('long') ? 'long'
                                                      : '';
    const html =
        sidebar(view.model, st) + `<main class="content" data-page="${view.page}">` +
        `<div class="column">${pageHTML(view.page, view.model, view.history, st)}</div></main>`;
    if (html === view.lastHTML) return;
    const old = root.querySelector('.content');
    const samePage = old && old.dataset.page === view.page;
    // In place: only what changed is touched, so the focused control, a screen reader's place,
    // the scroll position and running transitions all survive the host's pushes.
    morphdom(root, `<div>${html}</div>`, {
        childrenOnly: true,
        onBeforeElUpdated(from, to) {
            // A framed accessory drawing keeps its frame; only a new drawing is framed anew.
            if (from.dataset.acc && from.dataset.acc === to.dataset.acc)
                to.setAttribute('viewBox', from.getAttribute('viewBox'));
            if (from.classList.contains('arc')) settleSmallArcChange(from, to);
            return !from.isEqualNode(to);
        },
    });
    view.lastHTML = html;
    if (!samePage) root.querySelector('.content').scrollTop = 0;
    frameAccessories();
}

// Each accessory drawing is framed on its own box, measured once per id.
function frameAccessories() {
    const probe = document.getElementById('probe');
    for (const svg of root.querySelectorAll('svg[data-acc]')) {
        const id = svg.dataset.acc;
        if (!boxes.has(id)) {
            probe.setAttribute('href', '#' + id);
            const b = probe.getBBox();
            if (!b.width) continue; // not laid out yet: measured at a later drawing
            boxes.set(id, {x: b.x, y: b.y, width: b.width, height: b.height});
        }
        const b = boxes.get(id);
        const w = Math.max(b.width, b.height * 64 / 46) * 1.5;
        const h = w * 46 / 64;
        const cx = b.x + b.width / 2;
        const cy = b.y + b.height / 2;
        const r = (v) => Math.round(v * 10) / 10;
        svg.setAttribute('viewBox', `${r(cx - w / 2)} ${r(cy - h / 2)} ${r(w)} ${r(h)}`);
    }
}

window.wardShow = (title) => {
    window.wardTab = title;
    for (const tab of root.querySelectorAll('[role="tab"]')) {
        const on = tab.dataset.ward === title;
        tab.classList.toggle('on', on);
        tab.setAttribute('aria-selected', String(on));
    }
    for (const grid of root.querySelectorAll('.ward'))
        grid.hidden = grid.dataset.slot !== title;
    frameAccessories();
};

function act(target) {
    const go = target.closest('[data-go]');
    if (go && root.contains(go)) {
        view.page = go.dataset.go;
        draw();
        return;
    }
    const el = target.closest('[data-path]');
    if (!el || !root.contains(el) || el.disabled || el.closest('[inert]')) return;
    send({path: el.dataset.path.split('.').map(Number)});
}

// Acting on the press keeps a press that a push redraws away between press and release. A click
// that a pointer made (detail above 0) followed such a press and is not acted on again; one from
// keys or assistive tools has no pointer behind it and acts.
root.addEventListener('pointerdown', (e) => {
    if (e.button === 0) act(e.target);
});
root.addEventListener('click', (e) => {
    if (e.detail === 0) act(e.target);
});

document.getElementById('defs').innerHTML = accessoryDefs();

window.PANEL = Object.freeze({
    render(model, history) {
        view.model = Array.isArray(model) ? model : [];
        if (history !== undefined) view.history = history;
        draw();
    },
    find: (pre) => find(view.model, pre),
    pick,
});

draw();
send({ready: true});
