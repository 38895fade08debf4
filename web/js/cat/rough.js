// The hand-drawn pass: seeded wobble, tufts, fur texture, chalk lines and whiskers, run once at
// start. Every random number comes from a seeded generator, so each start draws the same cat.

import {drawOnce, pngOf, SVG_NS} from './svg.js';

// Where tufts may grow, by a point of the unroughened outline in figure units.
const TUFT = {
    cheeks: (x, y) => y > 98 && (x < 114 || x > 202),
    sides: (x, y) => y > 150 && y < 262 && (x < 108 || x > 212),
    thigh: (x, y) => x > 222 && y > 215,
    chest: (x, y) => y > 185 || (y > 125 && y < 135),
    tail: (x) => x < 270,
};

const FUR_TILE = 160;

export function mulberry(seed) {
    let a = seed | 0;
    return () => {
        a = (a + 0x6d2b79f5) | 0;
        let t = Math.imul(a ^ (a >>> 15), 1 | a);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// Path coordinates carry one decimal so every start writes the same text.
const n1 = (v) => v.toFixed(1);
const pt = (p) => `${n1(p.x)} ${n1(p.y)}`;

// A uniform Catmull-Rom curve through the points, as cubic segments, without the initial move.
export function spline(points, closed) {
    const n = points.length;
    const at = (i) =>
        (closed ? points[((i % n) + n) % n] : points[Math.max(0, Math.min(n - 1, i))]);
    const last = closed ? n - 1 : n - 2;
    let d = '';
    for (let i = 0; i <= last; i++) {
        const p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const c1 = {x: p1.x + (p2.x - p0.x) / 6, y: p1.y + (p2.y - p0.y) / 6};
        const c2 = {x: p2.x - (p3.x - p1.x) / 6, y: p2.y - (p3.y - p1.y) / 6};
        d += ` C${pt(c1)} ${pt(c2)} ${pt(p2)}`;
    }
    return d;
}

// A closed band around a centre line, w0 wide at its start and w1 at its end, with round caps.
export function ribbon(points, w0, w1) {
    const n = points.length;
    const left = [], right = [];
    for (let i = 0; i < n; i++) {
        const a = points[Math.max(0, i - 1)], b = points[Math.min(n - 1, i + 1)];
        const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
        const tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
        const w = (w0 + ((w1 - w0) * i) / (n - 1)) / 2;
        const p = points[i];
        left.push({x: p.x - ty * w, y: p.y + tx * w});
        right.push({x: p.x + ty * w, y: p.y - tx * w});
    }
    const unit = (a, b) => {
        const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
        return {x: (b.x - a.x) / len, y: (b.y - a.y) / len};
    };
    const endDir = unit(points[n - 2], points[n - 1]);
    const startDir = unit(points[1], points[0]);
    const endCap = {
        x: points[n - 1].x + endDir.x * 0.8 * w1,
        y: points[n - 1].y + endDir.y * 0.8 * w1
    };
    const startCap = {
        x: points[0].x + startDir.x * 0.8 * w0,
        y: points[0].y + startDir.y * 0.8 * w0
    };
    const back = right.slice().reverse();
    return (`M${pt(left[0])}` + spline(left, false) + ` Q${pt(endCap)} ${pt(right[n - 1])}` +
            spline(back, false) + ` Q${pt(startCap)} ${pt(left[0])}Z`);
}

function totalLength(el) {
    try {
        const len = el.getTotalLength();
        return Number.isFinite(len) ? len : 0;
    } catch {
        return 0;
    }
}

// Rewrites a closed outline with a gentle wobble of three waves and, where asked, a few tufts.
export function roughen(el) {
    const L = totalLength(el);
    if (!L) return;
    const amp = parseFloat(el.getAttribute('data-amp')) || 0.8;
    const r = mulberry(parseInt(el.getAttribute('data-seed'), 10) || 1);
    const n = Math.max(28, Math.round(L / 3.2));
    const waves = [0, 1, 2].map((k) => {
        const f = 3 + 4 * k + Math.floor(r() * 3);
        const p = r() * 6.283;
        return {f, p, weight: 1 / (k + 1)};
    });
    const samples = [];
    for (let i = 0; i < n; i++)
        samples.push(el.getPointAtLength((L * i) / n));
    const c = {
        x: samples.reduce((s, q) => s + q.x, 0) / n,
        y: samples.reduce((s, q) => s + q.y, 0) / n,
    };
    const tangents = [], normals = [], points = [];
    for (let i = 0; i < n; i++) {
        const a = samples[(i - 1 + n) % n], b = samples[(i + 1) % n], q = samples[i];
        const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
        const tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
        let nx = ty, ny = -tx;
        if (nx * (q.x - c.x) + ny * (q.y - c.y) < 0) {
            nx = -nx;
            ny = -ny;
        }
        let w = 0;
        for (const wave of waves)
            w += wave.weight * Math.sin((wave.f * 6.283 * i) / n + wave.p);
        w = (w / 1.83) * amp;
        tangents.push({x: tx, y: ty});
        normals.push({x: nx, y: ny});
        points.push({x: q.x + nx * w, y: q.y + ny * w});
    }
    growTufts(el.getAttribute('data-tufts'), samples, tangents, normals, points, r);
    el.setAttribute('d', `M${pt(points[0])}` + spline(points, true) + 'Z');
}

function growTufts(rule, samples, tangents, normals, points, r) {
    if (!rule) return;
    const [name, countText] = rule.split(':');
    const test = TUFT[name];
    if (!test) return;
    const n = points.length;
    let candidates = [];
    for (let i = 0; i < n; i++)
        if (test(samples[i].x, samples[i].y)) candidates.push(i);
    for (let k = parseInt(countText, 10) || 0; k > 0 && candidates.length; k--) {
        const j = candidates[Math.floor(r() * candidates.length)];
        const len = 2.6 + r() * 2.4;
        const s = tangents[j].y >= 0 ? 1 : -1;
        points[j].x += normals[j].x * len + 0.8 * len * s * tangents[j].x;
        points[j].y += normals[j].y * len + 0.8 * len * s * tangents[j].y;
        for (const m of [(j - 1 + n) % n, (j + 1) % n]) {
            points[m].x -= normals[m].x * 0.6;
            points[m].y -= normals[m].y * 0.6;
        }
        candidates = candidates.filter((i) => Math.abs(i - j) > 3);
    }
}

// Rewrites an open stroke with a slight hand tremor.
function roughenOpen(el, amp, seed) {
    const L = totalLength(el);
    if (!L) return;
    const n = Math.max(4, Math.round(L / 3));
    const r = mulberry(seed);
    const points = [];
    for (let i = 0; i <= n; i++) {
        const at = (L * i) / n;
        const q = el.getPointAtLength(at);
        const q2 = el.getPointAtLength(Math.min(L, at + 0.5));
        const tx = q2.x - q.x, ty = q2.y - q.y;
        const m = Math.hypot(tx, ty) || 1;
        const w = (r() - 0.5) * 2 * amp;
        points.push({x: q.x - (ty / m) * w, y: q.y + (tx / m) * w});
    }
    el.setAttribute('d', `M${pt(points[0])}` + spline(points, false));
}

// A 160 px tile of short, mostly downward hairs that repeats without a seam.
function paintFurTile() {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = FUR_TILE;
    const g = drawOnce(canvas);
    g.lineCap = 'round';
    const r = mulberry(42);
    for (let s = 0; s < 1200; s++) {
        const x = r() * FUR_TILE, y = r() * FUR_TILE;
        const length = 3 + r() * 6;
        const angle = Math.PI / 2 + (r() - 0.5) * 0.9;
        const bend = (r() - 0.5) * 2;
        const light = r() < 0.35;
        g.strokeStyle = light ? `rgba(255,255,255,${(0.018 + r() * 0.035).toFixed(3)})`
                              : `rgba(0,0,0,${(0.06 + r() * 0.09).toFixed(3)})`;
        g.lineWidth = 0.6 + r() * 0.7;
        const cx = Math.cos(angle) * length, cy = Math.sin(angle) * length;
        for (const [ox, oy] of [[0, 0], [FUR_TILE, 0], [-FUR_TILE, 0], [0, FUR_TILE],
                                [0, -FUR_TILE]]) {
            g.beginPath();
            g.moveTo(x + ox, y + oy);
            g.quadraticCurveTo(x + ox + cx / 2 + bend, y + oy + cy / 2, x + ox + cx, y + oy + cy);
            g.stroke();
        }
    }
    return pngOf(canvas);
}

function addFurPattern(cat) {
    const pattern = document.createElementNS(SVG_NS, 'pattern');
    pattern.id = 'furTex';
    pattern.setAttribute('patternUnits', 'userSpaceOnUse');
    pattern.setAttribute('width', '70');
    pattern.setAttribute('height', '70');
    const image = document.createElementNS(SVG_NS, 'image');
    image.setAttribute('width', '70');
    image.setAttribute('height', '70');
    image.setAttribute('href', paintFurTile());
    pattern.appendChild(image);
    cat.querySelector('defs').appendChild(pattern);
    return pattern;
}

// The tail's centre line sampled evenly by length.
function shapeTail(cat) {
    const line = cat.querySelector('#tailLine');
    const tail = cat.querySelector('#tailShape');
    if (!line || !tail) return;
    const L = totalLength(line);
    if (!L) return;
    const points = [];
    for (let i = 0; i <= 12; i++)
        points.push(line.getPointAtLength((L * i) / 12));
    tail.setAttribute('d', ribbon(points, 13, 7));
    tail.setAttribute('data-amp', '0.5');
    tail.setAttribute('data-tufts', 'tail:2');
    tail.setAttribute('data-seed', '23');
    tail.classList.add('rough');
}

function addFurCopies() {
    const copies = [];
    for (const el of document.querySelectorAll('.tex')) {
        const copy = el.cloneNode(false);
        for (const name of ['id', 'class', 'opacity'])
            copy.removeAttribute(name);
        copy.setAttribute('style', 'fill: url(#furTex); stroke: none');
        copy.setAttribute('pointer-events', 'none');
        copy.setAttribute('class', 'furClone');
        el.after(copy);
        copies.push(copy);
    }
    return copies;
}

// Paints each part's fur once into a bitmap at three times the figure's resolution, so repaints
// draw one image instead of tiling the pattern. Resolves when every picture has settled.
function paintFurPictures(copies, pattern) {
    const groups = new Map();
    for (const copy of copies) {
        if (!groups.has(copy.parentNode)) groups.set(copy.parentNode, []);
        groups.get(copy.parentNode).push(copy);
    }
    const jobs = [];
    for (const group of groups.values()) {
        let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
        for (const copy of group) {
            const b = copy.getBBox();
            if (b.width <= 0 && b.height <= 0) continue;
            x0 = Math.min(x0, b.x);
            y0 = Math.min(y0, b.y);
            x1 = Math.max(x1, b.x + b.width);
            y1 = Math.max(y1, b.y + b.height);
        }
        const w = x1 - x0, h = y1 - y0;
        if (!(w >= 1)) continue;
        jobs.push(furPicture(group, pattern, {x: x0, y: y0, w, h}));
    }
    return Promise.all(jobs);
}

// Parts that were not rendered at start (the sleeping cat, hidden until the first break) kept
// their live copies; once shown they get their pictures too. Resolves when they have settled.
export function paintFurOf(root) {
    const pattern = document.getElementById('furTex');
    const copies = root ? [...root.querySelectorAll('.furClone')] : [];
    if (!pattern || !copies.length) return Promise.resolve();
    return paintFurPictures(copies, pattern);
}

function furPicture(group, pattern, box) {
    const markup =
        `<svg xmlns="${SVG_NS}" width="${3 * box.w}" height="${3 * box.h}" ` +
        `viewBox="${box.x} ${box.y} ${box.w} ${box.h}"><defs>${pattern.outerHTML}</defs>` +
        group.map((c) => c.outerHTML).join('') + '</svg>';
    return new Promise((done) => {
        const img = new Image();
        img.onload = () => {
            try {
                const canvas = document.createElement('canvas');
                canvas.width = Math.ceil(3 * box.w);
                canvas.height = Math.ceil(3 * box.h);
                drawOnce(canvas).drawImage(img, 0, 0, canvas.width, canvas.height);
                const image = document.createElementNS(SVG_NS, 'image');
                image.setAttribute('href', pngOf(canvas));
                image.setAttribute('x', box.x);
                image.setAttribute('y', box.y);
                image.setAttribute('width', box.w);
                image.setAttribute('height', box.h);
                image.setAttribute('preserveAspectRatio', 'none');
                image.setAttribute('pointer-events', 'none');
                image.setAttribute('class', 'furPicture');
                // In place of the last copy: the fur of the shapes drawn after the first one
                // (thigh and chest over the body, muzzle over the face) stays visible.
                group[group.length - 1].after(image);
                for (const c of group)
                    c.remove();
            } catch {
                // The copies stay and keep showing the texture.
            }
            // The drawing's own document goes with the image.
            img.removeAttribute('src');
            done();
        };
        img.onerror = () => done();
        img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(markup);
    });
}

function chalkLines(cat) {
    cat.querySelectorAll('.chalk').forEach((el, i) => {
        roughenOpen(el, 0.5, 200 + i);
        const dust = el.cloneNode(false);
        dust.removeAttribute('class');
        dust.setAttribute('stroke-width', '2.6');
        dust.setAttribute('opacity', '0.18');
        el.before(dust);
        el.setAttribute('stroke-width', '1.25');
        el.setAttribute('stroke-dasharray', '11 1.6 5 1.2');
        el.setAttribute('opacity', '0.9');
    });
}

// Tapered whiskers and fur highlights along gently bent quadratic curves.
function drawWhiskers(cat) {
    for (const group of cat.querySelectorAll('.whiskers')) {
        const wide = parseFloat(group.getAttribute('data-wide')) || 1.6;
        const rules = (group.getAttribute('data-w') || '').split(' ').filter(Boolean);
        for (const rule of rules) {
            const [x1, y1, x2, y2, bend] = rule.split(',').map(Number);
            const mx = (x1 + x2) / 2, my = (y1 + y2) / 2 + bend;
            const points = [];
            for (let i = 0; i <= 6; i++) {
                const u = i / 6, v = 1 - u;
                points.push({
                    x: v * v * x1 + 2 * u * v * mx + u * u * x2,
                    y: v * v * y1 + 2 * u * v * my + u * u * y2,
                });
            }
            const path = document.createElementNS(SVG_NS, 'path');
            path.setAttribute('d', ribbon(points, wide, 0.2));
            group.appendChild(path);
        }
    }
}

// Returns a promise that settles when the fur pictures are painted.
export function handDrawn() {
    const cat = document.getElementById('cat');
    if (!cat) return Promise.resolve();
    const pattern = addFurPattern(cat);
    shapeTail(cat);
    cat.querySelectorAll('.rough').forEach(roughen);
    cat.querySelectorAll('.rough-open').forEach((el, i) => roughenOpen(el, 0.35, 100 + i));
    const copies = addFurCopies();
    const furReady = paintFurPictures(copies, pattern);
    chalkLines(cat);
    drawWhiskers(cat);
    return furReady;
}
