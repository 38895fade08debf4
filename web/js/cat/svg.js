// SVG element helpers shared by the cat's builders, the desk clock and the break overlay.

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

// An element's text, likewise written only when it changed.
export function setText(el, text) {
    if (el && el.textContent !== text) el.textContent = text;
}

// The 2D context of a canvas drawn once at start. Asked for as read back, so the web view keeps
// it in plain memory: an accelerated canvas costs the web process a graphics context of its own
// (tens of MiB under software rendering) for pictures that are drawn once.
export function drawOnce(canvas) { return canvas.getContext('2d', {willReadFrequently: true}); }

// A canvas's picture as a PNG data URL; the canvas lets its pixels go at once rather than when
// the page's garbage is next collected, since the web view keeps a full-size buffer for it.
export function pngOf(canvas) {
    const url = canvas.toDataURL('image/png');
    canvas.width = canvas.height = 0;
    return url;
}
