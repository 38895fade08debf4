// The program's windows among themselves under openbox: none of them but its message boxes stands
// above the cat while it lies across the screen on a break; a message box stands over the window
// it is about and above every window of the program, opened during a break or before it; and a
// control on each of the panel's pages does what it says.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    closeWindow,
    failingHome,
    freshConfigHome,
    geometry,
    listControls,
    panelWindows,
    picture,
    pressButton,
    property,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    SETTLING_MS,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, registered, startWatcher} from './tray_host.mjs';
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

// Asserts that the window `top` stands above each of `others`.
function assertAbove(top, others, when) {
    const order = stacking();
    assert.ok(order.includes(top), `${top} is managed (${when})`);
    for (const other of others)
        assert.ok(order.indexOf(top) > order.indexOf(other),
                  `${top} above ${other} ${when}: ${order.join(' ')}`);
}

// Waits until the screen shows the whole of window `id` as the window itself draws it: nothing of
// ours lies over it, whatever the window manager's list says.
async function assertSeenWhole(id, when) {
    let last = '';
    try {
        await waitFor(() => {
            const g = geometry(id);
            const own = picture(id);
            const seen = picture('root', [g.x, g.y, g.width, g.height]);
            let differ = 0;
            for (let i = 0; i < own.length; i++)
                if (own[i] !== seen[i]) differ++;
            last = `${differ} of ${own.length} bytes differ`;
            return own.length === seen.length && differ === 0;
        }, 15000, `the window seen whole ${when}`);
    } catch (e) {
        throw new Error(`${e.message}: ${last}`);
    }
}

// The message boxes: the windows titled "Quillory" other than the cat (and the panel).
const boxes = (cat) => quilloryWindows().filter((id) => id !== cat);

const stretched = (cat) => {
    const g = geometry(cat);
    return g.width === 1280 && g.height === 800;
};

test('while the cat lies across the screen only a message box is above it; a message box stands ' +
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
             const box = await waitFor(() => boxes(cat)[0], 30000, 'a message box');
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
             await waitFor(() => stretched(cat), 30000, 'the cat across the screen');
             assertAbove(cat, [panel], 'as the break starts');
             assertAbove(box, [cat, panel], 'as the break starts');
             await assertSeenWhole(box, 'as the break starts');

             // A left click on the tray icon brings the panel forward: still below the cat, and
             // the box still above both.
             await watcher.request('Activate', {service});
             await waitFor(() => activeWindow() === panel, 15000, 'the panel focused');
             assertAbove(cat, [panel], 'after a left click on the tray icon');
             assertAbove(box, [cat, panel], 'after a left click on the tray icon');
             await assertSeenWhole(box, 'after a left click on the tray icon');
             // And so does activating the panel by hand, or the message box.
             run('xdotool', ['windowactivate', '--sync', panel]);
             await waitFor(() => activeWindow() === panel, 15000, 'the panel activated');
             assertAbove(cat, [panel], 'with the panel activated');
             assertAbove(box, [cat, panel], 'with the panel activated');
             run('xdotool', ['windowactivate', '--sync', box]);
             await waitFor(() => activeWindow() === box, 15000, 'the message box focused');
             assertAbove(cat, [panel], 'with the message box focused');
             assertAbove(box, [cat, panel], 'with the message box focused');
         } finally {
             await q.stop();
             await watcher.stop();
             await vendor.stop();
             cleanup(home);
             rmSync(tmp, {recursive: true, force: true});
         }
     });

test('with the disk full, the box that says a save failed stands above the cat lying across the ' +
         'screen, opened during the break or before it',
     {timeout: 240000}, async (t) => {
         const failing = failingHome(t);
         if (!failing) return;
         const {home, folder} = failing;
         seedSettings(home, {
             cat_pos: [400, 300],
             store: {'wt-settings': JSON.stringify({takeover: true})},
         });
         const watcher = startWatcher();
         const q = startQuillory({configHome: home, args: ['--autostart']});
         try {
             const {service} = await registered(watcher);
             const cat = await catWindow(60000);
             // A save that works once the page has started: the folder fails only for what
             // comes next.
             await pageDrawn(cat);
             run('xdotool', ['windowmove', cat, '410', '305']);
             await waitFor(() => readSettings(home)?.cat_pos?.[0] === 410, 15000, 'a first save');
             const desk = geometry(cat);
             const breakFrom = async (when) => {
                 await clickItem(watcher, service, 'Skip');
                 await waitFor(() => stretched(cat), 30000, `the cat across the screen ${when}`);
             };
             const backAtDesk = async () => {
                 await clickItem(watcher, service, 'Skip');
                 await waitFor(() => geometry(cat).width === desk.width, 30000,
                               'the cat back at its desk');
             };

             // The skipped session's save fails as the break starts.
             folder.fail();
             await breakFrom('for the first break');
             const during = await waitFor(() => boxes(cat)[0], 30000, 'the box during the break');
             assertAbove(during, [cat], 'opened during the break');
             await assertSeenWhole(during, 'opened during the break');
             await backAtDesk();
             closeWindow(during);
             await waitFor(() => boxes(cat).length === 0, 15000, 'the box closed');

             // A save that works, then one that fails at the desk: the box is there before the
             // break, which then starts with it open.
             // Just back from a break, the cat is moved through the window manager: the user's
             // move, saved once the desktop's settling time is over.
             folder.work();
             run('xdotool', ['windowmove', cat, '420', '310']);
             await waitFor(() => readSettings(home)?.cat_pos?.[0] === 420, SETTLING_MS + 15000,
                           'a save that works');
             folder.fail();
             run('xdotool', ['windowmove', cat, '430', '320']);
             const before = await waitFor(() => boxes(cat)[0], 30000, 'the box at the desk');
             await assertSeenWhole(before, 'at the desk');
             await breakFrom('with the box open');
             assertAbove(before, [cat], 'after the break started');
             await assertSeenWhole(before, 'after the break started');
         } finally {
             await q.stop();
             await watcher.stop();
             folder.release();
             cleanup(home);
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
