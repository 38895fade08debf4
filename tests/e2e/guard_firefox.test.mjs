// The guard in the real program against Debian's Firefox ESR with the session's accessibility
// on: a tab of a listed site whose title names no site is known by its address bar, the cat's paw
// lands on it and it is closed; the harmless tab then in front stays. Also prints how long the
// address bar takes to read.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    closeBoxOfSelectedTab,
    freshConfigHome,
    readSettings,
    run,
    seedSettings,
    setAccessibility,
    sleep,
    startAccessibilityBus,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
    windowOfClass,
} from './desktop.mjs';
import {watchForPaw} from './frame_stream.mjs';
import {clickItem, menu, registered, startWatcher} from './tray_host.mjs';

const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const PROBE = process.env.QUILLORY_DESKTOP_PROBE ||
              new URL('../../build/tests/desktop_probe', import.meta.url).pathname;

// Titles that name no listed site: only the address can give the first page away.
const PAGES = {
    '/watch.html': 'Evening notes',
    '/notes.html': 'Shopping list',
};

let server;
let port;
let accessibilityBus;
let firefox;
let profile;

// A profile that opens straight onto the given pages: no first-run tabs, no questions, and the
// made-up host names resolved to this machine.
function writeProfile(dir) {
    const prefs = {
        'browser.shell.checkDefaultBrowser': false,
        'browser.startup.homepage_override.mstone': 'ignore',
        'startup.homepage_welcome_url': '',
        'startup.homepage_welcome_url.additional': '',
        'browser.aboutwelcome.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'datareporting.policy.firstRunURL': '',
        'toolkit.telemetry.reportingpolicy.firstRun': false,
        'browser.sessionstore.resume_from_crash': false,
        'browser.tabs.warnOnClose': false,
        'browser.tabs.closeWindowWithLastTab': false,
        'network.dns.localDomains': 'distracting.test,harmless.test',
    };
    writeFileSync(
        join(dir, 'user.js'),
        Object.entries(prefs)
            .map(([key, value]) => `user_pref(${JSON.stringify(key)}, ${JSON.stringify(value)});\n`)
            .join(''));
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
    accessibilityBus = await startAccessibilityBus();
    // Firefox serves its accessibility only when the session's switch is on at its start.
    setAccessibility(true);
    profile = mkdtempSync(join(tmpdir(), 'quillory-firefox-'));
    writeProfile(profile);
    firefox =
        spawn(FIREFOX,
              [
                  '--no-remote', '--profile', profile, `http://distracting.test:${port}/watch.html`,
                  `http://harmless.test:${port}/notes.html`
              ],
              {stdio: 'ignore', detached: true});
});

after(async () => {
    if (firefox) {
        try {
            process.kill(-firefox.pid, 'SIGKILL');
        } catch {
            // gone already
        }
    }
    if (server) server.close();
    if (accessibilityBus) accessibilityBus.kill();
    stopDesktop();
    if (profile) rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
});

const frontTitle = () => run('xdotool', ['getactivewindow', 'getwindowname']).trim();

// The address bar as the guard reads it, `reads` times over one connection, with the time each
// read took.
const readAddress = (reads = 1) => JSON.parse(execFileSync(
    PROBE, ['address-bar', '3000', String(reads)], {encoding: 'utf8', timeout: 60000}));

test('a listed site is known by its address although its title names none, the paw lands on its ' +
         'tab and it is closed; the harmless tab stays',
     {timeout: 300000}, async () => {
         const id = await windowOfClass('firefox', 120000, 'firefox\'s window');
         run('xdotool', ['windowactivate', '--sync', id]);
         await waitFor(() => frontTitle().startsWith('Evening notes'), 120000,
                       'the listed site\'s tab in front');
         // Firefox registers with the accessibility bus a little after its window shows.
         const first = await waitFor(() => {
             const read = readAddress();
             return read.answer && read;
         }, 60000, 'firefox\'s address bar over the accessibility bus');
         assert.match(first.answer, /distracting\.test:\d+\/watch\.html/);
         const {times} = readAddress(20);
         console.log(
             `firefox's address bar read by a new connection in ${first.ms} ms, then over ` +
             `one connection in ${times.join(', ')} ms`);

         const home = freshConfigHome();
         seedSettings(home, {swat_style: 'strict', sites: ['distracting.test']});
         const watcher = startWatcher();
         const q = startQuillory({configHome: home, args: ['--autostart']});
         let paw;
         try {
             const {service} = await registered(watcher);
             await catWindow(60000);
             run('xdotool', ['windowactivate', '--sync', id]);
             // The tab's close box, where the paw is to land, watched from before the session.
             const closeBox = await waitFor(closeBoxOfSelectedTab, 30000, 'the selected tab');
             paw = watchForPaw(closeBox);
             await waitFor(() => paw.pictures() > 0, 15000, 'a first picture of the tab');
             // One choice is enough: a Start chosen before the page is up waits for it.
             await clickItem(watcher, service, 'Start');
             await waitFor(async () => (await menu(watcher, service))[0] === 'Pause', 60000,
                           'the focus session to run');

             await waitFor(() => frontTitle().startsWith('Shopping list'), 60000,
                           'the listed site\'s tab closed, the harmless one in front');
             await waitFor(() => readSettings(home).swats === 1, 10000, 'swats 1 in settings.json');
             await paw.landed();
             // Longer than a reach and its cooldown take: the harmless tab is left alone.
             await sleep(12000);
             assert.match(frontTitle(), /^Shopping list/);
             assert.equal(readSettings(home).swats, 1);
         } finally {
             if (paw) await paw.stop();
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });
