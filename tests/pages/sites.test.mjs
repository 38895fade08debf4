// The distracting-sites editor: what it loads, resets, saves and closes through `native`.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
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

// What the page's parts look like as the browser computes them, then where they are laid out.
test('the editor is laid out and styled as designed', async () => {
    const p = await openEditor();
    const PALE = 'rgb(240, 227, 218)';
    const INK = 'rgb(43, 34, 32)';
    const ORANGE = 'rgb(255, 122, 61)';
    const button = {
        borderTopLeftRadius: '999px',
        borderBottomRightRadius: '999px',
        borderTopWidth: '2px',
        borderTopStyle: 'solid',
        fontWeight: '600',
        fontSize: '13.5px',
        paddingTop: '9px',
        paddingBottom: '9px',
        paddingLeft: '16px',
        paddingRight: '16px',
        fontFamily: /^Nunito,/
    };
    const plainButton =
        {...button, borderTopColor: PALE, backgroundColor: 'rgb(255, 255, 255)', color: INK};
    const cases = [
        [
            'body', {
                fontSize: '14px',
                lineHeight: '20.3px',
                color: INK,
                backgroundColor: 'rgb(255, 250, 246)',
                paddingTop: '22px',
                paddingBottom: '22px',
                paddingLeft: '24px',
                paddingRight: '24px',
                rowGap: '12px',
                fontFamily: /^Nunito,/
            }
        ],
        ['h1', {fontSize: '19px', fontWeight: '800', fontFamily: /^Nunito,/}],
        ['p', {fontSize: '13px', color: 'rgb(122, 106, 99)'}],
        [
            '#list', {
                fontFamily: 'monospace',
                fontSize: '14px',
                lineHeight: '21px',
                paddingTop: '12px',
                paddingBottom: '12px',
                paddingLeft: '14px',
                paddingRight: '14px',
                borderTopLeftRadius: '14px',
                borderBottomRightRadius: '14px',
                borderTopWidth: '2px',
                borderLeftWidth: '2px',
                borderTopStyle: 'solid',
                borderTopColor: PALE,
                backgroundColor: 'rgb(255, 255, 255)',
                resize: 'none',
                width: '392px'
            }
        ],
        ['.row', {columnGap: '8px'}],
        ['#reset', plainButton],
        ['#cancel', plainButton],
        [
            '#save', {
                ...button,
                borderTopColor: ORANGE,
                backgroundColor: ORANGE,
                color: 'rgb(255, 255, 255)'
            }
        ],
    ];
    const computed = (selector, names) => p.page.$eval(selector, (el, names) => {
        const style = getComputedStyle(el);
        return Object.fromEntries(names.map((name) => [name, style[name]]));
    }, names);
    // Focused, as it is once loaded: the border turns orange, and no outline is drawn.
    assert.deepEqual(await computed('#list', ['borderTopColor', 'outlineStyle']),
                     {borderTopColor: ORANGE, outlineStyle: 'none'});
    await p.page.click('h1');
    for (const [selector, want] of cases) {
        const got = await computed(selector, Object.keys(want));
        for (const [name, value] of Object.entries(want)) {
            if (value instanceof RegExp)
                assert.match(got[name], value, `${selector} ${name}`);
            else
                assert.equal(got[name], value, `${selector} ${name}`);
        }
    }
    assert.equal(await p.page.getAttribute('#list', 'spellcheck'), 'false');

    // Top to bottom 12 px apart inside the padding, the text area taking what the others leave;
    // Reset on the left, Cancel and Save on the right.
    const box = (selector) => p.page.$eval(selector, (el) => el.getBoundingClientRect().toJSON());
    const [h1, line, list, reset, cancel, save] =
        await Promise.all(['h1', 'p', '#list', '#reset', '#cancel', '#save'].map(box));
    const near = (a, b, what) => assert.ok(Math.abs(a - b) < 0.5, `${what}: ${a} against ${b}`);
    near(h1.top, 22, 'heading top');
    near(line.top, h1.bottom + 12, 'line under the heading');
    near(list.top, line.bottom + 12, 'text area under the line');
    near(reset.top, list.bottom + 12, 'buttons under the text area');
    near(reset.bottom, 420 - 22, 'buttons at the bottom');
    near(reset.left, 24, 'Reset on the left');
    near(save.right, 440 - 24, 'Save on the right');
    near(cancel.right + 8, save.left, 'Cancel before Save');
    await p.close();
});

// The faces the page asks for are ones a Linux desktop has: the heading and the buttons in the
// bundled rounded face, the list in the system's fixed-width one, whose letters are all as wide.
test('the list is drawn in a fixed-width face the system has, the heading in the bundled one',
     async () => {
         const p = await openEditor(['iiiiiiii', 'MMMMMMMM']);
         await p.page.evaluate(() => document.fonts.ready);
         const cdp = await p.context.newCDPSession(p.page);
         await cdp.send('DOM.enable');
         await cdp.send('CSS.enable');
         // The faces the text under an element is drawn in; a text area's text is in the box of
         // its own that the browser keeps inside it.
         const {root} = await cdp.send('DOM.getDocument', {depth: -1, pierce: true});
         const find = (node, test) => test(node) ? node : [
             ...(node.children ?? []), ...(node.shadowRoots ?? [])
         ].reduce((found, child) => found ?? find(child, test), undefined);
         const faces = async (node) => (await cdp.send('CSS.getPlatformFontsForNode', {
                                           nodeId: node.nodeId
                                       })).fonts.map((f) => f.familyName);
         const byId = (id) =>
             find(root, (n) => n.attributes?.[1] === id && n.attributes[0] === 'id');
         const list = find(root, (n) => n.localName === 'textarea');
         const system =
             execFileSync('fc-match', ['-f', '%{family[0]}', 'monospace'], {encoding: 'utf8'});
         assert.deepEqual(await faces(list.shadowRoots[0].children[0]), [system]);
         // The bundled files name their faces by weight ("Nunito ExtraLight ExtraBold").
         for (const node of [find(root, (n) => n.localName === 'h1'), byId('save')]) {
             const [face, ...more] = await faces(node);
             assert.match(face, /^Nunito( |$)/);
             assert.deepEqual(more, []);
         }
         const widths = await p.page.$eval('#list', (el) => {
             const g = document.createElement('canvas').getContext('2d');
             g.font = getComputedStyle(el).font;
             return ['iiiiiiii', 'MMMMMMMM'].map((t) => g.measureText(t).width);
         });
         assert.equal(widths[0], widths[1]);
         await cdp.detach();
         await p.close();
     });
