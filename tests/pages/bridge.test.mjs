// The page-bridge script that the host runs first in every window, in a real engine, over a
// stand-in for the native message handler that records what reaches the host.
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {after, test} from 'node:test';

import {closeBrowser, openPage} from './harness.mjs';

const bridge = await readFile(new URL('../../src/core/bridge.js', import.meta.url), 'utf8');

// The native side: answers `native` with "answer:" + cmd, refuses unknown commands and
// arguments without `msg`, as the host's dispatch does. The page's word that it is ready, which
// the shell keeps to itself, is kept apart with what the page was like when it came.
const nativeHandler = `
  window.__sent = [];
  window.__unhandled = [];
  window.__ready = [];
  addEventListener('unhandledrejection', (e) => window.__unhandled.push(String(e.reason)));
  window.webkit = { messageHandlers: { quillory: { postMessage(text) {
    const call = JSON.parse(text);
    if (call.cmd === 'page_ready') {
      window.__ready.push({ args: call.args, state: document.readyState, object: typeof window.PAGE_OBJECT });
      return Promise.resolve('null');
    }
    window.__sent.push(call);
    if (!['wt', 'panel', 'walk', 'walk_kit', 'native'].includes(call.cmd))
      return Promise.reject(new Error('unknown command ' + call.cmd));
    if (call.cmd === 'native') return Promise.resolve(JSON.stringify('answer:' + call.args.cmd));
    if (!('msg' in call.args) && call.cmd !== 'walk_kit') return Promise.reject(new Error('missing argument msg'));
    return Promise.resolve('null');
  } } } };
`;

// The page's own script is a module, as every page of the program has: it runs after the
// document has been read, and makes the page object.
async function bridged() {
    return openPage('blank.html', {
        html: '<!doctype html><html><head><title>t</title>' +
                  '<script type="module">window.PAGE_OBJECT = {};</script></head>' +
                  '<body><div data-page="access">x</div></body></html>',
        initScript: nativeHandler + bridge,
    });
}

after(closeBrowser);

test('native posts send cmd and arg as texts and resolve with the host answer', async () => {
    const {page, close} = await bridged();
    const cases = [
        ['{ cmd: "sites" }', {cmd: 'sites', arg: ''}],
        ['{ cmd: "sites", arg: null }', {cmd: 'sites', arg: ''}],
        ['{ cmd: "save", arg: 5 }', {cmd: 'save', arg: '5'}],
        ['{ cmd: 7, arg: { a: 1 } }', {cmd: '7', arg: '[object Object]'}],
        ['{ cmd: "load", arg: "say \\"hi\\"\\n" }', {cmd: 'load', arg: 'say "hi"\n'}],
    ];
    for (const [post, sentArgs] of cases) {
        const answer = await page.evaluate(`(async () => {
      window.__sent.length = 0;
      const answer = await window.webkit.messageHandlers.native.postMessage(${post});
      return { answer, sent: window.__sent };
    })()`);
        assert.deepEqual(answer.sent, [{cmd: 'native', args: sentArgs}], post);
        assert.equal(answer.answer, 'answer:' + sentArgs.cmd, post);
    }
    await close();
});

test('fire handlers send {msg}, return nothing, and swallow every refusal', async () => {
    const {page, close} = await bridged();
    const result = await page.evaluate(async () => {
        const h = window.webkit.messageHandlers;
        const returned = [
            h.wt.postMessage({type: 'save', key: 'k', value: '1'}),
            h.panel.postMessage({path: [1]}), h.walk.postMessage({type: 'hit'}), h.wt.postMessage()
        ];
        await new Promise((r) => setTimeout(r, 50));
        return {
            returned: returned.map((v) => v === undefined),
            sent: window.__sent,
            unhandled: window.__unhandled
        };
    });
    assert.deepEqual(result.returned, [true, true, true, true]);
    assert.deepEqual(result.sent, [
        {cmd: 'wt', args: {msg: {type: 'save', key: 'k', value: '1'}}},
        {cmd: 'panel', args: {msg: {path: [1]}}},
        {cmd: 'walk', args: {msg: {type: 'hit'}}},
        {cmd: 'wt', args: {}},
    ]);
    assert.deepEqual(result.unhandled, [], 'the refused post without a value leaves no trace');
    await close();
});

test('the page says once that it is ready, after its own script has made its page object',
     async () => {
         const {page, close} = await bridged();
         // The page has loaded (openPage waits for it): its load event sent nothing more.
         const result = await page.evaluate(() => ({ready: window.__ready, sent: window.__sent}));
         assert.deepEqual(result.ready, [{args: {}, state: 'interactive', object: 'object'}]);
         assert.deepEqual(result.sent, [], 'nothing else went to the host');
         await close();
     });

test('refusals reject the promise with a text; a post without an object throws at once',
     async () => {
         const {page, close} = await bridged();
         const result = await page.evaluate(async () => {
             let rejected;
             try {
                 await window.__invoke('nope', {});
             } catch (e) {
                 rejected = e;
             }
             let thrown = null;
             try {
                 window.webkit.messageHandlers.native.postMessage();
             } catch (e) {
                 thrown = e.constructor.name;
             }
             return {rejected, type: typeof rejected, thrown, sentAfterThrow: window.__sent.length};
         });
         assert.equal(result.type, 'string');
         assert.match(result.rejected, /unknown command nope/);
         assert.equal(result.thrown, 'TypeError');
         assert.equal(result.sentAfterThrow, 1, 'only the refused call was sent');
         await close();
     });

test('pages see only the four handlers and the permissions page is hidden', async () => {
    const {page, close} = await bridged();
    const result = await page.evaluate(
        () => ({
            handlers: Object.keys(window.webkit.messageHandlers).sort(),
            accessHidden: getComputedStyle(document.querySelector('[data-page="access"]')).display,
            styles: [...document.head.querySelectorAll('style')].map((s) => s.textContent),
        }));
    assert.deepEqual(result.handlers, ['native', 'panel', 'walk', 'wt']);
    assert.equal(result.accessHidden, 'none');
    assert.deepEqual(result.styles, ['[data-page="access"]{display:none!important}'],
                     'no Windows font rule under a Linux user agent');
    await close();
});
