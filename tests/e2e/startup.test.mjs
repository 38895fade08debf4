// Start-up as a user sees it: the cat window, its settings file, one instance, fatal starts.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {after, before, test} from 'node:test';

import {
    BIN,
    catBesideTour,
    catWindow,
    cleanup,
    closeWindow,
    freshConfigHome,
    geometry,
    property,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    tourWindow,
    waitFor,
    webProcess,
} from './desktop.mjs';

before(startDesktop);
after(stopDesktop);

test('the cat window appears undecorated, above, off the taskbar, 240 x 236, titled Quillory',
     async () => {
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home});
         try {
             const id = await catWindow(20000);
             const g = geometry(id);
             assert.equal(g.width, 240);
             assert.equal(g.height, 236);
             assert.match(property(id, '_NET_WM_NAME'), /= "Quillory"$/);
             const state = property(id, '_NET_WM_STATE');
             assert.match(state, /_NET_WM_STATE_ABOVE/);
             assert.match(state, /_NET_WM_STATE_SKIP_TASKBAR/);
             // Undecorated: the window manager drew no frame around it.
             assert.match(property(id, '_NET_FRAME_EXTENTS'), /= 0, 0, 0, 0$/);
             assert.match(property(id, '_MOTIF_WM_HINTS'), /= 0x2, 0x0, 0x0, 0x0, 0x0$/);
             // First start: bottom-right corner of the 1280 x 800 screen, 260 x 246 in from its
             // edges.
             assert.deepEqual([g.x, g.y], [1280 - 260, 800 - 246]);
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

// The desktop here has no GPU: its GL is Mesa's software rasteriser. The page process also
// allocates through the C library there.
test('on a software GL the page process paints on the CPU and composes without a thread pool',
     async () => {
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home});
         try {
             await catWindow(20000);
             const web = await waitFor(() => webProcess(q.proc.pid), 20000, 'the web process');
             const env = readFileSync(`/proc/${web}/environ`, 'utf8').split('\0');
             assert.ok(env.includes('WEBKIT_SKIA_ENABLE_CPU_RENDERING=1'), 'tiles on the GL');
             assert.ok(env.includes('LP_NUM_THREADS=0'), 'a rasteriser thread pool');
             assert.ok(env.includes('Malloc=1'), 'WebKit\'s allocator handing pages back');
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

test('a save from the cat page reaches settings.json', async () => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home});
    try {
        const id = await catWindow(20000);
        // One wheel notch up over the desk clock winds the focus length: the page saves its
        // settings.
        const g = geometry(id);
        run('xdotool', ['mousemove', String(g.x + 204), String(g.y + 200)]);
        // Until the page has started, a notch does nothing: turn again until a save lands.
        const saved = await waitFor(async () => {
            const s = readSettings(home);
            if (s?.store?.['wt-settings']) return JSON.parse(s.store['wt-settings']);
            run('xdotool', ['click', '4']);
            await sleep(400);
            return false;
        }, 90000, 'wt-settings in settings.json');
        assert.ok(saved.focus > 25, `focus wound up from 25, got ${saved.focus}`);
        assert.equal(typeof JSON.parse(readSettings(home).store['wt-cycle']), 'number');
    } finally {
        await q.stop();
        cleanup(home);
    }
});

test('a second launch hands over and exits 0 while the first keeps running', async () => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home});
    try {
        await catWindow(20000);
        const second = spawnSync(BIN, ['--autostart'],
                                 {env: {...process.env, XDG_CONFIG_HOME: home}, timeout: 20000});
        assert.equal(second.status, 0);
        await sleep(500);
        assert.equal(q.proc.exitCode, null, 'the first instance still runs');
        assert.equal(quilloryWindows().length, 1, 'no second cat window');
    } finally {
        await q.stop();
        cleanup(home);
    }
});

test('an unreadable settings file is kept aside and defaults apply: the tour, then the cat',
     async () => {
         const home = freshConfigHome();
         run('mkdir', ['-p', `${home}/app.quillory.windows`]);
         run('sh', [
             '-c',
             `printf '{"cat_pos": [10, 20, 30]}' > "${home}/app.quillory.windows/settings.json"`
         ]);
         const q = startQuillory({configHome: home});
         try {
             // Not onboarded by default: the tour shows first; closing it starts the cat.
             const tour = await waitFor(tourWindow, 20000, 'the tour window');
             closeWindow(tour);
             const id = await waitFor(catBesideTour, 20000, 'the cat window');
             const g = geometry(id);
             assert.deepEqual([g.x, g.y], [1280 - 260, 800 - 246],
                              'the invalid cat_pos was not used');
             assert.equal(run('cat', [`${home}/app.quillory.windows/settings.json.invalid`]),
                          '{"cat_pos": [10, 20, 30]}');
         } finally {
             await q.stop();
             cleanup(home);
         }
     });
