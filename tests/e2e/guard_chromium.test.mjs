// The guard in the real program against a real Chromium: a distracting tab beside a harmless
// one while a focus session runs. In strict style the cat reaches over, its paw lands whole on the
// tab's close box, wherever the browser and the cat are, and is seen there before the tab closes,
// on a loaded machine too; the distracting tab closes, the harmless one stays and the swat is
// counted; the warn style warns first and closes it too; gentle closes nothing; with the guard
// off or no session running nothing happens; with the browser's accessibility off the title alone
// gives the tab away.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {availableParallelism, tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    geometry,
    quilloryWindows,
    readSettings,
    run,
    screenshot,
    seedSettings,
    selectedTab,
    setAccessibility,
    sleep,
    startAccessibilityBus,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
    windowOfClass,
} from './desktop.mjs';
import {watchTabForPaw} from './frame_stream.mjs';

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// Where the reach's screenshots go, when wanted.
const shots = process.env.QUILLORY_SHOTS;
if (shots) mkdirSync(shots, {recursive: true});
const t0 = Date.now();
// Where the time goes, in the test's output: seconds since the file started.
const mark = (what) => console.log(`${((Date.now() - t0) / 1000).toFixed(1)} s: ${what}`);

const PAGES = {
    '/videos.html': 'Cat videos',
    '/notes.html': 'Notes',
    '/titled.html': 'Watch on Distracting now',
};

let server;
let port;
let accessibilityBus;

