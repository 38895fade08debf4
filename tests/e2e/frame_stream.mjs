// Pictures of a window or of the screen as fast as the X server gives them (grab_frames), for
// tests that look for a single wrong frame.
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
