// A window's picture watched from outside with bench/paint_watch: when it is first painted, and
// how often it changes.
import {execFileSync, spawn} from 'node:child_process';
import {join} from 'node:path';

import {cpuOver} from './processes.mjs';

// How long the frames are counted.
export const FRAME_SECONDS = 5;

// How many times a second the picture of the window titled `title` changes, over FRAME_SECONDS.
export function framesPerSecond(build, title) {
    const out = execFileSync(join(build, 'bench/paint_watch'),
                             [title, '0', '--count', String(FRAME_SECONDS), '--timeout', '60'],
                             {encoding: 'utf8'});
    return Number(out.match(/^frames (\d+)/m)[1]) / FRAME_SECONDS;
}

// Runs bench/paint_watch with `args`; resolves to its exit code and what it printed.
function paintWatch(build, args) {
    return new Promise((resolve) => {
        const watch = spawn(join(build, 'bench/paint_watch'), args);
        let out = '';
        watch.stdout.on('data', (d) => { out += d; });
        watch.on('exit', (code) => resolve({code, out}));
    });
}

// How many new pictures a second the window titled `title` (and `width` pixels wide, when given)
// gets over the next `seconds`, and how many pixels each covers on average, from the X server's
// damage reports: nothing is read back from the window, so it can be counted while the CPU is
// measured. Resolves to {fps, pixelsPerFrame}.
export async function framesDuring(build, title, seconds, {width} = {}) {
    const args = [title, '0', '--damage', String(seconds), '--timeout', '60'];
    if (width) args.push('--width', String(width));
    const {code, out} = await paintWatch(build, args);
    if (code !== 0) throw new Error(`${title}: its pictures could not be counted (${out.trim()})`);
    const frames = Number(out.match(/^frames (\d+)/m)?.[1]);
    const pixels = Number(out.match(/^pixels (\d+)/m)?.[1]);
    return {fps: frames / seconds, pixelsPerFrame: frames ? pixels / frames : 0};
}

// The CPU of the process tree under `root` (cpuOver) over `seconds` of nothing, with the new
// pictures of its window titled `title` counted over the same span (framesDuring): the figures of
// cpuOver with `fps` and `pixelsPerFrame` added.
export async function cpuAndFrames(build, root, title, seconds, hostName, {width} = {}) {
    const frames = framesDuring(build, title, seconds, {width});
    const used = await cpuOver(root, () => frames, hostName);
    return Object.assign(used, await frames);
}

// Watches for the window titled `title` (and `width` pixels wide, when given) to be mapped and
// first painted; resolves to {mapped, painted}, in ms since `startNs` (process.hrtime.bigint()).
export async function watchPaint(build, title, startNs, {width} = {}) {
    const args = [title, String(startNs), '--timeout', '60'];
    if (width) args.push('--width', String(width));
    const {code, out} = await paintWatch(build, args);
    if (code !== 0)
        throw new Error(
            `${title}${width ? ` (${width} px wide)` : ''}: no first paint seen (${out.trim()})`);
    const at = (what) => Number(out.match(new RegExp(`^${what} ([\\d.]+)`, 'm'))?.[1]);
    return {mapped: at('window'), painted: at('paint')};
}
