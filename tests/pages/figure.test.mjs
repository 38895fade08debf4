// The cat's drawing: ids, seeded generators, the hand-drawn pass, the keyboard, the layers,
// the paw cursors and the drawing kit.
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {after, before, describe, test} from 'node:test';

import {KB_ROWS, keyLabel} from '../../web/js/cat/keyboard.js';
import {mulberry, ribbon, spline} from '../../web/js/cat/rough.js';

import {closeBrowser, openPage} from './harness.mjs';

after(closeBrowser);

async function startedPage() {
    const opened = await openPage('index.html');
    await opened.page.evaluate(() => __hooks.furReady);
    return opened;
}

// Mulberry32 from its definition, in exact integer arithmetic rather than 32-bit tricks.
function mulberryReference(seed) {
    const M = 2n ** 32n;
    const u32 = (v) => ((v % M) + M) % M;
    let a = u32(BigInt(seed));
    return () => {
        a = u32(a + 0x6d2b79f5n);
        let t = u32((a ^ (a >> 15n)) * (1n | a));
        t = u32(t + u32((t ^ (t >> 7n)) * (61n | t))) ^ t;
        return Number(t ^ (t >> 14n)) / 2 ** 32;
    };
}

describe('figure markup', () => {
    let opened;
    before(async () => { opened = await startedPage(); });
    after(() => opened.close());

    test('the page starts without errors',
         () => { assert.deepEqual(opened.errors.map(String), []); });

    test('every named part is present exactly once', async () => {
        const ids = [
            'cat',
            'eyeShapeL',
            'eyeShapeR',
            'clipEyeL',
            'clipEyeR',
            'gSoftShadow',
            'gShadeLight',
            'gKb',
            'gKbEdge',
            'gKey',
            'gAccentKey',
            'gMouse',
            'shadesClip',
            'neckwearSilhouette',
            'deskNeckOpening',
            'tailLine',
            'furTex',
            'catG',
            'tail',
            'tailShape',
            'bodyG',
            'desk-body',
            'head',
            'earL',
            'earR',
            'desk-face',
            'eyes-open',
            'eyes-squint',
            'eyes-sleep',
            'mouth',
            'mouth-open',
            'keyboard',
            'kbEdge',
            'kbBase',
            'keys',
            'pad',
            'mouse',
            'mouseL',
            'mouseR',
            'wheel',
            'tomato',
            'armL',
            'armLt',
            'armLo',
            'pawL',
            'armR',
            'armRt',
            'armRo',
            'pawR',
            'keyPop',
            'keyPopBox',
            'keyPopText',
            'zzz',
            'catGTail',
            'catGHead',
            'catGEyes',
            'neckwearPose',
            'keyHi',
            'lyingCat',
            'lyBody',
            'nap-body',
            'lyTail',
            'nap-face',
            'zzz2',
            'gBasket',
            'basket-clip',
        ];
        const counts = await opened.page.evaluate(
            (list) => Object.fromEntries(
                list.map((id) => [id, document.querySelectorAll(`[id="${id}"]`).length])),
            ids);
        for (const id of ids)
            assert.equal(counts[id], 1, `#${id}`);
        const classes = await opened.page.evaluate(() => Object.fromEntries([
            'eye', 'look', 'pupil', 'lidL', 'lidR', 'basket', 'ly-head', 'nap-ears', 'one-eye',
            'closed-right', 'pattable'
        ].map((c) => [c, document.getElementsByClassName(c).length])));
        assert.deepEqual(classes, {
            eye: 2,
            look: 2,
            pupil: 2,
            lidL: 1,
            lidR: 1,
            basket: 1,
            'ly-head': 1,
            'nap-ears': 1,
            'one-eye': 1,
            'closed-right': 1,
            pattable: 2
        });
    });

    test('the figures carry their view boxes and labels', async () => {
        const got = await opened.page.evaluate(() => ['cat', 'lyingCat'].map((id) => {
            const el = document.getElementById(id);
            return [
                el.getAttribute('viewBox'), el.getAttribute('role'), el.getAttribute('aria-label'),
                el.parentElement.id
            ];
        }));
        assert.deepEqual(got, [
            [
                '2 0 316 312', 'img',
                'A black cat sitting at a little keyboard with a mouse. It presses the keys you press. Press and hold it to pat it.',
                'catWrap'
            ],
            [
                '0 0 440 300', 'img', 'The cat asleep in its basket. Press and hold to pat it.',
                'lyingWrap'
            ],
        ]);
    });

    test('mood parts start hidden and the lids stand out of the eyes', async () => {
        const got = await opened.page.evaluate(
            () => ({
                hidden: ['eyes-squint', 'eyes-sleep', 'mouth-open', 'zzz'].map(
                    (id) => getComputedStyle(document.getElementById(id)).display),
                patches: [...document.querySelectorAll('.coat-patches, .long-fur')].every(
                    (el) => getComputedStyle(el).display === 'none'),
                lid: getComputedStyle(document.querySelector('.lidL')).transform,
            }));
        assert.deepEqual(got.hidden, ['none', 'none', 'none', 'none']);
        assert.equal(got.patches, true);
        assert.equal(got.lid, 'matrix(1, 0, 0, 1, 0, -22)');
    });

    test('the html root carries the black coat as defaults', async () => {
        const got = await opened.page.evaluate(() => {
            const s = getComputedStyle(document.documentElement);
            return ['coat', 'iris', 'earin', 'line', 'stripe-o'].map(
                (k) => s.getPropertyValue('--c-' + k).trim());
        });
        assert.deepEqual(got, ['#141318', '#C6EE3A', '#3A2A30', '#F2EFE9', '0']);
    });
});

