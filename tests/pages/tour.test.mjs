// The first-run tour page: its steps, what it loads and hands back, the guard's rows, and its
// two live cats.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {accessibleNames, closeBrowser, openPage} from './harness.mjs';

after(closeBrowser);

const ALL_SITES = [
    'youtube.com', 'x.com', 'tiktok.com', 'instagram.com', 'facebook.com', 'reddit.com', 'twitch.tv'
];

async function openTour(load, opts = {}) {
    const answer = typeof load === 'string' ? load : JSON.stringify({
        settings: {},
        guard: {on: true, style: 'warn', sites: ALL_SITES},
        allSites: ALL_SITES,
        ...load
    });
    const p = await openPage('onboarding.html', {
        viewport: {width: 720, height: 520},
        desktop: false,
        nativeAnswers: {load: answer},
        ...opts,
    });
    await p.page.waitForFunction(() => window.__nativeCalls.length > 0);
    await p.page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
    return p;
}

// Presses the main button until the tour hands its result in; returns that result.
async function finish(page) {
    while (await page.$eval('[data-place="shown"]', (s) => s.dataset.step) !== 'ready')
        await page.click('#next');
    // A second press on the last step sends nothing more.
    await page.click('#next');
    await page.click('#next');
    const calls = await page.evaluate(() => window.__nativeCalls);
    const last = calls.at(-1);
    assert.equal(last.cmd, 'finish');
    assert.equal(calls.filter((c) => c.cmd === 'finish').length, 1);
    return JSON.parse(last.arg);
}

const marked = (page, seg) =>
    page.$$eval(`#${seg} button[aria-pressed="true"]`, (bs) => bs.map((b) => b.dataset.value));
const chips = (page) => page.$$eval(
    '#chips button', (bs) => bs.map((b) => [b.textContent, b.getAttribute('aria-pressed')]));

test('a stored focus of 30 marks no segment and is handed back with every stored setting',
     async () => {
         const p = await openTour({settings: {focus: 30, long: 20, every: 3, coat: 'white'}});
         assert.deepEqual(await p.page.evaluate(() => window.__nativeCalls),
                          [{cmd: 'load', arg: ''}]);
         assert.deepEqual(await marked(p.page, 'segFocus'), []);
         assert.deepEqual(await marked(p.page, 'segShort'), ['5'], 'the default break stays');
         const result = await finish(p.page);
         assert.deepEqual(
             result.settings,
             {focus: 30, short: 5, takeover: true, sound: true, coat: 'white', long: 20, every: 3});
         await p.close();
     });

test('choices on the rhythm and break steps go into the settings', async () => {
    const p = await openTour({});
    await p.page.click('#next');
    await p.page.click('#next');
    await p.page.click('#segFocus [data-value="45"]');
    await p.page.click('#segShort [data-value="10"]');
    await p.page.click('#swSound');
    assert.deepEqual(await marked(p.page, 'segFocus'), ['45']);
    assert.equal(await p.page.getAttribute('#swSound', 'aria-checked'), 'false');
    await p.page.click('#next');
    assert.equal(await p.page.getAttribute('#optNap', 'aria-pressed'), 'true');
    await p.page.click('#optWork');
    assert.equal(await p.page.getAttribute('#optNap', 'aria-pressed'), 'false');
    const result = await finish(p.page);
    assert.deepEqual(result.settings,
                     {focus: 45, short: 10, takeover: false, sound: false, coat: 'black'});
    await p.close();
});

test('with the guard off the style and sites rows are dimmed and inert, and still handed back',
     async () => {
         const p = await openTour(
             {guard: {on: false, style: 'strict', sites: ['x.com', 'mine.example']}});
         for (let i = 0; i < 4; i++)
             await p.page.click('#next');
         assert.equal(await p.page.getAttribute('#swGuard', 'aria-checked'), 'false');
         for (const row of ['#rowStyle', '#rowSites']) {
             const look = await p.page.$eval(
                 row, (r) => ({opacity: getComputedStyle(r).opacity, inert: r.inert}));
             assert.deepEqual(look, {opacity: '0.45', inert: true}, row);
         }
         await p.page.click('#segStyle [data-value="gentle"]', {force: true}).catch(() => {});
         await p.page.click('#chips button >> text=youtube.com', {force: true}).catch(() => {});
         await p.page.evaluate(() => {
             document.querySelector('#segStyle [data-value="gentle"]').click();
             document.querySelector('#chips button').click();
         });
         assert.deepEqual(await marked(p.page, 'segStyle'), ['strict']);
         const result = await finish(p.page);
         assert.deepEqual(result.guard,
                          {on: false, style: 'strict', sites: ['x.com', 'mine.example']});
         await p.close();
     });

