// The settings panel's cost: how long it takes from the request (a second launch, as a user's
// double click on the program would make it) to the panel's first paint, and the memory of the
// whole program with the panel open and after it is closed, against the same program before it
// opened, measured in the same run. A closed panel's web process must not stay behind.
//
//   node bench/panel.mjs [BUILD_DIR] [--runs N]        (BUILD_DIR defaults to build/)
import {spawn} from 'node:child_process';
import {join} from 'node:path';

import {catWindow, closeWindow, panelWindows, sleep, waitFor} from '../tests/e2e/desktop.mjs';

import {buildDir, median, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {watchPaint} from './paint.mjs';
import {memory} from './processes.mjs';
import {launch} from './quillory_run.mjs';

const SETTLE_MS = 5000;
const PANEL_WIDTH = 780;

async function measure(build) {
    const quillory = launch(join(build, 'quillory'), ['--autostart']);
    try {
        await catWindow(30000);
        await sleep(SETTLE_MS);
        const before = memory(quillory.pid);

        const startNs = process.hrtime.bigint();
        const paint = watchPaint(build, 'Quillory', startNs, {width: PANEL_WIDTH});
        const second = spawn(join(build, 'quillory'), [], {env: quillory.env, stdio: 'ignore'});
        const times = await paint;
        await new Promise((r) => (second.exitCode !== null ? r() : second.on('exit', r)));
        await sleep(SETTLE_MS);
        const open = memory(quillory.pid);

        const [panel] = panelWindows();
        closeWindow(panel);
        await waitFor(() => panelWindows().length === 0, 10000, 'the panel closed');
        await sleep(SETTLE_MS);
        const closed = memory(quillory.pid);
        return {...times, before, open, closed};
    } finally {
        quillory.kill();
        await quillory.exited;
        quillory.remove();
    }
}

const mib = (kib) => (kib / 1024).toFixed(1);
const ms = (v) => v.toFixed(0);

async function main() {
    const build = buildDir();
    const runs = option('--runs', 5);
    await measure(build); // warms the file cache, not counted
    const results = [];
    for (let i = 0; i < runs; ++i) {
        const r = await measure(build);
        results.push(r);
        console.log(`run ${i + 1}: panel mapped ${ms(r.mapped)} ms, first paint ${
                        ms(r.painted)} ms; PSS before ${mib(r.before.pss.total)} MiB, open ${
                        mib(r.open.pss.total)} MiB, closed ${mib(r.closed.pss.total)} MiB; ` +
                    `web processes ${r.before.webProcesses} / ${r.open.webProcesses} / ${
                        r.closed.webProcesses}`);
    }
    const m = (pick) => median(results.map(pick));
    console.log(`\nMedians of ${runs} runs (memory ${SETTLE_MS / 1000} s after each step):\n`);
    console.log(table([
        ['', 'before', 'panel open', 'panel closed'],
        [
            'PSS total (MiB)', mib(m((r) => r.before.pss.total)), mib(m((r) => r.open.pss.total)),
            mib(m((r) => r.closed.pss.total))
        ],
        [
            '  host process', mib(m((r) => r.before.pss.host)), mib(m((r) => r.open.pss.host)),
            mib(m((r) => r.closed.pss.host))
        ],
        [
            '  web processes', mib(m((r) => r.before.pss.web)), mib(m((r) => r.open.pss.web)),
            mib(m((r) => r.closed.pss.web))
        ],
        [
            'PSS of its own memory (MiB)', mib(m((r) => r.before.own.total)),
            mib(m((r) => r.open.own.total)), mib(m((r) => r.closed.own.total))
        ],
        [
            'WebKitWebProcess count', String(m((r) => r.before.webProcesses)),
            String(m((r) => r.open.webProcesses)), String(m((r) => r.closed.webProcesses))
        ],
    ]));
    console.log(`\nPanel open time, from the second launch to the first paint: mapped ${
        ms(m((r) => r.mapped))} ms, first paint ${ms(m((r) => r.painted))} ms (medians).`);
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
