// A user types ten keys a second into another program: the cat window shows new frames at the
// cadence of the machine it runs on, read from the window's pixels. Painting in software the cat
// is drawn at least ten times a second while it types (busy frames every 95 ms), and not at the
// graphics card's thirty; with a graphics card about thirty times a second.
import assert from 'node:assert/strict';
import {execFile, spawn} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {promisify} from 'node:util';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    run,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
    webProcess,
} from './desktop.mjs';
import {pageDrawn} from './frames.mjs';

const BUILD = process.env.QUILLORY_BUILD_DIR || new URL('../../build', import.meta.url).pathname;
const PRESS_KEYS = process.env.QUILLORY_PRESS_KEYS || join(BUILD, 'tests/press_keys');
const PAINT_WATCH = join(BUILD, 'bench/paint_watch');
const KEYS_PER_SECOND = 10;
const COUNT_SECONDS = 5;
// New frames a second while typing: what the cadence draws, and the least a loaded machine must
// still show of it. Each frame of a typing cat changes its picture (paws, keys, caption); the
// clock beside it and the breathing add at most a few a second.
const CADENCE = {
    software: {drawn: 1000 / 95, least: 7, most: 16},
    gpu: {drawn: 30, least: 15, most: 40},
};

let other;

before(async () => {
    await startDesktop();
    other = spawn('xmessage', ['-geometry', '500x400+0+0', 'another program'], {stdio: 'ignore'});
    const id =
        await waitFor(() => run('xdotool', ['search', '--onlyvisible', '--name', '^xmessage$'])
                                .trim()
                                .split('\n')[0],
                      10000, 'the other program');
    run('xdotool', ['windowactivate', '--sync', id]); // keys go to the other program
});

after(() => {
    if (other) other.kill();
    stopDesktop();
});

// How the program's pages are painted, as its web process was told at start.
function cadenceOf(pid) {
    const env = readFileSync(`/proc/${webProcess(pid)}/environ`, 'utf8').split('\0');
    const cpu = env.find((e) => e.startsWith('WEBKIT_SKIA_ENABLE_CPU_RENDERING='));
    return cpu && !/=(0)?$/.test(cpu) ? 'software' : 'gpu';
}

test('typing ten keys a second, the cat window shows frames at its cadence', async (t) => {
    const home = freshConfigHome();
    seedSettings(home, {});
    const q = startQuillory({configHome: home, args: ['--autostart']});
    try {
        const id = await catWindow(30000, {alone: false});
        await pageDrawn(id);
        run('xdotool', ['mousemove', '250', '200']); // over the other program, then at rest
        const paint = await waitFor(() => webProcess(q.proc.pid) && cadenceOf(q.proc.pid), 20000,
                                    'the web process');
        const typist = spawn(PRESS_KEYS, [String(KEYS_PER_SECOND), String(COUNT_SECONDS + 3)],
                             {stdio: 'ignore'});
        const typed = new Promise((resolve) => typist.on('exit', resolve));
        await sleep(1000); // the typing under way
        const {stdout} = await promisify(execFile)(PAINT_WATCH, [
            'Quillory', '0', '--count', String(COUNT_SECONDS), '--width', '240', '--timeout', '60'
        ]);
        await typed;
        const frames = Number(stdout.match(/^frames (\d+)/m)[1]);
        const perSecond = frames / COUNT_SECONDS;
        const {least, most, drawn} = CADENCE[paint];
        t.diagnostic(`${paint} painting: ${frames} new frames in ${COUNT_SECONDS} s (${
            perSecond.toFixed(1)} a second; the cadence draws ${drawn.toFixed(1)})`);
        assert.ok(perSecond >= least, `${perSecond} new frames a second, fewer than ${least}`);
        assert.ok(perSecond <= most, `${perSecond} new frames a second, more than ${most}`);
    } finally {
        await q.stop();
        cleanup(home);
    }
});
