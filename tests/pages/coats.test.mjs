// Coats and accessories on the cat page.
import assert from 'node:assert/strict';
import {after, describe, test} from 'node:test';

import {ACCESSORY_SLOTS} from '../../web/js/cat/coats.js';

import {openCat, state, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, openPage, posted} from './harness.mjs';

after(closeBrowser);

const ORDER = [
    ['black', 'Black'], ['tuxedo', 'Tuxedo'], ['ginger', 'Ginger'], ['tabby', 'Grey tabby'],
    ['white', 'White'], ['siamese', 'Siamese'], ['blue', 'Russian Blue'], ['calico', 'Calico'],
    ['tortoiseshell', 'Tortoiseshell'], ['longhair', 'Fluffy longhair']
];

// What a coat looks like on the page: the html attribute and properties, and computed fills.
const look = (page) => page.evaluate(() => {
    const root = document.documentElement;
    const prop = (n) => root.style.getPropertyValue(n).trim();
    const fill = (el) => getComputedStyle(el).fill;
    const shown = (el) => getComputedStyle(el).display !== 'none';
    return {
        attr: root.getAttribute('data-coat'),
        coat: prop('--c-coat'),
        iris: prop('--c-iris'),
        stripeO: prop('--c-stripe-o'),
        earOut: fill(document.querySelector('#earL .warm-fur')),
        pawR: fill(document.querySelector('#pawR .warm-fur')),
        patches: shown(document.querySelector('#bodyG .coat-patches')),
        ruff: shown(document.querySelector('#head .long-fur')),
        tail: getComputedStyle(document.getElementById('tailShape')).strokeWidth,
        pressed: [...document.querySelectorAll('button.coat[aria-pressed="true"]')].map(
            (b) => b.getAttribute('data-coat')),
    };
});

describe('coats', () => {
    const FALLBACKS = ['cat', '', 'Calico', 'nonsense', 'toString'];
    test('an id that is not a coat gives the Black coat and saves "black"', async () => {
        const p = await openCat({store: {'wt-settings': {coat: 'ginger'}}});
        for (const id of FALLBACKS) {
            await wt(p.page, 'coat("ginger")');
            await clearPosted(p.page);
            await wt(p.page, `coat(${JSON.stringify(id)})`);
            const l = await look(p.page);
            assert.equal(l.attr, 'black', id);
            assert.equal(l.coat, '#141318', id);
            assert.equal(l.iris, '#C6EE3A', id);
            assert.deepEqual(l.pressed, ['black'], id);
            const saved = (await posted(p.page, 'save')).find((m) => m.key === 'wt-settings');
            assert.equal(JSON.parse(saved.value).coat, 'black', id);
        }
        await p.close();
    });

    test('a stored coat that is not a coat starts as black', async () => {
        const p = await openCat({store: {'wt-settings': {coat: 'cat'}}});
        assert.equal((await state(p.page)).settings.coat, 'black');
        assert.equal((await look(p.page)).attr, 'black');
        await p.close();
    });

    const COATS = [
        {id: 'ginger', coat: '#E58A3A', iris: '#A6D84A', stripeO: '0.85', patches: false},
        {
            id: 'calico',
            coat: '#F6F3EE',
            iris: '#BACE72',
            stripeO: '0',
            patches: true,
            warm: 'rgb(209, 139, 77)'
        },
        {
            id: 'tortoiseshell',
            coat: '#141318',
            iris: '#D5AF55',
            stripeO: '0',
            patches: true,
            warm: 'rgb(184, 117, 69)'
        },
        {
            id: 'longhair',
            coat: '#8C939E',
            iris: '#E8D64A',
            stripeO: '0.8',
            patches: false,
            ruff: true
        },
    ];
    for (const c of COATS) {
        test(`the ${c.id} coat`, async () => {
            const p = await openCat();
            await wt(p.page, `coat(${JSON.stringify(c.id)})`);
            const l = await look(p.page);
            assert.equal(l.attr, c.id);
            assert.equal(l.coat, c.coat);
            assert.equal(l.iris, c.iris);
            assert.equal(l.stripeO, c.stripeO);
            assert.equal(l.patches, c.patches);
            assert.equal(l.ruff, !!c.ruff);
            assert.deepEqual(l.pressed, [c.id]);
            if (c.warm) {
                assert.equal(l.earOut, c.warm);
                assert.equal(l.pawR, c.warm);
            } else {
                assert.notEqual(l.earOut, 'rgb(209, 139, 77)');
            }
            assert.equal((await state(p.page)).settings.coat, c.id);
            await p.close();
        });
    }

    test('from longhair to tabby only the ruff and the thick tail go', async () => {
        const p = await openCat();
        await wt(p.page, 'coat("longhair")');
        const long = await look(p.page);
        await wt(p.page, 'coat("tabby")');
        const tabby = await look(p.page);
        assert.equal(long.tail, '9px');
        assert.notEqual(tabby.tail, '9px');
        const colours = await p.page.evaluate(() => {
            const out = {};
            for (const name of document.documentElement.style)
                if (name.startsWith('--c-'))
                    out[name] = document.documentElement.style.getPropertyValue(name);
            return out;
        });
        assert.equal(Object.keys(colours).length, 15);
        assert.equal(colours['--c-stripe-o'], '0.8');
        assert.deepEqual({...long, ruff: 0, tail: 0, attr: 0, pressed: 0},
                         {...tabby, ruff: 0, tail: 0, attr: 0, pressed: 0});
        assert.equal(long.ruff, true);
        assert.equal(tabby.ruff, false);
        await p.close();
    });

    test('the coat list reaches the host once at start, in order', async () => {
        const p = await openCat();
        const coats = await posted(p.page, 'coats');
        assert.equal(coats.length, 1);
        assert.deepEqual(coats[0].items, ORDER.map(([id, name]) => ({id, name})));
        const types = (await posted(p.page)).map((m) => m.type);
        assert.ok(types.indexOf('coats') < types.indexOf('state'));
        await p.close();
    });

    test('without the host no coat list is posted and the buttons still hold the ids', async () => {
        const p = await openPage('index.html', {desktop: false});
        assert.equal((await posted(p.page, 'coats')).length, 0);
        const ids = await p.page.evaluate(
            () => [...document.querySelectorAll('#coatButtons button.coat')].map((b) => b.id));
        assert.deepEqual(ids, ORDER.map(([id]) => 'coat-' + id));
        await p.close();
    });

    test('a coat button applies, saves and meows', async () => {
        const p = await openCat();
        await p.page.evaluate(() => {
            window.__meows = 0;
            __hooks.sounds.meow = () => (window.__meows += 1);
        });
        await clearPosted(p.page);
        await p.page.evaluate(() => document.getElementById('coat-siamese').click());
        assert.equal((await look(p.page)).attr, 'siamese');
        assert.equal((await posted(p.page, 'save')).length, 3);
        assert.equal(await p.page.evaluate(() => window.__meows), 1);
        await p.close();
    });
});