test(
    'chips: all built-in sites marked on a first run; a press adds at the end or removes; a site ' +
        'not built in has no chip and is kept',
    async () => {
        const p =
            await openTour({guard: {on: true, style: 'warn', sites: ['mine.example', 'x.com']}});
        for (let i = 0; i < 4; i++)
            await p.page.click('#next');
        assert.deepEqual(await chips(p.page),
                         ALL_SITES.map((s) => [s, s === 'x.com' ? 'true' : 'false']));
        // Pressed from the keyboard, a chip stays the one focused and can be pressed again.
        await p.page.focus('#chips button:text-is("reddit.com")');
        await p.page.keyboard.press('Enter');
        assert.equal(await p.page.evaluate(() => document.activeElement.textContent), 'reddit.com');
        await p.page.keyboard.press('Space');
        await p.page.keyboard.press('Space');
        assert.deepEqual((await chips(p.page)).find(([s]) => s === 'reddit.com'),
                         ['reddit.com', 'true']);
        await p.page.click('#chips button:text-is("x.com")');
        await p.page.click('#segStyle [data-value="gentle"]');
        const result = await finish(p.page);
        assert.deepEqual(result.guard,
                         {on: true, style: 'gentle', sites: ['mine.example', 'reddit.com']});
        await p.close();

        const first = await openTour({});
        for (let i = 0; i < 4; i++)
            await first.page.click('#next');
        assert.deepEqual(await chips(first.page), ALL_SITES.map((s) => [s, 'true']));
        await first.close();
    });

test('the coat: Black is called Midnight, any other by its name, and the last cat wears it',
     async () => {
         const p = await openTour({settings: {coat: 'no-such-coat'}});
         assert.equal(await p.page.textContent('#readyName'), 'Midnight');
         assert.equal(await p.page.textContent('#coatName'), 'Black');
         await p.page.click('#next');
         await p.page.click('#coatGrid [data-coat="siamese"]');
         assert.equal(await p.page.textContent('#readyName'), 'Siamese');
         assert.equal(await p.page.textContent('#coatLine'),
                      'Chatty, curious, very opinionated about tabs.');
         assert.deepEqual(await p.page.$$eval('#coatGrid [aria-pressed="true"]',
                                              (bs) => bs.map((b) => b.dataset.coat)),
                          ['siamese']);
         assert.equal(await p.page.getAttribute('#coatBig', 'src'), 'coats/siamese.webp');
         await p.page.click('#coatGrid [data-coat="black"]');
         assert.equal(await p.page.getAttribute('#coatBig', 'src'), 'coats/cat.webp');
         await p.page.click('#coatGrid [data-coat="blue"]');
         const frame = await (await p.page.$('#catReady')).contentFrame();
         await frame.waitForFunction(() => window.__hooks?.settings.coat === 'blue');
         assert.equal((await finish(p.page)).settings.coat, 'blue');
         await p.close();
     });

test('navigation: Back is hidden on the first step, the main button names each step', async () => {
    const p = await openTour({});
    const bar = () =>
        p.page.evaluate(() => ({
                            back: document.getElementById('back').hidden,
                            next: document.getElementById('next').textContent,
                            dot: [...document.querySelectorAll('#dots i')].findIndex(
                                (d) => d.classList.contains('on')),
                            shown: document.querySelector('[data-place="shown"]').dataset.step,
                        }));
    assert.deepEqual(await bar(), {back: true, next: 'Show me around', dot: 0, shown: 'hello'});
    await p.page.evaluate(() => document.getElementById('back').click());
    assert.deepEqual((await bar()).shown, 'hello');
    await p.page.click('#next');
    assert.deepEqual(await bar(), {back: false, next: 'Continue', dot: 1, shown: 'coats'});
    for (let i = 0; i < 4; i++)
        await p.page.click('#next');
    assert.deepEqual(await bar(), {back: false, next: 'Start focusing', dot: 5, shown: 'ready'});
    await p.page.click('#back');
    assert.deepEqual(await bar(), {back: false, next: 'Continue', dot: 4, shown: 'guard'});
    assert.deepEqual(await p.page.$$eval('.step', (ss) => ss.map((s) => s.dataset.place)),
                     ['left', 'left', 'left', 'left', 'shown', 'next']);
    await p.close();
});

test('an answer that is not JSON leaves the defaults', async () => {
    const p = await openTour('not json');
    const result = await finish(p.page);
    assert.deepEqual(result, {
        settings: {focus: 25, short: 5, takeover: true, sound: true, coat: 'black'},
        guard: {on: true, style: 'warn', sites: []},
        allSites: []
    });
    await p.close();
});

test('the live cats show once ready, and the preview taps keys in the cat in view only',
     async () => {
         // Every frame notes its keys from its first script on, however slowly it loads.
         const probe = `window.__keys = [];
             document.addEventListener('keydown', (e) => window.__keys.push(e.code));`;
         const p = await openTour({}, {probe});
         await p.page.waitForFunction(() => [...document.querySelectorAll('.live-cat')].every(
                                          (f) => f.classList.contains('live')));
         const hello = await (await p.page.$('#catHello')).contentFrame();
         const ready = await (await p.page.$('#catReady')).contentFrame();
         await hello.waitForFunction(() => window.__keys.length >= 3, null, {timeout: 40000});
         const typed = await hello.evaluate(() => window.__keys);
         assert.deepEqual(typed.slice(0, 3), ['KeyW', 'KeyH', 'KeyI']);
         assert.deepEqual(await ready.evaluate(() => window.__keys), []);
         await p.close();
     });

