// The settings panel page: statistics from the history, the chart, the controls drawn from the
// model, what a press sends, and redraws that change nothing.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {after, test} from 'node:test';

import {closeBrowser, openPage} from './harness.mjs';
import {panelModel} from './panelmodel.mjs';

after(closeBrowser);

const pad = (n) => String(n).padStart(2, '0');
const key = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
// The local date `n` days before `now`.
const daysBefore = (now, n) =>
    key(new Date(now.getFullYear(), now.getMonth(), now.getDate() - n, 12));

const AFTERNOON = new Date(2024, 0, 10, 15, 0, 0);

async function openPanel(model = panelModel(), history = {}, clock = AFTERNOON, page) {
    const p =
        await openPage('panel.html', {viewport: {width: 780, height: 540}, clock, holdClock: true});
    await p.page.waitForFunction(() => window.PANEL);
    await p.page.evaluate(([m, h]) => PANEL.render(m, h), [model, history]);
    if (page) await p.page.click(`[data-go="${page}"]`);
    return p;
}

const push = (p, model, history) =>
    p.page.evaluate(([m, h]) => PANEL.render(m, h), [model, history]);
const panelPosts = (page) =>
    page.evaluate(() => window.__posted.filter((x) => x.handler === 'panel').map((x) => x.msg));
const texts = (page, selector) =>
    page.$$eval(selector, (els) => els.map((e) => e.textContent.trim()));

test('says it is ready once it has run', async () => {
    const p = await openPage('panel.html', {viewport: {width: 780, height: 540}});
    await p.page.waitForFunction(() => window.PANEL);
    assert.deepEqual(await panelPosts(p.page), [{ready: true}]);
    assert.equal(await p.page.title(), 'Quillory');
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('streak, best run and the lead from the history, around midnight too', async () => {
    const midnight = new Date(2024, 0, 10, 0, 0, 30);
    const cases = [
        // [now, days before now with a count, streak tile, lead start]
        [AFTERNOON, [0, 1, 2], '3 days', 'You\u2019re on a 3-day streak.'],
        [AFTERNOON, [1, 2], '2 days', 'You\u2019re on a 2-day streak.'],
        [AFTERNOON, [2, 3, 4], '0 days', 'Finish a focus session today'],
        [AFTERNOON, [0, 2], '1 day', 'Nice start!'],
        // Half a minute after midnight, yesterday's sessions are not today's.
        [midnight, [1], '1 day', 'Finish a focus session today'],
    ];
    for (const [now, days, streak, lead] of cases) {
        const history = {};
        for (const n of days)
            history[daysBefore(now, n)] = {count: 2, minutes: 50};
        const p = await openPanel(panelModel(), history, now, 'stats');
        const [tile] = await texts(p.page, '.stat b');
        assert.equal(tile, streak, JSON.stringify(days));
        assert.ok((await p.page.textContent('.lead')).startsWith(lead), JSON.stringify(days));
        await p.close();
    }
});

test('best run counts days in a row from the dates in the history', async () => {
    const p = await openPanel(panelModel(), {
        '2024-01-01': {count: 1, minutes: 25},
        '2024-01-02': {count: 3, minutes: 75},
        '2024-01-03': {count: 0, minutes: 0},
        '2024-01-04': {count: 1, minutes: 25},
    },
                              AFTERNOON, 'stats');
    const notes = await texts(p.page, '.stat span');
    assert.equal(notes[0], 'Best: 2 days');
    await p.close();
});

test('durations and the today tile', async () => {
    const cases = [
        [75, 1, '1h 15m', '1h 15m focused'],
        [60, 1, '1h', '1h focused'],
        [0, 0, '0m', 'Sessions toward your goal'],
        [45, 4, '45m', 'Goal reached \u{1F389}'],
    ];
    for (const [minutes, count, week, note] of cases) {
        const p = await openPanel(panelModel(), {[daysBefore(AFTERNOON, 0)]: {count, minutes}},
                                  AFTERNOON, 'stats');
        const values = await texts(p.page, '.stat b');
        const notes = await texts(p.page, '.stat span');
        assert.equal(values[1], `${count} / 4`);
        assert.equal(notes[1], note);
        assert.equal(values[2], week);
        assert.equal(notes[2], count === 1 ? '1 session' : `${count} sessions`);
        await p.close();
    }
});

test('the chart scales to the busiest day and draws the goal line', async () => {
    const history = {};
    for (let n = 0; n <= 6; ++n)
        history[daysBefore(AFTERNOON, 6 - n)] = {count: n, minutes: n * 25};
    const p = await openPanel(panelModel({goal: 4}), history, AFTERNOON, 'stats');
    const bottom = await p.page.$eval('.goal', (e) => parseFloat(e.style.bottom));
    assert.ok(Math.abs(bottom - (22 + 4 / 6 * 104)) < 0.01, String(bottom));
    const fills = await p.page.$$eval('.fill', (els) => els.map((e) => e.style.height));
    assert.deepEqual(fills, ['3%', '16.67%', '33.33%', '50%', '66.67%', '83.33%', '100%']);
    assert.deepEqual(await texts(p.page, '.count'), ['1', '2', '3', '4', '5', '6']);
    assert.equal(await p.page.getAttribute('.bar.today', 'title'), '6 sessions, 2h 30m');
    assert.equal((await texts(p.page, '.bar small')).at(-1), 'Today');
    assert.match(await p.page.textContent('.legend'), /Daily goal: 4/);
    await p.close();
});

test('a goal above every count sets the top; a missing goal entry counts as 4', async () => {
    const p = await openPanel(panelModel({goal: 10}), {[daysBefore(AFTERNOON, 0)]: {count: 1}},
                              AFTERNOON, 'stats');
    assert.equal(await p.page.$eval('.goal', (e) => e.style.bottom), '126px');
    assert.equal(await p.page.$eval('.bar.today .fill', (e) => e.style.height), '10%');
    await push(p, panelModel().filter((e) => !(e.t || '').startsWith('Daily goal')), {});
    assert.equal((await texts(p.page, '.stat b'))[1], '0 / 4');
    await p.close();
});

test('the same push twice leaves the document untouched but sets the mode class', async () => {
    const p = await openPanel(panelModel({status: 'Focus \u00b7 24:59'}));
    await p.page.evaluate(() => { document.querySelector('.big').dataset.mark = 'kept'; });
    await p.page.evaluate(() => { document.body.className = 'stale'; });
    await push(p, panelModel({status: 'Focus \u00b7 24:59'}), {});
    assert.equal(await p.page.$eval('.big', (e) => e.dataset.mark), 'kept');
    assert.equal(await p.page.evaluate(() => document.body.className), '');
    await push(p, panelModel({status: 'Short break \u00b7 4:59'}), {});
    assert.equal(await p.page.$eval('.big', (e) => e.dataset.mark ?? null), null);
    assert.equal(await p.page.evaluate(() => document.body.className), 'short');
    await p.close();
});

test('the dial shows the share left of the mode\u2019s length', async () => {
    const cases = [
        ['Focus \u00b7 12:30', 0.5 * 2 * Math.PI * 76, 'Focus', '12:30', ''],
        ['Focus \u00b7 \u2013', 0, 'Focus', '\u2013', ''],
        ['Focus \u00b7 99:00 \u00b7 paused', 2 * Math.PI * 76, 'Focus', '99:00', 'paused'],
    ];
    for (const [status, arc, mode, time, extra] of cases) {
        const p = await openPanel(panelModel({status}));
        const dash = await p.page.$eval('.arc', (e) => e.getAttribute('stroke-dasharray'));
        assert.equal(dash.split(' ')[0], arc.toFixed(1), status);
        assert.deepEqual(await texts(p.page, '.dial-text span'), [mode, time, extra]);
        assert.equal(await p.page.$eval('.dot', (e) => e.classList.contains('paused')),
                     extra === 'paused');
        await p.close();
    }
});

test('the update button follows the update entry', async () => {
    const cases = [
        [
            {t: 'Check for Updates\u2026', on: false, en: true, toggle: false}, 'Check for Updates',
            false, '27'
        ],
        [
            {t: 'Update to Quillory 1.4.0\u2026', on: false, en: true, toggle: false},
            'Update to Quillory 1.4.0', true, '27'
        ],
        [{t: 'Updating\u2026', on: false, en: false, toggle: false}, 'Updating', false, null],
        [
            {t: 'Check for Updates\u2026', on: false, en: false, toggle: false},
            'Check for Updates', false, null
        ],
    ];
    for (const [update, label, hot, path] of cases) {
        const p = await openPanel(panelModel({update}));
        const button = await p.page.$('.update');
        assert.equal((await button.textContent()).trim(), label);
        assert.equal(await button.evaluate((e) => e.classList.contains('hot')), hot);
        assert.equal(await button.getAttribute('data-path'), path);
        assert.equal(await button.isDisabled(), path === null);
        if (hot)
            assert.equal(await button.evaluate((e) => getComputedStyle(e).backgroundColor),
                         'rgb(232, 116, 59)');
        await p.close();
    }
});

test('each page draws every control with its label and its entry\u2019s path', async () => {
    // Pills made from a submenu: the label is the row's title and the entry, the path its place.
    const pills = (title, at, entries) => entries.map((t, i) => [`${title} ${t}`, `${at}.${i}`]);
    const model = panelModel({coats: ['Black', 'Ginger']});
    const wardrobe = (slot, at) => pills(slot, at, model[at].sub.map((e) => e.t));
    const pages = {
        timer: [
            ...pills('Switch to', 4, ['Focus', 'Short break', 'Long break']),
            ...pills('Focus', 14, [15, 20, 25, 30, 45, 50, 60, 90].map((n) => `${n} minutes`)),
            ...pills('Short break', 15, [3, 5, 10, 15].map((n) => `${n} minutes`)),
            ...pills('Long break', 16, [10, 15, 20, 30].map((n) => `${n} minutes`)),
        ],
        stats: pills('Daily goal', 17, [2, 3, 4, 5, 6, 8, 10, 12].map((n) => `${n} sessions`)),
        breaks: [
            ...pills('Long break every', 18, [2, 3, 4, 5, 6].map((n) => `${n} sessions`)),
            ['Nap breaks take over the screen', '19'],
            ['Start the next focus on its own', '22'],
        ],
        cat: [
            ['Coat Black', '8.0'], ['Coat Ginger', '8.1'], ...wardrobe('Headwear', 9),
            ...wardrobe('Eyewear', 10), ...wardrobe('Neckwear', 11),
            ['Show the cat on your desktop', '6'], ['Show the key the cat presses', '23'],
            ['Start with your computer', '25']
        ],
        sound: [
            ['Cat sounds', '20'],
            ...pills('Keyboard sound', 21, ['Off', 'Classic', 'Deep', 'Crisp', 'Soft']),
            ['Keyboard sound from your own file', '21.5']
        ],
        guard: [
            ['Close distracting tabs', '24.0'], ['Strictness Gentle', '24.4'],
            ['Strictness Warn first', '24.2'], ['Strictness Strict', '24.3']
        ],
    };
    assert.equal(pages.cat.length, 2 + 3 * 9 + 3);
    const p = await openPanel(model);
    for (const [page, want] of Object.entries(pages)) {
        await p.page.click(`[data-go="${page}"]`);
        const got = await p.page.$$eval(
            'main [aria-label]',
            (els) => els.map((e) => [e.getAttribute('aria-label'), e.dataset.path]));
        assert.deepEqual(got, want, page);
    }
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('a press sends its path once; keys and assistive clicks send too', async () => {
    const p = await openPanel();
    await p.page.click('[aria-label="Focus 45 minutes"]');
    await p.page.focus('.big');
    await p.page.keyboard.press('Enter');
    await p.page.$eval('[aria-label="Switch to Long break"]', (e) => e.click());
    await p.page.click('.dial'); // carries nothing
    await p.page.click('[aria-label="Focus 45 minutes"]', {button: 'right'});
    assert.deepEqual(await panelPosts(p.page),
                     [{ready: true}, {path: [14, 4]}, {path: [1]}, {path: [4, 2]}]);
    await p.close();
});

test('a push between press and release does not lose the press', async () => {
    const p = await openPanel();
    const box = await (await p.page.$('[aria-label="Switch to Short break"]')).boundingBox();
    await p.page.mouse.move(box.x + 5, box.y + 5);
    await p.page.mouse.down();
    await push(p, panelModel({status: 'Focus \u00b7 24:58'}), {});
    await p.page.mouse.up();
    assert.deepEqual((await panelPosts(p.page)).slice(1), [{path: [4, 1]}]);
    await p.close();
});

test('with the guard off the styles and the sites button cannot be pressed', async () => {
    for (const guardOn of [true, false]) {
        const p = await openPanel(panelModel({guardOn, style: 'strict'}), {}, AFTERNOON, 'guard');
        const pills = await p.page.$$eval(
            '.guarded .pill',
            (els) => els.map((e) => [e.textContent, e.disabled, e.getAttribute('aria-pressed')]));
        assert.deepEqual(pills, [
            ['Gentle', !guardOn, 'false'], ['Warn first', !guardOn, 'false'],
            ['Strict', !guardOn, 'true']
        ]);
        assert.match(await p.page.textContent('.guarded .row small'), /right away/);
        await p.page.$eval('.guarded .small', (e) => e.click());
        const sent = (await panelPosts(p.page)).slice(1);
        assert.deepEqual(sent, guardOn ? [{path: [24, 6]}] : []);
        assert.equal(await p.page.getAttribute('[role="switch"]', 'aria-checked'), String(guardOn));
        await p.close();
    }
});

test('keyboard tiles: presets, and the user\u2019s own sample outlined by its name', async () => {
    const p = await openPanel(panelModel({ownSample: 'purr.wav', keyboard: 'none'}), {}, AFTERNOON,
                              'sound');
    assert.deepEqual(await texts(p.page, '.tile.key b'),
                     ['Off', 'Classic', 'Deep', 'Crisp', 'Soft', 'Your own\u2026']);
    const own = await p.page.$('[aria-label="Keyboard sound from your own file"]');
    assert.equal(await own.getAttribute('data-path'), '21.6');
    assert.equal(await own.evaluate((e) => e.classList.contains('on')), true);
    assert.equal((await own.textContent()).includes('purr.wav'), true);
    await p.close();
    // Presets that cannot be chosen yet are disabled; the ticked "Off" is not a sample of its own.
    const disabled = panelModel();
    for (const c of disabled[21].sub)
        c.en = false;
    const q = await openPanel(disabled, {}, AFTERNOON, 'sound');
    assert.equal(await q.page.$eval('[aria-label="Keyboard sound Off"]',
                                    (e) => e.classList.contains('on') && e.disabled),
                 true);
    assert.equal(await q.page.$eval('[aria-label="Keyboard sound from your own file"]',
                                    (e) => e.classList.contains('on')),
                 false);
    assert.match(await q.page.textContent('[aria-label="Keyboard sound from your own file"]'),
                 /Pick an audio file/);
    await q.close();
});

test('coats, and the wardrobe tab kept across pages and pushes', async () => {
    const p = await openPanel(panelModel({coats: ['Black', 'Ginger', 'Mystery'], coat: 'Ginger'}),
                              {}, AFTERNOON, 'cat');
    assert.deepEqual(await texts(p.page, '.coats .tile span'), ['Black', 'Ginger', 'Mystery']);
    assert.equal(await p.page.getAttribute('[aria-label="Coat Ginger"]', 'aria-pressed'), 'true');
    // Each coat shows its own picture; a name without one shows the black cat's.
    assert.deepEqual(
        await p.page.$$eval('.coats .tile img', (els) => els.map((e) => e.getAttribute('src'))),
        ['coats/cat.webp', 'coats/ginger.webp', 'coats/cat.webp']);
    await p.page.waitForFunction(() => [...document.querySelectorAll('.coats .tile img')].every(
                                     (img) => img.complete && img.naturalWidth > 0));
    await p.page.click('[role="tab"]:has-text("Glasses")');
    assert.equal(await p.page.isVisible('[aria-label="Eyewear Brass monocle"]'), true);
    assert.equal(await p.page.isVisible('[aria-label="Headwear Berry beret"]'), false);
    const viewBox =
        await p.page.getAttribute('[aria-label="Eyewear Brass monocle"] svg', 'viewBox');
    assert.match(viewBox, /^-?[\d.]+ -?[\d.]+ [\d.]+ [\d.]+$/);
    const [, , w, h] = viewBox.split(' ').map(Number);
    assert.ok(Math.abs(w / h - 64 / 46) < 0.01, viewBox);
    await p.page.click('[data-go="timer"]');
    await p.page.click('[data-go="cat"]');
    assert.equal(await p.page.getAttribute('[role="tab"][aria-selected="true"]', 'data-ward'),
                 'Eyewear');
    assert.equal(await p.page.isVisible('[aria-label="Eyewear Brass monocle"]'), true);
    assert.equal(await p.page.$('text=Remove all accessories'), null);
    await p.close();
});

// The system draws a tooltip under the pointer, which on an accessory tile is over the tile's own
// label: the tile's tooltip is the page's own, shown above the tile a moment after the pointer.
test('an accessory tile\u2019s tooltip names it above the tile, clear of its label', async () => {
    const p = await openPanel(panelModel(), {}, AFTERNOON, 'cat');
    const tip = (selector) => p.page.$eval(selector, (el) => {
        el.getAnimations({subtree: true}).forEach((a) => a.finish());
        const after = getComputedStyle(el, '::after');
        const tile = el.getBoundingClientRect();
        return {
            text: after.content,
            shown: after.visibility === 'visible' && after.opacity === '1',
            clear: tile.bottom - parseFloat(getComputedStyle(el).borderBottomWidth) -
                           parseFloat(after.bottom) <=
                       tile.top,
            title: el.getAttribute('title'),
        };
    });
    for (const [tab, name] of [['Hats', 'Headwear Berry beret'],
                               ['Glasses', 'Eyewear Brass monocle'], ['Neck', 'Neckwear None']]) {
        await p.page.click(`[role="tab"]:has-text("${tab}")`);
        const tile = `[aria-label="${name}"]`;
        assert.equal((await tip(tile)).shown, false, `${name} before the pointer comes`);
        await p.page.hover(tile);
        assert.deepEqual(await tip(tile), {
            text: `"${name.split(' ').slice(1).join(' ')}"`,
            shown: true,
            clear: true,
            title: null
        });
    }
    await p.close();
});

test('an empty coat list draws an empty grid; missing entries drop their controls', async () => {
    const model = panelModel().filter(
        (e) => !['Move cat', 'Keyboard Sound', 'Quit'].some((pre) => (e.t || '').startsWith(pre)));
    const p = await openPanel(model, {}, AFTERNOON, 'cat');
    assert.equal(await p.page.$$eval('.coats .tile', (els) => els.length), 0);
    assert.equal(await p.page.$('text=Move to corner'), null);
    assert.equal(await p.page.$('.quit'), null);
    await p.page.click('[data-go="sound"]');
    assert.equal(await p.page.$('.keys'), null);
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('texts from the model are escaped', async () => {
    const model = panelModel({coats: ['<img src=x onerror="window.__hit=1">']});
    const p = await openPanel(model, {}, AFTERNOON, 'cat');
    assert.equal(await p.page.evaluate(() => window.__hit), undefined);
    assert.deepEqual(await texts(p.page, '.coats .tile span'),
                     ['<img src=x onerror="window.__hit=1">']);
    await p.close();
});

// Pushes `model` and, in the same task, lists the transitions that the redraw started on the
// elements `selector` picks (their pseudo-elements too), as each one's property.
const pushAndListTransitions = (p, model, selector) => p.page.evaluate(([m, sel]) => {
    PANEL.render(m, {});
    return [...document.querySelectorAll(sel)].flatMap(
        (e) => e.getAnimations({subtree: true}).map((a) => a.transitionProperty));
}, [model, selector]);

test('a push that changes the drawing redraws in place: focus, scroll and transitions stay',
     async () => {
         const p = await openPanel(panelModel({status: 'Focus \u00b7 12:30'}));
         await p.page.focus('[aria-label="Focus 45 minutes"]');
         await p.page.evaluate(() => {
             window.__arc = document.querySelector('.arc');
             window.__focused = document.activeElement;
         });
         await p.page.setViewportSize({width: 780, height: 300});
         await p.page.$eval('.content', (e) => { e.scrollTop = 120; });
         const scrolled = await p.page.$eval('.content', (e) => e.scrollTop);
         assert.ok(scrolled > 0, 'the content scrolls at this height');
         // The arc's change of length runs as a transition.
         assert.deepEqual(
             await pushAndListTransitions(p, panelModel({status: 'Focus \u00b7 6:15'}), '.arc'),
             ['stroke-dasharray']);
         assert.equal(await p.page.evaluate(() => document.activeElement === window.__focused),
                      true, 'the focused control is the same element');
         assert.equal(
             await p.page.evaluate(() => document.activeElement.getAttribute('aria-label')),
             'Focus 45 minutes');
         assert.equal(await p.page.$eval('.content', (e) => e.scrollTop), scrolled);
         assert.equal(await p.page.evaluate(() => document.querySelector('.arc') === window.__arc),
                      true);
         assert.deepEqual(await texts(p.page, '.dial-time'), ['6:15']);
         // Enter on the kept focus still presses it.
         await p.page.keyboard.press('Enter');
         assert.deepEqual((await panelPosts(p.page)).slice(1), [{path: [14, 4]}]);
         await p.close();
     });

test('the dial: a tick is drawn at once, a larger change glides, a glide under way is kept',
     async () => {
         const p = await openPanel(panelModel({status: 'Focus \u00b7 12:30'}));
         const dash = () =>
             p.page.$eval('.arc', (e) => parseFloat(e.getAttribute('stroke-dasharray')));
         const arcAt = (time) => (2 * Math.PI * 76 * time) / (25 * 60);
         // The first drawing's glide from an empty dial has ended.
         await p.page.waitForFunction(() => !document.querySelector('.arc').getAnimations().length);
         // Pushes the times in one task, each followed by the arc's transitions and its length.
         const pushed = (times) =>
             p.page.evaluate((models) => models.map((m) => {
                 PANEL.render(m, {});
                 const arc = document.querySelector('.arc');
                 return {
                     transitions: arc.getAnimations().map((a) => a.transitionProperty),
                     dash: parseFloat(arc.getAttribute('stroke-dasharray')),
                 };
             }),
                             times.map((time) => panelModel({status: `Focus \u00b7 ${time}`})));
         const cases = [
             // [times pushed in one task, the transitions each leaves running], in order; 25
             // minutes in all.
             [['12:29'], [[]]],
             [['12:28'], [[]]],
             // A tick that comes while the glide runs leaves it to reach the new length. Pushed
             // with the change, as a glide of 0.6 s may be over before a busy machine takes the
             // test's next step.
             [['6:15', '6:14'], [['stroke-dasharray'], ['stroke-dasharray']]],
         ];
         for (const [times, transitions] of cases) {
             const drawn = await pushed(times);
             assert.deepEqual(drawn.map((d) => d.transitions), transitions, times.join());
             for (const [i, time] of times.entries()) {
                 const [m, sec] = time.split(':').map(Number);
                 assert.ok(Math.abs(drawn[i].dash - arcAt(m * 60 + sec)) < 0.1, `${time}: the arc`);
             }
         }
         assert.ok(Math.abs(await dash() - arcAt(6 * 60 + 14)) < 0.1, 'the arc drawn last');
         await p.close();
     });

test('the sidebar says which page is current', async () => {
    const p = await openPanel();
    const current = () =>
        p.page.$$eval('nav [data-go]', (bs) => bs.map((b) => b.getAttribute('aria-current')));
    assert.deepEqual(await current(), ['page', null, null, null, null, null]);
    await p.page.click('[data-go="sound"]');
    assert.deepEqual(await current(), [null, null, null, null, 'page', null]);
    await p.close();
});

test('a switch flipped by a push moves its knob with a transition; another page starts at the top',
     async () => {
         const p = await openPanel(panelModel(), {}, AFTERNOON, 'breaks');
         const name = 'Start the next focus on its own';
         await p.page.focus(`[aria-label="${name}"]`);
         const flipped = panelModel();
         flipped[22].on = true;
         assert.deepEqual(await pushAndListTransitions(p, flipped, `[aria-label="${name}"] .knob`),
                          ['transform']);
         assert.equal(await p.page.getAttribute(`[aria-label="${name}"]`, 'aria-checked'), 'true');
         assert.equal(
             await p.page.evaluate(() => document.activeElement.getAttribute('aria-label')), name);
         // A page switch starts the new page at the top, even after the last one was scrolled.
         await p.page.setViewportSize({width: 780, height: 300});
         await p.page.click('[data-go="cat"]');
         await p.page.$eval('.content', (e) => { e.scrollTop = 200; });
         await p.page.click('[data-go="sound"]');
         assert.equal(await p.page.$eval('.content', (e) => e.scrollTop), 0);
         await p.close();
     });

// The very push the host makes before the cat page has sent its first state (written by the
// host's unit test PanelPush.BeforeTheFirstStateIsTheOneThePageTestsDraw).
const beforeFirstState = JSON.parse(
    readFileSync(new URL('./host_models/panel_before_first_state.json', import.meta.url), 'utf8'));

test('before the cat page\u2019s first state the host\u2019s push draws an empty dial',
     async () => {
         const [model, history] = beforeFirstState;
         const p = await openPanel(model, history);
         const dash = await p.page.$eval('.arc', (e) => e.getAttribute('stroke-dasharray'));
         assert.equal(dash, `0.0 ${(2 * Math.PI * 76).toFixed(1)}`);
         assert.deepEqual(await texts(p.page, '.dial-text span'), ['Focus', '\u2013', '']);
         // Every page draws from it without an error.
         for (const page of ['stats', 'breaks', 'cat', 'sound', 'guard'])
             await p.page.click(`[data-go="${page}"]`);
         assert.deepEqual(p.errors, []);
         await p.close();
     });

test('keyboard tiles are told apart by their place, whatever the sample is called', async () => {
    for (const name of ['beep\u2026', 'Classic', 'Your own\u2026', 'Off']) {
        const p = await openPanel(panelModel({ownSample: name, keyboard: 'none'}), {}, AFTERNOON,
                                  'sound');
        assert.deepEqual(await texts(p.page, '.tile.key b'),
                         ['Off', 'Classic', 'Deep', 'Crisp', 'Soft', 'Your own\u2026'], name);
        const own = await p.page.$('[aria-label="Keyboard sound from your own file"]');
        assert.equal(await own.getAttribute('data-path'), '21.6', name);
        assert.equal(await own.isDisabled(), false, name);
        assert.equal(await own.evaluate((e) => e.classList.contains('on')), true, name);
        assert.equal(await own.$eval('small', (e) => e.textContent), name);
        // The presets keep their places and only the ticked one is outlined.
        assert.deepEqual(
            await p.page.$$eval('.tile.key.on', (els) => els.map((e) => e.dataset.path)), ['21.6'],
            name);
        await p.close();
    }
});

test('the Today ring: no dot at 0, and its caption in at most two lines', async () => {
    for (const [count, arcs] of [[0, 0], [1, 1], [4, 1]]) {
        const p = await openPanel(panelModel(), {[daysBefore(AFTERNOON, 0)]: {count, minutes: 0}},
                                  AFTERNOON, 'stats');
        assert.equal(
            await p.page.$$eval('.ring circle[stroke="var(--accent)"]', (els) => els.length), arcs,
            `${count} of 4`);
        const lines = await p.page.$eval('.stat:has(.ring) span', (e) => {
            const style = getComputedStyle(e);
            return Math.round(e.getBoundingClientRect().height / parseFloat(style.lineHeight));
        });
        assert.ok(lines <= 2, `the caption takes ${lines} lines at ${count} of 4`);
        await p.close();
    }
});

test('the page loads the copy of morphdom that its package holds', () => {
    const copy = readFileSync(new URL('../../web/js/vendor/morphdom.js', import.meta.url));
    const packaged =
        readFileSync(new URL('../../node_modules/morphdom/dist/morphdom-esm.js', import.meta.url));
    assert.ok(copy.equals(packaged), 'run tools/copy_morphdom.sh');
});
