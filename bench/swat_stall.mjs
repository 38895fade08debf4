// How long the program's main thread is kept from answering while the cat reaches over and closes
// tabs: the tray's tooltip is asked for every 20 ms (bench/tray_latency.py), as a tray host may,
// first for N s of a running focus session with a harmless window in front (the reference), then
// for N s with a distracting browser in front, which the cat swats every ten seconds or so.
//
//   node bench/swat_stall.mjs [BUILD_DIR] [--seconds N]     (BUILD_DIR defaults to build/; N = 40)
//
// Prints the replies' longest, 99th percentile and median times in each part, the number of
// swats, and the ratio of the longest reply during swats to the longest in the reference. The
// browser is a stand-in (tests/e2e/fake_browser.py) run by Debian's Python under a browser's name.
import {spawn} from 'node:child_process';
import {copyFileSync, mkdtempSync, realpathSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {performance} from 'node:perf_hooks';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';

import {
    quilloryWindows,
    run,
    sleep,
    startAccessibilityBus,
    waitFor
} from '../tests/e2e/desktop.mjs';
import {clickItem, menu, registered, startWatcher} from '../tests/e2e/tray_host.mjs';

import {buildDir, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {startQuillory} from './quillory_run.mjs';

const FAKE_BROWSER = fileURLToPath(new URL('../tests/e2e/fake_browser.py', import.meta.url));
const TABBED_WINDOW = fileURLToPath(new URL('../tests/e2e/tabbed_window.py', import.meta.url));
const LATENCY = fileURLToPath(new URL('./tray_latency.py', import.meta.url));

// A window of the bench's own; resolves to its X id once it shows.
async function startWindow(command, args, title) {
    const proc = spawn(command, args, {env: {...process.env, NO_AT_BRIDGE: '1'}, stdio: 'pipe'});
    proc.stdout.resume();
    const id = await waitFor(() => {
        try {
            return run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`])
                .split('\n')[0];
        } catch {
            return undefined;
        }
    }, 60000, title);
    return {id, stop: () => proc.kill()};
}

// Asks for the tooltip for `seconds`; resolves to the replies as {asked, ms} on this process's
// clock, and the times the reach overlay showed as [from, to] spans.
async function measure(service, seconds) {
    const poll = spawn('/usr/bin/python3', [LATENCY, service, String(seconds), '20'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
    const replies = [];
    createInterface({input: poll.stdout}).on('line', (line) => {
        const {ms} = JSON.parse(line);
        replies.push({asked: performance.now() - ms, ms});
    });
    const spans = [];
    const exited = new Promise((resolve) => poll.on('exit', resolve));
    let done = false;
    exited.then(() => { done = true; });
    while (!done) {
        const shown = quilloryWindows().length > 1;
        const open = spans.length && spans.at(-1)[1] === null;
        if (shown && !open) spans.push([performance.now(), null]);
        if (!shown && open) spans.at(-1)[1] = performance.now();
        await sleep(100);
    }
    if (spans.length && spans.at(-1)[1] === null) spans.at(-1)[1] = performance.now();
    return {replies, spans};
}

function summary(label, replies) {
    const ms = replies.map((r) => r.ms).sort((a, b) => a - b);
    const at = (q) => (ms.length ? ms[Math.min(ms.length - 1, Math.floor(q * ms.length))] : NaN);
    return [
        label, ms.length, ms.at(-1)?.toFixed(0) ?? '-', at(0.99).toFixed(0), at(0.5).toFixed(1)
    ];
}

async function main() {
    const build = buildDir();
    const seconds = option('--seconds', 40);
    const bus = await startAccessibilityBus();
    const browserDir = mkdtempSync(join(tmpdir(), 'quillory-bench-browser-'));
    copyFileSync(realpathSync('/usr/bin/python3'), join(browserDir, 'chromium'));
    const watcher = startWatcher();
    const quillory = await startQuillory(build, {swat_style: 'strict', sites: ['distracting.test']},
                                         {timeout: 60000});
    const windows = [];
    try {
        const {service} = await registered(watcher);
        const browser = await startWindow(
            join(browserDir, 'chromium'),
            [FAKE_BROWSER, 'Distracting videos', 'https://distracting.test/watch', 'Videos'],
            'Distracting videos');
        windows.push(browser);
        const notes = await startWindow('/usr/bin/python3', [TABBED_WINDOW], 'Tabbed test window');
        windows.push(notes);
        run('xdotool', ['windowactivate', '--sync', notes.id]);
        await waitFor(async () => {
            const first = (await menu(watcher, service))[0];
            if (first === 'Pause') return true;
            if (first === 'Start') await clickItem(watcher, service, 'Start');
            await sleep(1000);
            return (await menu(watcher, service))[0] === 'Pause';
        }, 60000, 'the focus session to run');

        const reference = await measure(service, seconds);
        run('xdotool', ['windowactivate', '--sync', browser.id]);
        const swatting = await measure(service, seconds);

        // A reply belongs to a swat when it was asked from a second before its overlay showed to
        // a second after it went.
        const inSwat = (r) => swatting.spans.some(([from, to]) => r.asked + r.ms >= from - 1000 &&
                                                                  r.asked <= to + 1000);
        const during = swatting.replies.filter(inSwat);
        const rows = [
            ['replies to a tray host', 'replies', 'longest ms', 'p99 ms', 'median ms'],
            summary('focus, nothing to swat (reference)', reference.replies),
            summary(`during swats (${swatting.spans.length} of them)`, during),
        ];
        console.log(table(rows));
        const longest = (replies) => Math.max(...replies.map((r) => r.ms));
        console.log(`longest during swats / longest in the reference: ${
            (longest(during) / longest(reference.replies)).toFixed(2)}`);
    } finally {
        for (const w of windows)
            w.stop();
        await quillory.stop();
        await watcher.stop();
        bus.kill();
        rmSync(browserDir, {recursive: true, force: true});
    }
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
