// Idle CPU: the CPU time Quillory's processes use during a running focus session, once while
// nothing happens and once while keys arrive at typing speed (10 a second).
//
//   node bench/idle_cpu.mjs [BUILD_DIR] [--seconds N] [--no-break] [--program FILE]
//                                          (BUILD_DIR defaults to build/; N = 60)
//
// --program runs another build's quillory (an earlier one, to compare) against this build's
// references.
//
// Quillory starts as a returning user at login with a fresh config folder; a click on the desk
// clock starts a focus session, and a click on the empty desktop takes the keyboard focus away from
// the cat window, as going back to one's own work does. After 15 s to settle, the user plus
// system CPU time (/proc/PID/stat) of the whole process tree (host, WebKitWebProcess,
// WebKitNetworkProcess, anything else under it) is taken over N seconds of nothing, then over N
// seconds in which tests/e2e/press_keys types 10 keys a second on the X server's own keyboard
// device. (xdotool's keys come through XTEST, which the program drops as injected.) Over the same
// spans it counts the cat window's new pictures from the X server's damage reports
// (bench/paint_watch --damage), and it checks from the window's pixels that the clock runs and
// that the keys reach the cat.
//
// The reference runs in the same way right after: bench/minimal_webview --ticking, a bare
// transparent WebKitGTK window of the cat window's size whose page changes a five-character text
// once a second. The last table puts Quillory against it. The cat is also held against what each
// of its frames costs: `minimal_webview --paws`, a bare transparent window of the same size that
// moves two paws every 33 ms, gives the CPU per new frame of a web view that only moves two small
// shapes, and the resting and the typing cat's CPU per new frame (its tree's CPU over the frames
// a second the window showed) are put against it.
//
// Then a running break (bench/break_cpu.mjs): the cat asleep across the screen, nobody touching
// anything, against a bare transparent full-screen window whose 150 px text changes once a second
// (`minimal_webview --ticking --screen`). With --break only that part runs; with --no-break
// everything but that part.
import {execFileSync, spawn} from 'node:child_process';
import {join} from 'node:path';

import {geometry, run, sleep, waitFor} from '../tests/e2e/desktop.mjs';

import {measureBreak} from './break_cpu.mjs';
import {
    buildDir,
    onHeadlessDesktop,
    option,
    programOption,
    table,
    withDesktop
} from './headless.mjs';
import {cpuAndFrames} from './paint.mjs';
import {killTree} from './processes.mjs';
import {clickClock, clickDesktop, startQuillory, typeFor} from './quillory_run.mjs';

const SETTLE_MS = 15000;
const KEYS_PER_SECOND = 10;
const W = 240;
const H = 236;
// Parts of the cat window: the desk clock's face and the cat's little keyboard.
const CLOCK = {
    x: 176,
    y: 186,
    w: 56,
    h: 30
};
const KEYBOARD = {
    x: 57,
    y: 186,
    w: 128,
    h: 40
};

function frame(id) {
    return execFileSync('import', ['-window', id, '-depth', '8', 'rgb:-'], {maxBuffer: 1 << 22});
}

// How many pixels of `region` differ clearly between two frames.
function changed(a, b, region) {
    let count = 0;
    for (let y = region.y; y < region.y + region.h; y++) {
        for (let x = region.x; x < region.x + region.w; x++) {
            const i = (y * W + x) * 3;
            if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) +
                    Math.abs(a[i + 2] - b[i + 2]) >
                60)
                count++;
        }
    }
    return count;
}

// The X server's and the compositor's shares of one core during each measurement.
function serversTable(rows) {
    const share = (m, server) => `${((100 * m.used.servers[server]) / m.seconds).toFixed(1)} %`;
    return table([
        ['', 'Xvfb', 'xcompmgr'],
        ...rows.map(([label, m]) => [label, share(m, 'xvfb'), share(m, 'compositor')]),
    ]);
}

// The share of one core a measurement used.
function coreShare({used, seconds}) { return used.total / seconds; }

// A reference window (`minimal_webview` with `args`) while `during` runs: its CPU and frames a
// second, as for Quillory.
async function measureReferenceWith(build, args, seconds, during = () => null) {
    const reference = spawn(join(build, 'bench/minimal_webview'), args, {stdio: 'ignore'});
    try {
        await waitFor(() => run('xdotool', ['search', '--name', '^Minimal web view$']).trim(),
                      30000, 'the reference window');
        clickDesktop();
        await sleep(SETTLE_MS);
        const done = during();
        const used = await cpuAndFrames(build, reference.pid, 'Minimal web view', seconds,
                                        'minimal_webview');
        await done;
        return used;
    } finally {
        killTree(reference.pid);
    }
}

// The ticking reference at rest and while the same keys arrive, and the moving paws.
async function measureReference(build, seconds) {
    const typeAlong = () => typeFor(build, KEYS_PER_SECOND, seconds + 3);
    return {
        idle: await measureReferenceWith(build, ['--ticking'], seconds),
        typing: await measureReferenceWith(build, ['--ticking'], seconds, typeAlong),
        paws: await measureReferenceWith(build, ['--paws'], seconds),
    };
}