describe('seeded generators', () => {
    test('mulberry matches the generator definition', () => {
        for (const seed of [1, 42, 23, -7, 2 ** 31 - 1]) {
            const r = mulberry(seed);
            const got = Array.from({length: 6}, r);
            const ref = mulberryReference(seed);
            assert.deepEqual(got, Array.from({length: 6}, ref), `seed ${seed}`);
            for (const v of got)
                assert.ok(v >= 0 && v < 1);
        }
    });

    test('spline writes Catmull-Rom segments with one decimal', () => {
        const cases = [
            {
                points: [[0, 0], [6, 0], [12, 6]],
                closed: false,
                want: ' C1.0 0.0 4.0 -1.0 6.0 0.0 C8.0 1.0 11.0 5.0 12.0 6.0'
            },
            {
                points: [[0, 0], [6, 0], [6, 6]],
                closed: true,
                want:
                    ' C0.0 -1.0 5.0 -1.0 6.0 0.0 C7.0 1.0 7.0 6.0 6.0 6.0 C5.0 6.0 0.0 1.0 0.0 0.0'
            },
        ];
        for (const c of cases)
            assert.equal(spline(c.points.map(([x, y]) => ({x, y})), c.closed), c.want);
    });

    test('ribbon tapers from w0 to w1 with caps beyond both ends', () => {
        const d = ribbon([0, 1, 2, 3, 4].map((i) => ({x: 0, y: i * 10})), 10, 2);
        // Straight down the y axis: the left edge lies at -x, the right at +x.
        assert.match(d, /^M-5\.0 0\.0 C/);
        const numbers = d.match(/-?\d+\.\d/g).map(Number);
        const qs = [...d.matchAll(/Q(-?\d+\.\d) (-?\d+\.\d) (-?\d+\.\d) (-?\d+\.\d)/g)].map(
            (m) => m.slice(1).map(Number));
        assert.deepEqual(qs, [[0, 41.6, 1, 40], [0, -8, -5, 0]]);
        assert.ok(d.endsWith('Z'));
        assert.ok(Math.max(...numbers.filter((_, i) => i % 2 === 0)) <= 5);
    });
});

