// The cat's figure: how long after the page starts loading the figure is ready, in WebKitGTK.
//
//   node bench/figure.mjs [BUILD_DIR] [--runs N] [--loads N]      (BUILD_DIR defaults to build/)
//
// bench/minimal_webview --figure loads web/index.html from a scheme of its own into a window of
// the cat window's size, with a stand-in for the host's bridge and store injected first, and
// reports, in milliseconds since the load began: the start of the page's start sequence (the
// page script's first look at the host), its end (the first moment after `WT` is in place),
// DOMContentLoaded, the load event, and the fur pictures painted (no live copy of a textured shape
// left in the desk cat, each replaced by its picture). Each of N runs is a new process that loads
// the page N times: its first load is cold (a new web process), the others warm (reloads in the
// same one).
import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import {
    buildDir,
    median,
    onHeadlessDesktop,
    option,
    repoDir,
    table,
    withDesktop
} from './headless.mjs';

const steps = [
    ['start sequence begins', 'start_begin'],
    ['start sequence ends', 'start_end'],
    ['DOMContentLoaded', 'dom_content_loaded'],
    ['load event', 'load'],
    ['fur pictures ready', 'fur_ready'],
];

async function main() {
    const build = buildDir();
    const runs = option('--runs', 5);
    const loads = option('--loads', 5);
    const cold = [];
    const warm = [];
    for (let run = 0; run < runs; run++) {
        const out =
            execFileSync(join(build, 'bench/minimal_webview'),
                         ['--figure', join(repoDir, 'web'), '--loads', String(loads)],
                         {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 120000});
        const reports = out.trim().split('\n').map((line) => JSON.parse(line));
        if (reports.length !== loads)
            throw new Error(`expected ${loads} reports, got ${reports.length}`);
        if (reports.some((r) => r.fur_ready === null)) throw new Error('the page drew no cat');
        cold.push(reports[0]);
        warm.push(...reports.slice(1));
    }
    const ms = (v) => (Number.isNaN(v) ? '-' : v.toFixed(0));
    console.log(
        `Milliseconds since the load began, medians: cold over ${cold.length} first loads, ` +
        `warm over ${warm.length} reloads.\n`);
    console.log(table([
        ['', 'cold', 'warm'],
        ...steps.map(([label, key]) => [label, ms(median(cold.map((r) => r[key]))),
                                        ms(median(warm.map((r) => r[key])))]),
        [
            'start sequence itself', ms(median(cold.map((r) => r.start_end - r.start_begin))),
            ms(median(warm.map((r) => r.start_end - r.start_begin)))
        ],
        [
            'fur pictures after start ends', ms(median(cold.map((r) => r.fur_ready - r.start_end))),
            ms(median(warm.map((r) => r.fur_ready - r.start_end)))
        ],
    ]));
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
