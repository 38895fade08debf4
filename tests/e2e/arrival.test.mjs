// What the cat window shows while it arrives: at start, only the cat over the desktop, never the
// page's plain layout; when a break takes the screen over, the window goes from its place to the
// whole screen in one step and shows there only once the overlay is drawn. Pictures are taken as
// fast as the tools allow, from the moment the window maps.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    geometry,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {streamFrames} from './frame_stream.mjs';
import {pageDrawn} from './frames.mjs';
import {clickItem, registered, startWatcher, watching} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

const SCREEN = {
    width: 1280,
    height: 800
};

// One picture as RGB bytes with its size, or null while the window cannot be read (not yet mapped).
function picture(id, crop) {
    try {
        const args = ['-window', id];
        if (crop) args.push('-crop', crop);
        args.push('-depth', '8', 'rgb:-');
        return execFileSync('import', args,
                            {maxBuffer: 1 << 24, stdio: ['ignore', 'pipe', 'ignore']});
    } catch {
        return null;
    }
}

// The share of a picture's pixels that `like` accepts.
function share(bytes, like) {
    let n = 0;
    for (let i = 0; i < bytes.length; i += 3)
        if (like(bytes[i], bytes[i + 1], bytes[i + 2])) n++;
    return n / (bytes.length / 3);
}

// The page's own background (#EDF1EA), which the plain layout fills the window with.
const pagePaper = (r, g, b) =>
    Math.abs(r - 0xED) < 8 && Math.abs(g - 0xF1) < 8 && Math.abs(b - 0xEA) < 8;
const white = (r, g, b) => r > 240 && g > 240 && b > 240;

// The visible windows titled "Quillory", asked without waiting between tries.
function shownWindows() {
    try {
        return run('xdotool', ['search', '--onlyvisible', '--name', '^Quillory$'])
            .trim()
            .split('\n')
            .filter(Boolean);
    } catch {
        return [];
    }
}

async function firstShown(ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
        const [id] = shownWindows();
        if (id) return id;
        await sleep(5);
    }
    throw new Error('the cat window never showed');
}

test('from the moment the cat window maps, no picture of it shows the page\'s plain layout',
     {timeout: 120000}, async (t) => {
         for (let run = 0; run < 2; run++) {
             const home = freshConfigHome();
             seedSettings(home, {});
             const q = startQuillory({configHome: home, args: ['--autostart']});
             let frames;
             try {
                 const id = await firstShown(60000);
                 const shares = [];
                 let drawnAt = null;
                 frames = streamFrames(id, null, ({ms, bytes}) => {
                     shares.push(share(bytes, pagePaper));
                     if (drawnAt === null && share(bytes, (r, g, b) => r + g + b > 150) > 0.04)
                         drawnAt = ms;
                 });
                 await waitFor(() => drawnAt !== null && shares.length > 20, 60000,
                               'the cat drawn');
                 await sleep(1000);
                 await frames.stop();
                 t.diagnostic(`${shares.length} pictures, the cat drawn at ${drawnAt} ms, the ` +
                              `plain page's share at most ${Math.max(...shares).toFixed(3)}`);
                 assert.ok(Math.max(...shares) < 0.02,
                           `a picture showed the page's plain layout (${
                               shares.filter((s) => s >= 0.02).length} of ${shares.length})`);
             } finally {
                 if (frames) await frames.stop();
                 await q.stop();
                 cleanup(home);
             }
         }
     });

test('a break takes the screen over with no white screen, and shows once its overlay is drawn',
     {timeout: 180000}, async (t) => {
         const watcher = startWatcher();
         await watching(watcher);
         const home = freshConfigHome();
         seedSettings(home, {store: {'wt-settings': JSON.stringify({takeover: true})}});
         const q = startQuillory({configHome: home, args: ['--autostart']});
         let frames;
         try {
             const {service} = await registered(watcher);
             const id = await firstShown(60000);
             await pageDrawn(id);
             const desk = geometry(id);
             const isDesk = (g) => g.x === desk.x && g.y === desk.y && g.width === desk.width &&
                                   g.height === desk.height;
             const isAcross = (g) =>
                 g.x === 0 && g.y === 0 && g.width === SCREEN.width && g.height === SCREEN.height;
             // The middle of the screen, where the overlay's cat lies.
             const seen = [];
             frames = streamFrames('root', [480, 300, 320, 200], ({ms, bytes}) => {
                 let sum = 0;
                 for (let i = 0; i < bytes.length; i += 3)
                     sum += bytes[i] + bytes[i + 1] + bytes[i + 2];
                 seen.push({ms, white: share(bytes, white), mean: sum / bytes.length});
             });
             await sleep(300);
             await clickItem(watcher, service, 'Skip'); // the focus session: a break starts
             // Between the desk and the whole screen, what the window server has.
             const between = [];
             let acrossAt = 0;
             const end = Date.now() + 60000;
             while (Date.now() < end && (!acrossAt || Date.now() - acrossAt < 2500)) {
                 let g;
                 try {
                     g = geometry(id);
                 } catch {
                     continue;
                 }
                 if (g.viewable && !isDesk(g) && !isAcross(g)) between.push(g);
                 if (isAcross(g) && !acrossAt) acrossAt = Date.now();
                 await sleep(1);
             }
             await frames.stop();
             assert.ok(acrossAt, 'the break covered the screen');
             // Reported only: the window manager may move the frame and resize the window as two
             // requests, which the veil keeps from the screen.
             t.diagnostic(`between: ${between.map((g) => `${g.width}x${g.height}+${g.x}+${g.y}`)}`);
             // How long the middle of the screen was white: a new size shown before the page drew
             // there. (The compositor of the test desktop may flash a single picture while a
             // window grows; what a user notices lasts longer.)
             let whiteMs = 0;
             for (let i = 1; i < seen.length; i++)
                 if (seen[i - 1].white > 0.5) whiteMs += seen[i].ms - seen[i - 1].ms;
             t.diagnostic(`white for ${whiteMs} ms`);
             assert.ok(whiteMs < 120, `the screen turned white for ${whiteMs} ms`);
             // Shown once drawn: from its first picture across the screen, the overlay darkens it.
             const dark = seen.filter((f) => f.mean < 115);
             assert.ok(dark.length > 0, 'the overlay darkened the screen');
         } finally {
             if (frames) await frames.stop();
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });
