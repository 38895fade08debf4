// Quillory started for a benchmark: a data folder of its own holding the given settings, the
// program in the background, and its cat window once it shows.
import {execFileSync, spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {
    catWindow,
    geometry,
    panelWindows,
    quilloryWindows,
    run,
    waitFor
} from '../tests/e2e/desktop.mjs';

import {watchPaint} from './paint.mjs';
import {killTree} from './processes.mjs';

// The desk clock on the cat window, whose click starts or pauses the session.
export const CLOCK = {
    x: 204,
    y: 200
};

// Starts `path` with `args` in a data folder of its own holding `settings`, timed from the
// moment it is spawned. Gives {pid, env, startNs, exited, kill, remove}: the environment it runs
// in (for a second launch), the spawn time in ns, a promise of its exit, what ends its process
// tree and what removes its folder. `env` is added to the program's environment.
export function launch(path, args, settings = {}, env = {}) {
    const home = mkdtempSync(join(tmpdir(), 'quillory-bench-'));
    mkdirSync(join(home, 'app.quillory.windows'));
    writeFileSync(join(home, 'app.quillory.windows', 'settings.json'),
                  JSON.stringify({onboarded: true, ...settings}));
    const fullEnv = {...process.env, XDG_CONFIG_HOME: home, ...env};
    const startNs = process.hrtime.bigint();
    const child = spawn(path, args, {env: fullEnv, stdio: 'ignore'});
    return {
        pid: child.pid,
        env: fullEnv,
        startNs,
        exited: new Promise((resolve) => child.on('exit', resolve)),
        kill: () => killTree(child.pid),
        remove: () => rmSync(home, {recursive: true, force: true}),
    };
}

// Resolves to {pid, id, stop}: the program's process, its cat window, and what ends both and
// removes the data folder, resolving once the program and its windows are gone (the next run's
// program would hand over to a dying one, and its windows may be given the same X ids). `env` is
// added to the program's environment; `program` is another build's quillory to run instead of this
// build's; `panel` starts it as a user does, without
// "--autostart", so that the settings panel opens beside the cat.
export async function startQuillory(build, settings = {},
                                    {timeout = 30000, env = {}, program, panel = false} = {}) {
    const args = panel ? [] : ['--autostart'];
    const quillory = launch(program || join(build, 'quillory'), args, settings, env);
    const stop = async () => {
        quillory.kill();
        await quillory.exited;
        await waitFor(() => quilloryWindows().length + panelWindows().length === 0, 30000,
                      'the program gone');
        quillory.remove();
    };
    try {
        const id = await catWindow(timeout);
        // A click before the page has drawn (a busy machine can take many seconds) finds no
        // clock to start.
        await watchPaint(build, 'Quillory', process.hrtime.bigint(), {width: geometry(id).width});
        return {pid: quillory.pid, id, stop};
    } catch (error) {
        await stop().catch(() => {});
        throw error;
    }
}

// Clicks the empty desktop in the top left corner, as a user going back to their own work does:
// the keyboard focus leaves whichever window had it (the cat window after a click on the clock),
// so keys typed next reach the cat only through the program's global input watch, as keys typed
// into another application do.
export function clickDesktop() { run('xdotool', ['mousemove', '10', '10', 'click', '1']); }

// The desk clock's face in the cat window, as raw pixels.
function clockFace(id) {
    return execFileSync('import', ['-window', id, '-crop', '56x30+176+186', '-depth', '8', 'rgb:-'],
                        {maxBuffer: 1 << 20});
}

// Clicks the desk clock until its face changes (the session started), then the empty desktop:
// the pointer away, so the cat has nothing to look at, and the keyboard focus away from the cat
// window the click gave it. A busy machine may take the desktop's click before the clock's, which
// then never starts the session; the clock is only clicked again once it has had ten seconds.
export async function clickClock(id) {
    const g = geometry(id);
    for (let tries = 0; tries < 3; tries++) {
        run('xdotool', ['mousemove', String(g.x + CLOCK.x), String(g.y + CLOCK.y), 'click', '1']);
        run('xdotool', ['mousemove', '10', '10']);
        const before = clockFace(id);
        try {
            await waitFor(() => !clockFace(id).equals(before), 10000, 'the clock running');
            break;
        } catch {
            // not taken: click again
        }
    }
    clickDesktop();
}

// Types `perSecond` keys a second for `seconds` on the X server's own keyboard device, which the
// program takes as a real keyboard; resolves when the typing has stopped.
export function typeFor(build, perSecond, seconds) {
    const typist = spawn(join(build, 'tests/press_keys'), [String(perSecond), String(seconds)],
                         {stdio: 'ignore'});
    return new Promise((resolve) => typist.on('exit', resolve));
}
