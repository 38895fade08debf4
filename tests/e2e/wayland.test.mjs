// A Wayland session: a headless weston with XWayland. Quillory asks GTK for its X11 backend, so
// its windows are X11 windows on XWayland's display; a backend the user chose with GDK_BACKEND is
// left alone. (Weston's own shell places the windows of XWayland programs itself, so where they
// stand is not checked here; on an X11 desktop it is, in the other tests.)
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {cleanup, freshConfigHome, seedSettings, startQuillory, waitFor} from './desktop.mjs';

const runtime = mkdtempSync(join(tmpdir(), 'quillory-wayland-'));
const SOCKET = 'quillory-test-wayland';
let weston;
let display;

const onXWayland = (cmd, args) => execFileSync(cmd, args, {
    encoding: 'utf8',
    env: {...process.env, DISPLAY: display},
    stdio: ['ignore', 'pipe', 'pipe'],
    timeout: 20000
});

// The visible top-level X11 windows titled "Quillory" on XWayland's display, with their sizes.
function x11Windows() {
    let ids = [];
    try {
        ids = onXWayland('xdotool', ['search', '--onlyvisible', '--name', '^Quillory$'])
                  .trim()
                  .split('\n')
                  .filter(Boolean);
    } catch {
        return []; // xdotool exits 1 when nothing matches
    }
    return ids.map((id) => {
        const out = onXWayland('xwininfo', ['-id', id]);
        const num = (label) => Number(out.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
        return {id, width: num('Width'), height: num('Height')};
    });
}

before(async () => {
    const log = join(runtime, 'weston.log');
    weston = spawn('weston',
                   [
                       '--backend=headless-backend.so', '--xwayland', `--socket=${SOCKET}`,
                       '--width=1280', '--height=800', '--idle-time=0', `--log=${log}`
                   ],
                   {env: {...process.env, XDG_RUNTIME_DIR: runtime}, stdio: 'ignore'});
    display = await waitFor(() => {
        try {
            return readFileSync(log, 'utf8').match(/xserver listening on display (:\d+)/)?.[1];
        } catch {
            return undefined;
        }
    }, 30000, 'weston\u2019s XWayland display');
});

after(() => {
    weston?.kill();
    rmSync(runtime, {recursive: true, force: true});
});

// The environment of a program started in the Wayland session (GDK_BACKEND only when given).
const waylandSession = (extra = {}) => ({
    XDG_RUNTIME_DIR: runtime,
    WAYLAND_DISPLAY: SOCKET,
    DISPLAY: display,
    XDG_SESSION_TYPE: 'wayland',
    ...extra,
});

test('on a Wayland session the cat and the panel are X11 windows on XWayland', {timeout: 120000},
     async () => {
         const home = freshConfigHome();
         seedSettings(home, {});
         const saved = process.env.GDK_BACKEND; // the test's own, passed on to the program
         delete process.env.GDK_BACKEND;
         const q = startQuillory({configHome: home, env: waylandSession()});
         try {
             const windows = await waitFor(() => {
                 const found = x11Windows();
                 return found.length === 2 && found;
             }, 60000, 'the cat and the panel on XWayland');
             const sizes = windows.map((w) => `${w.width}x${w.height}`).sort();
             assert.deepEqual(sizes, ['240x236', '780x540']);
             assert.equal(q.proc.exitCode, null);
         } finally {
             await q.stop();
             if (saved !== undefined) process.env.GDK_BACKEND = saved;
             cleanup(home);
         }
     });

test('a backend the user chose is left alone', {timeout: 120000}, async () => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home, env: waylandSession({GDK_BACKEND: 'wayland'})});
    try {
        // Its windows are Wayland surfaces: the tray comes up, XWayland sees nothing of it.
        await waitFor(() => {
            const out = execFileSync('ps', ['-o', 'comm=', '--ppid', String(q.proc.pid)],
                                     {encoding: 'utf8'});
            return out.includes('WebKit');
        }, 60000, 'its pages\u2019 processes');
        assert.deepEqual(x11Windows(), []);
        assert.equal(q.proc.exitCode, null);
    } finally {
        await q.stop();
        cleanup(home);
    }
});
