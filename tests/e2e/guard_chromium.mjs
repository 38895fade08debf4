// Not registered with ctest yet (its name does not end in .test.mjs): on the shared build
// machine its scenarios took minutes each and did not finish within their time-outs. Run it by
// hand: xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- node --test
// tests/e2e/guard_chromium.mjs
// The guard in the real program against a real Chromium: a distracting tab beside a harmless
// one while a focus session runs. In strict style the cat reaches over and the distracting tab
// closes, the harmless one stays and the swat is counted; gentle closes nothing; with the guard
// off or no session running nothing happens; with the browser's accessibility off the title
// alone gives the tab away.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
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
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
    windowOfClass,
} from './desktop.mjs';

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const shots = process.env.QUILLORY_SHOTS || tmpdir(); // where the reach's screenshots go

const PAGES = {
    '/videos.html': 'Cat videos',
    '/notes.html': 'Notes',
    '/titled.html': 'Watch on Distracting now',
};

let server;
let port;
let accessibilityBus;

// Whether programs that start from now on expose themselves on the accessibility bus.
function setAccessibility(on) {
    run('gdbus', [
        'call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method',
        'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', 'IsEnabled',
        on ? '<true>' : '<false>'
    ]);
}

before(async () => {
    await startDesktop();
    server = createServer((req, res) => {
        const title = PAGES[new URL(req.url, 'http://x').pathname];
        res.writeHead(title ? 200 : 404, {'content-type': 'text/html'});
        res.end(title ? `<!doctype html><title>${title}</title><h1>${title}</h1>` : '');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    port = server.address().port;
    accessibilityBus =
        spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], {stdio: 'ignore'});
    await waitFor(() => run('gdbus',
                            [
                                'call', '--session', '--dest', 'org.a11y.Bus', '--object-path',
                                '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress'
                            ])
                            .includes('unix:'),
                  10000, 'the accessibility bus');
});

after(() => {
    if (server) server.close();
    if (accessibilityBus) accessibilityBus.kill();
    stopDesktop();
});

// Chromium with its tabs on `urls` (the first one selected), served by the test's own server
// under made-up host names; `tabs()` lists the open pages through its debugging port.
async function startChromium(urls) {
    const profile = mkdtempSync(join(tmpdir(), 'quillory-chromium-'));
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
              {stdio: 'ignore'});
    const devtools = await waitFor(() => {
        try {
            return readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0];
        } catch {
            return undefined;
        }
    }, 30000, 'chromium\'s debugging port');
    const tabs = async () => {
        const list = await (await fetch(`http://127.0.0.1:${devtools}/json/list`, {
                         signal: AbortSignal.timeout(5000)
                     })).json();
        return list.filter((t) => t.type === 'page').map((t) => t.url).sort();
    };
    await waitFor(async () => (await tabs()).length === urls.length, 30000, 'the tabs');
    const id = await windowOfClass('chromium', 30000, 'chromium\'s window');
    return {
        id,
        tabs,
        activate: () => run('xdotool', ['windowactivate', '--sync', id]),
        stop: async () => {
            const exited = new Promise((resolve) => proc.on('exit', resolve));
            try {
                process.kill(-proc.pid); // chromium and all its helpers
            } catch {
                // gone already
            }
            await exited;
            await sleep(500);
            // Its helpers may still be writing there for a moment.
            rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
        },
    };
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
// paint, then clicks until the clock's face changes twice, one second after the other.
async function startSession(id) {
    await waitFor(() => drawn(clockFace(id)), 60000, 'the desk clock drawn');
    const g = geometry(id);
    for (let tries = 0; tries < 5; tries++) {
        run('xdotool', ['mousemove', String(g.x + 204), String(g.y + 200), 'click', '1']);
        run('xdotool', ['mousemove', '10', '10']);
        await sleep(1500);
        const faces = [];
        for (let i = 0; i < 3; i++) {
            faces.push(clockFace(id));
            await sleep(1100);
        }
        if (!faces[0].equals(faces[1]) && !faces[1].equals(faces[2])) return;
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
    if (session) await startSession(id);
    return {home, q};
}

async function scenario(prefs, {session = true, accessibility = true, urls}, check) {
    setAccessibility(accessibility);
    const {home, q} = await startGuarded(prefs, {session});
    const browser = await startChromium(urls);
    try {
        browser.activate();
        await check(browser, home);
    } finally {
        await browser.stop();
        await q.stop();
        cleanup(home);
    }
}

// The tabs stay as they were for a while longer than a warning, a look and a reach take.
async function nothingHappens(browser, home, urls) {
    await sleep(15000);
    assert.deepEqual(await browser.tabs(), [...urls].sort());
    assert.equal(readSettings(home).swats ?? 0, 0);
    assert.equal(quilloryWindows().length, 1, 'no overlay');
}

test('strict: the cat reaches over and closes the distracting tab; the harmless one stays',
     {timeout: 300000}, async () => {
         const urls = [VIDEOS(), NOTES()];
         await scenario({swat_style: 'strict'}, {urls}, async (browser, home) => {
             // The overlay over the screen: a second window of the program's.
             await waitFor(() => quilloryWindows().length === 2, 60000, 'the reach overlay');
             const overlay = quilloryWindows().find((w) => geometry(w).width === 1280);
             assert.ok(overlay, 'the overlay covers the monitor');
             for (const [ms, name] of [[350, 'guard-reach-stretch.png'],
                                       [350, 'guard-reach-tap.png']]) {
                 await sleep(ms);
                 screenshot(join(shots, name));
             }
             await waitFor(async () => (await browser.tabs()).length === 1, 30000,
                           'the distracting tab closed');
             assert.deepEqual(await browser.tabs(), [NOTES()]);
             await waitFor(() => readSettings(home).swats === 1, 5000, 'swats 1 in settings.json');
             await waitFor(() => quilloryWindows().length === 1, 10000, 'the overlay gone');
             // The harmless tab now in front is left alone.
             await sleep(3000);
             assert.deepEqual(await browser.tabs(), [NOTES()]);
             assert.equal(readSettings(home).swats, 1);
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
