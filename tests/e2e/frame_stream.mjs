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
