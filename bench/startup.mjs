// Start-up time and memory: Quillory against the smallest WebKitGTK window (bench/minimal_webview
// on a blank page), side by side, as the median of several runs.
//
//   node bench/startup.mjs [BUILD_DIR] [--runs N]        (BUILD_DIR defaults to build/)
//
// Each run starts the program with a fresh config folder (Quillory as a returning user, started
// at login, so only the cat window opens), and times from the moment it is spawned until its
// window is mapped and until its page's first paint, which bench/paint_watch sees in the window's
// pixels. 5 s after that first paint, the PSS of the program's whole process tree
// (host, WebKitWebProcess, WebKitNetworkProcess and anything else under it) is summed. One untimed
// run of each program warms the file cache first; the order of the two programs alternates.
import {join} from 'node:path';

import {sleep, waitFor} from '../tests/e2e/desktop.mjs';

import {buildDir, median, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {watchPaint} from './paint.mjs';
import {memory, processTree} from './processes.mjs';
import {launch} from './quillory_run.mjs';

const IDLE_MS = 5000;

async function measure(build, program) {
    const run = launch(program.path, program.args);
    try {
        const times = await watchPaint(build, program.title, run.startNs);
        await sleep(IDLE_MS);
        const {pss, own} = memory(run.pid, program.comm);
        return {...times, pss, own};
    } finally {
        run.kill();
        await run.exited;
        await waitFor(() => processTree(run.pid).length === 0, 10000, 'the program to end');
        run.remove();
    }
}

const mib = (kib) => (kib / 1024).toFixed(1);
const ms = (v) => v.toFixed(0);

async function main() {
    const build = buildDir();
    const runs = option('--runs', 5);
    const programs = [
        {
            name: 'Quillory',
            path: join(build, 'quillory'),
            args: ['--autostart'],
            title: 'Quillory',
            comm: 'quillory'
        },
        {
            name: 'minimal',
            path: join(build, 'bench/minimal_webview'),
            args: [],
            title: 'Minimal web view',
            comm: 'minimal_webview'
        },
    ];
    for (const p of programs)
        await measure(build, p); // warm-up, not counted
    const results = new Map(programs.map((p) => [p.name, []]));
    for (let run = 0; run < runs; run++) {
        const order = run % 2 ? [...programs].reverse() : programs;
        for (const p of order) {
            const r = await measure(build, p);
            results.get(p.name).push(r);
            console.log(
                `run ${run + 1} ${p.name.padEnd(8)} mapped ${ms(r.mapped)} ms, first paint ${
                    ms(r.painted)} ms, ` +
                `PSS ${mib(r.pss.total)} MiB (host ${mib(r.pss.host)}, web ${mib(r.pss.web)}, ` +
                `network ${mib(r.pss.network)}, other ${mib(r.pss.other)})`);
        }
    }
    const [q, m] = programs.map((p) => results.get(p.name));
    const row = (label, pick, format) => {
        const a = median(q.map(pick));
        const b = median(m.map(pick));
        return [label, format(a), format(b), b > 0 ? (a / b).toFixed(2) : '-'];
    };
    console.log(`\nMedians of ${runs} runs (memory ${IDLE_MS / 1000} s after the first paint):\n`);
    console.log(table([
        ['', 'Quillory', 'minimal', 'ratio'],
        row('window mapped (ms)', (r) => r.mapped, ms),
        row('first paint (ms)', (r) => r.painted, ms),
        row('PSS total (MiB)', (r) => r.pss.total, mib),
        row('  host process', (r) => r.pss.host, mib),
        row('  WebKitWebProcess', (r) => r.pss.web, mib),
        row('  WebKitNetworkProcess', (r) => r.pss.network, mib),
        row('  other', (r) => r.pss.other, mib),
        row('PSS of its own memory (MiB)', (r) => r.own.total, mib),
    ]));
    console.log(
        '\nPSS splits the pages of mapped files (libraries, fonts) among every process that maps ' +
        'them, so it drops while other WebKit programs run on the machine. "Its own memory" is ' +
        'the part that does not: anonymous and shared memory (Pss_Anon + Pss_Shmem).');
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
