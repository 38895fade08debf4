// The little keyboard built key by key, the arms and paws, the split of the figure into
// thirteen stacked layers, and the paw cursors.

import {PAWS} from './figure.js';
import {ribbon} from './rough.js';
import {drawOnce, pngOf, svgEl} from './svg.js';

// Rows of [code, width in key units] as a person facing the keyboard reads them.
export const KB_ROWS = [
    [
        ['Backquote', 1], ['Digit1', 1], ['Digit2', 1], ['Digit3', 1], ['Digit4', 1], ['Digit5', 1],
        ['Digit6', 1], ['Digit7', 1], ['Digit8', 1], ['Digit9', 1], ['Digit0', 1], ['Minus', 1],
        ['Equal', 1], ['Backspace', 1.5]
    ],
    [
        ['Tab', 1.5], ['KeyQ', 1], ['KeyW', 1], ['KeyE', 1], ['KeyR', 1], ['KeyT', 1], ['KeyY', 1],
        ['KeyU', 1], ['KeyI', 1], ['KeyO', 1], ['KeyP', 1], ['BracketLeft', 1], ['BracketRight', 1],
        ['Backslash', 1]
    ],
    [
        ['CapsLock', 1.75], ['KeyA', 1], ['KeyS', 1], ['KeyD', 1], ['KeyF', 1], ['KeyG', 1],
        ['KeyH', 1], ['KeyJ', 1], ['KeyK', 1], ['KeyL', 1], ['Semicolon', 1], ['Quote', 1],
        ['Enter', 1.75]
    ],
    [
        ['ShiftLeft', 2.25], ['KeyZ', 1], ['KeyX', 1], ['KeyC', 1], ['KeyV', 1], ['KeyB', 1],
        ['KeyN', 1], ['KeyM', 1], ['Comma', 1], ['Period', 1], ['Slash', 1], ['ShiftRight', 2.25]
    ],
    [
        ['Fn', 1], ['ControlLeft', 1], ['AltLeft', 1], ['MetaLeft', 1.25], ['Space', 5],
        ['MetaRight', 1.25], ['AltRight', 1], ['ArrowLeft', 1], ['ArrowUp', 1], ['ArrowRight', 1]
    ],
];

// The case: a trapezoid, wider at the front.
const KB = {
    top: 252,
    bottom: 296,
    topLeft: 70,
    topRight: 248,
    bottomLeft: 62,
    bottomRight: 256
};
const ACCENT = ['Backquote', 'Enter'];

const LABELS = {
    Space: 'space',
    Enter: 'return',
    NumpadEnter: 'return',
    Backspace: 'delete',
    Delete: 'delete',
    Tab: 'tab',
    CapsLock: 'caps',
    ShiftLeft: 'shift',
    ShiftRight: 'shift',
    MetaLeft: '⌘',
    MetaRight: '⌘',
    AltLeft: '⌥',
    AltRight: '⌥',
    ControlLeft: '⌃',
    ControlRight: '⌃',
    Fn: 'fn',
    Escape: 'esc',
    Home: 'home',
    End: 'end',
    PageUp: 'pg up',
    PageDown: 'pg dn',
    ArrowLeft: '←',
    ArrowRight: '→',
    ArrowUp: '↑',
    ArrowDown: '↓',
    Backquote: '`',
    Minus: '-',
    Equal: '=',
    BracketLeft: '[',
    BracketRight: ']',
    Backslash: '\\',
    Semicolon: ';',
    Quote: "'",
    Comma: ',',
    Period: '.',
    Slash: '/',
};

export const ARM_LEN = 110;

// Drawn key code -> {x, y, el}: the key's centre in figure units and its group.
export const keys = {};

export function keyLabel(code) {
    if (Object.prototype.hasOwnProperty.call(LABELS, code)) return LABELS[code];
    if (/^Key\d+$/.test(code)) return '•';
    return code.replace(/^(Key|Digit|Numpad)/, '');
}

const n2 = (v) => String(Math.round(v * 100) / 100);

// The case outline with corners of radius 6.
const KB_OUTLINE = 'M76 252 L242 252 Q248 252 248.6 258 L255.6 290 Q256 296 250 296 L68 296 ' +
                   'Q62 296 62.4 290 L69.4 258 Q70 252 76 252Z';

