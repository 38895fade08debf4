// Where the figure lies on the page: its scale, the figure point under a page point, and style
// transforms written only when their text changed.

let figureScale = 0;
let written = {};

export function byId(id) { return document.getElementById(id); }

// The figure itself breathes by a transform; the desk layer has the same box and keeps still.
function stillBox() { return byId('layerDesk') || byId('cat'); }

// Page pixels per figure unit; 0 while the figure is not laid out.
export function figureK() {
    if (!figureScale) {
        const box = stillBox();
        figureScale = box ? box.getBoundingClientRect().width / 316 : 0;
    }
    return figureScale;
}

// The point of the figure under a page point.
export function figurePoint(x, y) {
    const box = stillBox();
    const ctm = box && box.getScreenCTM && box.getScreenCTM();
    if (!ctm) return {x: 170, y: 150};
    const p = new DOMPoint(x, y).matrixTransform(ctm.inverse());
    return {x: p.x, y: p.y};
}

// Writes a style transform only when its text changed.
export function writeStyle(el, text) {
    if (!el || written[el.id] === text) return;
    written[el.id] = text;
    el.style.transform = text;
}

// A resized figure has a new scale, and every transform is written afresh.
export function watchFigureSize() {
    const cat = byId('cat');
    if (!cat) return;
    new ResizeObserver(() => {
        figureScale = 0;
        written = {};
    }).observe(cat);
}
