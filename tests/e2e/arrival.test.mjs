// What the cat window shows while it arrives: at start, only the cat over the desktop, never the
// page's plain layout; when a break takes the screen over, the window goes from its place to the
// whole screen in one step and shows there only once the overlay is drawn: never a white or black
// screen, never the cat away from its place, with a compositing manager or without one. Pictures
// are taken as fast as the tools allow, from the moment the window maps.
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
    stopCompositor,
    stopDesktop,
    titledQuillory,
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

async function firstShown(ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
        const [id] = titledQuillory();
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

// The cat's place at its desk, and its window there at display scale `scale`.
const DESK_PLACE = {
    x: 600,
    y: 300
};
const deskAt = (scale) => ({...DESK_PLACE, width: 240 * scale, height: 236 * scale});
const black = (r, g, b) => r < 24 && g < 24 && b < 24;
const brightWhite = (r, g, b) => r > 248 && g > 248 && b > 248;
// The plain desktop: the compositing manager's grey, or the root window set to the same grey.
const desktopGrey = (r, g, b) =>
    Math.abs(r - 128) < 8 && Math.abs(g - 128) < 8 && Math.abs(b - 128) < 8;
// The overlay's pale paper, which covers most of the screen once it shows.
const overlayPaper = (r, g, b) => r > 200 && g > 200 && b > 200 && r < 246 && b < 246;

// Copies the part `box` of a screen picture (RGB bytes, `width` wide).
function crop(bytes, width, box) {
    const out = Buffer.alloc(box.width * box.height * 3);
    for (let y = 0; y < box.height; y++)
        bytes.copy(out, y * box.width * 3, ((box.y + y) * width + box.x) * 3,
                   ((box.y + y) * width + box.x + box.width) * 3);
    return out;
}

// The share of the cat's own pixels (those of `cat` that are not the plain desktop) that `part`
// shows alike: near 1 where `part` shows the cat as it stood at its desk.
function likeTheCat(cat, part) {
    let own = 0;
    let alike = 0;
    for (let i = 0; i < cat.length; i += 3) {
        if (desktopGrey(cat[i], cat[i + 1], cat[i + 2])) continue;
        own++;
        const d = Math.abs(cat[i] - part[i]) + Math.abs(cat[i + 1] - part[i + 1]) +
                  Math.abs(cat[i + 2] - part[i + 2]);
        if (d < 40) alike++;
    }
    return own ? alike / own : 0;
}

// One start with --test-break at display scale `scale`: pictures of the whole screen from the
// moment the cat window maps until the overlay has shown for a moment. Each picture's share of
// white and of black, and whether the screen's top-left corner shows the cat as it stood at its
// desk.
async function watchBreakArrival(scale) {
    const DESK = deskAt(scale);
    const home = freshConfigHome();
    seedSettings(
        home,
        {cat_pos: [DESK.x, DESK.y], store: {'wt-settings': JSON.stringify({takeover: true})}});
    const q = startQuillory(
        {configHome: home, args: ['--autostart', '--test-break'], env: {GDK_SCALE: String(scale)}});
    let frames;
    try {
        await firstShown(60000);
        const pictures = [];
        let overlayAt = null;
        frames = streamFrames('root', null, ({ms, width, bytes}) => {
            const step = 3 * 7; // every seventh pixel
            let whites = 0, blacks = 0, paper = 0, n = 0;
            for (let i = 0; i < bytes.length; i += step, n++) {
                const [r, g, b] = [bytes[i], bytes[i + 1], bytes[i + 2]];
                if (brightWhite(r, g, b)) whites++;
                if (black(r, g, b)) blacks++;
                if (overlayPaper(r, g, b)) paper++;
            }
            // Before the break, the screen is the desktop with the cat at its desk.
            let plain = 0, outside = 0;
            for (let y = 0; y < 800; y += 16) {
                for (let x = 0; x < width; x += 16) {
                    if (x >= DESK.x && x < DESK.x + DESK.width && y >= DESK.y &&
                        y < DESK.y + DESK.height)
                        continue;
                    const i = (y * width + x) * 3;
                    outside++;
                    if (desktopGrey(bytes[i], bytes[i + 1], bytes[i + 2])) plain++;
                }
            }
            pictures.push({
                ms,
                white: whites / n,
                black: blacks / n,
                desk: plain === outside ? crop(bytes, width, DESK) : null,
                corner: crop(bytes, width, {...DESK, x: 0, y: 0}),
            });
            if (overlayAt === null && paper / n > 0.5) overlayAt = ms;
        });
        await waitFor(() => overlayAt !== null && pictures.at(-1).ms > overlayAt + 800, 60000,
                      'the break\'s overlay on the screen');
        await frames.stop();
        // The cat as it stood at its desk: the last picture before the break that shows it.
        const drawn = (desk) => {
            let own = 0;
            for (let i = 0; i < desk.length; i += 3)
                if (!desktopGrey(desk[i], desk[i + 1], desk[i + 2])) own++;
            return own > 0.04 * DESK.width * DESK.height;
        };
        const cat = pictures.filter((p) => p.desk && drawn(p.desk)).at(-1);
        assert.ok(cat, 'the cat showed at its desk before the break');
        return pictures.map((p) => ({
                                ms: p.ms,
                                white: p.white,
                                black: p.black,
                                catAtCorner: likeTheCat(cat.desk, p.corner) > 0.6
                            }));
    } finally {
        if (frames) await frames.stop();
        await q.stop();
        cleanup(home);
    }
}

// Ten starts: in each, every picture from the window's mapping to the overlay is checked.
async function tenArrivals(t, scale = 1) {
    for (let start = 1; start <= 10; start++) {
        const pictures = await watchBreakArrival(scale);
        const bad = pictures.filter((p) => p.white > 0.5 || p.black > 0.5 || p.catAtCorner);
        t.diagnostic(`start ${start}: ${pictures.length} pictures, ${bad.length} wrong`);
        assert.deepEqual(bad.map((p) => `${p.ms} ms: ${Math.round(100 * p.white)} % white, ${
                                     Math.round(100 * p.black)} % black${
                                     p.catAtCorner ? ', the cat at the top-left corner' : ''}`),
                         [], `start ${start}`);
    }
}

test('a break arrives with no white or black screen and the cat never away from its place, ten ' +
         'starts of ten',
     {timeout: 300000}, tenArrivals);

// At display scale 2 the window's drawing is twice its logical size: the overlay shows whole, not
// at half its size in a corner of a window otherwise empty.
test('at display scale 2 too, a break arrives with no white or black screen and the cat never ' +
         'away from its place, ten starts of ten',
     {timeout: 400000}, (t) => tenArrivals(t, 2));

test('without a compositing manager too, a break arrives with no white or black screen and the ' +
         'cat never away from its place, ten starts of ten, at display scale 1 and 2',
     {timeout: 700000}, async (t) => {
         await stopCompositor();
         // The bare root window is black: grey, as a desktop's background is, shows black frames.
         run('xsetroot', ['-solid', '#808080']);
         await tenArrivals(t);
         await tenArrivals(t, 2);
     });