export function buildKeyboard() {
    const base = document.getElementById('kbBase');
    const edge = document.getElementById('kbEdge');
    const group = document.getElementById('keys');
    if (!base || !edge || !group) return;
    edge.setAttribute('d', KB_OUTLINE);
    edge.setAttribute('transform', 'translate(0 6)');
    edge.setAttribute('fill', 'url(#gKbEdge)');
    base.setAttribute('d', KB_OUTLINE);
    base.setAttribute('fill', 'url(#gKb)');
    base.setAttribute('stroke', '#555059');
    base.setAttribute('stroke-width', '0.6');
    // The cat faces the viewer: the last row lies at the back and every row runs right to left.
    KB_ROWS.slice().reverse().forEach((row, ri) => {
        const y0 = 256.5 + 7.6 * ri;
        const yc = y0 + 3.2;
        const t = (yc - KB.top) / (KB.bottom - KB.top);
        const left = KB.topLeft + (KB.bottomLeft - KB.topLeft) * t + 4.5;
        const right = KB.topRight + (KB.bottomRight - KB.topRight) * t - 4.5;
        const unit = (right - left) / 14.5;
        let x = left;
        for (const [code, width] of row.slice().reverse()) {
            const kw = width * unit - 1.2;
            const key = svgEl('g', {
                class: ACCENT.includes(code) ? 'key accent' : 'key',
                'data-code': code,
                transform: `translate(${n2(x + 0.7)} ${n2(y0)})`,
            },
                              group);
            svgEl('rect', {class: 'wall', x: 0, y: 0.8, width: n2(kw), height: 6.4, rx: 1.5}, key);
            const cap = svgEl('g', {class: 'cap'}, key);
            const top =
                {class: 'top', x: 0.55, y: -0.4, width: n2(kw - 1.1), height: 5.55, rx: 1.5};
            svgEl('rect', top, cap);
            const label = keyLabel(code);
            if ([...label].length === 1) {
                const text = svgEl('text', {
                    x: n2(kw / 2),
                    y: 3.4,
                    transform: `rotate(180 ${n2(kw / 2)} 2.4)`,
                },
                                   cap);
                text.textContent = label;
            }
            keys[code] = {x: x + 0.7 + kw / 2, y: yc, el: key};
            x += width * unit;
        }
    });
    for (const side of ['L', 'R']) {
        const home = homeOf(side);
        Object.assign(PAWS[side], {x: home.x, y: home.y, tx: home.x, ty: home.y});
    }
}

// Where a paw rests: the left paw by KeyJ, the right by KeyF (the cat faces us).
export function homeOf(side) {
    const k = side === 'L' ? keys.KeyJ : keys.KeyF;
    return side === 'L' ? {x: k.x - 2, y: k.y + 2} : {x: k.x + 2, y: k.y + 2};
}

function armOutline() {
    const line = [];
    for (let i = 0; i <= 8; i++)
        line.push({x: 0, y: (ARM_LEN * i) / 8});
    return ribbon(line, 28, 16);
}

// The layers stacked over the figure, back to front (the tail layer lies beneath it).
const LAYERS_ABOVE = [
    'layerHead', 'layerEyes', 'layerDesk', 'layerKeys', 'layerMouse', 'layerArmL', 'layerPawL',
    'layerArmR', 'layerPawR', 'layerNeckwear', 'layerTop'
];
const LIMB_GROUP = {
    transform: 'translate(2 0)',
    'pointer-events': 'none'
};

function newLayer(cat, id) {
    return svgEl('svg', {
        id,
        class: 'catLayer extra',
        viewBox: cat.getAttribute('viewBox'),
        'aria-hidden': 'true',
    });
}

// Moves parts by id; looked up in the figure, since the layers are filled before they are placed.
function moveInto(parent, cat, ...ids) {
    for (const id of ids) {
        const el = cat.querySelector(`[id="${id}"]`);
        if (el) parent.appendChild(el);
    }
}

export function splitLayers() {
    const cat = document.getElementById('cat');
    if (!cat || document.getElementById('layerTop')) return;
    cat.classList.add('catLayer');
    const L = {layerTail: newLayer(cat, 'layerTail')};
    for (const id of LAYERS_ABOVE)
        L[id] = newLayer(cat, id);
    moveInto(svgEl('g', {id: 'catGTail'}, L.layerTail), cat, 'tail');
    cat.before(L.layerTail);
    svgEl('g', {id: 'keyHi', 'pointer-events': 'none'}, L.layerKeys);

    const eyes = svgEl('g', {id: 'catGEyes'}, L.layerEyes);
    moveInto(eyes, cat, 'eyes-open');
    moveInto(svgEl('g', {id: 'catGHead'}, L.layerHead), cat, 'head');
    const worn = svgEl('g', {'pointer-events': 'none'}, eyes);
    svgEl('use', {'data-wear': 'headwear'}, worn);
    svgEl('use', {'data-wear': 'eyewear'}, worn);

    const neck = svgEl('g', {id: 'neckwearPose', 'pointer-events': 'none'}, L.layerNeckwear);
    const masked = svgEl('g', {mask: 'url(#deskNeckOpening)'}, neck);
    svgEl('use', {'data-wear': 'neckwear', transform: 'translate(0 4)'}, masked);

    moveInto(L.layerDesk, cat, 'keyboard', 'pad', 'tomato');
    moveInto(L.layerMouse, cat, 'mouse');

    const outline = armOutline();
    const holders = new Set();
    for (const side of ['L', 'R']) {
        // The view box starts at x 2, so the limb groups shift back by 2 to draw at the origin.
        const arm = svgEl('g', LIMB_GROUP, L['layerArm' + side]);
        for (const id of ['arm' + side, 'arm' + side + 't']) {
            const part = cat.querySelector(`[id="${id}"]`);
            if (!part) continue;
            holders.add(part.parentNode);
            part.setAttribute('d', outline);
            arm.appendChild(part);
        }
        const sheen = cat.querySelector(`[id="arm${side}o"]`);
        if (sheen) {
            holders.add(sheen.parentNode);
            sheen.setAttribute(
                'd', `M-9 ${ARM_LEN * 0.42} Q-8.1 ${ARM_LEN * 0.66} -6.8 ${ARM_LEN * 0.86}`);
            arm.appendChild(sheen);
        }
        const pawGroup = svgEl('g', LIMB_GROUP, L['layerPaw' + side]);
        const paw = cat.querySelector(`[id="paw${side}"]`);
        if (paw) {
            holders.add(paw.parentNode);
            paw.removeAttribute('transform');
            pawGroup.appendChild(paw);
        }
    }
    moveInto(L.layerTop, cat, 'keyPop', 'zzz');
    for (const holder of holders)
        if (holder !== cat && !holder.firstElementChild) holder.remove();

    let at = cat;
    for (const id of LAYERS_ABOVE) {
        at.after(L[id]);
        at = L[id];
    }
    placeLimbs();
    new ResizeObserver(placeLimbs).observe(cat);
}

