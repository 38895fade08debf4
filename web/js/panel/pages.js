// The panel's six pages, each one HTML text built from the model (and the history for Stats).

import {ACCESSORIES} from '../cat/coats.js';
import {dayKey} from '../page/days.js';

import {card, heading, lengthRow, pill, row, switchRow} from './controls.js';
import {children, esc, find, pathAttr, pick} from './model.js';
import {bestRun, dayAt, dayRecord, duration, plural, streak, week} from './stats.js';

const R = 76;
const CIRCLE = 2 * Math.PI * R;

// Coat name to picture under coats/; any other name uses "cat".
export const COATIMG = {
    'Black': 'cat',
    'Ginger': 'ginger',
    'Grey tabby': 'tabby',
    'Tuxedo': 'tuxedo',
    'White': 'white',
    'Siamese': 'siamese',
    'Russian Blue': 'blue',
    'Calico': 'calico',
    'Tortoiseshell': 'tortoiseshell',
    'Fluffy longhair': 'longhair',
};

// Accessory label to drawing id: the model carries labels only.
export const ACCID = Object.fromEntries(
    Object.values(ACCESSORIES).flat().filter(([id]) => id).map(([id, label]) => [label, id]));

export const KS = {
    'Off': ['Off', 'Silent keys'],
    'Classic': ['Classic', 'A real keyboard, as recorded'],
    'Deep': ['Deep', 'Lower and warmer'],
    'Crisp': ['Crisp', 'Brighter and snappier'],
    'Soft': ['Soft', 'Muffled, for late nights'],
};

const STYLES = [
    ['Gentle', 'Gentle', 'Your cat warns you, nothing closes.'],
    ['Warn', 'Warn first', 'A warning, then the tab closes.'],
    ['Strict', 'Strict', 'The tab closes right away.'],
];

export const SLOTS = [['Headwear', 'Hats'], ['Eyewear', 'Glasses'], ['Neckwear', 'Neck']];

// left ÷ total of the mode shown, 0 to 1.
export function dialFraction(model, st) {
    const [m, s] = st.time.split(':');
    const part = (v) => {
        const n = parseInt(v, 10);
        return Number.isNaN(n) ? 0 : n;
    };
    const left = part(m) * 60 + part(s);
    const length = find(model, st.mode + ':');
    let total = 0;
    if (length) {
        const n = parseInt(length.e.t.slice(length.e.t.indexOf(':') + 1), 10);
        total = (Number.isNaN(n) ? 25 : n) * 60;
    }
    // A length of 0 (the host's "Focus: 0 min" before the cat page's first state) measures
    // nothing: the time left alone decides, and no time left is an empty dial.
    if (total <= 0) total = left || 1;
    return Math.min(1, Math.max(0, left / total));
}

function timerPage(model, st) {
    const arc = (dialFraction(model, st) * CIRCLE).toFixed(1);
    const dial =
        `<div class="dial"><svg viewBox="0 0 170 170" width="170" height="170" aria-hidden="true">` +
        `<circle cx="85" cy="85" r="${R}" fill="#fff" stroke="var(--line)" stroke-width="10"/>` +
        `<circle class="arc" cx="85" cy="85" r="${R}" fill="none" stroke="var(--accent)" ` +
        `stroke-width="10" stroke-linecap="round" transform="rotate(-90 85 85)" ` +
        `stroke-dasharray="${arc} ${CIRCLE.toFixed(1)}"/></svg>` +
        `<div class="dial-text"><span class="dial-mode">${esc(st.mode)}</span>` +
        `<span class="dial-time">${esc(st.time)}</span>` +
        `<span class="dial-extra">${esc(st.extra)}</span></div></div>`;
    const modes = children(find(model, 'Switch to'))
                      .map((c) => pill(c, c.e.t.replace(' break', ''), 'Switch to ' + c.e.t))
                      .join('');
    const go = model[1] && !model[1].sep && model[1].t ? model[1] : null;
    const reset = find(model, 'Reset');
    const skip = find(model, 'Skip to');
    const button = (found, cls) =>
        found ? `<button class="${cls}"${pathAttr(found.path)}${
                    found.e.en === false ? ' disabled' : ''}>${esc(found.e.t)}</button>`
              : '';
    const controls =
        `<div class="controls"><span class="pills">${modes}</span>` +
        button(go ? {e: go, path: [1]} : null, 'big') +
        `<span class="pair">${button(reset, 'quiet')}${button(skip, 'quiet')}</span></div>`;
    return heading('Timer', 'Click the cat\u2019s clock or start here.') +
           `<div class="timer">${dial}${controls}</div>` +
           card(lengthRow(find(model, 'Focus:'), 'Focus', 'Minutes per session') +
                lengthRow(find(model, 'Short break:'), 'Short break', 'Minutes') +
                lengthRow(find(model, 'Long break:'), 'Long break', 'Minutes'));
}

