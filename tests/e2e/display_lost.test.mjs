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

test('Hide cat chosen just before the display goes away is kept', {timeout: 180000}, async (t) => {
    const server = await startServer();
    const watcher = startWatcher();
    await watching(watcher);
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home, env: {DISPLAY: server.display}});
    try {
        const {service} = await registered(watcher);
        await waitFor(() => catShown(server.display), 60000, 'the cat window');
        const clicked = Date.now();
        await clickItem(watcher, service, 'Hide cat');
        // The change is made once the menu offers the cat back: the display goes at once, well
        // within the moment a save may wait for the changes that follow it.
        const deadline = Date.now() + 5000;
        while ((await menu(watcher, service))[1] !== 'Show cat')
            assert.ok(Date.now() < deadline, 'the menu never offered Show cat');
        server.proc.kill('SIGKILL');
        t.diagnostic(`the display went ${Date.now() - clicked} ms after Hide cat was chosen`);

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
