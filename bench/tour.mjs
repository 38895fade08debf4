// The first-run tour's cost: the tour window with its two live cats against the cat window alone.
//
//   node bench/tour.mjs [BUILD_DIR] [--seconds N]     (BUILD_DIR defaults to build/; N = 30)
//
// Quillory starts with an empty config folder, so the tour shows. After 15 s to settle, the user
// plus system CPU time of the whole process tree (host, WebKitWebProcess, WebKitNetworkProcess)
// is taken over N seconds on the first step (the first cat in view, the preview typing in it),
// and again on the last step (the second cat in view), each followed by the tree's PSS and how
// often the window's picture changes a second. The reference, in the same run: Quillory started
// as a returning user, the cat window alone with nothing happening, measured the same way.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {geometry, run, sleep, tourWindow, waitFor} from '../tests/e2e/desktop.mjs';

import {buildDir, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {framesPerSecond} from './paint.mjs';
import {cpuOver, killTree, memory} from './processes.mjs';
import {startQuillory} from './quillory_run.mjs';

const SETTLE_MS = 15000;
const NEXT = [650, 484]; // the tour's main button, on its 720 x 520 page

// CPU over `seconds`, then memory and frames a second, of the tree under `pid`.
async function measure(build, pid, seconds) {
    const cpu = await cpuOver(pid, () => sleep(seconds * 1000));
    const {pss, own} = memory(pid);
    return {cpu, pss, own, fps: framesPerSecond(build, 'Quillory')};
}

async function measureTour(build, seconds) {
    const home = mkdtempSync(join(tmpdir(), 'quillory-bench-'));
    const quillory = spawn(join(build, 'quillory'), [],
                           {env: {...process.env, XDG_CONFIG_HOME: home}, stdio: 'ignore'});
    try {
        const tour = await waitFor(tourWindow, 30000, 'the tour window');
        run('xdotool', ['mousemove', '10', '10']);
        await sleep(SETTLE_MS);
        const first = await measure(build, quillory.pid, seconds);
        const g = geometry(tour);
        for (let i = 0; i < 5; i++) {
            run('xdotool',
                ['mousemove', String(g.x + NEXT[0]), String(g.y + NEXT[1]), 'click', '1']);
            await sleep(800);
        }
        run('xdotool', ['mousemove', '10', '10']);
        await sleep(SETTLE_MS);
        const last = await measure(build, quillory.pid, seconds);
        return {first, last};
    } finally {
        killTree(quillory.pid);
        rmSync(home, {recursive: true, force: true});
    }
}

async function measureCat(build, seconds) {
    const quillory = await startQuillory(build);
    try {
        run('xdotool', ['mousemove', '10', '10']);
        await sleep(SETTLE_MS);
        return await measure(build, quillory.pid, seconds);
    } finally {
        await quillory.stop();
    }
}

async function main() {
    const build = buildDir();
    const seconds = option('--seconds', 30);
    const tour = await measureTour(build, seconds);
    const cat = await measureCat(build, seconds);

    const share = (m) => (100 * m.cpu.used.total) / m.cpu.seconds;
    const mib = (kib) => (kib / 1024).toFixed(0);
    const row = (label, m) => [label,
                               `${share(m).toFixed(1)} %`,
                               `${((100 * m.cpu.used.web) / m.cpu.seconds).toFixed(1)} %`,
                               m.fps.toFixed(1),
                               mib(m.pss.total),
                               mib(m.pss.web),
                               mib(m.own.total),
    ];
    console.log(
        `Over ${seconds} s with nobody touching anything (CPU of one core; PSS in MiB ` +
        `right after; own = anonymous and shared memory, which other WebKit programs do not ` +
        `change):\n`);
    console.log(table([
        ['', 'CPU', 'web CPU', 'frames/s', 'PSS', 'web PSS', 'own'],
        row('tour, first step (first cat in view)', tour.first),
        row('tour, last step (second cat in view)', tour.last),
        row('cat window alone, idle', cat),
    ]));
    console.log(
        `\nRatio to the cat window alone: CPU ${(share(tour.first) / share(cat)).toFixed(2)} ` +
        `and ${(share(tour.last) / share(cat)).toFixed(2)}, PSS ` +
        `${(tour.first.pss.total / cat.pss.total).toFixed(2)} and ` +
        `${(tour.last.pss.total / cat.pss.total).toFixed(2)}.`);
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
