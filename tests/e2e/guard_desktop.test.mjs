// The desktop services the guard will use, each once against a real window: a small GTK window
// with a title, an address entry and tabs stands in for a browser (tabbed_window.py), read
// through the window manager and the accessibility bus, and acted on with Ctrl+W and a
// minimise; a full-screen overlay lets clicks through and never takes the focus.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {readFileSync, realpathSync} from 'node:fs';
import {createInterface} from 'node:readline';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {
    property,
    run,
    sleep,
    startAccessibilityBus,
    startDesktop,
    stopDesktop,
    waitFor,
} from './desktop.mjs';

const PROBE = process.env.QUILLORY_DESKTOP_PROBE ||
              new URL('../../build/tests/desktop_probe', import.meta.url).pathname;
const WINDOW = fileURLToPath(new URL('./tabbed_window.py', import.meta.url));
// Debian's own interpreter: it is the one with python3-gi.
const PYTHON = '/usr/bin/python3';

const probe = (...args) =>
    JSON.parse(execFileSync(PROBE, args, {encoding: 'utf8', timeout: 20000}));
// An accessibility query's answer; null when there was none.
const ask = (...args) => probe(...args).answer;

// The first visible window whose title matches, as an X window id.
const windowNamed = (pattern) =>
    run('xdotool', ['search', '--onlyvisible', '--name', pattern]).trim().split('\n')[0];

let accessibilityBus;
let tabbed; // {proc, id, messages, next(predicate)}

// The tabbed window; `next(p)` waits for its next message that `p` accepts.
async function startTabbedWindow() {
    const env = {...process.env};
    delete env.NO_AT_BRIDGE; // GTK's accessibility bridge must load
    const proc = spawn(PYTHON, [WINDOW], {env, stdio: ['pipe', 'pipe', 'inherit']});
    const messages = [];
    createInterface({input: proc.stdout}).on('line', (line) => messages.push(JSON.parse(line)));
    let seen = 0;
    const next = (accept, what) => waitFor(() => {
        const index = messages.findIndex((m, i) => i >= seen && accept(m));
        if (index < 0) return undefined;
        seen = index + 1;
        return messages[index];
    }, 15000, what);
    const ready = await next((m) => m.ready, 'the tabbed window');
    const id = await waitFor(() => windowNamed('^Tabbed test window$'), 10000,
                             'the tabbed window on screen');
    run('xdotool', ['windowactivate', '--sync', id]);
    return {proc, id: Number(id), pid: ready.pid, next};
}

async function where() {
    tabbed.proc.stdin.write('where\n');
    return tabbed.next((m) => m.tab, 'the tab rectangle');
}

before(async () => {
    await startDesktop();
    accessibilityBus = await startAccessibilityBus();
    tabbed = await startTabbedWindow();
});

after(() => {
    if (tabbed) tabbed.proc.kill();
    if (accessibilityBus) accessibilityBus.kill();
    stopDesktop();
});

test('the foreground window: its id, title, process and executable', async () => {
    const window = await waitFor(() => {
        const w = probe('foreground');
        return w && w.id === tabbed.id && w;
    }, 10000, 'the tabbed window in the foreground');
    assert.equal(window.title, 'Tabbed test window');
    assert.equal(window.pid, tabbed.pid);
    assert.equal(window.exe, realpathSync(PYTHON));
});

// When its process started, in clock ticks since boot (field 22 of /proc/PID/stat).
function started(pid) {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
}

test(
    'the foreground window\'s owner is told from a later process given the same number: by when it ' +
        'started',
    async () => {
        const window = await waitFor(() => {
            const w = probe('foreground');
            return w && w.id === tabbed.id && w;
        }, 10000, 'the tabbed window in the foreground');
        assert.equal(window.started, started(tabbed.pid));
        assert.ok(window.started > 0);
    });

