// A 1920 x 1080 screen at GDK_SCALE=2 with a desktop panel along its top: every window of the
// program fits the work area, and the cat's place is found again at scale 1.
// (Run by ctest on a 1920 x 1080 screen.)
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    cleanup,
    closeWindow,
    freshConfigHome,
    geometry,
    pressButton,
    property,
    quilloryWindows,
    readSettings,
    run,
    screenshot,
    startDesktop,
    startOtherWindow,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';

const PANEL_HEIGHT = 60; // physical pixels the desktop panel keeps at the top
let desktopPanel;

// A stand-in for a desktop panel (xfce4-panel, say): a window that reserves a strip at the top
// of the screen, which the window manager takes out of the work area.
async function startDesktopPanel() {
    let id;
    ({proc: desktopPanel, id} =
         await startOtherWindow(`1920x${PANEL_HEIGHT}+0+0`, 'a desktop panel'));
    const strut = (values) => values.join(', ');
    run('xprop', [
        '-id', id, '-f', '_NET_WM_STRUT_PARTIAL', '32c', '-set', '_NET_WM_STRUT_PARTIAL',
        strut([0, 0, PANEL_HEIGHT, 0, 0, 0, 0, 0, 0, 1919, 0, 0])
    ]);
    await waitFor(() => workArea().y === PANEL_HEIGHT, 15000, 'the work area below the panel');
}

function workArea() {
    const [x, y, width, height] =
        run('xprop', ['-root', '_NET_WORKAREA']).split('=')[1].split(',').map(Number);
    return {x, y, width, height};
}

// The window's frame: its inner rectangle and the window manager's decorations around it.
function frame(id) {
    const g = geometry(id);
    const extents = property(id, '_NET_FRAME_EXTENTS').match(/=\s*(.*)$/);
    const [left, right, top, bottom] = extents ? extents[1].split(',').map(Number) : [0, 0, 0, 0];
    return {
        x: g.x - left,
        y: g.y - top,
        width: g.width + left + right,
        height: g.height + top + bottom
    };
}

function assertInside(id, what) {
    const f = frame(id);
    const area = workArea();
    assert.ok(f.x >= area.x && f.y >= area.y && f.x + f.width <= area.x + area.width &&
                  f.y + f.height <= area.y + area.height,
              `${what}: frame ${JSON.stringify(f)} in the work area ${JSON.stringify(area)}`);
    return f;
}

const shots = process.env.QUILLORY_SHOTS;

before(async () => {
    if (shots) mkdirSync(shots, {recursive: true}); // a fresh build has no pictures folder yet
    await startDesktop();
    await startDesktopPanel();
});
after(() => {
    desktopPanel?.kill();
    stopDesktop();
});

test('at scale 2 the tour, the panel and the sites editor fit the work area; the cat keeps its ' +
         'corner at scale 1',
     {timeout: 300000}, async () => {
         const home = freshConfigHome();
         const scaled = startQuillory({configHome: home, env: {GDK_SCALE: '2'}});
         try {
             // A first start: the tour.
             const tour = await waitFor(
                 () => quilloryWindows().length === 1 && quilloryWindows()[0], 30000, 'the tour');
             // Fitted once its frame is known: wait for the window manager to settle it.
             await waitFor(() => {
                 try {
                     assertInside(tour, 'the tour');
                     return true;
                 } catch {
                     return false;
                 }
             }, 15000, 'the tour inside the work area');
             if (shots) screenshot(join(shots, 'hidpi-tour.png'));
             closeWindow(tour); // the tour ends; the cat and the panel come

             const [panel, cat] = await waitFor(() => {
                 const ids = quilloryWindows();
                 if (ids.length !== 2) return undefined;
                 // The cat is the one without a frame.
                 const framed = ids.find((id) => frame(id).height > geometry(id).height);
                 return framed && [framed, ids.find((id) => id !== framed)];
             }, 60000, 'the panel and the cat');
             await waitFor(() => {
                 try {
                     assertInside(panel, 'the panel');
                     return true;
                 } catch {
                     return false;
                 }
             }, 15000, 'the panel inside the work area');
             assertInside(cat, 'the cat');
             assert.equal(geometry(cat).width, 480, 'the cat drawn at scale 2');
             if (shots) screenshot(join(shots, 'hidpi-panel.png'));

             // The sites editor, from the Focus guard page.
             pressButton(scaled.proc.pid, 'Focus guard');
             pressButton(scaled.proc.pid, 'Edit\u2026');
             const sites =
                 await waitFor(() => quilloryWindows().find((id) => id !== panel && id !== cat),
                               30000, 'the sites editor');
             await waitFor(() => {
                 try {
                     assertInside(sites, 'the sites editor');
                     return true;
                 } catch {
                     return false;
                 }
             }, 15000, 'the sites editor inside the work area');
             if (shots) screenshot(join(shots, 'hidpi-sites.png'));

             // The place is saved with each move of the window, the last one the place it shows;
             // on a busy machine the cat may still have been on its way when it was first seen.
             const saved = await waitFor(() => {
                 const shown = assertInside(cat, 'the cat');
                 const s = readSettings(home);
                 return s?.cat_pos?.[0] === shown.x && s.cat_pos[1] === shown.y && s;
             }, 30000, 'the cat\u2019s place saved as it shows');
             assert.equal(saved.cat_scale, 2);
         } finally {
             await scaled.stop();
         }

         // The next start at scale 1 finds the cat's corner again.
         const plain = startQuillory({configHome: home, args: ['--autostart']});
         try {
             const cat = await waitFor(() => quilloryWindows().length === 1 && quilloryWindows()[0],
                                       30000, 'the cat at scale 1');
             const area = workArea();
             await waitFor(() => {
                 const g = geometry(cat);
                 return g.x === area.x + area.width - 260 && g.y === area.y + area.height - 246;
             }, 15000, 'the cat in the bottom-right corner at scale 1');
             assert.equal(geometry(cat).width, 240);
         } finally {
             await plain.stop();
             cleanup(home);
         }
     });
