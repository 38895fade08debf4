// The program's windows among themselves under openbox: none of them stands above the cat while
// it lies across the screen on a break, a message box stands over the window it is about, and
// a control on each of the panel's pages does what it says.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    geometry,
    listControls,
    panelWindows,
    pressButton,
    property,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {registered, startWatcher} from './tray_host.mjs';
import {makeCertificates, startVendor, VENDOR_BIN} from './vendor.mjs';

before(async () => {
    makeCertificates();
    await startDesktop();
});
after(stopDesktop);

// X window ids as xdotool gives them (decimal text).
const decimal = (hex) => String(Number(hex));

// The managed windows from bottom to top, as the window manager stacks them.
function stacking() {
    const out = run('xprop', ['-root', '_NET_CLIENT_LIST_STACKING']);
    return (out.split('#')[1] || '').split(',').map((s) => s.trim()).filter(Boolean).map(decimal);
}

function transientFor(id) {
    const match = property(id, 'WM_TRANSIENT_FOR').match(/window id # (0x[0-9a-f]+)/i);
    return match ? decimal(match[1]) : null;
}

const activeWindow = () => {
    try {
        return String(Number(run('xdotool', ['getactivewindow']).trim()));
    } catch {
        return '';
    }
};

const storedSettings = (home) => {
    const s = readSettings(home);
    return s && s.store && s.store['wt-settings'] ? JSON.parse(s.store['wt-settings']) : {};
};

// Asserts that the cat's window stands above each of `others`.
function assertCatOnTop(cat, others, when) {
    const order = stacking();
    assert.ok(order.includes(cat), `the cat is managed (${when})`);
    for (const other of others)
        assert.ok(order.indexOf(cat) > order.indexOf(other),
                  `the cat above ${other} ${when}: ${order.join(' ')}`);
}

test('while the cat lies across the screen none of our windows is above it; a message box stands ' +
         'over the panel it answers',
     {timeout: 240000}, async () => {
         const watcher = startWatcher();
         await waitFor(() => watcher.events.find((e) => e.event === 'ready'), 10000, 'the watcher');
         const vendor = await startVendor({routes: {}}); // every check: up to date
         const home = freshConfigHome();
         seedSettings(home, {store: {'wt-settings': JSON.stringify({takeover: true})}});
         const tmp = mkdtempSync(join(tmpdir(), 'quillory-windows-tmp-'));
         const q = startQuillory({configHome: home, env: {TMPDIR: tmp}, bin: VENDOR_BIN});
         try {
             const {service} = await registered(watcher);
             const panel = await waitFor(() => panelWindows()[0], 30000, 'the panel');
             const cat = await waitFor(() => quilloryWindows().length === 1 && quilloryWindows()[0],
                                       30000, 'the cat');
             // An ordinary window that cannot be maximised, not a dialog without a parent (which
             // the window manager would keep above every window of the program).
             assert.match(property(panel, '_NET_WM_WINDOW_TYPE'), /_NET_WM_WINDOW_TYPE_NORMAL/);
             assert.doesNotMatch(property(panel, '_NET_WM_ALLOWED_ACTIONS'), /MAXIMIZE/);

             // The answer to a check by hand stands over the panel, inside its frame.
             pressButton(q.proc.pid, 'Check for Updates');
             const box = await waitFor(
                 () => quilloryWindows().find((id) => id !== cat && transientFor(id) === panel),
                 30000, 'a message box over the panel');
             const p = geometry(panel);
             const b = geometry(box);
             const centre = [b.x + b.width / 2, b.y + b.height / 2];
             assert.ok(centre[0] > p.x && centre[0] < p.x + p.width && centre[1] > p.y &&
                           centre[1] < p.y + p.height,
                       `the box ${JSON.stringify(b)} over the panel ${JSON.stringify(p)}`);
             assert.ok(listControls(q.proc.pid, {
                           role: 'label'
                       }).some((c) => c.name.startsWith('You\u2019re up to date')));

             // A break that takes the screen over, started from the panel's Timer page.
             pressButton(q.proc.pid, 'Timer');
             pressButton(q.proc.pid, 'Skip to break');
             await waitFor(() => {
                 const g = geometry(cat);
                 return g.width === 1280 && g.height === 800;
             }, 30000, 'the cat across the screen');
             assertCatOnTop(cat, [panel, box], 'as the break starts');

             // A left click on the tray icon brings the panel forward: still below the cat.
             await watcher.request('Activate', {service});
             await waitFor(() => activeWindow() === panel, 15000, 'the panel focused');
             assertCatOnTop(cat, [panel, box], 'after a left click on the tray icon');
             // And so does activating it by hand, or the message box.
             run('xdotool', ['windowactivate', '--sync', box]);
             await waitFor(() => activeWindow() === box, 15000, 'the message box focused');
             assertCatOnTop(cat, [panel, box], 'with the message box focused');
         } finally {
             await q.stop();
             await watcher.stop();
             await vendor.stop();
             cleanup(home);
             rmSync(tmp, {recursive: true, force: true});
         }
     });

test('a control on each page of the panel acts', {timeout: 240000}, async () => {
    const home = freshConfigHome();
    seedSettings(home, {store: {'wt-settings': JSON.stringify({takeover: false})}});
    const q = startQuillory({configHome: home});
    try {
        await waitFor(() => panelWindows()[0], 30000, 'the panel');
        await waitFor(() => quilloryWindows().length === 1, 30000, 'the cat');
        const presses = [
            // [page, control, what shows it]
            ['Timer', 'Short break 10 minutes', () => storedSettings(home).short === 10],
            ['Stats', 'Daily goal 5 sessions', () => readSettings(home)?.goal === 5],
            ['Breaks', 'Start the next focus on its own', () => storedSettings(home).auto === true],
            ['Your cat', 'Headwear Berry beret', () => storedSettings(home).headwear === 'beret'],
            [
                'Sounds', 'Keyboard sound Classic',
                () => readSettings(home)?.keyboard === 'builtin:classic'
            ],
            ['Focus guard', 'Strictness Strict', () => readSettings(home)?.swat_style === 'strict'],
        ];
        for (const [page, control, done] of presses) {
            pressButton(q.proc.pid, page);
            pressButton(q.proc.pid, control);
            await waitFor(done, 15000, `"${control}" on the ${page} page in settings.json`);
        }
        // The guard's own switch, on the same page.
        pressButton(q.proc.pid, 'Close distracting tabs');
        await waitFor(() => readSettings(home)?.swat_on === false, 15000, 'the guard off');
    } finally {
        await q.stop();
        cleanup(home);
    }
});
