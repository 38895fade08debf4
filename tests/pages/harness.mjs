// Runs Quillory's pages in Debian's chromium with a fake host bridge and a fake clock.
// Pages are served from web/ under a fixed origin, so relative addresses resolve as in the
// program. The cat page's entry module is served with one more import at its end, the tests' own
// `page_state.js`, which hands the page's live state out as `window.__hooks`.
import {execFileSync} from 'node:child_process';
import {mkdtempSync} from 'node:fs';
import {readFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

export const WEB = fileURLToPath(new URL('../../web/', import.meta.url));
export const ORIGIN = 'http://quillory.test';

const TYPES = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.json': 'application/json',
    '.svg': 'image/svg+xml',
    '.webp': 'image/webp',
    '.wav': 'audio/x-wav',
    '.mp3': 'audio/mpeg',
    '.woff2': 'font/woff2',
    '.png': 'image/png',
    '.txt': 'text/plain',
};

// Pages the build makes from others (the cat page for frames), made here by the same script.
const GENERATED = {
    '/cat/index.html': {script: '../../tools/embed_cat_page.cmake', from: 'index.html'},
};
const generatedFiles = new Map();

// What the tests add to what they serve: their module that reads the cat page's state, at an
// address of its own, imported last by the page's entry module. Nothing else of the page changes:
// its modules run in their own order, all before the tests' one.
const PAGE_STATE = '/__tests/page_state.js';
const TEST_FILES = {
    [PAGE_STATE]: fileURLToPath(new URL('page_state.js', import.meta.url))
};
const ENTRY = '/js/index.js';

function generatedFile(rel) {
    const rule = GENERATED[rel];
    if (!rule) return null;
    if (!generatedFiles.has(rel)) {
        const out = join(mkdtempSync(join(tmpdir(), 'quillory-pages-')), 'page.html');
        execFileSync('cmake', [
            `-DINPUT=${join(WEB, rule.from)}`, `-DOUTPUT=${out}`, '-P',
            fileURLToPath(new URL(rule.script, import.meta.url))
        ]);
        generatedFiles.set(rel, out);
    }
    return generatedFiles.get(rel);
}

let browserPromise = null;
export function browser() {
    browserPromise ??= chromium.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        args: [
            '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--autoplay-policy=no-user-gesture-required'
        ],
    });
    return browserPromise;
}

export async function closeBrowser() {
    if (browserPromise) await (await browserPromise).close();
    browserPromise = null;
}

// The fake bridge records every message a page posts, as the host would receive it.
// `desktop` sets the host's desktop switch; `store` is the page store the host would inject.
function bridgeScript({desktop, store, nativeAnswers}) {
    return `
    window.__posted = [];
    window.__nativeCalls = [];
    const answers = ${JSON.stringify(nativeAnswers || {})};
    const fire = (name) => ({ postMessage(v) { window.__posted.push({ handler: name, msg: JSON.parse(JSON.stringify(v ?? null)) }); } });
    window.webkit = { messageHandlers: { wt: fire('wt'), panel: fire('panel'), walk: fire('walk'),
      native: { postMessage(o) { window.__nativeCalls.push({ cmd: String(o.cmd), arg: String(o.arg ?? '') });
        return Promise.resolve(answers[String(o.cmd)] ?? ''); } } } };
    ${desktop ? 'window.__WT_DESKTOP = true;' : ''}
    ${store !== undefined ? `window.__WT_STORE = ${JSON.stringify(store)};` : ''}
  `;
}

// Opens `path` (relative to web/) in a fresh context. Options:
//   desktop (default true), store (page store object), nativeAnswers, clock (Date or ms: installs
//   playwright's fake clock at that time before the page loads; holdClock: held still there
//   until the test moves it), viewport, noBridge,
//   initScript (a script of the test's own, run first instead of the fake bridge),
//   html (served for `path` instead of a file of web/), scale (device pixel ratio),
//   probe (a script run after the bridge and before the page, to watch what the page does),
//   asShipped (the cat page without the tests' `page_state.js`: no `__hooks`).
export async function openPage(path, opts = {}) {
    const b = await browser();
    const context = await b.newContext(
        {viewport: opts.viewport || {width: 240, height: 236}, deviceScaleFactor: opts.scale || 1});
    await context.route(`${ORIGIN}/**`, async (route) => {
        const url = new URL(route.request().url());
        if (opts.html !== undefined && url.pathname === `/${path}`) {
            return route.fulfill({status: 200, body: opts.html, contentType: 'text/html'});
        }
        let rel = decodeURIComponent(url.pathname);
        if (rel.endsWith('/')) rel += 'index.html';
        const own = TEST_FILES[rel] ?? generatedFile(rel);
        const file = own ?? normalize(join(WEB, rel));
        if (!own && !file.startsWith(WEB)) return route.fulfill({status: 403});
        try {
            let body = await readFile(file);
            if (rel === ENTRY && !opts.asShipped) body = `${body}\nimport '${PAGE_STATE}';\n`;
            await route.fulfill({
                status: 200,
                body,
                contentType: TYPES[extname(file)] || 'application/octet-stream'
            });
        } catch {
            await route.fulfill({status: 404, body: 'not found'});
        }
    });
    // Nothing outside the program's own origin may be fetched.
    await context.route(/^(?!http:\/\/quillory\.test)/, (route) => route.abort());
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    if (opts.clock !== undefined) {
        // A held clock starts a little earlier and is stopped at the asked time before the page
        // loads (its time flows until then and may not be moved back), so how long the page
        // takes to load changes nothing.
        const at = new Date(opts.clock).getTime();
        await page.clock.install({time: opts.holdClock ? at - 5000 : at});
        if (opts.holdClock) await page.clock.pauseAt(at);
    }
    if (opts.initScript)
        await page.addInitScript(opts.initScript);
    else if (!opts.noBridge) {
        await page.addInitScript(bridgeScript(
            {desktop: opts.desktop ?? true, store: opts.store, nativeAnswers: opts.nativeAnswers}));
    }
    if (opts.probe) await page.addInitScript(opts.probe);
    await page.goto(`${ORIGIN}/${path}`);
    return {page, context, errors, close: () => context.close()};
}

// The names a screen reader hears for the elements that match `selector`, as the browser's own
// accessibility tree gives them.
export async function accessibleNames(page, selector) {
    const cdp = await page.context().newCDPSession(page);
    try {
        const {root} = await cdp.send('DOM.getDocument', {depth: 0});
        const {nodeIds} = await cdp.send('DOM.querySelectorAll', {nodeId: root.nodeId, selector});
        const names = [];
        for (const nodeId of nodeIds) {
            const {nodes} =
                await cdp.send('Accessibility.getPartialAXTree', {nodeId, fetchRelatives: false});
            names.push(nodes[0]?.name?.value ?? '');
        }
        return names;
    } finally {
        await cdp.detach();
    }
}

// Messages the page posted on `wt` so far, optionally only those of one type.
export async function posted(page, type) {
    const all = await page.evaluate(
        () => window.__posted.filter((p) => p.handler === 'wt').map((p) => p.msg));
    return type ? all.filter((m) => m && m.type === type) : all;
}

export async function clearPosted(page) {
    await page.evaluate(() => { window.__posted.length = 0; });
}