export function goalOf(model) {
    const found = find(model, 'Daily goal');
    if (!found) return 4;
    const n = parseInt(found.e.t.slice(found.e.t.indexOf(':') + 1), 10);
    return Number.isNaN(n) ? 4 : n;
}

// Where the goal line stands above the chart's bottom, in px.
export function goalLine(goal, top) { return 22 + goal / top * 104; }

function statsPage(model, history, now) {
    const run = streak(history, now);
    const best = bestRun(history);
    const goal = goalOf(model);
    const today = dayRecord(history, dayKey(dayAt(0, now)));
    const days = week(history, now);
    const weekMinutes = days.reduce((s, d) => s + d.minutes, 0);
    const weekCount = days.reduce((s, d) => s + d.count, 0);
    const lead = run >= 2 ? `You\u2019re on a ${run}-day streak. Keep it going!`
                 : today.count > 0 ? 'Nice start! Come back tomorrow to build a streak.'
                                   : 'Finish a focus session today to start a streak.';
    const streakNote =
        run > 0 && run >= best ? '\u{1F525} Your best yet' : 'Best: ' + plural(best, 'day');
    const todayNote = today.count >= goal ? 'Goal reached \u{1F389}'
                      : today.minutes > 0 ? duration(today.minutes) + ' focused'
                                          : 'Sessions toward your goal';
    const ring = 2 * Math.PI * 22;
    const filled = Math.min(1, goal > 0 ? today.count / goal : 1) * ring;
    const tile = (title, value, note, extra = '') => `<div class="stat"><small>${
        esc(title)}</small><b>${esc(value)}</b><span>${esc(note)}</span>${extra}</div>`;
    // Nothing done draws no arc at all: a round-capped arc of length 0 would still show a dot.
    const ringSvg =
        `<svg class="ring" viewBox="0 0 56 56" width="56" height="56" aria-hidden="true">` +
        `<circle cx="28" cy="28" r="22" fill="none" stroke="var(--line)" stroke-width="6"/>` +
        (filled > 0 ? `<circle cx="28" cy="28" r="22" fill="none" stroke="var(--accent)" ` +
                          `stroke-width="6" stroke-linecap="round" transform="rotate(-90 28 28)" ` +
                          `stroke-dasharray="${filled.toFixed(1)} ${ring.toFixed(1)}"/>`
                    : '') +
        `</svg>`;
    const top = Math.max(goal, ...days.map((d) => d.count), 1);
    const bars =
        days.map((d) => {
                const fill = d.count > 0 ? Math.max(6, d.count / top * 100) : 3;
                const name =
                    d.n === 0 ? 'Today' : d.date.toLocaleDateString(undefined, {weekday: 'short'});
                return `<div class="bar${d.n === 0 ? ' today' : ''}" title="${
                           esc(plural(d.count, 'session') + ', ' + duration(d.minutes))}">` +
                       `<div class="track"><div class="fill" style="height:${+ fill.toFixed(2)}%">${
                           d.count > 0 ? `<span class="count">${d.count}</span>`
                                       : ''}</div></div>` +
                       `<small>${esc(name)}</small></div>`;
            })
            .join('');
    return heading('Stats', lead) + '<h2>Your stats</h2>' +
           `<div class="tiles">` + tile('Streak', plural(run, 'day'), streakNote) +
           tile('Today', today.count + ' / ' + goal, todayNote, ringSvg) +
           tile('This week', duration(weekMinutes), plural(weekCount, 'session')) + `</div>` +
           `<div class="card chart"><div class="chart-head"><b>Last 7 days</b><span class="legend">` +
           `<i class="dash"></i>Daily goal: ${goal}</span></div><div class="bars">${bars}` +
           `<div class="goal" style="bottom:${
               + goalLine(goal, top).toFixed(2)}px"></div></div></div>` +
           card(lengthRow(find(model, 'Daily goal'), 'Daily goal', 'Focus sessions a day'));
}