describe('hand-drawn pass', () => {
    test('two starts draw identical path data', async () => {
        const hashes = [];
        for (let i = 0; i < 2; i++) {
            const opened = await startedPage();
            const d = await opened.page.evaluate(() => [...document.querySelectorAll('path')]
                                                           .map((p) => p.getAttribute('d') || '')
                                                           .join('\n'));
            assert.ok(d.length > 20000, 'the drawing has its roughened outlines');
            hashes.push(createHash('sha256').update(d).digest('hex'));
            await opened.close();
        }
        assert.equal(hashes[0], hashes[1]);
    });

    let opened;
    before(async () => { opened = await startedPage(); });
    after(() => opened.close());

    test('roughened outlines, the tail and the whiskers carry one decimal', async () => {
        const ds = await opened.page.evaluate(
            () => [document.getElementById('desk-body'),
                   document.getElementById('tailShape'),
                   ...document.querySelectorAll(
                       '#cat .whiskers path, #layerHead .whiskers path, .rough-open, .chalk'),
        ].map((p) => p.getAttribute('d')));
        assert.ok(ds.length >= 2 + 17 + 8 + 2);
        for (const d of ds) {
            for (const n of d.match(/-?[\d.]+/g))
                assert.match(n, /^-?\d+\.\d$/, d.slice(0, 40));
        }
    });

    test('a zero seed and a zero amplitude fall back to seed 1 and amplitude 0.8', async () => {
        const got = await opened.page.evaluate(() => {
            const make = (attrs) => {
                const p = document.createElementNS('http://www.w3.org/2000/svg', 'path');
                p.setAttribute('d', 'M120 200 C120 170 200 170 200 200 C200 230 120 230 120 200Z');
                for (const [k, v] of Object.entries(attrs))
                    p.setAttribute(k, v);
                document.getElementById('cat').appendChild(p);
                __hooks.roughen(p);
                const d = p.getAttribute('d');
                p.remove();
                return d;
            };
            return [
                make({'data-seed': '0', 'data-amp': '0'}),
                make({'data-seed': '1', 'data-amp': '0.8'}), make({}), make({'data-seed': '2'})
            ];
        });
        assert.equal(got[0], got[1]);
        assert.equal(got[2], got[1]);
        assert.notEqual(got[3], got[1]);
    });

    test('tufts grow only where asked, at most the count, never within 3 samples', async () => {
        // Roughen the same outline with and without tufts and see which points moved.
        const cases = [
            {
                name: 'many candidates',
                d: 'M160 160 A40 40 0 1 1 159.9 160Z',
                tufts: 'chest:9',
                min: 4,
                max: 9
            },
            {
                name: 'few candidates',
                d: 'M220 210 A12 12 0 1 1 219.9 210Z',
                tufts: 'thigh:6',
                min: 1,
                max: 2
            },
            {
                name: 'no candidate',
                d: 'M100 100 A12 12 0 1 1 99.9 100Z',
                tufts: 'thigh:6',
                min: 0,
                max: 0
            },
        ];
        for (const c of cases) {
            const moved = await opened.page.evaluate(({d, tufts}) => {
                const run = (withTufts) => {
                    const p = document.createElementNS('http://www.w3.org/2000/svg', 'path');
                    p.setAttribute('d', d);
                    p.setAttribute('data-seed', '9');
                    if (withTufts) p.setAttribute('data-tufts', tufts);
                    document.getElementById('cat').appendChild(p);
                    __hooks.roughen(p);
                    const out = p.getAttribute('d');
                    p.remove();
                    // Each segment's end point is one roughened sample.
                    return [...out.matchAll(/ C[^C]*? (-?[\d.]+) (-?[\d.]+)(?= C|Z)/g)].map(
                        (m) => [+m[1], +m[2]]);
                };
                const plain = run(false), tufted = run(true);
                return plain.map(([x, y], i) => Math.hypot(tufted[i][0] - x, tufted[i][1] - y));
            }, c);
            // A tuft moves its point by at least 2.6; its neighbours move by 0.6.
            const n = moved.length;
            const tufts =
                moved.map((m, i) => [m, (i + 1) % n]).filter(([m]) => m > 2).map(([, i]) => i);
            assert.ok(tufts.length >= c.min && tufts.length <= c.max,
                      `${c.name}: ${tufts.length} tufts`);
            for (let a = 0; a < tufts.length; a++) {
                for (let b = a + 1; b < tufts.length; b++)
                    assert.ok(Math.abs(tufts[a] - tufts[b]) > 3, c.name);
            }
        }
    });

    test('fur pictures replace the desk cat copies; the hidden sleeping cat keeps its copies',
         async () => {
             const got = await opened.page.evaluate(
                 () => ({
                     deskCopies: document.querySelectorAll('.catLayer .furClone').length,
                     pictures:
                         [...document.querySelectorAll('.furPicture')].map((i) => i.parentNode.id),
                     lyingCopies: document.querySelectorAll('#lyingCat .furClone').length,
                     pattern: document.querySelector('#cat defs #furTex image')
                                  .getAttribute('href')
                                  .slice(0, 22),
                 }));
             assert.equal(got.deskCopies, 0);
             assert.deepEqual(got.pictures.sort(), ['bodyG', 'earL', 'earR', 'head', 'tail']);
             assert.equal(got.lyingCopies, 6);
             assert.equal(got.pattern, 'data:image/png;base64,');
         });

    test('chalk lines get their dust copy and dashes', async () => {
        const got = await opened.page.evaluate(
            () => [...document.querySelectorAll('#eyes-sleep path')].map(
                (p) => [p.getAttribute('class'), p.getAttribute('stroke-width'),
                        p.getAttribute('opacity'), p.getAttribute('stroke-dasharray')]));
        assert.deepEqual(got, [
            [null, '2.6', '0.18', null],
            ['chalk', '1.25', '0.9', '11 1.6 5 1.2'],
            [null, '2.6', '0.18', null],
            ['chalk', '1.25', '0.9', '11 1.6 5 1.2'],
        ]);
    });
});

