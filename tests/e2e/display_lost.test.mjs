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
    saveInFlight,
    seedSettings,
    slowSaves,
    startQuillory,
    waitFor
} from './desktop.mjs';
import {clickItem, registered, startWatcher, watching} from './tray_host.mjs';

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

// Each flush of settings.json is slow here, as on a slow disk: the display goes while the change is
// being written, and the program must not end before it is on disk.

test('Hide cat chosen just before the display goes away is kept', {timeout: 120000}, async (t) => {
    const server = await startServer();
    const watcher = startWatcher();
    await watching(watcher);
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home, env: {DISPLAY: server.display, ...slowSaves()}});
    try {
        const {service} = await registered(watcher);
        await waitFor(() => catShown(server.display), 60000, 'the cat window');
        await clickItem(watcher, service, 'Hide cat');
        await waitFor(() => saveInFlight(home)?.cat_hidden === true, 30000,
                      'Hide cat being written');
        server.proc.kill('SIGKILL');
        assert.notEqual(readSettings(home)?.cat_hidden, true, 'not on disk yet');
        const {code} = await q.exited;
        t.diagnostic(`the program ended with ${code}`);
        assert.equal(readSettings(home)?.cat_hidden, true);
    } finally {
        server.proc.kill('SIGKILL');
        await q.stop();
        await watcher.stop();
        cleanup(home);
    }
});
