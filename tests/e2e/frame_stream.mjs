// Pictures of a window or of the screen as fast as the X server gives them (grab_frames), for
// tests that look for a single wrong frame.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';

const GRAB_FRAMES = process.env.QUILLORY_GRAB_FRAMES ||
                    new URL('../../build/tests/grab_frames', import.meta.url).pathname;

// Calls `onFrame({ms, width, height, bytes})` (RGB bytes) for each picture of `target` (an X window
// id or "root"), of the part `[x, y, width, height]` when given, until `stop()` is called.
export function streamFrames(target, part, onFrame) {
    const args = [String(target), ...(part || []).map(String)];
    const grab = spawn(GRAB_FRAMES, args, {stdio: ['ignore', 'pipe', 'ignore']});
    let pending = Buffer.alloc(0);
    let header = null;
    grab.stdout.on('data', (chunk) => {
        pending = Buffer.concat([pending, chunk]);
        for (;;) {
            if (!header) {
                const newline = pending.indexOf(10);
                if (newline < 0) return;
                const [ms, width, height] =
                    pending.subarray(0, newline).toString().split(' ').map(Number);
                header = {ms, width, height};
                pending = pending.subarray(newline + 1);
            }
            const size = header.width * header.height * 3;
            if (pending.length < size) return;
            onFrame({...header, bytes: pending.subarray(0, size)});
            pending = pending.subarray(size);
            header = null;
        }
    });
    const ended = new Promise((resolve) => grab.on('exit', resolve));
    return {
        stop: () => {
            grab.kill();
            return ended;
        }
    };
}

// Watches the screen over a browser's selected tab (`tab`, {x, y, width, height}, as the guard
// reads it, with its page's title shown) for the swat the user is to see: the paw on the tab's
// close box (18 pixels in from its right edge, half way down), in a picture taken while the tab
// was still there. `landed()`, called once the tab has closed, stops watching and asserts that
// some picture showed at least 100 pixels dark (each channel below 64) in the 24 x 24 square
// around the close box that were not dark in the first picture, and that such a picture came
// before the first one in which the tab had gone or stopped being the selected one: in the tab's
// left half, where its title is (the arm comes from the right), at least 30 pixels changed from
// one of the text's dark (each channel below 128), the selected tab's white (each at least 240)
// and anything else to another. Neither changes when the window loses or gets the focus. A tab
// that closed before any picture showed the paw was closed with no arm seen.
export function watchTabForPaw(tab) {
    const radius = 12;
    const paw = {x: tab.width - 18 - radius, y: Math.trunc(tab.height / 2) - radius};
    const below = (limit) => (bytes, i) =>
        bytes[i] < limit && bytes[i + 1] < limit && bytes[i + 2] < limit;
    const dark = below(64);
    const text = below(128);
    const white = (bytes, i) => bytes[i] >= 240 && bytes[i + 1] >= 240 && bytes[i + 2] >= 240;
    const kind = (bytes, i) => (text(bytes, i) ? 0 : white(bytes, i) ? 1 : 2);
    let first = null;
    let pictures = 0;
    let most = 0;        // the paw's pixels, at most
    let seenAt = null;   // the first picture with the paw on the close box
    let goneAt = null;   // the first picture without the tab
    let mostChanged = 0; // the title's changed pixels before the tab went, at most
    const stream = streamFrames('root', [tab.x, tab.y, tab.width, tab.height], ({bytes}) => {
        pictures++;
        if (!first) first = Buffer.from(bytes);
        let onBox = 0;
        for (let y = Math.max(0, paw.y); y < Math.min(tab.height, paw.y + 2 * radius); y++)
            for (let x = Math.max(0, paw.x); x < Math.min(tab.width, paw.x + 2 * radius); x++) {
                const i = (y * tab.width + x) * 3;
                if (dark(bytes, i) && !dark(first, i)) onBox++;
            }
        let title = 0;
        for (let y = 0; y < tab.height; y++)
            for (let x = 8; x < Math.trunc(tab.width / 2); x++) {
                const i = (y * tab.width + x) * 3;
                if (kind(bytes, i) !== kind(first, i)) title++;
            }
        most = Math.max(most, onBox);
        if (onBox >= 100 && seenAt === null) seenAt = pictures;
        if (title >= 30 && goneAt === null) goneAt = pictures;
        if (goneAt === null) mostChanged = Math.max(mostChanged, title);
    });
    return {
        pictures: () => pictures,
        stop: stream.stop,
        landed: async () => {
            await stream.stop();
            console.log(`the paw: ${most} pixels darkened, first in picture ${seenAt}; the tab ` +
                        `gone in picture ${goneAt} of ${pictures} (its title changed by at most ` +
                        `${mostChanged} pixels before)`);
            assert.ok(most >= 100, `the paw on the close box of ${JSON.stringify(tab)}: at most ${
                                       most} pixels darkened in ${pictures} pictures`);
            assert.ok(goneAt !== null, 'the tab was seen to go');
            assert.ok(seenAt !== null && seenAt < goneAt,
                      `the tab went in picture ${goneAt}, the paw came in picture ${seenAt}`);
        },
    };
}

// Watches the screen in a square of 24 x 24 pixels around `point` ({x, y}), where the cat's paw
// is to land, until `landed()` stops watching and asserts that the paw was drawn there: that
// one picture showed at least 100 pixels dark (each channel below 64) that were not dark in the
// first. The black paw and the arm's end darken some 250 of them; a browser's tab strip changing
// as a tab closes, some 20.
export function watchForPaw(point) {
    const radius = 12;
    const dark = (bytes, i) => bytes[i] < 64 && bytes[i + 1] < 64 && bytes[i + 2] < 64;
    let first = null;
    let most = 0;
    let pictures = 0;
    const stream = streamFrames(
        'root', [point.x - radius, point.y - radius, 2 * radius, 2 * radius], ({bytes}) => {
            pictures++;
            if (!first) first = Buffer.from(bytes);
            let count = 0;
            for (let i = 0; i < bytes.length; i += 3)
                if (dark(bytes, i) && !dark(first, i)) count++;
            most = Math.max(most, count);
        });
    return {
        pictures: () => pictures,
        stop: stream.stop,
        landed: async () => {
            await stream.stop();
            console.log(`the paw: ${most} pixels darkened, in ${pictures} pictures`);
            assert.ok(most >= 100, `the paw on ${JSON.stringify(point)}: at most ${
                                       most} pixels darkened in ${pictures} pictures`);
        },
    };
}