// The key layout, derived here from the case and row numbers rather than read from the page.
function expectedKey(rowFromBack, keysBefore, width) {
    const y0 = 256.5 + 7.6 * rowFromBack;
    const yc = y0 + 3.2;
    const t = (yc - 252) / 44;
    const L = 70 + (62 - 70) * t + 4.5;
    const R = 248 + (256 - 248) * t - 4.5;
    const unit = (R - L) / 14.5;
    const kw = width * unit - 1.2;
    return {x: L + keysBefore * unit + 0.7 + kw / 2, y: yc, w: kw};
}

describe('keyboard', () => {
    let opened;
    before(async () => { opened = await startedPage(); });
    after(() => opened.close());

    test('key centres follow the layout', async () => {
        const cases = [
            // code, row counted from the back, key units drawn to its left (the row runs right to
            // left), width
            ['KeyJ', 2, 1.75 + 4, 1, {x: 146.87, y: 274.9}],
            ['KeyF', 2, 1.75 + 7, 1, {x: 183.56, y: 274.9}],
            ['Space', 0, 5.25, 5, {x: 165.02, y: 259.7, w: 58.04}],
            ['Backquote', 4, 13.5, 1, {x: 244.22, y: 290.1}],
            ['ShiftRight', 1, 0, 2.25, null],
        ];
        const got = await opened.page.evaluate(
            (codes) => Object.fromEntries(
                codes.map((c) => [c, {
                              x: __hooks.keys[c].x,
                              y: __hooks.keys[c].y,
                              w: +__hooks.keys[c].el.querySelector('.wall').getAttribute('width'),
                              code: __hooks.keys[c].el.dataset.code,
                          }])),
            cases.map((c) => c[0]));
        for (const [code, row, before, width, known] of cases) {
            const want = expectedKey(row, before, width);
            assert.equal(got[code].code, code);
            assert.ok(Math.abs(got[code].x - want.x) < 1e-9,
                      `${code} x ${got[code].x} vs ${want.x}`);
            assert.ok(Math.abs(got[code].y - want.y) < 1e-9, `${code} y`);
            assert.ok(Math.abs(got[code].w - want.w) < 0.006, `${code} width`);
            if (known) {
                assert.equal(+got[code].x.toFixed(2), known.x, `${code} matches the known centre`);
                assert.equal(+got[code].y.toFixed(2), known.y);
                if (known.w) assert.equal(+got[code].w.toFixed(2), known.w);
            }
        }
    });

    test('all 63 drawn codes have a key; 32 lie left of x 160', async () => {
        const rows = KB_ROWS.flat().map(([c]) => c);
        const got = await opened.page.evaluate(
            () => ({
                keyed: Object.keys(__hooks.keys),
                groups: document.querySelectorAll('#keys > .key').length,
                left: Object.values(__hooks.keys).filter((k) => k.x < 160).length,
                accents:
                    [...document.querySelectorAll('.key.accent')].map((k) => k.dataset.code).sort(),
            }));
        assert.equal(rows.length, 63);
        assert.deepEqual(got.keyed.sort(), rows.slice().sort());
        assert.equal(got.groups, 63);
        assert.equal(got.left, 32);
        assert.deepEqual(got.accents, ['Backquote', 'Enter']);
    });

    test('keyLabel gives captions, symbols and stripped codes', () => {
        const cases = [
            ['Space', 'space'],
            ['NumpadEnter', 'return'],
            ['Delete', 'delete'],
            ['Escape', 'esc'],
            ['PageDown', 'pg dn'],
            ['Backquote', '`'],
            ['Backslash', '\\'],
            ['Quote', "'"],
            ['MetaLeft', '⌘'],
            ['KeyA', 'A'],
            ['Digit5', '5'],
            ['NumpadAdd', 'Add'],
            ['F5', 'F5'],
            ['Key12', '•'],
            ['KeyKeyA', 'KeyA'],
            ['Numpad7', '7'],
        ];
        assert.deepEqual(cases.map((c) => keyLabel(c[0])), cases.map((c) => c[1]));
    });

    test('only one-character captions are printed, upside down', async () => {
        const got = await opened.page.evaluate(
            () => ({
                space: __hooks.keys.Space.el.querySelector('text'),
                j: __hooks.keys.KeyJ.el.querySelector('text').textContent,
                turn: __hooks.keys.KeyJ.el.querySelector('text').getAttribute('transform'),
            }));
        assert.equal(got.space, null);
        assert.equal(got.j, 'J');
        assert.match(got.turn, /^rotate\(180 /);
    });
});

describe('layers', () => {
    let opened;
    before(async () => { opened = await startedPage(); });
    after(() => opened.close());

    test('thirteen layers in their order with their transform origins', async () => {
        const got = await opened.page.evaluate(
            () => [...document.getElementById('catWrap').children]
                      .filter((el) => el.classList.contains('catLayer'))
                      .map((el) => {
                          const s = getComputedStyle(el);
                          const [ox, oy] = s.transformOrigin.split(' ').map(parseFloat);
                          return {
                              id: el.id,
                              extra: el.classList.contains('extra'),
                              position: s.position,
                              ox: ox / el.clientWidth,
                              oy: oy / el.clientHeight,
                              viewBox: el.getAttribute('viewBox')
                          };
                      }));
        const want = [
            ['layerTail', 0.6646, 0.8397],
            ['cat', 0.5, 0.891],
            ['layerHead', 0.5, 0.6282],
            ['layerEyes', 0.5, 0.6282],
            ['layerDesk'],
            ['layerKeys'],
            ['layerMouse'],
            ['layerArmL', 0, 0],
            ['layerPawL', 0, 0],
            ['layerArmR', 0, 0],
            ['layerPawR', 0, 0],
            ['layerNeckwear', 0.5, 0.6282],
            ['layerTop'],
        ];
        assert.deepEqual(got.map((l) => l.id), want.map((w) => w[0]));
        for (const [i, [id, ox, oy]] of want.entries()) {
            assert.equal(got[i].viewBox, '2 0 316 312', id);
            assert.equal(got[i].extra, id !== 'cat', id);
            assert.equal(got[i].position, id === 'cat' ? 'relative' : 'absolute', id);
            if (ox !== undefined) {
                assert.ok(Math.abs(got[i].ox - ox) < 0.002 && Math.abs(got[i].oy - oy) < 0.002,
                          `${id} origin ${got[i].ox} ${got[i].oy}`);
            }
        }
    });

    test('each layer holds its parts', async () => {
        const got = await opened.page.evaluate(() => {
            const layerOf = (id) => document.getElementById(id).closest('.catLayer').id;
            return Object.fromEntries([
                'tail', 'catG', 'head', 'eyes-open', 'keyboard', 'pad', 'tomato', 'keyHi', 'mouse',
                'armL', 'armLt', 'armLo', 'pawL', 'armR', 'pawR', 'neckwearPose', 'keyPop', 'zzz'
            ].map((id) => [id, layerOf(id)]));
        });
        assert.deepEqual(got, {
            tail: 'layerTail',
            catG: 'cat',
            head: 'layerHead',
            'eyes-open': 'layerEyes',
            keyboard: 'layerDesk',
            pad: 'layerDesk',
            tomato: 'layerDesk',
            keyHi: 'layerKeys',
            mouse: 'layerMouse',
            armL: 'layerArmL',
            armLt: 'layerArmL',
            armLo: 'layerArmL',
            pawL: 'layerPawL',
            armR: 'layerArmR',
            pawR: 'layerPawR',
            neckwearPose: 'layerNeckwear',
            keyPop: 'layerTop',
            zzz: 'layerTop',
        });
        const worn =
            await opened.page.evaluate(() => [...document.querySelectorAll('[data-wear]')].map(
                                           (u) => [u.dataset.wear, u.closest('svg').id]));
        assert.deepEqual(worn, [
            ['headwear', 'layerEyes'], ['eyewear', 'layerEyes'], ['neckwear', 'layerNeckwear'],
            ['headwear', 'lyingCat'], ['eyewear', 'lyingCat']
        ]);
        assert.equal(
            await opened.page.evaluate(() => document.querySelectorAll('#cat .arm-set').length), 0);
        // The neck opening moves with the head because it is applied inside the neckwear layer.
        const neck = await opened.page.evaluate(() => {
            const use = document.querySelector('#neckwearPose > g > use[data-wear="neckwear"]');
            return [
                use.parentNode.getAttribute('mask'), use.getAttribute('transform'),
                document.querySelector('#deskNeckOpening use').getAttribute('href')
            ];
        });
        assert.deepEqual(neck, ['url(#deskNeckOpening)', 'translate(0 4)', '#desk-face']);
    });

    test('the paws rest on their home keys and the arms reach them', async () => {
        const got = await opened.page.evaluate(() => {
            // The figure itself breathes; the desk layer over it has the same box and stays put.
            const r = document.getElementById('layerDesk').getBoundingClientRect();
            const k = r.width / 316;
            const toFigure = (b) =>
                ({x: (b.x + b.width / 2 - r.x) / k + 2, y: (b.y + b.height / 2 - r.y) / k});
            const paw = (id) =>
                toFigure(document.querySelector(`#${id} .paw-bean`).getBoundingClientRect());
            const armEnd = (id) => {
                // The arm's far end in figure units: its outline's lowest point through the layer's
                // transform.
                const arm = document.getElementById(id);
                const m = new DOMMatrix(getComputedStyle(arm.closest('svg')).transform);
                const p = m.transformPoint(new DOMPoint(0, 110 * k));
                return {x: p.x / k + 2, y: p.y / k};
            };
            return {
                L: paw('pawL'),
                R: paw('pawR'),
                J: __hooks.keys.KeyJ,
                F: __hooks.keys.KeyF,
                armL: armEnd('armL'),
                armR: armEnd('armR')
            };
        });
        const near = (a, b, tol, what) =>
            assert.ok(Math.hypot(a.x - b.x, a.y - b.y) < tol,
                      `${what}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`);
        near(got.L, {x: got.J.x - 2, y: got.J.y + 2}, 0.8, 'left paw by KeyJ');
        near(got.R, {x: got.F.x + 2, y: got.F.y + 2}, 0.8, 'right paw by KeyF');
        near(got.armL, {x: got.J.x - 2, y: got.J.y}, 0.5, 'left arm end');
        near(got.armR, {x: got.F.x + 2, y: got.F.y}, 0.5, 'right arm end');
    });
});

describe('paw cursors and the drawing kit', () => {
    let opened;
    before(async () => { opened = await startedPage(); });
    after(() => opened.close());

    test('the cursor properties hold both paws with their fallbacks', async () => {
        const got = await opened.page.evaluate(async () => {
            const s = document.documentElement.style;
            const size = (v) => new Promise((done) => {
                const img = new Image();
                img.onload = () => done([img.width, img.height]);
                img.src = v.match(/url\("([^"]+)"\)/)[1];
            });
            const open = s.getPropertyValue('--paw-open'),
                  closed = s.getPropertyValue('--paw-closed');
            return {
                open,
                closed,
                sizes: [await size(open), await size(closed)],
                over: getComputedStyle(document.querySelector('#layerHead #desk-face')).cursor
            };
        });
        const shape = (fallback) => new RegExp(
            `^-webkit-image-set\\(url\\("data:image/png;base64,[^"]+"\\) 2x\\) 16 16, ` +
            `image-set\\(url\\("data:image/png;base64,[^"]+"\\) 2x\\) 16 16, ${fallback}$`);
        assert.match(got.open, shape('grab'));
        assert.match(got.closed, shape('grabbing'));
        assert.notEqual(got.open, got.closed);
        assert.deepEqual(got.sizes, [[64, 64], [64, 64]]);
        assert.match(got.over, /image-set/);
    });

    test('a press on the cat closes the paw until release', async () => {
        const {page} = opened;
        const box = await page.locator('#desk-face').boundingBox();
        const classes = () => page.evaluate(() => document.documentElement.className);
        await page.mouse.move(box.x + box.width / 2, box.y + 10);
        await page.mouse.down();
        assert.match(await classes(), /\bgrabbing\b/);
        await page.mouse.up();
        assert.doesNotMatch(await classes(), /\bgrabbing\b/);
    });

    test('walkKit reports the eased paw position, not the target, without the lift', async () => {
        const kit = await opened.page.evaluate(() => {
            // Send the left paw to KeyA and take two easing steps as the frame loop would.
            const p = __hooks.PAWS.L;
            p.tx = __hooks.keys.KeyA.x;
            p.ty = __hooks.keys.KeyA.y + 1.5;
            p.lift = 9;
            for (let i = 0; i < 2; i++) {
                p.x += (p.tx - p.x) * 0.38;
                p.y += (p.ty - p.y) * 0.38;
            }
            return {
                kit: __hooks.cat.walkKit(),
                now: {x: p.x, y: p.y},
                target: {x: p.tx, y: p.ty},
                right: {x: __hooks.PAWS.R.x, y: __hooks.PAWS.R.y},
                width: document.getElementById('cat').getBoundingClientRect().width
            };
        });
        assert.deepEqual(kit.kit.paws.L, kit.now);
        assert.notDeepEqual(kit.kit.paws.L, kit.target);
        assert.deepEqual(kit.kit.paws.R, kit.right);
        assert.equal(kit.kit.rect.w, kit.width);
        assert.ok(kit.kit.rect.w > 150 && kit.kit.rect.h > 150);
        assert.match(kit.kit.vars, /--paw-open:/);
    });

    test('walkKit without inline style reports an empty vars text', async () => {
        const vars = await opened.page.evaluate(() => {
            const saved = document.documentElement.getAttribute('style');
            document.documentElement.removeAttribute('style');
            const v = __hooks.cat.walkKit().vars;
            document.documentElement.setAttribute('style', saved);
            return v;
        });
        assert.equal(vars, '');
    });
});