function breaksPage(model) {
    return heading('Breaks', 'Rest is part of the work.') +
           card(lengthRow(find(model, 'Long break every'), 'Long break every',
                          'Focus sessions before a long break') +
                switchRow(find(model, 'Cat lies across'), 'Nap breaks take over the screen',
                          'The cat lies across your screen so you step away') +
                switchRow(find(model, 'Start next focus'), 'Start the next focus on its own',
                          'No click needed when a break ends'));
}

function coatPicture(name) {
    return `<img class="face" src="coats/${COATIMG[name] ?? 'cat'}.webp" alt="">`;
}

function catPage(model) {
    const coats = children(find(model, 'Coat'))
                      .map((c) => `<button class="tile coat${c.e.on ? ' on' : ''}" aria-pressed="${
                                      !!c.e.on}" aria-label="${esc('Coat ' + c.e.t)}"${
                                      pathAttr(c.path)}>${coatPicture(c.e.t)}<span>${
                                      esc(c.e.t)}</span></button>`)
                      .join('');
                                      const slots =
                                          SLOTS
                                              .map(([title, tab]) =>
                                                       ({title, tab, found: find(model, title)}))
                                              .filter((s) => s.found);
                                      const current = slots.some((s) => s.title === window.wardTab)
                                                          ? window.wardTab
                                                      : slots.length ? slots[0].title
                                                                     : '';
                                      const tabs =
                                          slots
                                              .map((s) => `<button role="tab" class="tab${
                                                       s.title === current ? ' on'
                                                                           : ''}" aria-selected="${
                                                       s.title === current}" data-ward="${
                                                       esc(s.title)}" onclick="wardShow('${
                                                       esc(s.title)}')">${esc(s.tab)}</button>`)
                                              .join('');
                                      const grids =
                                          slots
                                              .map((s) => `<div class="grid ward" data-slot="${
                                                       esc(s.title)}"${
                                                       s.title === current ? '' : ' hidden'}>${
                                                       children(s.found)
                                                           .map((c) => accessoryTile(s.title, c))
                                                           .join('')}</div>`)
                                              .join('');
                                      const move = find(model, 'Move cat');
                                      return heading(
                                                 'Your cat',
                                                 'Pick a coat, dress your cat up, and choose how it behaves.') +
                                             `<h2>Coat</h2><div class="grid coats">${coats}</div>` +
                                             (slots.length
                                                  ? `<h2>Accessories</h2><div class="tabs" role="tablist">${
                                                        tabs}</div>${grids}`
                                                  : '') +
                                             card(
                                                 switchRow(find(model, 'Show cat on desktop'),
                                                           'Show the cat on your desktop') +
                                                 switchRow(find(model, 'Show the key'),
                                                           'Show the key the cat presses',
                                                           'A little key pops up as you type') +
                                                 switchRow(find(model, 'Open at login'),
                                                           'Start with your computer',
                                                           'Quillory opens when you sign in') +
                                                 (move
                                                      ? row('Lost your cat?',
                                                            'Bring it back to the bottom-right corner',
                                                            `<button class="small"${
                                                                pathAttr(
                                                                    move.path)}>Move to corner</button>`)
                                                      : ''));
}