// A window id remembered for a while may name another program's window by then: the keyboard goes
// to it only while it is still the window of the same process, started at the same moment.
test(
    'the keyboard is given back to a window only while it is still the same process\'s',
    async () => {
        const other = spawn('xmessage', ['-title', 'Other window', 'other'], {stdio: 'ignore'});
        try {
            const otherId =
                await waitFor(() => windowNamed('^Other window$'), 10000, 'the other window');
            const active = () => Number(run('xdotool', ['getactivewindow']).trim());
            const id = String(tabbed.id);
            const since = started(tabbed.pid);
            const cases = [
                [
                    'started at another moment', [id, String(tabbed.pid), String(since + 1)],
                    /another program/
                ],
                ['another process', [id, String(tabbed.pid + 1), String(since)], /another program/],
                ['an owner that could not be told', [id, '0', '0'], /cannot be told/],
                ['a window that is gone', ['0x7fffff0', String(tabbed.pid), String(since)], /gone/],
            ];
            for (const [name, args, refusal] of cases) {
                run('xdotool', ['windowactivate', '--sync', otherId]);
                assert.match(probe('activate', ...args), refusal, name);
                assert.equal(active(), Number(otherId), `${name}: the keyboard stays`);
            }
            assert.equal(probe('activate', id, String(tabbed.pid), String(since)), null);
            await waitFor(() => active() === tabbed.id, 10000, 'the keyboard back');
        } finally {
            other.kill();
        }
        run('xdotool', ['windowactivate', '--sync', String(tabbed.id)]);
    });

// X's error handler is one for the whole process: the program's own connections drop their errors
// (a window may go away between two requests), and pass every other one on to the toolkit's
// handler, once, however often a connection of the program's own was opened and closed.
test('errors on the program\'s own X connections are dropped, and the toolkit\'s reach its handler',
     () => { assert.deepEqual(probe('own-display-errors'), {toolkit: 1}); });

test('a window with only the old-style title (an X toolkit program) is named, without an owner',
     async () => {
         const plain = spawn('xmessage', ['-title', 'Plain X title', 'plain'], {stdio: 'ignore'});
         try {
             const id =
                 await waitFor(() => windowNamed('^Plain X title$'), 10000, 'the plain window');
             assert.doesNotMatch(property(id, '_NET_WM_NAME'), /=/, 'it has no EWMH title');
             run('xdotool', ['windowactivate', '--sync', id]);
             const window = await waitFor(() => {
                 const w = probe('foreground');
                 return w && w.id === Number(id) && w;
             }, 10000, 'the plain window in the foreground');
             assert.equal(window.title, 'Plain X title');
             // X toolkit programs do not say which process they are: no owner, no executable.
             assert.equal(window.pid, 0);
             assert.equal(window.exe, '');
         } finally {
             plain.kill();
         }
         run('xdotool', ['windowactivate', '--sync', String(tabbed.id)]);
     });

test('the address bar and the selected tab, read through accessibility', async () => {
    // The window registers with the accessibility bus shortly after it appears.
    const address = await waitFor(() => ask('address-bar'), 15000, 'the address bar');
    assert.equal(address, 'https://www.example.org/watch?v=1');

    const tab = ask('selected-tab');
    const shown = await where();
    assert.equal(shown.label, 'Second tab');
    assert.ok(tab, 'a selected tab was found');
    for (const key of ['x', 'y', 'width', 'height'])
        assert.ok(Math.abs(tab[key] - shown.tab[key]) <= 2,
                  `the tab's ${key} is where the window drew it (${JSON.stringify(tab)} vs ${
                      JSON.stringify(shown.tab)})`);
});

test('a query gives up at its bound while the program does not answer', async () => {
    tabbed.proc.stdin.write('hang\n');
    await tabbed.next((m) => m.hanging, 'the window to hang');
    // Asked without a limit, the hung window would hold the query for all of its 6 s.
    const hung = probe('address-bar', '300');
    assert.equal(hung.answer, null);
    assert.ok(hung.ms < 3000,
              `the query returned at its bound, not with the window (${hung.ms} ms)`);
    await tabbed.next((m) => m.hung, 'the window to answer again');
    assert.equal(ask('address-bar'), 'https://www.example.org/watch?v=1',
                 'and the next one answers');
});

