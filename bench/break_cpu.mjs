// A running break's cost, for bench/idle_cpu.mjs: the cat asleep across the 1280 x 800 screen and
// nobody touching anything, against a bare transparent full-screen WebKitGTK window whose 150 px
// five-character text changes once a second, measured in the same run.
//
// Quillory starts with a one-minute focus session and a fifteen-minute break; a click on the desk
// clock starts the session and the break follows by itself. 15 s after the window lies across the
// screen, the CPU time of the whole process tree is taken over N seconds, then how many times a
// second the window's picture changes (bench/paint_watch) and the memory (PSS) of the tree and of
// its web process, and the web process's own part of it (anonymous and shared memory, which does
// not depend on what else on the machine maps the same libraries). With --shot FILE a picture of
// the screen is kept from the middle of the break.
import {execFileSync, spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {geometry, quilloryWindows, run, sleep, waitFor} from '../tests/e2e/desktop.mjs';

import {table} from './headless.mjs';
import {byKind, cpuSeconds, killTree, ownPssKiB, processTree, pssKiB} from './processes.mjs';

const SETTLE_MS = 15000;
const FRAME_SECONDS = 5;
// The desk clock on the cat window, whose click starts the focus session.
const CLOCK = {
    x: 204,
    y: 200
};

function shotPath() {
    const at = process.argv.indexOf('--shot');
    return at > 0 ? process.argv[at + 1] : null;
}

// The tree's CPU by process kind over `seconds` of nothing, its frames a second after, and its
// memory at the end.
async function measureTree(build, root, title, hostName, seconds) {
    const before = new Map(processTree(root).map(({pid}) => [pid, cpuSeconds(pid)]));
    const started = process.hrtime.bigint();
    await sleep(seconds * 1000);
    const spent = Number(process.hrtime.bigint() - started) / 1e9;
    const tree = processTree(root);
    const used = byKind(tree, (pid) => cpuSeconds(pid) - (before.get(pid) ?? 0), hostName);
    const out = execFileSync(join(build, 'bench/paint_watch'),
                             [title, '0', '--count', String(FRAME_SECONDS), '--timeout', '60'],
                             {encoding: 'utf8'});
    const fps = Number(out.match(/^frames (\d+)/m)[1]) / FRAME_SECONDS;
    const pss = byKind(processTree(root), pssKiB, hostName);
    const own = byKind(processTree(root), ownPssKiB, hostName);
    return {share: used.total / spent, used, spent, fps, pss, own};
}

async function measureQuillory(build, seconds) {
    const home = mkdtempSync(join(tmpdir(), 'quillory-bench-'));
    mkdirSync(join(home, 'app.quillory.windows'));
    const store = {'wt-settings': JSON.stringify({focus: 1, short: 15, takeover: true})};
    writeFileSync(join(home, 'app.quillory.windows', 'settings.json'),
                  JSON.stringify({onboarded: true, store}));
    const quillory = spawn(join(build, 'quillory'), ['--autostart'], {
        env: {...process.env, XDG_CONFIG_HOME: home},
        stdio: 'ignore',
    });
    try {
        const [id] = await waitFor(() => quilloryWindows().length === 1 && quilloryWindows(), 30000,
                                   'the cat window');
        await sleep(3000);
        const g = geometry(id);
        run('xdotool', ['mousemove', String(g.x + CLOCK.x), String(g.y + CLOCK.y), 'click', '1']);
        run('xdotool', ['mousemove', '10', '10']);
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
        killTree(quillory.pid);
        rmSync(home, {recursive: true, force: true});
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

export async function measureBreak(build, seconds) {
    const ours = await measureQuillory(build, seconds);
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
    ];
    console.log(`\nA running break, nobody touching anything, over ${seconds} s, against a bare ` +
                `transparent full-screen window whose 150 px text changes once a second:\n`);
    console.log(table([
        [
            '', 'window', 'CPU (tree)', 'CPU (web)', 'frames/s', 'PSS MiB', 'web PSS MiB',
            'web own MiB'
        ],
        row('Quillory, break', ours),
        row('reference', theirs),
    ]));
    console.log(`\nratio of CPU: ${(ours.share / theirs.share).toFixed(2)}`);
}
