// The distracting-sites editor: what it loads, resets, saves and closes through `native`.
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {closeBrowser, openPage} from './harness.mjs';

after(closeBrowser);

const DEFAULTS = ['youtube.com', 'x.com', 'tiktok.com'];

async function openEditor(sites = ['reddit.com', 'example.test:8080'], answer) {
    const p = await openPage('sites.html', {
        viewport: {width: 440, height: 420},
        nativeAnswers: {sites: answer ?? JSON.stringify({defaults: DEFAULTS, sites})},
    });
    await p.page.waitForFunction(() => window.__nativeCalls.length > 0);
    await p.page.waitForTimeout(50);
    return p;
}

const calls = (page) => page.evaluate(() => window.__nativeCalls);
const text = (page) => page.evaluate(() => document.getElementById('list').value);

test('loads the list in force, one site a line, and focuses it', async () => {
    const p = await openEditor();
    assert.deepEqual(await calls(p.page), [{cmd: 'sites', arg: ''}]);
    assert.equal(await text(p.page), 'reddit.com\nexample.test:8080');
    assert.equal(await p.page.evaluate(() => document.activeElement.id), 'list');
    assert.equal(await p.page.title(), 'Distracting sites');
    await p.close();
});

test('saves the entries split at commas and line breaks, trimmed, blanks dropped', async () => {
    const p = await openEditor();
    await p.page.fill('#list', ' HTTPS://www.Reddit.com/r/x , a.com\n\n  b.com,,\r\nb.com \n');
    await p.page.click('#save');
    const saved = (await calls(p.page)).at(-1);
    assert.equal(saved.cmd, 'sites-save');
    assert.deepEqual(JSON.parse(saved.arg),
                     ['HTTPS://www.Reddit.com/r/x', 'a.com', 'b.com', 'b.com']);
    await p.close();
});

test('an empty text saves an empty list', async () => {
    const p = await openEditor();
    await p.page.fill('#list', '  \n , \n');
    await p.page.click('#save');
    assert.deepEqual((await calls(p.page)).at(-1), {cmd: 'sites-save', arg: '[]'});
    await p.close();
});

test('reset shows the defaults and saves nothing; cancel and Escape close', async () => {
    const p = await openEditor();
    await p.page.click('#reset');
    assert.equal(await text(p.page), DEFAULTS.join('\n'));
    await p.page.click('#cancel');
    await p.page.click('h1');
    await p.page.keyboard.press('Escape');
    assert.deepEqual((await calls(p.page)).map((c) => c.cmd), ['sites', 'close', 'close']);
    await p.close();
});

test('without an answer the text stays empty and reset has nothing to offer', async () => {
    const p = await openEditor([], '');
    assert.equal(await text(p.page), '');
    await p.page.click('#reset');
    assert.equal(await text(p.page), '');
    assert.deepEqual(p.errors, []);
    await p.close();
});