test('an overlay lets clicks through to the window below and never takes the focus', async () => {
    const overlay = spawn(PROBE, ['overlay'], {stdio: ['ignore', 'pipe', 'inherit']});
    try {
        const id = await waitFor(() => windowNamed('^Quillory overlay probe$'), 20000,
                                 'the overlay on screen');
        await sleep(500);
        const state = property(id, '_NET_WM_STATE');
        for (const flag of ['_NET_WM_STATE_ABOVE', '_NET_WM_STATE_SKIP_TASKBAR',
                            '_NET_WM_STATE_SKIP_PAGER'])
            assert.ok(state.includes(flag), `${flag} in ${state}`);
        assert.match(property(id, 'WM_HINTS'), /accepts input or input focus: False/);
        assert.equal(probe('foreground').id, tabbed.id, 'the tabbed window keeps the focus');

        const {button} = await where();
        run('xdotool', [
            'mousemove', String(button.x + button.width / 2), String(button.y + button.height / 2),
            'click', '1'
        ]);
        await tabbed.next((m) => m.clicked, 'the click on the button below the overlay');
        assert.equal(probe('foreground').id, tabbed.id, 'and keeps it after the click');
    } finally {
        overlay.kill();
    }
});

test('a window\'s rectangle takes in its frame', async () => {
    const inner = run('xwininfo', ['-id', String(tabbed.id)]);
    const num = (label) => Number(inner.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const frame =
        property(String(tabbed.id), '_NET_FRAME_EXTENTS').split('=')[1].split(',').map(Number);
    assert.deepEqual(probe('window-rect', String(tabbed.id)), {
        x: num('Absolute upper-left X') - frame[0],
        y: num('Absolute upper-left Y') - frame[2],
        width: num('Width') + frame[0] + frame[1],
        height: num('Height') + frame[2] + frame[3],
    });
    assert.ok(frame[2] > 0, 'openbox frames the window with a title bar');
    assert.equal(probe('window-rect', '0x7fffff0'), null, 'no such window');
});

// The tab the user has open must survive every Ctrl+W that is not meant for it.
test('Ctrl+W is refused for a window not in front and while a modifier is held', async () => {
    const before = (await where()).label;
    assert.match(probe('ctrl-w', '0x7fffff0'), /active/, 'another window is in front');
    run('xdotool', ['keydown', 'shift']);
    try {
        assert.match(probe('ctrl-w', String(tabbed.id)), /modifier/);
    } finally {
        run('xdotool', ['keyup', 'shift']);
    }
    // Whatever the window would have closed, it has not: its tab is still the one shown.
    assert.equal((await where()).label, before);
});

test('Ctrl+W reaches the foreground window: it closes the selected tab', async () => {
    assert.equal(probe('ctrl-w', String(tabbed.id)), null);
    const closed = await tabbed.next((m) => m.closed, 'the tab to close');
    assert.equal(closed.closed, 'Second tab');
    const shown = await where();
    assert.notEqual(shown.label, 'Second tab');
    const tab = ask('selected-tab');
    assert.ok(tab && Math.abs(tab.x - shown.tab.x) <= 2,
              `the selected tab is now the one shown (${JSON.stringify(tab)} vs ${
                  JSON.stringify(shown.tab)})`);
});

test('minimising a window iconifies it', async () => {
    assert.match(property(String(tabbed.id), 'WM_STATE'), /Normal/);
    assert.equal(probe('minimise', String(tabbed.id)), null);
    await waitFor(() => /Iconic/.test(property(String(tabbed.id), 'WM_STATE')), 10000,
                  'the window iconified');
});
