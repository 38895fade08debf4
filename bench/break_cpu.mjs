// A running break's cost, for bench/idle_cpu.mjs: the cat asleep across the 1280 x 800 screen and
// nobody touching anything, once alone and once with the settings panel open behind it, against a
// bare transparent full-screen WebKitGTK window whose 150 px five-character text changes once a
// second, measured in the same run.
//
// Quillory starts with a one-minute focus session and a fifteen-minute break (with
// "--autostart", and then as a user starts it, the panel opening beside the cat); a click on the
// desk clock starts the session and the break follows by itself. 15 s after the window lies across
// the screen, the CPU time of the whole process tree is taken over N seconds, with the window's
// new pictures counted over the same span (bench/paint_watch --damage), then the memory (PSS) of
// the tree and of its web processes, and the web processes' own part of it (anonymous and shared
// memory, which does not depend on what else on the machine maps the same libraries). With
// --shot FILE a picture of the screen is kept from the middle of the break.
import {spawn} from 'node:child_process';
import {join} from 'node:path';

import {geometry, run, sleep, waitFor} from '../tests/e2e/desktop.mjs';

import {table} from './headless.mjs';
import {cpuAndFrames} from './paint.mjs';
import {killTree, memory} from './processes.mjs';
import {clickClock, startQuillory} from './quillory_run.mjs';

const SETTLE_MS = 15000;
// The screen the benchmarks' desktop has (headless.mjs): the window across it is this wide.
const SCREEN_WIDTH = 1280;

function shotPath() {
    const at = process.argv.indexOf('--shot');
    return at > 0 ? process.argv[at + 1] : null;
}

// The tree's CPU by process kind over `seconds` of nothing (and the X server's and the
// compositor's apart), the new pictures a second of its full-screen window over the same span, and
// its memory at the end.
async function measureTree(build, root, title, hostName, seconds) {
    const {used, seconds: spent, fps} =
        await cpuAndFrames(build, root, title, seconds, hostName, {width: SCREEN_WIDTH});
    const {pss, own} = memory(root, hostName);
    return {share: used.total / spent, used, spent, fps, pss, own};
}

async function measureQuillory(build, seconds, program, panel) {
    const store = {'wt-settings': JSON.stringify({focus: 1, short: 15, takeover: true})};
    const quillory = await startQuillory(build, {store}, {program, panel});
    const {id} = quillory;
    try {
        await sleep(3000);
        await clickClock(id);
        const across = await waitFor(() => {
            const now = geometry(id);
            return now.width > 240 && now;
        }, 120000, 'the break across the screen');
        await sleep(SETTLE_MS);
        const shot = shotPath();
        if (shot) run('import', ['-window', 'root', shot]);
        const measured = await measureTree(build, quillory.pid, 'Quillory', 'quillory', seconds);
        measured.size = `${across.width} x ${across.height}`;
        return measured;
    } finally {
        await quillory.stop();
    }
}

async function measureReference(build, seconds) {
    const reference =
        spawn(join(build, 'bench/minimal_webview'), ['--ticking', '--screen'], {stdio: 'ignore'});
    try {
        const id =
            await waitFor(() => run('xdotool', ['search', '--name', '^Minimal web view$']).trim(),
                          30000, 'the reference window');
        await sleep(SETTLE_MS);
        const measured =
            await measureTree(build, reference.pid, 'Minimal web view', 'minimal_webview', seconds);
        const g = geometry(id);
        measured.size = `${g.width} x ${g.height}`;
        return measured;
    } finally {
        killTree(reference.pid);
    }
}

// `program`: another build's quillory to run instead of this build's, if given.
export async function measureBreak(build, seconds, program) {
    const ours = await measureQuillory(build, seconds, program, false);
    const withPanel = await measureQuillory(build, seconds, program, true);
    const theirs = await measureReference(build, seconds);
    const percent = (m) => `${(100 * m.share).toFixed(1)} %`;
    const mib = (kib) => (kib / 1024).toFixed(0);
    const row = (label, m) => [label,
                               m.size,
                               percent(m),
                               (m.used.web / m.spent * 100).toFixed(1) + ' %',
                               m.fps.toFixed(1),
                               mib(m.pss.total),
                               mib(m.pss.web),
                               mib(m.own.web),
                               (m.used.servers.xvfb / m.spent * 100).toFixed(1) + ' %',
                               (m.used.servers.compositor / m.spent * 100).toFixed(1) + ' %',
    ];
    console.log(`\nA running break, nobody touching anything, over ${seconds} s, against a bare ` +
                `transparent full-screen window whose 150 px text changes once a second:\n`);
    console.log(table([
        [
            '', 'window', 'CPU (tree)', 'CPU (web)', 'frames/s', 'PSS MiB', 'web PSS MiB',
            'web own MiB', 'Xvfb', 'xcompmgr'
        ],
        row('Quillory, break', ours),
        row('Quillory, break, panel open', withPanel),
        row('reference', theirs),
    ]));
    console.log(`\nratio of CPU: ${(ours.share / theirs.share).toFixed(2)}, with the panel open ` +
                `behind it ${(withPanel.share / theirs.share).toFixed(2)}`);
}
