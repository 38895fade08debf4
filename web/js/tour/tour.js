// The first-run tour: six steps that choose the coat, the rhythm, the look of breaks and the
// guard, loaded from the host at start and handed back whole when the user is done.

import {ask} from '../page/host.js';

import {catName, coatOf, COATS, picture, swatch} from './coats.js';
import {dressReadyCat, startLiveCats} from './live_cats.js';

const STEPS = ['hello', 'coats', 'rhythm', 'breakstyle', 'guard', 'ready'];

const state = {
    settings: {focus: 25, short: 5, takeover: true, sound: true, coat: 'black'},
    guard: {on: true, style: 'warn', sites: []},
    allSites: [],
};
let current = 0;
let finished = false; // the result is handed in once; the host closes the window after it

const $ = (id) => document.getElementById(id);
const panels = STEPS.map((name) => document.querySelector(`[data-step="${name}"]`));

function press(el, on) { el.setAttribute('aria-pressed', on ? 'true' : 'false'); }
function check(el, on) { el.setAttribute('aria-checked', on ? 'true' : 'false'); }

// Navigation.

function goTo(index) {
    if (index < 0 || index >= STEPS.length) return;
    panels.forEach(
        (panel,
         i) => { panel.dataset.place = i === index ? 'shown'
                                       : i < index ? 'left'
                                                   : 'next'; });
    current = index;
    $('back').hidden = index === 0;
    $('next').textContent = index === 0                  ? 'Show me around'
                            : index === STEPS.length - 1 ? 'Start focusing'
                                                         : 'Continue';
    [...$('dots').children].forEach((dot, i) => dot.classList.toggle('on', i === index));
}

function forward() {
    if (current < STEPS.length - 1) {
        goTo(current + 1);
    } else if (!finished) {
        finished = true;
        ask('finish', JSON.stringify(state)).catch(() => {});
    }
}

// Coats.

function applyCoat() {
    const coat = coatOf(state.settings.coat);
    state.settings.coat = coat.id;
    $('coatBig').src = picture(coat);
    $('coatBig').alt = coat.name;
    $('coatName').textContent = coat.name;
    $('coatLine').textContent = coat.line;
    for (const img of document.querySelectorAll('.coat-pic'))
        img.src = picture(coat);
    for (const el of document.querySelectorAll('.coat-swatch'))
        el.style.background = swatch(coat);
    $('readyName').textContent = catName(coat);
    for (const button of $('coatGrid').children)
        press(button, button.dataset.coat === coat.id);
    dressReadyCat($('catReady'), coat.id, state.settings.focus);
}

function buildCoatGrid() {
    for (const coat of COATS) {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.coat = coat.id;
        button.title = coat.name;
        button.style.background = swatch(coat);
        const img = document.createElement('img');
        img.src = picture(coat);
        img.alt = '';
        button.append(img);
        button.addEventListener('click', () => {
            state.settings.coat = coat.id;
            redraw();
        });
        $('coatGrid').append(button);
    }
}

// The guard's chips, one per built-in site; sites not built in stay in the list unseen. They are
// made when the site list arrives; a redraw only marks them, so a pressed chip keeps its focus.

function buildChips() {
    const chips = $('chips');
    chips.replaceChildren();
    for (const site of state.allSites) {
        if (typeof site !== 'string') continue;
        const chip = document.createElement('button');
        chip.type = 'button';
        chip.textContent = site;
        // Named by the site alone: the check mark drawn before a chosen one is aria-pressed.
        chip.setAttribute('aria-label', site);
        chip.dataset.site = site;
        chip.addEventListener('click', () => {
            if (state.guard.on === false) return;
            const at = state.guard.sites.indexOf(site);
            if (at >= 0)
                state.guard.sites.splice(at, 1);
            else
                state.guard.sites.push(site);
            redraw();
        });
        chips.append(chip);
    }
}

function markChips() {
    for (const chip of $('chips').children)
        press(chip, state.guard.sites.includes(chip.dataset.site));
}

function markSegments(seg, value) {
    for (const button of seg.children)
        press(button, button.dataset.value === String(value));
}

function redraw() {
    markSegments($('segFocus'), state.settings.focus);
    markSegments($('segShort'), state.settings.short);
    check($('swSound'), state.settings.sound !== false);
    press($('optNap'), state.settings.takeover !== false);
    press($('optWork'), state.settings.takeover === false);
    check($('swGuard'), state.guard.on !== false);
    markSegments($('segStyle'), state.guard.style);
    markChips();
    for (const row of document.querySelectorAll('.guarded')) {
        row.classList.toggle('off', state.guard.on === false);
        row.inert = state.guard.on === false;
    }
    applyCoat();
}

function wire() {
    for (const [seg, key] of [[$('segFocus'), 'focus'], [$('segShort'), 'short']]) {
        for (const button of seg.children) {
            button.addEventListener('click', () => {
                state.settings[key] = Number(button.dataset.value);
                redraw();
            });
        }
    }
    for (const button of $('segStyle').children) {
        button.addEventListener('click', () => {
            if (state.guard.on === false) return;
            state.guard.style = button.dataset.value;
            redraw();
        });
    }
    $('swSound').addEventListener('click', () => {
        state.settings.sound = state.settings.sound === false;
        redraw();
    });
    $('swGuard').addEventListener('click', () => {
        state.guard.on = state.guard.on === false;
        redraw();
    });
    for (const option of [$('optNap'), $('optWork')]) {
        option.addEventListener('click', () => {
            state.settings.takeover = option.dataset.takeover === 'true';
            redraw();
        });
    }
    $('back').addEventListener('click', () => goTo(current - 1));
    $('next').addEventListener('click', forward);
    for (let i = 0; i < STEPS.length; i++)
        $('dots').append(document.createElement('i'));
}

// The host's start data: stored settings over the defaults, the guard and the site list whole.
function takeStartData(answer) {
    let data;
    try {
        data = JSON.parse(answer);
    } catch {
        return;
    }
    if (!data || typeof data !== 'object') return;
    if (data.settings && typeof data.settings === 'object' && !Array.isArray(data.settings))
        Object.assign(state.settings, data.settings);
    if (data.guard && typeof data.guard === 'object' && !Array.isArray(data.guard)) {
        state.guard = data.guard;
        if (!Array.isArray(state.guard.sites)) state.guard.sites = [];
    }
    if (Array.isArray(data.allSites)) state.allSites = data.allSites;
    buildChips();
    redraw();
}

// A picture that cannot be had leaves its swatch to show; one that loads takes its place. A
// picture's load and error events reach the document, never the window.
document.addEventListener('error', (e) => {
    if (!(e.target instanceof HTMLImageElement)) return;
    e.target.style.visibility = 'hidden';
    e.target.parentElement.classList.remove('pictured');
}, true);
document.addEventListener('load', (e) => {
    if (!(e.target instanceof HTMLImageElement)) return;
    e.target.style.visibility = '';
    e.target.parentElement.classList.add('pictured');
}, true);
buildCoatGrid();
buildChips();
wire();
goTo(0);
redraw();
startLiveCats($('catHello'), $('catReady'),
              (frame) => frame.closest('.step').dataset.place === 'shown');
ask('load').then(takeStartData, () => {});
