// The guard's cost: what one look at the desktop takes, what the watch costs the program during a
// focus session, and what accessibility costs the browser it reads.
//
//   node bench/guard.mjs [BUILD_DIR] [--seconds N]     (BUILD_DIR defaults to build/; N = 30)
//
// A local web server serves a harmless page that Chromium shows under a made-up host name, so
// the guard looks at it at every poll and never acts.
// 1. Chromium alone, its accessibility off and then on (the session's accessibility switched on
//    and --force-renderer-accessibility): CPU of its process tree over N s and its PSS.
// 2. Quillory in a running focus session with Chromium (accessibility on) in front: CPU of
//    Quillory's tree and of Chromium's over N s, with the guard on and then off (swat_on false).
// 3. With the guard on: bench/guard_poll makes 50 looks as the watch makes them (the foreground
//    window alone, and with the address bar) and prints their wall times against the 400 ms
//    between polls.
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {
    run,
    setAccessibility,
    sleep,
    startAccessibilityBus,
    windowOfClass
} from '../tests/e2e/desktop.mjs';

import {buildDir, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {cpuSeconds, killTree, processTree, pssKiB} from './processes.mjs';
import {clickClock, startQuillory} from './quillory_run.mjs';

const SETTLE_MS = 10000;

function treeCpu(root) {
    return processTree(root).reduce((sum, {pid}) => sum + cpuSeconds(pid), 0);
}

function treePss(root) {
    return processTree(root).reduce((sum, {pid}) => sum + pssKiB(pid), 0) / 1024;
}

async function startChromium(url, accessibility) {
    setAccessibility(accessibility);
    const profile = mkdtempSync(join(tmpdir(), 'quillory-bench-chromium-'));
    const proc = spawn(
        '/usr/bin/chromium',
        [
            '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            ...(accessibility ? ['--force-renderer-accessibility'] : []),
            `--user-data-dir=${profile}`, `--host-resolver-rules=MAP harmless.test ${url.host}`,
            `http://harmless.test/notes.html`
        ],
        {stdio: 'ignore', detached: true});
    const id = await windowOfClass('chromium', 60000, 'chromium\'s window');
    return {
        pid: proc.pid,
        activate: () => run('xdotool', ['windowactivate', '--sync', id]),
        stop: async () => {
            killTree(proc.pid);
            await sleep(1000);
            rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
        },
    };
}

async function cpuShare(roots, seconds) {
    const before = roots.map(treeCpu);
    await sleep(seconds * 1000);
    return roots.map((root, i) => (treeCpu(root) - before[i]) / seconds);
}

async function startGuarded(build, guardOn) {
    const quillory = await startQuillory(build, {swat_on: guardOn, sites: ['distracting.test']},
                                         {timeout: 60000});
    await sleep(5000);
    await clickClock(quillory.id);
    return quillory;
}

const pct = (share) => `${(share * 100).toFixed(1)} %`;

async function main() {
    const build = buildDir();
    const seconds = option('--seconds', 30);
    const server = createServer((_, res) => {
        res.writeHead(200, {'content-type': 'text/html'});
        res.end('<!doctype html><title>Notes</title><p>Nothing to see.');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = new URL(`http://127.0.0.1:${server.address().port}`);
    const bus = await startAccessibilityBus();
    try {
        const browserRows = [['Chromium alone', 'CPU', 'PSS MiB']];
        for (const on of [false, true]) {
            const browser = await startChromium(url, on);
            await sleep(SETTLE_MS);
            const [share] = await cpuShare([browser.pid], seconds);
            browserRows.push([
                `accessibility ${on ? 'on' : 'off'}`, pct(share), treePss(browser.pid).toFixed(0)
            ]);
            await browser.stop();
        }
        console.log(table(browserRows));
        console.log();

        const runRows = [['focus session, Chromium in front', 'Quillory CPU', 'Chromium CPU']];
        let polls = null;
        for (const guardOn of [true, false]) {
            const browser = await startChromium(url, true);
            const quillory = await startGuarded(build, guardOn);
            await sleep(2000);
            browser.activate();
            await sleep(SETTLE_MS);
            const [mine, theirs] = await cpuShare([quillory.pid, browser.pid], seconds);
            runRows.push([`guard ${guardOn ? 'on' : 'off'}`, pct(mine), pct(theirs)]);
            if (guardOn)
                polls = JSON.parse(execFileSync(join(build, 'bench/guard_poll'), ['50'],
                                                {encoding: 'utf8', timeout: 120000}));
            await quillory.stop();
            await browser.stop();
        }
        console.log(table(runRows));
        console.log();
        const row = (name, t) => [name, t.median.toFixed(1), t.p90.toFixed(1), t.max.toFixed(1),
                                  `${(t.median / polls.budget_ms * 100).toFixed(1)} %`];
        console.log(table([
            ['one look (ms)', 'median', 'p90', 'max', 'of 400 ms'],
            row('foreground window', polls.foreground_ms),
            row('foreground + address bar', polls.poll_ms),
        ]));
        console.log(`addresses read: ${polls.addresses_read} of ${polls.polls}`);
    } finally {
        server.close();
        bus.kill();
    }
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
