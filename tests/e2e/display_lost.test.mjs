// The display goes away (its server ends, the session closes) just after a change: the toolkit
// ends the program then, and the change must be on disk all the same. The program runs on an X
// server of this test's own, which the test kills; the tray is this test's watcher on the session
// bus, which outlives the display.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    readSettings,
    seedSettings,
    startQuillory,
    waitFor
} from './desktop.mjs';
import {clickItem, menu, registered, startWatcher, watching} from './tray_host.mjs';

// An X server that picks a free display itself and says which.
async function startServer() {
    const proc =
        spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
              {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    let said = '';
    proc.stdio[3].on('data', (d) => { said += d; });
    const number = await waitFor(() => /^\d+\n/.test(said) && said.trim(), 30000, 'the X server');
    const ended = new Promise((resolve) => proc.on('exit', resolve));
    return {proc, display: `:${number}`, ended};
}

// Whether a window of Quillory's is shown on `display`.
function catShown(display) {
    try {
        return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quillory$'], {
                   encoding: 'utf8',
                   env: {...process.env, DISPLAY: display},
                   timeout: 20000
               }).trim() !== '';
    } catch {
        return false; // none yet: xdotool exits 1
    }
}

// The settings writer saves a change 300 ms after it is made: the display must go before that for
// the flush on its loss to be what keeps the change. A run whose display went later, as on a busy
// machine, proves nothing and is made again.
const SAVE_DELAY_MS = 300;
const RUNS = 5;

// One run; resolves to whether the display went before the writer could have saved the change.
async function hideThenLoseDisplay(t) {
    const server = await startServer();
    const watcher = startWatcher();
    await watching(watcher);
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home, env: {DISPLAY: server.display}});
    try {
        const {service} = await registered(watcher);
        await waitFor(() => catShown(server.display), 60000, 'the cat window');
        const chosen = Date.now();
        await clickItem(watcher, service, 'Hide cat');
        // The change is made once the menu offers the cat back: the display goes at once.
        const deadline = Date.now() + 5000;
        while ((await menu(watcher, service))[1] !== 'Show cat')
            assert.ok(Date.now() < deadline, 'the menu never offered Show cat');
        const unsaved = readSettings(home)?.cat_hidden !== true;
        server.proc.kill('SIGKILL');
        const gone = Date.now() - chosen;
        t.diagnostic(`the display went ${gone} ms after Hide cat was chosen${
            unsaved ? '' : ', the change saved already'}`);

        const {code} = await q.exited;
        t.diagnostic(`the program ended with ${code}`);
        assert.equal(readSettings(home)?.cat_hidden, true);
        return unsaved && gone < SAVE_DELAY_MS;
    } finally {
        server.proc.kill('SIGKILL');
        await q.stop();
        await watcher.stop();
        cleanup(home);
    }
}

test('Hide cat chosen just before the display goes away is kept', {timeout: 600000}, async (t) => {
    let early = false;
    for (let run = 0; run < RUNS && !early; run++)
        early = await hideThenLoseDisplay(t);
    assert.ok(early, `in ${RUNS} runs the display never went before the save delay ran out`);
});
