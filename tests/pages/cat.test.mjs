// The cat on its own: loaded into an empty page with stand-ins for what a page hands it, and the
// cat page's scripts keeping their names to themselves.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {closeBrowser, openPage} from './harness.mjs';

after(closeBrowser);

// An empty page that starts the cat with recorders for its messages and switches of its own.
const ALONE = `<!doctype html><html><head><meta charset="utf-8"></head><body>
<script type="module">
import {startCat} from './js/cat/cat.js';
window.__said = [];
window.__switches = {sound: true, keypop: true, breakRunning: false};
window.__cat = startCat({
    desktop: true,
    post: (m) => window.__said.push(m),
    soundOn: () => window.__switches.sound,
    keypop: () => window.__switches.keypop,
    breakRunning: () => window.__switches.breakRunning,
    winding: () => false,
});
</script></body></html>`;

async function openAlone() {
    const p = await openPage('alone.html', {html: ALONE, noBridge: true});
    await p.page.waitForFunction(() => window.__cat);
    return p;
}

const downKeys = () => [...document.querySelectorAll('#keyHi .key.down')].map(
    (k) => k.getAttribute('data-code'));

// Presses `code` on the cat and gives what the keyboard showed once that key was down: the keys
// shown down and the caption, or null when the key did not show within `ms` of the press. Recorded
// as the page changes, since a key shows for 190 ms, which a busy machine may let pass before a
// later look; the press shows in the cat's next frame.
const press = (page, code, ms) => page.evaluate(`new Promise((done) => {
    const look = () => {
        const down = (${downKeys})();
        if (!down.includes(${JSON.stringify(code)})) return;
        watch.disconnect();
        done({down, caption: document.getElementById('keyPopText').textContent});
    };
    const watch = new MutationObserver(look);
    watch.observe(document.getElementById('catWrap'),
                  {subtree: true, childList: true, attributes: true, characterData: true});
    window.__cat.key(${JSON.stringify(code)});
    look();
    setTimeout(() => { watch.disconnect(); done(null); }, ${ms});
})`);

test('alone, the cat types a key and asks its page for the keyboard sound', async () => {
    const p = await openAlone();
    assert.deepEqual(p.errors.map(String), []);
    const said = () => p.page.evaluate(() => window.__said.map((m) => m.type));
    assert.deepEqual(await said(), ['coats']);
    // However long the machine takes to show it.
    assert.deepEqual(await press(p.page, 'KeyA', 120000), {down: ['KeyA'], caption: 'A'});
    assert.deepEqual(await said(), ['coats', 'keyboardSound']);

    // The switches it was handed decide, not any timer or settings of a page.
    await p.page.evaluate(() => (window.__switches.sound = false));
    await p.page.evaluate(() => window.__cat.key('KeyJ'));
    assert.deepEqual(await said(), ['coats', 'keyboardSound']);
    await p.page.evaluate(() => {
        window.__switches.breakRunning = true;
        window.__cat.setCat('sleep', true);
    });
    // A few of the cat's frames: a press it took would show in the first.
    assert.equal(await press(p.page, 'KeyF', 1000), null, 'a napping cat only twitches');
    await p.close();
});

test('alone, the cat changes its coat and its accessories', async () => {
    const p = await openAlone();
    const look = () =>
        p.page.evaluate(() => ({
                            coat: document.documentElement.dataset.coat,
                            fur: document.documentElement.style.getPropertyValue('--c-coat').trim(),
                        }));
    assert.equal(await p.page.evaluate(() => window.__cat.coat('ginger')), 'ginger');
    assert.deepEqual(await look(), {coat: 'ginger', fur: '#E58A3A'});
    assert.equal(await p.page.evaluate(() => window.__cat.coat('cat')), 'black');
    assert.deepEqual(await look(), {coat: 'black', fur: '#141318'});
    assert.equal(await p.page.evaluate(() => window.__cat.wear('headwear', 'beret')), 'beret');
    assert.equal(await p.page.evaluate(() => window.__cat.wear('headwear', 'bow')), '');
    const items = await p.page.evaluate(() => window.__said[0].items.length);
    assert.equal(items, 10);
    await p.close();
});

// Served as shipped, without the tests' module: the page adds `WT` for the host and its audio,
// which the host's keyboard player shares, to its window, and nothing for tests.
test('the cat page as shipped adds to its window only what the host uses', async () => {
    const p = await openPage('index.html', {
        asShipped: true,
        probe: 'window.__before = Object.getOwnPropertyNames(window);',
    });
    await p.page.waitForFunction(() => window.WT);
    const added =
        await p.page.evaluate(() => Object.getOwnPropertyNames(window).filter(
                                  (n) => n !== '__before' && !window.__before.includes(n)));
    assert.deepEqual(added.sort(), ['WT', '__pageAudio']);
    assert.deepEqual(p.errors, []);
    await p.close();
});

test('the cat page leaves no names of its own on the window and patches no prototype', async () => {
    const p = await openPage('index.html');
    await p.page.waitForFunction(() => window.WT);
    const got = await p.page.evaluate(
        () => ({
            leaked:
                ['S', 'settings', 'PAWS', 'FIGURE', 'render', 'native', 'DESKTOP', 'meow'].filter(
                    (n) => n in window),
            history: window.history instanceof History,
            setAttribute: String(Element.prototype.setAttribute),
            scripts: [...document.scripts].map((s) => `${s.type} ${s.getAttribute('src')}`),
        }));
    assert.deepEqual(got.leaked, []);
    assert.equal(got.history, true);
    assert.match(got.setAttribute, /\[native code\]/);
    // The inline head script that picks the desktop layout before the first paint, then the page.
    assert.deepEqual(got.scripts, [' null', 'module js/index.js']);
    await p.close();
});
