// The open settings panel's cost: CPU of Quillory's process tree with the panel on its Timer page
// (where it opens at every start) while a focus session runs, against two bare web views of the
// same sizes whose text changes once a second, measured in the same run.
//
//   node bench/panel_cpu.mjs [BUILD_DIR] [--seconds N] [--program PATH]
//                                   (BUILD_DIR defaults to build/; N = 30)
//
// Quillory starts as a returning user without "--autostart", so the panel opens beside the cat; a
// click on the desk clock starts a focus session (clicked again until the panel ticks). After 15 s
// to settle, the user plus system CPU time of the whole process tree is taken over N seconds of
// nothing, with the panel's new pictures counted over the same span from the X server's damage
// reports (bench/paint_watch --damage). The reference is
// bench/minimal_webview twice: `--ticking` (the cat window's size, transparent) and `--ticking
// --panel` (a framed window of the panel's size), both measured over the same N seconds.
// `--program` measures another build of Quillory (main's, say) against the references of BUILD_DIR.
import {execFileSync, spawn} from 'node:child_process';
import {join} from 'node:path';

import {catWindow, geometry, panelWindows, run, sleep, waitFor} from '../tests/e2e/desktop.mjs';

import {
    buildDir,
    onHeadlessDesktop,
    option,
    programOption,
    table,
    withDesktop
} from './headless.mjs';
import {cpuAndFrames, FRAME_SECONDS, framesDuring} from './paint.mjs';
import {cpuOver, killTree} from './processes.mjs';
import {clickDesktop, CLOCK, launch} from './quillory_run.mjs';

const SETTLE_MS = 15000;

const programPath = (build) => programOption() || join(build, 'quillory');

// How many times a second the picture of the 780 px wide window titled `title` changes.
function panelFrames(build, title) {
    const out = execFileSync(
        join(build, 'bench/paint_watch'),
        [title, '0', '--width', '780', '--count', String(FRAME_SECONDS), '--timeout', '60'],
        {encoding: 'utf8'});
    return Number(out.match(/^frames (\d+)/m)[1]) / FRAME_SECONDS;
}

// Clicks the desk clock until the panel's picture ticks (the session runs), then the empty desktop.
// The panel shows the session's time, so it tells better than the small clock whether a click was
// taken.
async function startSession(build, cat) {
    const g = geometry(cat);
    for (let tries = 0; tries < 4; tries++) {
        run('xdotool', ['mousemove', String(g.x + CLOCK.x), String(g.y + CLOCK.y), 'click', '1']);
        clickDesktop();
        await sleep(2000);
        if (panelFrames(build, 'Quillory') > 0) return;
    }
    throw new Error('the focus session did not start');
}

async function measureQuillory(build, seconds) {
    const quillory = launch(programPath(build), []);
    try {
        const cat = await catWindow(60000);
        await waitFor(() => panelWindows().length === 1, 60000, 'the settings panel');
        await sleep(3000);
        await startSession(build, cat);
        await sleep(SETTLE_MS);
        const {used, seconds: spent, fps} =
            await cpuAndFrames(build, quillory.pid, 'Quillory', seconds, 'quillory', {width: 780});
        return {share: used.total / spent, web: used.web / spent, fps};
    } finally {
        quillory.kill();
        quillory.remove();
    }
}

async function measureReference(build, seconds) {
    const tool = join(build, 'bench/minimal_webview');
    const views = [
        spawn(tool, ['--ticking'], {stdio: 'ignore'}),
        spawn(tool, ['--ticking', '--panel'], {stdio: 'ignore'})
    ];
    try {
        await waitFor(
            () => run('xdotool', ['search', '--onlyvisible', '--name', '^Minimal web view$'])
                      .trim()
                      .split('\n')
                      .length === 2,
            30000, 'the two reference windows');
        await sleep(SETTLE_MS);
        const frames = framesDuring(build, 'Minimal web view', seconds, {width: 780});
        const both = await Promise.all(
            views.map((view) => cpuOver(view.pid, () => frames, 'minimal_webview')));
        const share = both.reduce((sum, m) => sum + m.used.total / m.seconds, 0);
        const web = both.reduce((sum, m) => sum + m.used.web / m.seconds, 0);
        return {share, web, fps: (await frames).fps};
    } finally {
        for (const view of views)
            killTree(view.pid);
    }
}

async function main() {
    const build = buildDir();
    const seconds = option('--seconds', 30);
    const ours = await measureQuillory(build, seconds);
    const theirs = await measureReference(build, seconds);
    const percent = (v) => `${(100 * v).toFixed(1)} %`;
    console.log(`\nThe settings panel open on its Timer page during a running focus session, ` +
                `over ${seconds} s (${programPath(build)}), against two bare web views of the ` +
                `cat window's and the panel's sizes whose text changes once a second:\n`);
    console.log(table([
        ['', 'CPU (tree)', 'CPU (web)', 'panel frames/s'],
        ['Quillory, panel open', percent(ours.share), percent(ours.web), ours.fps.toFixed(1)],
        ['two references', percent(theirs.share), percent(theirs.web), theirs.fps.toFixed(1)],
    ]));
    console.log(`\nratio of CPU: ${(ours.share / theirs.share).toFixed(2)}`);
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
