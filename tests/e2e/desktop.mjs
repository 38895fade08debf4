// The real program on a headless desktop: a window manager and a compositor on the X server the
// test runs under (xvfb-run, dbus-run-session), a private config folder, and the tools a user's
// eyes stand in for: xdotool, xwininfo, xprop, import.
import {execFileSync, spawn} from 'node:child_process';
import {
    existsSync,
    mkdirSync,
    mkdtempSync,
    readdirSync,
    readFileSync,
    rmSync,
    writeFileSync
} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createInterface} from 'node:readline';

export const BIN =
    process.env.QUILLORY_BIN || new URL('../../build/quillory', import.meta.url).pathname;
// The program with the tests' hooks (QUILLORY_TEST_* variables), which the shipped one lacks.
export const TEST_HOOKS_BIN =
    process.env.QUILLORY_TEST_HOOKS_BIN ||
    new URL('../../build/tests/quillory_test_hooks', import.meta.url).pathname;
const asksForTestHook = (env) => Object.keys(env).some((name) => name.startsWith('QUILLORY_TEST_'));

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` until it returns a value other than undefined/false/null, or throws after `ms`.
export async function waitFor(probe, ms = 15000, what = 'condition') {
    const deadline = Date.now() + ms;
    let last;
    while (Date.now() < deadline) {
        try {
            last = await probe();
            if (last !== undefined && last !== false && last !== null) return last;
        } catch (e) {
            last = e;
        }
        await sleep(100);
    }
    throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

// Runs a desktop tool; one that hangs fails the test instead of stalling it.
export function run(cmd, args) {
    return execFileSync(cmd, args,
                        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 20000});
}

// Starts the session's accessibility bus and waits until it gives out its address; resolves to
// its process, which the caller kills at the end.
export async function startAccessibilityBus() {
    const bus =
        spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], {stdio: 'ignore'});
    await waitFor(() => run('gdbus',
                            [
                                'call', '--session', '--dest', 'org.a11y.Bus', '--object-path',
                                '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress'
                            ])
                            .includes('unix:'),
                  10000, 'the accessibility bus');
    return bus;
}

// Whether programs that start from now on expose themselves on the accessibility bus.
export function setAccessibility(on) {
    run('gdbus', [
        'call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method',
        'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', 'IsEnabled',
        on ? '<true>' : '<false>'
    ]);
}

const helpers = [];
let compositor = null;

// Starts openbox and xcompmgr once per test file.
export async function startDesktop() {
    if (helpers.length) return;
    helpers.push(spawn('openbox', [], {stdio: 'ignore'}));
    startCompositor();
    await waitFor(() => run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).includes('window id'),
                  10000, 'openbox');
}

export function startCompositor() {
    if (!compositor) compositor = spawn('xcompmgr', [], {stdio: 'ignore'});
}

// Ends the compositing manager: from then on windows show without transparency, as on a desktop
// that has none.
export async function stopCompositor() {
    if (!compositor) return;
    const ended = new Promise((resolve) => compositor.on('exit', resolve));
    compositor.kill();
    compositor = null;
    await ended;
}

export function stopDesktop() {
    for (const p of helpers.splice(0))
        p.kill();
    compositor?.kill();
    compositor = null;
}

export function freshConfigHome() { return mkdtempSync(join(tmpdir(), 'quillory-e2e-')); }

export function settingsPath(configHome) {
    return join(configHome, 'app.quillory.windows', 'settings.json');
}

// Writes settings.json before the program starts: the tour done, and `prefs` on top.
export function seedSettings(configHome, prefs) {
    const dir = join(configHome, 'app.quillory.windows');
    mkdirSync(dir, {recursive: true});
    writeFileSync(join(dir, 'settings.json'), JSON.stringify({onboarded: true, ...prefs}, null, 2));
}

export function readSettings(configHome) {
    const path = settingsPath(configHome);
    return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : null;
}

// Starts Quillory (or another build of it, `bin`; the tests' hooks in `env` pick the build that
// has them); resolves `exited` with {code, stdout, stderr} when it ends.
export function startQuillory(
    {configHome, args = [], env = {}, bin = asksForTestHook(env) ? TEST_HOOKS_BIN : BIN} = {}) {
    const proc = spawn(bin, args, {
        env: {...process.env, XDG_CONFIG_HOME: configHome, ...env},
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    proc.stdout.on('data', (d) => { stdout += d; });
    proc.stderr.on('data', (d) => { stderr += d; });
    const exited =
        new Promise((resolve) => proc.on('exit', (code) => resolve({code, stdout, stderr})));
    return {
        proc,
        exited,
        output: () => ({stdout, stderr}),
        stop: () => {
            proc.kill('SIGKILL');
            return exited;
        }
    };
}

const SLOW_SAVE = process.env.QUILLORY_SLOW_SAVE ||
                  new URL('../../build/tests/libslow_save.so', import.meta.url).pathname;

// What the program's environment needs for each flush of its settings file to take 3 s, as on a
// slow disk (tests/e2e/slow_save.cpp), so that a test can catch a save in flight.
export function slowSaves() { return {LD_PRELOAD: SLOW_SAVE, QUILLORY_SLOW_SAVE_MS: '3000'}; }

// The settings the program is writing but has not yet put in place (its temporary file, whole);
// null while no save is in flight.
export function saveInFlight(configHome) {
    const dir = join(configHome, 'app.quillory.windows');
    if (!existsSync(dir)) return null;
    for (const name of readdirSync(dir)) {
        if (!/^settings\.json\..*\.tmp$/.test(name)) continue;
        try {
            return JSON.parse(readFileSync(join(dir, name), 'utf8'));
        } catch {
            // still being written, or put in place meanwhile
        }
    }
    return null;
}

export function cleanup(configHome) { rmSync(configHome, {recursive: true, force: true}); }

// A fresh config folder whose data folder can be made to fail ({home, folder}, see
// failingFolder), or null once test `t` is skipped where no folder can be.
export function failingHome(t) {
    const home = freshConfigHome();
    const folder = failingFolder(home);
    if (folder) return {home, folder};
    t.skip('as root without the right to mount a tmpfs, no folder can be made to fail');
    cleanup(home);
    return null;
}

// The data folder of `configHome` made ready to fail, as a disk that runs full: as root a small
// tmpfs over it that a filler file fills up; without root, the folder made read-only (root writes
// through that). Null where neither can be done (root without the right to mount). `fail()` and
// `work()` switch it; `release()` undoes it before the folder is removed.
export function failingFolder(configHome) {
    const dir = join(configHome, 'app.quillory.windows');
    mkdirSync(dir, {recursive: true});
    let how = 'read-only';
    if (process.getuid() === 0) {
        try {
            run('mount', ['-t', 'tmpfs', '-o', 'size=256k,mode=0700', 'tmpfs', dir]);
            how = 'tmpfs';
        } catch {
            return null;
        }
    }
    const filler = join(dir, 'filler');
    return {
        dir,
        how,
        fail: () => {
            if (how === 'tmpfs')
                run('sh', ['-c', `dd if=/dev/zero of="${filler}" bs=4096 2>/dev/null; true`]);
            else
                run('chmod', ['0500', dir]);
        },
        work: () => {
            if (how === 'tmpfs')
                rmSync(filler, {force: true});
            else
                run('chmod', ['0700', dir]);
        },
        release: () => {
            if (how === 'tmpfs')
                run('umount', [dir]);
            else if (existsSync(dir))
                run('chmod', ['0700', dir]);
        },
    };
}

// The visible windows titled "Quillory", the settings panel among them, as X window ids.
export function titledQuillory() {
    for (let attempt = 1;; attempt++) {
        try {
            return run('xdotool', ['search', '--onlyvisible', '--name', '^Quillory$'])
                .trim()
                .split('\n')
                .filter(Boolean);
        } catch (e) {
            // A window that goes away during the search (another program's, ending) fails it with
            // BadWindow: that says nothing of ours, so search again.
            if (attempt < 10 && String(e.stderr).includes('BadWindow')) continue;
            return []; // xdotool exits 1 when nothing matches
        }
    }
}

// The settings panel is the one window of 780 x 540.
function isPanel(id) {
    try {
        const g = geometry(id);
        return g.width === 780 && g.height === 540;
    } catch {
        return false; // gone meanwhile
    }
}

// The visible top-level windows titled "Quillory" other than the settings panel (which opens at
// every start without "--autostart"), as X window ids: the cat, the overlays and message boxes.
export function quilloryWindows() { return titledQuillory().filter((id) => !isPanel(id)); }

// The visible settings panels, as X window ids.
export function panelWindows() { return titledQuillory().filter(isPanel); }

// The cat window's X id once it shows, within `ms`. Alone: it must be the one Quillory window
// (no overlay or message box beside it); otherwise the first of them is taken.
export function catWindow(ms, {alone = true} = {}) {
    return waitFor(() => {
        const ids = quilloryWindows();
        return (alone ? ids.length === 1 : ids.length >= 1) && ids[0];
    }, ms, 'the cat window');
}

// The cat window, the one 240 pixels wide, or undefined while none shows (the tour may show too).
export function catBesideTour() {
    return quilloryWindows().find((id) => geometry(id).width === 240);
}

// The first-run tour's window, the one 720 pixels wide, or undefined while none shows.
export function tourWindow() { return quilloryWindows().find((id) => geometry(id).width === 720); }

// Asks the window manager to close the window, as its title bar's close button does.
export function closeWindow(id) { run('wmctrl', ['-i', '-c', `0x${Number(id).toString(16)}`]); }

const KEY_WINDOW = new URL('./key_window.py', import.meta.url).pathname;

// Another program's window that takes typing, as a browser's address bar or an editor does, given
// the keyboard unless `activate` is false (a window manager that never chooses a focus would not
// answer): `text()` is what reached it.
export async function startKeyWindow({activate = true} = {}) {
    const proc = spawn('/usr/bin/python3', [KEY_WINDOW], {stdio: ['ignore', 'pipe', 'inherit']});
    const messages = [];
    createInterface({input: proc.stdout}).on('line', (line) => messages.push(JSON.parse(line)));
    const {id} = await waitFor(() => messages.find((m) => m.ready), 30000, 'the typing window');
    if (activate) run('xdotool', ['windowactivate', '--sync', String(id)]);
    const text = () => messages.filter((m) => 'text' in m).at(-1)?.text ?? '';
    return {proc, id, text};
}

// The window that has the keyboard, or 0 when none has.
export function activeWindow() {
    try {
        return Number(run('xdotool', ['getactivewindow']).trim());
    } catch {
        return 0; // xdotool fails when no window is active
    }
}

const PRESS_BUTTON = new URL('./press_button.py', import.meta.url).pathname;

// Presses the control named `name` in the program's windows through the accessibility tree, as a
// screen reader would; throws when it does not appear within the timeout.
export function pressButton(pid, name, {role, timeout = 60} = {}) {
    const args = [PRESS_BUTTON, '--pid', String(pid), '--timeout', String(timeout)];
    if (role) args.push('--role', role);
    return JSON.parse(execFileSync('/usr/bin/python3', [...args, name],
                                   {encoding: 'utf8', timeout: (timeout + 10) * 1000}));
}

// The named controls in the program's windows as a screen reader reads them, as [{name, role}],
// only those of `role` when given.
export function listControls(pid, {role} = {}) {
    const args = [PRESS_BUTTON, '--pid', String(pid), '--list'];
    if (role) args.push('--role', role);
    return JSON.parse(execFileSync('/usr/bin/python3', args, {encoding: 'utf8', timeout: 30000}));
}

// Another program's plain window, an xmessage showing `text` at `geometry`: resolves to {proc,
// id} once it shows. A busy machine may take long to start it and its window manager to map it;
// one that never shows says why (the program's end and words, or its window left unmapped).
export async function startOtherWindow(geometry, text) {
    const proc =
        spawn('xmessage', ['-geometry', geometry, text], {stdio: ['ignore', 'ignore', 'pipe']});
    let said = '';
    proc.stderr.on('data', (d) => { said += d; });
    proc.on('error', (e) => { said += e.message; });
    const search = (args) => {
        try {
            return run('xdotool', ['search', ...args, '--class', 'Xmessage']).trim().split('\n')[0];
        } catch {
            return undefined; // xdotool exits 1 when nothing matches
        }
    };
    try {
        const id = await waitFor(() => search(['--onlyvisible']), 60000, `the window "${text}"`);
        return {proc, id};
    } catch (e) {
        const ended = proc.exitCode ?? proc.signalCode;
        const unmapped = search([]);
        proc.kill();
        throw new Error(
            `${e.message}; xmessage ${ended === null ? 'still running' : `ended (${ended})`}` +
            `${unmapped ? `, its window ${unmapped} not mapped` : ', no window of its'}` +
            `${said ? `, said: ${said.trim()}` : ''}`);
    }
}

// Waits for a visible window of the given X class (a browser's, say); resolves to its id.
export function windowOfClass(windowClass, ms, what) {
    return waitFor(() => {
        try {
            return run('xdotool', ['search', '--onlyvisible', '--class', windowClass])
                .trim()
                .split('\n')[0];
        } catch {
            return undefined; // xdotool exits 1 when nothing matches
        }
    }, ms, what);
}

export function geometry(id) {
    let out;
    for (let attempt = 1; !out; attempt++) {
        try {
            out = run('xwininfo', ['-id', id]);
        } catch (e) {
            // Another window going away while xwininfo walks up from ours (the window manager's
            // frame, made anew as ours hides and shows) fails it: ask again.
            const gone = String(e.stderr).match(/Bad Window: (0x[0-9a-f]+)/);
            if (attempt < 10 && gone && Number(gone[1]) !== Number(id)) continue;
            throw e;
        }
    }
    const num = (label) => Number(out.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    return {
        x: num('Absolute upper-left X'),
        y: num('Absolute upper-left Y'),
        width: num('Width'),
        height: num('Height'),
        viewable: out.includes('IsViewable')
    };
}

export function property(id, atom) { return run('xprop', ['-id', id, atom]).trim(); }

const DESKTOP_PROBE = process.env.QUILLORY_DESKTOP_PROBE ||
                      new URL('../../build/tests/desktop_probe', import.meta.url).pathname;

// Where the cat's paw is to land on the selected tab of the window in front, as the guard finds
// that tab: 18 pixels in from its right edge, half way down (its close box); null when no tab is
// found.
export function closeBoxOfSelectedTab() {
    const tab = selectedTab();
    return tab && {x: tab.x + tab.width - 18, y: tab.y + Math.trunc(tab.height / 2)};
}

// Whether another program holds the pointer, as the window manager does while it moves a window.
export function pointerHeld() {
    return JSON
        .parse(execFileSync(DESKTOP_PROBE, ['pointer-held'], {encoding: 'utf8', timeout: 20000}))
        .held;
}

// How long, at most, the program takes the moves of a cat window it has just shown again (after a
// hide or a break) for the desktop settling it; a move still there when that time is over is the
// user's, and saved.
export const SETTLING_MS = 3000;

// The cat window as a user sees it (`g` from geometry): stretched over the whole 1280 x 800
// screen for a break; at its desk size at `place`; and said in a line.
export const acrossScreen = (g) =>
    g.viewable && g.x === 0 && g.y === 0 && g.width === 1280 && g.height === 800;
export const atDesk = (g, place) =>
    g.viewable && g.x === place.x && g.y === place.y && g.width === 240 && g.height === 236;
export const showWindow = (g) =>
    `${g.width}x${g.height}+${g.x}+${g.y}${g.viewable ? '' : ' hidden'}`;

// The selected tab of the window in front as the guard finds it, {x, y, width, height} on the
// screen; null when no tab is found.
export function selectedTab() {
    return JSON
        .parse(execFileSync(DESKTOP_PROBE, ['selected-tab', '3000'],
                            {encoding: 'utf8', timeout: 20000}))
        .answer;
}

export function screenshot(path) { run('import', ['-window', 'root', path]); }

// What window `id` (or "root", the screen) shows, as RGB bytes; of its part [x, y, width, height]
// when given.
export const picture = (id, part) => execFileSync(
    'import',
    [
        '-window', id, ...(part ? ['-crop', `${part[2]}x${part[3]}+${part[0]}+${part[1]}`] : []),
        '-depth', '8', 'rgb:-'
    ],
    {maxBuffer: 1 << 24});

// The program's web process: a descendant of its process (bubblewrap may stand between).
export function webProcess(pid) {
    const children = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (!children.has(parent)) children.set(parent, []);
            children.get(parent).push(Number(entry));
        } catch {
            // the process ended while the list was read
        }
    }
    const queue = [...(children.get(pid) || [])];
    while (queue.length) {
        const p = queue.shift();
        try {
            if (readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProc')) return p;
        } catch {
            continue;
        }
        queue.push(...(children.get(p) || []));
    }
    return null;
}