// Puts the arm and paw layers where PAWS says, at the figure's current scale, so the cat sits
// with its paws on the keys from the first paint.
function placeLimbs() {
    const cat = document.getElementById('cat');
    const k = cat ? cat.getBoundingClientRect().width / 316 : 0;
    if (!k) return;
    for (const side of ['L', 'R']) {
        const p = PAWS[side];
        const px = p.x, py = p.y - p.lift;
        const dx = px - p.sx, dy = py - 2 - p.sy;
        const arm = document.getElementById('layerArm' + side);
        const paw = document.getElementById('layerPaw' + side);
        if (!arm || !paw) continue;
        paw.style.transform = `translate(${((px - 2) * k).toFixed(2)}px, ${(py * k).toFixed(2)}px)`;
        arm.style.transform =
            `translate(${((p.sx - 2) * k).toFixed(2)}px, ${(p.sy * k).toFixed(2)}px) ` +
            `rotate(${((-Math.atan2(dx, dy) * 180) / Math.PI).toFixed(2)}deg) ` +
            `scaleY(${(Math.hypot(dx, dy) / ARM_LEN).toFixed(4)})`;
    }
}

// The paw cursor shapes of a 32 x 32 design: a pad ellipse and four toes.
const PAW_SHAPES = {
    open: {
        pad: {x: 16, y: 20, rx: 7.4, ry: 6.2},
        toes: [[8.2, 12.2, 3.1], [12.8, 8.2, 3.2], [19.2, 8.2, 3.2], [23.8, 12.2, 3.1]],
    },
    closed: {
        pad: {x: 16, y: 20.5, rx: 7.2, ry: 5.2},
        toes: [[10.5, 13.5, 2.9], [14, 10.8, 3], [18, 10.8, 3], [21.5, 13.5, 2.9]],
    },
};

function paintPaw(shape) {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 64;
    const g = drawOnce(canvas);
    g.scale(2, 2);
    const fillShapes = (colour, grow, dx, dy) => {
        g.fillStyle = colour;
        g.beginPath();
        const p = shape.pad;
        g.ellipse(p.x + dx, p.y + dy, p.rx + grow, p.ry + grow, 0, 0, Math.PI * 2);
        g.fill();
        for (const [x, y, r] of shape.toes) {
            g.beginPath();
            g.arc(x + dx, y + dy, r + grow, 0, Math.PI * 2);
            g.fill();
        }
    };
    fillShapes('rgba(0,0,0,0.25)', 1.8, 0.6, 1);
    fillShapes('#FFFFFF', 1.6, 0, 0);
    fillShapes('#1A191E', 0, 0, 0);
    g.fillStyle = '#F29BA9';
    const p = shape.pad;
    g.beginPath();
    g.ellipse(p.x, p.y + 0.6, p.rx * 0.55, p.ry * 0.5, 0, 0, Math.PI * 2);
    g.fill();
    for (const [x, y, r] of shape.toes) {
        g.beginPath();
        g.arc(x, y + 0.3, r / 2, 0, Math.PI * 2);
        g.fill();
    }
    return pngOf(canvas);
}

const cursorList = (url, fallback) =>
    `-webkit-image-set(url("${url}") 2x) 16 16, image-set(url("${url}") 2x) 16 16, ${fallback}`;

export function pawCursors() {
    const root = document.documentElement;
    root.style.setProperty('--paw-open', cursorList(paintPaw(PAW_SHAPES.open), 'grab'));
    root.style.setProperty('--paw-closed', cursorList(paintPaw(PAW_SHAPES.closed), 'grabbing'));
    const release = () => root.classList.remove('grabbing', 'carrying');
    addEventListener('pointerdown', (e) => {
        const t = e.target;
        if (t && t.closest && t.closest('.catLayer, #lyingCat')) root.classList.add('grabbing');
    }, true);
    addEventListener('pointerup', release, true);
    addEventListener('pointercancel', release, true);
    addEventListener('blur', release);
}