function accessoryTile(slot, c) {
    const id = ACCID[c.e.t];
    const picture =
        c.e.t === 'None' || !id
            ? '<span class="none" aria-hidden="true">\u29B8</span>'
            : `<svg class="acc" data-acc="${
                  esc(id)}" viewBox="0 0 64 46" aria-hidden="true"><use href="#${esc(id)}"/></svg>`;
    return `<button class="tile${c.e.on ? ' on' : ''}" aria-pressed="${!!c.e.on}" aria-label="${
        esc(slot + ' ' + c.e.t)}" data-tip="${esc(c.e.t)}"${pathAttr(c.path)}>${picture}<span>${
        esc(c.e.t)}</span></button>`;
}

// The host's keyboard submenu holds, in this order, its five presets (Off and the four sets), the
// user's own sample when one is chosen (an information entry: on, disabled), and the file chooser
// last. Entries are told apart by that place, never by their labels, which a sample's file name
// can imitate ("Classic", "beep\u2026").
const PRESET_COUNT = 5;

function keyboardTiles(keyboard) {
    const kids = children(keyboard);
    const presets = kids.slice(0, PRESET_COUNT).filter((c) => Object.hasOwn(KS, c.e.t));
    const tiles = presets.map((c) => {
        const [title, text] = KS[c.e.t];
        return `<button class="tile key${c.e.on ? ' on' : ''}" aria-pressed="${
        !!c.e.on}" aria-label="${esc('Keyboard sound ' + c.e.t)}"${pathAttr(c.path)}${
            c.e.en === false ? ' disabled'
                             : ''}><b>${esc(title)}</b><small>${esc(text)}</small></button>`;
    });
    const choose = kids.length > PRESET_COUNT ? kids[kids.length - 1] : null;
    if (choose) {
        const own = kids.slice(PRESET_COUNT, -1).find((c) => c.e.en === false && c.e.on);
        tiles.push(`<button class="tile key${own ? ' on' : ''}" aria-pressed="${!!own}" ` +
                   `aria-label="Keyboard sound from your own file"${pathAttr(choose.path)}${
                       choose.e.en === false ? ' disabled' : ''}><b>Your own\u2026</b><small>${
                       esc(own ? own.e.t : 'Pick an audio file')}</small></button>`);
    }
    return tiles.join('');
}

function soundPage(model) {
    const keyboard = find(model, 'Keyboard Sound');
    const section =
        keyboard
            ? `<h2>Keyboard sound</h2><div class="grid keys">${keyboardTiles(keyboard)}</div>` +
                  '<p class="hint">Tap a sound to hear it.</p>'
            : '';
    return heading('Sounds', 'Purrs, chimes and keyboard clicks.') +
           card(switchRow(find(model, 'Sounds'), 'Cat sounds', 'Purrs, chimes and soft meows')) +
           section;
}

function guardPage(model) {
    const guard = find(model, 'Doom-scroll guard');
    let body = '';
    if (guard) {
        const swat = pick(guard, 'Swat');
        const on = !!(swat && swat.e.on);
        const found =
            STYLES
                .map(([pre, text, description]) => ({pre, text, description, c: pick(guard, pre)}))
                .filter((s) => s.c);
        const selected = found.find((s) => s.c.e.on) || found[1] || found[0];
        const pills = found.map((s) => pill(s.c, s.text, 'Strictness ' + s.text)).join('');
        const edit = pick(guard, 'Edit');
        body = card(switchRow(swat, 'Close distracting tabs',
                              'YouTube, X, TikTok and other sites you pick') +
                    (on ? '<div class="guarded">' : '<div class="guarded off" inert>') +
                    (found.length ? row('How strict', selected.description,
                                        `<span class="pills">${pills}</span>`)
                                  : '') +
                    (edit ? row('Distracting sites', 'The sites your cat closes',
                                `<button class="small"${pathAttr(edit.path)}>Edit\u2026</button>`)
                          : '') +
                    '</div>');
    }
    return heading('Focus guard', 'While a focus session runs, your cat keeps distractions away.') +
           body;
}

export function pageHTML(page, model, history, st, now = Date.now()) {
    switch (page) {
    case 'stats':
        return statsPage(model, history, now);
    case 'breaks':
        return breaksPage(model);
    case 'cat':
        return catPage(model);
    case 'sound':
        return soundPage(model);
    case 'guard':
        return guardPage(model);
    default:
        return timerPage(model, st);
    }
}
