// Puts a benchmark on a headless desktop: when it is not already on one, the script runs itself
// again under Xvfb with a private D-Bus session; there it gets openbox and xcompmgr, as the
// end-to-end tests do. Also where the build folder is and the arithmetic the benchmarks share.
import {spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {startDesktop, stopDesktop} from '../tests/e2e/desktop.mjs';

const marker = 'QUILLORY_BENCH_DESKTOP';

// Returns true when this process is the one on the desktop; otherwise runs `script` there with
// the same arguments and exits with its status.
export function onHeadlessDesktop(scriptUrl) {
    if (process.env[marker]) return true;
    const script = fileURLToPath(scriptUrl);
    const result = spawnSync('xvfb-run',
                             [
                                 '-a',
                                 '-s',
                                 '-screen 0 1280x800x24 -nolisten tcp',
                                 'dbus-run-session',
                                 '--',
                                 process.execPath,
                                 script,
                                 ...process.argv.slice(2),
                             ],
                             {stdio: 'inherit', env: {...process.env, [marker]: '1'}});
    if (result.error) console.error(`xvfb-run could not run: ${result.error.message}`);
    process.exit(result.status ?? 1);
}

export async function withDesktop(work) {
    await startDesktop();
    try {
        await work();
    } finally {
        stopDesktop();
    }
}

// A numeric command-line option: the value after `name`, else `fallback`.
export function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

// Another build's quillory to measure, given with `--program PATH` (main's, for a figure before a
// change); undefined when none is given.
export function programOption() {
    const at = process.argv.indexOf('--program');
    return at > 0 ? process.argv[at + 1] : undefined;
}

// The build folder: the first argument, else QUILLORY_BUILD_DIR, else build/ in the repository.
export function buildDir() {
    const given = process.argv[2] && !process.argv[2].startsWith('--') ? process.argv[2] : null;
    const dir = resolve(given || process.env.QUILLORY_BUILD_DIR ||
                        fileURLToPath(new URL('../build', import.meta.url)));
    for (const need of ['quillory', 'bench/minimal_webview', 'bench/paint_watch']) {
        if (!existsSync(resolve(dir, need))) {
            console.error(
                `${resolve(dir, need)} is missing: build the project (with bench/) first`);
            process.exit(2);
        }
    }
    return dir;
}

export const repoDir = fileURLToPath(new URL('..', import.meta.url));

export function median(values) {
    const sorted =
        values.filter((v) => typeof v === 'number' && !Number.isNaN(v)).sort((a, b) => a - b);
    if (!sorted.length) return NaN;
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Rows of cells as a plain text table, the first column left-aligned and the others right-aligned.
export function table(rows) {
    const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => String(r[c]).length)));
    return rows
        .map((r) => r.map((cell, c) => (c ? String(cell).padStart(widths[c])
                                          : String(cell).padEnd(widths[c])))
                        .join('  '))
        .join('\n');
}
