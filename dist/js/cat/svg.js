// SVG element helpers shared by the cat's builders and the desk clock.

export const SVG_NS = 'http://www.w3.org/2000/svg';

export function svgEl(name, attrs, parent) {
    const el = document.createElementNS(SVG_NS, name);
    for (const [k, v] of Object.entries(attrs || {}))
        el.setAttribute(k, v);
    if (parent) parent.appendChild(el);
    return el;
}

// Rewriting an attribute with the text it already has still makes the web view repaint, so
// everything written after the start goes through here.
export function setAttr(el, name, value) {
    const text = String(value);
    if (el.getAttribute(name) !== text) el.setAttribute(name, text);
}
