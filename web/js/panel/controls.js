// The panel's controls drawn from menu entries: switch rows, pill rows, length rows and tiles.
// Each control that acts carries its entry's path.

import {children, esc, pathAttr} from './model.js';

// One button over the whole row; its title is its accessible name.
export function switchRow(found, title, sub) {
    if (!found) return '';
    const on = !!found.e.on;
    const dis = found.e.en === false ? ' disabled' : '';
    return `<button class="row switch" role="switch" aria-checked="${on}" aria-label="${
        esc(title)}"${pathAttr(found.path)}${dis}><span class="text"><b>${esc(title)}</b>${
        sub ? `<small>${esc(sub)}</small>`
            : ''}</span><span class="knob${on ? ' on' : ''}" aria-hidden="true"></span></button>`;
}

export function pill(child, text, label) {
    const on = !!child.e.on;
    const dis = child.e.en === false ? ' disabled' : '';
    return `<button class="pill${on ? ' on' : ''}" aria-pressed="${on}" aria-label="${esc(label)}"${
        pathAttr(child.path)}${dis}>${esc(text)}</button>`;
}

export function row(title, sub, control) {
    return `<div class="row"><span class="text"><b>${esc(title)}</b>${
        sub ? `<small>${esc(sub)}</small>` : ''}</span>${control}</div>`;
}

// A length row: one pill per child, showing the whole number its label starts with.
export function lengthRow(found, title, sub) {
    if (!found) return '';
    const pills = children(found)
                      .map((c) => pill(c, String(parseInt(c.e.t, 10)), title + ' ' + c.e.t))
                      .join('');
    return row(title, sub, `<span class="pills">${pills}</span>`);
}

export function card(content) { return content ? `<div class="card">${content}</div>` : ''; }

export function heading(title, lead) {
    return `<h1>${esc(title)}</h1><p class="lead">${esc(lead)}</p>`;
}