test('the coats come in the tour\u2019s own order', async () => {
    const p = await openTour({});
    const shown =
        await p.page.$$eval('#coatGrid [data-coat]', (bs) => bs.map((b) => b.dataset.coat));
    assert.deepEqual(shown, [
        'black', 'ginger', 'tabby', 'tuxedo', 'white', 'siamese', 'blue', 'calico', 'tortoiseshell',
        'longhair'
    ]);
    await p.close();
});

// The coats step as it first shows: each picture on white, with no swatch left behind it (the
// swatch's split would show as a jagged diagonal edge), and a grid that stays where it is whatever
// the chosen coat's line, one line long or two.
test('the coat pictures take their swatches\u2019 place, and the grid stays put', async () => {
    const p = await openTour({});
    await p.page.click('#next');
    // Loaded, and their load events handled: a picture takes its swatch's place only then.
    await p.page.waitForFunction(
        () => [...document.querySelectorAll('#coatGrid img, #coatBig')].every(
            (img) => img.complete && img.naturalWidth > 0 &&
                     img.parentElement.classList.contains('pictured')));
    // And in the page's own fonts, which a busy machine may bring after the pictures: laid out
    // in the fallback faces first, the step shifts once they come, whatever coat is chosen.
    await p.page.evaluate(() => document.fonts.ready);
    const behind = await p.page.$$eval(
        '#coatGrid button, .coat-swatch',
        (els) => els.filter((el) => getComputedStyle(el).backgroundImage !== 'none')
                     .map((el) => el.dataset.coat ?? el.className));
    assert.deepEqual(behind, []);
    const places = [];
    for (const coat of ['black', 'ginger', 'white', 'siamese', 'calico', 'longhair']) {
        await p.page.click(`#coatGrid [data-coat="${coat}"]`);
        places.push(await p.page.evaluate(() => {
            const box = (el) => JSON.stringify(el.getBoundingClientRect());
            const text = document.createRange();
            text.selectNodeContents(document.getElementById('coatLine'));
            return {
                lines: new Set([...text.getClientRects()].map((r) => Math.round(r.top))).size,
                grid: box(document.getElementById('coatGrid')),
                card: box(document.querySelector('.coat-show')),
            };
        }));
    }
    assert.deepEqual([...new Set(places.map((v) => v.lines))].sort(), [1, 2]);
    assert.equal(new Set(places.map((v) => v.grid)).size, 1,
                 `the grid moved: ${JSON.stringify(places, null, 1)}`);
    assert.equal(new Set(places.map((v) => v.card)).size, 1,
                 `the card changed: ${JSON.stringify(places, null, 1)}`);
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('the last step\u2019s cat shows the focus length chosen, and a stored one', async () => {
    const clockOf = async (p) => {
        const frame = await (await p.page.$('#catReady')).contentFrame();
        return (time) => frame.waitForFunction(
                   (t) => document.getElementById('clockText')?.textContent === t, time);
    };
    const p = await openTour({});
    const clock = await clockOf(p);
    await clock('25:00');
    for (const minutes of [15, 45]) {
        await p.page.evaluate(
            (m) => document.querySelector(`#segFocus [data-value="${m}"]`).click(), minutes);
        await clock(`${minutes}:00`);
    }
    await p.close();

    const stored = await openTour({settings: {focus: 30}});
    await (await clockOf(stored))('30:00');
    await stored.close();
});

test('screen-reader names say which choice a button makes, and nothing drawn', async () => {
    const p = await openTour({guard: {on: true, style: 'warn', sites: ['x.com']}});
    const step = async (name) => {
        while (await p.page.$eval('[data-place="shown"]', (s) => s.dataset.step) !== name)
            await p.page.click('#next');
    };
    await step('rhythm');
    assert.deepEqual(await accessibleNames(p.page, '#segFocus button'),
                     ['Focus 15 min', 'Focus 25 min', 'Focus 45 min', 'Focus 60 min']);
    assert.deepEqual(await accessibleNames(p.page, '#segShort button'),
                     ['Break 5 min', 'Break 10 min', 'Break 15 min']);
    await step('breakstyle');
    assert.deepEqual(await accessibleNames(p.page, '#optNap, #optWork'),
                     ['Full-screen nap', 'Keep working']);
    await step('guard');
    assert.deepEqual(await accessibleNames(p.page, '#chips button'), ALL_SITES);
    assert.deepEqual((await chips(p.page)).find(([s]) => s === 'x.com'), ['x.com', 'true']);
    await p.close();
});