// CPU ms per new frame of the window: its share of a core over its frames a second.
const msPerFrame = (m) => (1000 * coreShare(m)) / Math.max(m.fps, 0.1);

async function main() {
    const build = buildDir();
    const seconds = option('--seconds', 60);
    if (process.argv.includes('--break')) {
        await measureBreak(build, seconds, programOption());
        return;
    }
    const quillory = await startQuillory(build, {}, {program: programOption()});
    const {id} = quillory;
    try {
        await sleep(3000);
        const g = geometry(id);
        if (g.width !== W || g.height !== H)
            throw new Error(`the cat window is ${g.width} x ${g.height}`);
        await clickClock(id);
        const clockBefore = frame(id);
        await sleep(SETTLE_MS);
        const clockTicks = changed(clockBefore, frame(id), CLOCK);
        console.log(`focus session: the clock's face changed in ${clockTicks} px over ${
                        SETTLE_MS / 1000} s ` +
                    `(${clockTicks > 10 ? 'running' : 'NOT running'})`);

        const idle = await cpuAndFrames(build, quillory.pid, 'Quillory', seconds);

        // The typist goes on after the measured span while the keyboard is watched.
        const keyboardBefore = frame(id);
        const typed = typeFor(build, KEYS_PER_SECOND, seconds + 3);
        const typing = await cpuAndFrames(build, quillory.pid, 'Quillory', seconds);
        let keysSeen = 0;
        for (let i = 0; i < 10; i++) {
            keysSeen = Math.max(keysSeen, changed(keyboardBefore, frame(id), KEYBOARD));
            await sleep(100);
        }
        await typed;
        console.log(`typing: the cat's keyboard changed in up to ${keysSeen} px ` +
                    `(${keysSeen > 40 ? 'keys reach the cat' : 'keys do NOT reach the cat'})\n`);

        const cpu = (v) => v.toFixed(2);
        const row = (label, {used,
                             seconds: s,
                             fps,
                             pixelsPerFrame}) => [label,
                                                  cpu(used.host),
                                                  cpu(used.web),
                                                  cpu(used.network),
                                                  cpu(used.other),
                                                  cpu(used.total),
                                                  `${((100 * used.total) / s).toFixed(1)} %`,
                                                  fps.toFixed(1),
                                                  pixelsPerFrame.toFixed(0),
        ];
        console.log(`CPU seconds used over ${seconds} s of a running focus session, and how many ` +
                    `new pictures a second the window got over the same span, with the pixels ` +
                    `each covered:\n`);
        console.log(table([
            [
                '', 'host', 'web', 'network', 'other', 'total', 'of one core', 'frames/s',
                'pixels/frame'
            ],
            row('nothing happens', idle),
            row(`${KEYS_PER_SECOND} keys a second`, typing),
        ]));
        await quillory.stop();

        const reference = await measureReference(build, seconds);
        const percent = (m) => `${(100 * coreShare(m)).toFixed(1)} %`;
        const against = (label, ours, theirs) => [label,
                                                  percent(ours),
                                                  ours.fps.toFixed(1),
                                                  percent(theirs),
                                                  theirs.fps.toFixed(1),
                                                  (coreShare(ours) / coreShare(theirs)).toFixed(2),
        ];
        console.log(
            `\nAgainst the reference (a bare transparent window whose text changes once a ` +
            `second), measured in the same run:\n`);
        console.log(table([
            ['', 'Quillory', 'frames/s', 'reference', 'frames/s', 'ratio'],
            against('nothing happens', idle, reference.idle),
            against(`${KEYS_PER_SECOND} keys a second`, typing, reference.typing),
        ]));
        console.log(`\nCPU per new frame, at rest and while typing, against a bare transparent ` +
                    `window of the cat's size moving two paws every 33 ms, measured in the same ` +
                    `run:\n`);
        const perFrame = (label, m) => [label,
                                        percent(m),
                                        m.fps.toFixed(1),
                                        msPerFrame(m).toFixed(2),
                                        (msPerFrame(m) / msPerFrame(reference.paws)).toFixed(2),
        ];
        console.log(table([
            ['', 'CPU', 'frames/s', 'CPU ms per frame', 'ratio'],
            perFrame('Quillory, nothing happens', idle),
            perFrame(`Quillory, ${KEYS_PER_SECOND} keys a second`, typing),
            perFrame('two paws every 33 ms', reference.paws),
        ]));
        console.log(`\nApart from the above, the X server and the compositor drawing it:\n`);
        console.log(serversTable([
            ['Quillory, nothing happens', idle],
            [`Quillory, ${KEYS_PER_SECOND} keys a second`, typing],
            ['reference, nothing happens', reference.idle],
            [`reference, ${KEYS_PER_SECOND} keys a second`, reference.typing],
            ['two paws every 33 ms', reference.paws],
        ]));
    } finally {
        await quillory.stop();
    }
    if (!process.argv.includes('--no-break')) await measureBreak(build, seconds, programOption());
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
