// The guard's tap closes only what it should, in the real program: a stand-in browser
// (fake_browser.py) whose accessibility the test can make slow at the moment the paw lands, and
// the user acting meanwhile. The keys never follow the user to another program or to a harmless
// tab they moved to, and a pause during the reach closes nothing.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {copyFileSync, mkdtempSync, realpathSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createInterface} from 'node:readline';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    sleep,
    startAccessibilityBus,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {clickItem, menu, registered, startWatcher} from './tray_host.mjs';

const FAKE_BROWSER = fileURLToPath(new URL('./fake_browser.py', import.meta.url));
const TABBED_WINDOW = fileURLToPath(new URL('./tabbed_window.py', import.meta.url));

let accessibilityBus;
// A folder holding Debian's Python under a browser's name: the guard knows browsers by the name
// of their executable.
let browserDir;

before(async () => {
    await startDesktop();
    accessibilityBus = await startAccessibilityBus();
    browserDir = mkdtempSync(join(tmpdir(), 'quillory-browser-'));
    copyFileSync(realpathSync('/usr/bin/python3'), join(browserDir, 'chromium'));
});

after(async () => {
    if (accessibilityBus) accessibilityBus.kill();
    if (browserDir) rmSync(browserDir, {recursive: true, force: true});
    stopDesktop();
});

const windowNamed = (pattern) => {
    try {
        return run('xdotool', ['search', '--onlyvisible', '--name', pattern]).trim().split('\n')[0];
    } catch {
        return undefined; // xdotool exits 1 when nothing matches
    }
};

const activate = (id) => run('xdotool', ['windowactivate', '--sync', id]);

// A program of the test's, printing one JSON line per event: `next(p)` waits for the first message
// after the last one taken that `p` accepts; `said(p)` tells whether any message so far does.
async function startProgram(command, args, title, env = {}) {
    const proc = spawn(command, args, {
        env: {...process.env, NO_AT_BRIDGE: '1', ...env},
        stdio: ['pipe', 'pipe', 'inherit'],
    });
    const messages = [];
    createInterface({input: proc.stdout}).on('line', (line) => messages.push(JSON.parse(line)));
    let seen = 0;
    const next = (accept, what, ms = 30000) => waitFor(() => {
        const index = messages.findIndex((m, i) => i >= seen && accept(m));
        if (index < 0) return undefined;
        seen = index + 1;
        return messages[index];
    }, ms, what);
    await next((m) => m.ready, `${title} to start`);
    const id = await waitFor(() => windowNamed(`^${title}$`), 30000, `${title} on screen`);
    return {
        id,
        next,
        said: (accept) => messages.some(accept),
        send: (line) => proc.stdin.write(`${line}\n`),
        stop: () => proc.kill(),
    };
}

// The browser: a listed site in its address bar and in its title, so that it is a distraction
// even when its address bar does not answer in time.
const startBrowser = () => startProgram(
    join(browserDir, 'chromium'),
    [FAKE_BROWSER, 'Distracting videos', 'https://www.distracting.test/watch', 'Videos', 'Notes'],
    'Distracting videos');

// The user's other program: tabs of its own that Ctrl+W would close.
const startOtherProgram = () =>
    startProgram('/usr/bin/python3', [TABBED_WINDOW], 'Tabbed test window');

// Quillory in strict style, started at login (no panel), with its tray item registered with a
// tray host of its own; `stop` ends both.
async function startGuarded() {
    const home = freshConfigHome();
    seedSettings(home, {swat_style: 'strict', sites: ['distracting.test']});
    const watcher = startWatcher();
    const q = startQuillory({configHome: home, args: ['--autostart']});
    const {service} = await registered(watcher);
    await catWindow(60000);
    const stop = async () => {
        await q.stop();
        await watcher.stop();
        cleanup(home);
    };
    return {home, watcher, service, stop};
}

// Starts a focus session from the tray, as a user does, and waits until the tray says it runs.
async function startFocus(watcher, service) {
    // One choice is enough: a Start chosen before the page is up waits for it.
    await clickItem(watcher, service, 'Start');
    await waitFor(async () => (await menu(watcher, service))[0] === 'Pause', 60000,
                  'the focus session to run');
}

const overlayShown = () => quilloryWindows().length === 2;

test('Ctrl+W never follows the user to another program while the browser is slow to answer',
     {timeout: 300000}, async () => {
         const other = await startOtherProgram();
         const browser = await startBrowser();
         const {home, watcher, service, stop} = await startGuarded();
         try {
             activate(browser.id);
             await startFocus(watcher, service);
             await waitFor(overlayShown, 60000, 'the reach overlay');
             // The paw's tap reads the address bar once more before the keys: that read is the
             // slow one, and the user brings their other program to the front meanwhile.
             browser.send('stall 6');
             await browser.next((m) => m.stalling, 'the tap\'s look at the address bar', 60000);
             activate(other.id);
             await waitFor(() => readSettings(home).swats === 1, 30000,
                           'the swat counted in settings.json');
             await waitFor(() => !overlayShown(), 30000, 'the overlay gone');
             await sleep(2000); // longer than the look may take, for a key it should not send
             assert.ok(!other.said((m) => m.closed),
                       'the other program\'s tab was closed by keys meant for the browser');
             assert.ok(!browser.said((m) => m.closed), 'the browser was not in front any more');
         } finally {
             await stop();
             browser.stop();
             other.stop();
         }
     });

test('a tab switch while the browser is slow to answer closes neither tab', {timeout: 300000},
     async () => {
         const browser = await startBrowser();
         const {home, watcher, service, stop} = await startGuarded();
         try {
             activate(browser.id);
             await startFocus(watcher, service);
             await waitFor(overlayShown, 60000, 'the reach overlay');
             // The tap's look at the address bar is held back for half a second, within the
             // guard's bound, and the user moves to a harmless tab of the same window meanwhile:
             // the title read before the look still names the listed site, the tab now shown
             // does not.
             browser.send('stall 0.5 https://docs.example.org/d/1 Quarterly report - Docs');
             await browser.next((m) => m.switched === 'Notes', 'the switch to the other tab',
                                60000);
             await waitFor(() => readSettings(home).swats === 1, 30000,
                           'the swat counted in settings.json');
             await waitFor(() => !overlayShown(), 30000, 'the overlay gone');
             await sleep(2000); // longer than the look may take, for a key it should not send
             assert.ok(!browser.said((m) => m.closed), 'the tab the user moved to was closed');
         } finally {
             await stop();
             browser.stop();
         }
     });

test('a pause while the cat reaches over closes nothing and counts nothing', {timeout: 300000},
     async () => {
         const browser = await startBrowser();
         const {home, watcher, service, stop} = await startGuarded();
         try {
             activate(browser.id);
             await startFocus(watcher, service);
             await waitFor(overlayShown, 60000, 'the reach overlay');
             // A slow browser gives the pause the longest way to the tap.
             browser.send('stall 6');
             await clickItem(watcher, service, 'Pause');
             await waitFor(async () => (await menu(watcher, service))[0] === 'Resume', 30000,
                           'the session paused');
             await waitFor(() => !overlayShown(), 30000, 'the reach ended');
             // Long enough for a tap that had already begun its slow look to have acted.
             await sleep(3000);
             assert.ok(!browser.said((m) => m.closed), 'a tab was closed after the pause');
             assert.equal(readSettings(home).swats ?? 0, 0, 'a swat was counted after the pause');
         } finally {
             await stop();
             browser.stop();
         }
     });