describe('accessories', () => {
    const worn = (page) => page.evaluate(
        () => ({
            settings: {
                headwear: __hooks.settings.headwear,
                eyewear: __hooks.settings.eyewear,
                neckwear: __hooks.settings.neckwear,
            },
            uses: [...document.querySelectorAll('use[data-wear]')].map(
                (u) => `${u.getAttribute('data-wear')}:${u.getAttribute('href') || ''}`),
            fitted: document.documentElement.classList.contains('fitted-hat'),
            shades: document.documentElement.classList.contains('wear-shades'),
        }));
    const earsShown = (page) => page.evaluate(
        () => ['earL', 'earR'].map((id) => getComputedStyle(document.getElementById(id)).display !==
                                           'none'));

    test('a beanie hides the ears; a beret shows them again', async () => {
        const p = await openCat();
        assert.deepEqual(await earsShown(p.page), [true, true]);
        await wt(p.page, 'accessory("headwear", "beanie")');
        assert.deepEqual(await earsShown(p.page), [false, false]);
        const w = await worn(p.page);
        assert.ok(w.fitted);
        assert.deepEqual(w.uses.filter((u) => u.startsWith('headwear')),
                         ['headwear:#beanie', 'headwear:#beanie']);
        await wt(p.page, 'accessory("headwear", "beret")');
        assert.deepEqual(await earsShown(p.page), [true, true]);
        assert.equal((await worn(p.page)).fitted, false);
        await p.close();
    });

    test('every accessory of the lists is drawn', async () => {
        const p = await openCat();
        const missing = await p.page.evaluate((slots) => {
            const out = [];
            for (const slot of slots) {
                for (const o of document.getElementById(slot).options) {
                    if (!o.value) continue;
                    const g = document.querySelector(`#cat defs > g[id="${o.value}"]`);
                    if (!g || !g.childElementCount) out.push(o.value);
                }
            }
            return out;
        }, ACCESSORY_SLOTS);
        assert.deepEqual(missing, []);
        assert.equal(await p.page.evaluate(() => document
                                                     .querySelectorAll('#headwear option, ' +
                                                                       '#eyewear option, ' +
                                                                       '#neckwear option')
                                                     .length),
                     27);
        await p.close();
    });

    test('shades clip the eyes and stop the blinks', async () => {
        const p = await openCat();
        await wt(p.page, 'accessory("eyewear", "shades")');
        const clip = await p.page.evaluate(
            () => getComputedStyle(document.getElementById('eyes-open')).clipPath);
        assert.match(clip, /shadesClip/);
        const blinks = async () => {
            await p.page.evaluate(() => {
                window.__blinks = 0;
                new MutationObserver(() => {
                    if (__hooks.cat.catIs('blink')) window.__blinks += 1;
                }).observe(document.getElementById('catWrap'), {attributes: true});
            });
            await p.page.clock.runFor(30000);
            return p.page.evaluate(() => window.__blinks);
        };
        assert.equal(await blinks(), 0);
        await wt(p.page, 'accessory("eyewear", "")');
        assert.ok((await blinks()) >= 4);
        await p.close();
    });

    test('a stored former id is mapped at start only', async () => {
        const p = await openCat({
            store: {
                'wt-settings':
                    {headwear: 'wizard', eyewear: 'hearts', neckwear: 'sailor', coat: 'blue'}
            }
        });
        assert.deepEqual((await worn(p.page)).settings,
                         {headwear: 'bucket', eyewear: 'hexframes', neckwear: 'sailor'});
        assert.equal((await posted(p.page, 'save')).length, 0);
        await wt(p.page, 'accessory("headwear", "sprout")');
        assert.equal((await worn(p.page)).settings.headwear, '');
        assert.deepEqual((await worn(p.page)).uses.filter((u) => u.startsWith('headwear')),
                         ['headwear:', 'headwear:']);
        await p.close();
    });

    test('a stored id that its slot does not offer starts empty', async () => {
        const p = await openCat({store: {'wt-settings': {headwear: 'bow', eyewear: 7}}});
        assert.deepEqual((await worn(p.page)).settings, {headwear: '', eyewear: '', neckwear: ''});
        await p.close();
    });

    test('"clear" empties all three and saves once; another slot does nothing', async () => {
        const p = await openCat();
        await wt(p.page, 'accessory("headwear", "chef")');
        await wt(p.page, 'accessory("eyewear", "shades")');
        await wt(p.page, 'accessory("neckwear", "bell")');
        assert.deepEqual((await worn(p.page)).uses, [
            'headwear:#chef', 'eyewear:#shades', 'neckwear:#bell', 'headwear:#chef',
            'eyewear:#shades'
        ]);
        await clearPosted(p.page);
        await wt(p.page, 'accessory("hat", "beret")');
        assert.equal((await posted(p.page)).length, 0);
        await wt(p.page, 'accessory("clear")');
        const w = await worn(p.page);
        assert.deepEqual(w.settings, {headwear: '', eyewear: '', neckwear: ''});
        assert.ok(!w.fitted && !w.shades);
        assert.ok(w.uses.every((u) => u.endsWith(':')));
        assert.deepEqual((await posted(p.page, 'save')).map((m) => m.key),
                         ['wt-settings', 'wt-today', 'wt-cycle']);
        await p.close();
    });

    test('the choice lists change the slot and save', async () => {
        const p = await openCat();
        await clearPosted(p.page);
        await p.page.evaluate(() => {
            const list = document.getElementById('neckwear');
            list.value = 'pearls';
            list.dispatchEvent(new Event('change'));
        });
        assert.equal((await worn(p.page)).settings.neckwear, 'pearls');
        assert.equal((await posted(p.page, 'save')).length, 3);
        await p.page.evaluate(() => document.getElementById('clearWardrobe').click());
        assert.equal((await worn(p.page)).settings.neckwear, '');
        await p.close();
    });
});