before(async () => {
    await startDesktop();
    server = createServer((req, res) => {
        const title = PAGES[new URL(req.url, 'http://x').pathname];
        res.writeHead(title ? 200 : 404, {'content-type': 'text/html'});
        res.end(title ? `<!doctype html><title>${title}</title><h1>${title}</h1>` : '');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    port = server.address().port;
    accessibilityBus = await startAccessibilityBus();
});

after(async () => {
    await stopBrowser();
    if (server) server.close();
    if (accessibilityBus) accessibilityBus.kill();
    stopDesktop();
});

// Chromium with its tabs on `urls` (the first one selected), served by the test's own server
// under made-up host names, and with its accessibility tree served or not as the session's switch
// said at its start. Through its debugging port: `tabs()` lists the open pages, `show(urls)`
// opens and closes tabs until exactly those are open and selects the first.
async function startChromium(urls, accessibility) {
    setAccessibility(accessibility);
    const profile = mkdtempSync(join(tmpdir(), 'quillory-chromium-'));
    // A group of its own, so that one signal ends chromium and all its helpers.
    const proc =
        spawn(CHROMIUM,
              [
                  '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--force-renderer-accessibility', `--user-data-dir=${profile}`,
                  '--remote-debugging-port=0',
                  `--host-resolver-rules=MAP distracting.test 127.0.0.1:${
                      port}, MAP harmless.test 127.0.0.1:${port}`,
                  ...urls
              ],
              {stdio: 'ignore', detached: true});
    const exited = new Promise((resolve) => proc.on('exit', resolve));
    const devtools = await waitFor(() => {
        try {
            return readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0];
        } catch {
            return undefined;
        }
    }, 60000, 'chromium\'s debugging port');
    const call = async (path, method = 'GET') => {
        const res = await fetch(`http://127.0.0.1:${devtools}${path}`,
                                {method, signal: AbortSignal.timeout(5000)});
        const text = await res.text(); // "Target activated" and the like are not JSON
        if (!res.ok) throw new Error(`${path}: ${res.status} ${text}`);
        return path.startsWith('/json/list') ? JSON.parse(text) : text;
    };
    const pages = async () => (await call('/json/list')).filter((t) => t.type === 'page');
    const tabs = async () => (await pages()).map((t) => t.url).sort();
    const same = (a, b) => JSON.stringify(a) === JSON.stringify([...b].sort());
    await waitFor(async () => same(await tabs(), urls), 60000, 'the tabs');
    const id = await windowOfClass('chromium', 60000, 'chromium\'s window');
    const select = async (url) => {
        const page = (await pages()).find((p) => p.url === url);
        await call(`/json/activate/${page.id}`);
    };
    return {
        id,
        accessibility,
        tabs,
        activate: () => run('xdotool', ['windowactivate', '--sync', id]),
        // The window's outer place and size on the screen.
        place: async (want) => {
            run('xdotool', ['windowsize', id, String(want.width), String(want.height)]);
            run('xdotool', ['windowmove', id, String(want.x), String(want.y)]);
            const same = (g) => g.x === want.x && g.y === want.y && g.width === want.width &&
                                g.height === want.height;
            await waitFor(() => same(geometry(id)), 10000, `chromium at ${JSON.stringify(want)}`);
        },
        show: async (wanted) => {
            for (const page of await pages())
                if (!wanted.includes(page.url)) await call(`/json/close/${page.id}`);
            const open = await tabs();
            for (const url of wanted)
                if (!open.includes(url)) await call(`/json/new?${url}`, 'PUT');
            await waitFor(async () => same(await tabs(), wanted), 30000, 'the tabs');
            await select(wanted[0]);
        },
        select,
        stop: async () => {
            try {
                process.kill(-proc.pid);
            } catch {
                // gone already
            }
            await Promise.race([exited, sleep(10000)]);
            try {
                process.kill(-proc.pid, 'SIGKILL');
            } catch {
                // gone
            }
            // Its helpers may still be writing there for a moment.
            rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
        },
    };
}

// The Chromium of the last scenario is kept for the next one when its accessibility switch is
// the one wanted: a start costs seconds, more on a busy machine. It is handed over with its tabs
// set to `urls` and the first one selected.
let browser;

async function browserWith(urls, accessibility) {
    if (browser && browser.accessibility !== accessibility) await stopBrowser();
    if (browser) {
        await browser.show(urls);
    } else {
        browser = await startChromium(urls, accessibility);
    }
    return browser;
}

async function stopBrowser() {
    const stopping = browser;
    browser = undefined;
    if (stopping) await stopping.stop();
}

const VIDEOS = () => `http://distracting.test:${port}/videos.html`;
const NOTES = () => `http://harmless.test:${port}/notes.html`;
const TITLED = () => `http://harmless.test:${port}/titled.html`;

// The desk clock's face in the cat window, as raw pixels.
const clockFace = (id) =>
    execFileSync('import', ['-window', id, '-crop', '56x30+176+186', '-depth', '8', 'rgb:-'],
                 {maxBuffer: 1 << 20});

// Whether the clock's face is drawn: its pixels are not all of one colour.
function drawn(face) {
    for (let i = 3; i < face.length; i++)
        if (face[i] !== face[i % 3]) return true;
    return false;
}

// A click on the desk clock starts a focus session once the page listens: waits for the page to
// paint, then clicks until the clock's face goes on changing after the tap has settled, as its
// seconds do.
async function startSession(id) {
    await waitFor(() => drawn(clockFace(id)), 60000, 'the desk clock drawn');
    const g = geometry(id);
    for (let tries = 0; tries < 5; tries++) {
        run('xdotool', ['mousemove', String(g.x + 204), String(g.y + 200), 'click', '1']);
        run('xdotool', ['mousemove', '10', '10']);
        await sleep(1500); // the paw's tap and the clock's squash are over by then
        let face = clockFace(id);
        let changes = 0;
        for (const end = Date.now() + 4000; changes < 2 && Date.now() < end;) {
            await sleep(250);
            const next = clockFace(id);
            if (!next.equals(face)) changes++;
            face = next;
        }
        if (changes >= 2) return;
    }
    throw new Error('the focus session did not start');
}

// Quillory with the guard set up, the tour done, started at login (so no panel).
async function startGuarded(prefs, {session}) {
    const home = freshConfigHome();
    seedSettings(home, {sites: ['distracting.test'], ...prefs});
    const q = startQuillory({configHome: home, args: ['--autostart']});
    const [id] =
        await waitFor(() => quilloryWindows().length === 1 && quilloryWindows(), 60000, 'the cat');
    mark('cat window');
    if (session) await startSession(id);
    return {home, q, cat: id};
}

// `browser`: where the browser's window is put ({x, y, width, height}), else where it is.
async function scenario(prefs, {session = true, accessibility = true, urls, browser}, check) {
    mark('scenario');
    const {home, q, cat} = await startGuarded(prefs, {session});
    mark('quillory ready');
    try {
        const shown = await browserWith(urls, accessibility);
        mark('chromium ready');
        if (browser) await shown.place(browser);
        shown.activate();
        await check(shown, home, cat);
        // A harmless tab in front, so that the next scenario's start meets no distraction.
        await shown.select(NOTES());
    } catch (e) {
        await stopBrowser(); // the next scenario gets a fresh one
        for (const line of q.output().stderr.split('\n').slice(-20))
            console.log(`quillory: ${line}`);
        throw e;
    } finally {
        mark('checked');
        await q.stop();
        cleanup(home);
    }
}

// The window in front and its title (a browser's names its selected tab).
// After a swat's reach has gone the guard waits 8 s, then looks every 0.4 s; a look that finds a
// distraction warns or reaches 0.6 s later. Until one such look is surely over, the reach's overlay
// (a second window of the program's) must not come.
const GUARD_RESTS_MS = 8000 + 400 + 600 + 1000;
async function noReachUntilTheGuardLooksAgain() {
    const end = Date.now() + GUARD_RESTS_MS;
    const seen = await waitFor(
        () => (quilloryWindows().length > 1 ? 'a reach' : Date.now() >= end && 'no reach'),
        GUARD_RESTS_MS + 30000, 'the guard to look again');
    assert.equal(seen, 'no reach', 'over the harmless tab');
}

const frontTitle = () => run('xdotool', ['getactivewindow', 'getwindowname']).trim();

// The tabs stay as they were for a while longer than a warning, a look and a reach take, with
// the distracting tab in front all along.
async function nothingHappens(browser, home, urls) {
    await waitFor(() => frontTitle().startsWith('Cat videos'), 10000,
                  'the distracting tab in front');
    await sleep(15000);
    assert.match(frontTitle(), /^Cat videos/);
    assert.deepEqual(await browser.tabs(), [...urls].sort());
    assert.equal(readSettings(home).swats ?? 0, 0);
    assert.equal(quilloryWindows().length, 1, 'no overlay');
}

// The cat reaches over (in `style`, the user's default when none), its paw lands whole on the
// distracting tab and is seen there before the tab closes; the harmless tab stays. `place`: where
// the browser's window is put and where the cat sits (cat_pos), else where they come.
async function reachAndClose(t, {style, place = {}}) {
    const urls = [VIDEOS(), NOTES()];
    const later = {urls, session: false, browser: place.browser}; // the session once it's watched
    const prefs = {
        ...(style ? {swat_style: style} : {}),
        ...(place.cat ? {cat_pos: place.cat} : {})
    };
    await scenario(prefs, later, async (browser, home, cat) => {
        // The selected tab, where the paw is to land, watched from before the session starts,
        // once its page's title shows and the window stands still.
        await waitFor(() => frontTitle().startsWith('Cat videos'), 30000, 'the tab\'s title');
        let tab = null;
        await waitFor(() => {
            const last = tab;
            tab = selectedTab();
            return tab && JSON.stringify(tab) === JSON.stringify(last);
        }, 30000, 'the selected tab where it stays');
        if (place.browser) {
            // Where the window is, not where a coordinate system of its own would put it.
            const g = geometry(browser.id);
            assert.ok(tab.x >= g.x && tab.x + tab.width <= g.x + g.width && tab.y >= g.y &&
                          tab.y + tab.height <= g.y + 60,
                      `the tab ${JSON.stringify(tab)} in the tab row of ${JSON.stringify(g)}`);
        }
        const paw = watchTabForPaw(tab);
        t.after(paw.stop);
        await waitFor(() => paw.pictures() > 0, 15000, 'a first picture of the tab');
        await startSession(cat);
        browser.activate();
        // The overlay over the screen: a second window of the program's.
        await waitFor(() => quilloryWindows().length === 2, 60000, 'the reach overlay');
        mark('overlay');
        const overlay = quilloryWindows().find((w) => geometry(w).width === 1280);
        assert.ok(overlay, 'the overlay covers the monitor');
        // The reach as it goes, until the tab closes: the arm over the browser.
        for (let n = 0; shots && n < 20 && (await browser.tabs()).length === 2; n++)
            screenshot(join(shots, `guard-reach-${String(n).padStart(2, '0')}.png`));
        await waitFor(async () => (await browser.tabs()).length === 1, 60000,
                      'the distracting tab closed');
        mark('closed');
        assert.deepEqual(await browser.tabs(), [NOTES()]);
        await waitFor(() => readSettings(home).swats === 1, 5000, 'swats 1 in settings.json');
        await waitFor(() => quilloryWindows().length === 1, 10000, 'the overlay gone');
        await paw.landed();
        // The harmless tab now in front is left alone, also once the guard may act again: no
        // reach comes over it, and the tab stays.
        await noReachUntilTheGuardLooksAgain();
        assert.deepEqual(await browser.tabs(), [NOTES()]);
        assert.equal(readSettings(home).swats, 1);
    });
}

// Where the browser and the cat are. Away from the top-left, the tab row lies high above the
// bottom of the band the overlay shows, which the cat's place ends well above the screen's
// bottom.
const AWAY = {
    browser: {x: 100, y: 80, width: 1000, height: 560},
    cat: [900, 300],
};

for (const [where,
            place] of [['where both come', {}],
                       ['with the browser away from the screen\'s top-left, the cat high', AWAY]]) {
    test(`strict, ${where}: the cat reaches over, its paw lands whole on the distracting tab, ` +
             'which closes; the harmless one stays',
         {timeout: 300000}, (t) => reachAndClose(t, {style: 'strict', place}));
}

// On a busy machine the overlay may reach the screen long after its page has drawn: the reach
// waits for it, so that the paw is seen on the tab before the tab goes, every time. In the style
// a user gets unless they choose: warned first.
test('with the machine loaded, three warned reaches in a row: each time the paw is seen on the ' +
         'tab before it closes',
     {timeout: 1200000}, async (t) => {
         // Twice as many busy processes as the machine has cores, for the whole test.
         const load =
             spawn('stress-ng', ['--cpu', String(2 * availableParallelism()), '--timeout', '1200'],
                   {stdio: 'ignore', detached: true});
         t.after(() => {
             try {
                 process.kill(-load.pid);
             } catch {
                 // gone already
             }
         });
         for (let round = 1; round <= 3; round++) {
             mark(`loaded round ${round}`);
             await reachAndClose(t, {place: AWAY});
         }
     });

test('warn, the style a user gets unless they choose: the cat warns, looks again, and closes the ' +
         'distracting tab',
     {timeout: 300000}, async () => {
         const urls = [VIDEOS(), NOTES()];
         await scenario({}, {urls}, async (browser, home) => {
             await waitFor(async () => (await browser.tabs()).length === 1, 60000,
                           'the distracting tab closed');
             assert.deepEqual(await browser.tabs(), [NOTES()]);
             await waitFor(() => readSettings(home).swats === 1, 5000, 'swats 1 in settings.json');
         });
     });

test('gentle: the cat warns and shakes its head, nothing is closed', {timeout: 300000},
     async () => {
         const urls = [VIDEOS(), NOTES()];
         await scenario({swat_style: 'gentle'}, {urls},
                        (browser, home) => nothingHappens(browser, home, urls));
     });

test('with the guard off nothing happens', {timeout: 300000}, async () => {
    const urls = [VIDEOS(), NOTES()];
    await scenario({swat_style: 'strict', swat_on: false}, {urls},
                   (browser, home) => nothingHappens(browser, home, urls));
});

test('with no session running nothing happens', {timeout: 300000}, async () => {
    const urls = [VIDEOS(), NOTES()];
    await scenario({swat_style: 'strict'}, {urls, session: false},
                   (browser, home) => nothingHappens(browser, home, urls));
});

test('with accessibility off a distraction known by its title alone is closed', {timeout: 300000},
     async () => {
         const urls = [TITLED(), NOTES()];
         await scenario({swat_style: 'strict'}, {urls, accessibility: false},
                        async (browser, home) => {
                            await waitFor(async () => (await browser.tabs()).length === 1, 60000,
                                          'the titled tab closed');
                            assert.deepEqual(await browser.tabs(), [NOTES()]);
                            await waitFor(() => readSettings(home).swats === 1, 5000,
                                          'swats 1 in settings.json');
                        });
     });
