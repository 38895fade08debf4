// Soak: memory over many focus and break cycles, so that a day of sessions keeps the memory of the
// first hour.
//
//   node bench/soak.mjs [BUILD_DIR] [--cycles N] [--no-typing]
//
// (BUILD_DIR defaults to build/; N = 20; --no-typing leaves the focus sessions alone too, to tell
// what the breaks keep from what the keys keep.)
//
// Quillory starts as a returning user at login with one-minute focus sessions and one-minute
// breaks (a long one every fourth), the break across the screen, and the next session starting on
// its own. A click on the desk clock starts the first session, and one on the empty desktop takes
// the keyboard focus off the cat window. During each focus session tests/e2e/press_keys types 10
// keys a second on the X server's own keyboard device, as into another window; the breaks
// are left alone. 5 s after each break ends (the window back in its place) it prints the memory
// (PSS) of the web process, the host and the whole tree; at the end, the growth from cycle 5 to
// the last one.
import {geometry, sleep, waitFor} from '../tests/e2e/desktop.mjs';
import {drawn} from '../tests/e2e/frames.mjs';

import {buildDir, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {memory} from './processes.mjs';
import {clickClock, startQuillory, typeFor} from './quillory_run.mjs';

const KEYS_PER_SECOND = 10;
const TYPING_SECONDS = 50;
const AFTER_BREAK_MS = 5000;
const PHASE_MS = 150000; // a one-minute phase, with room for a busy machine
const FROM_CYCLE = 5;

const mib = (kib) => (kib / 1024).toFixed(1);
const growth = (from, to) => `${((100 * (to - from)) / from).toFixed(1)} %`;

async function main() {
    const build = buildDir();
    const cycles = Math.max(1, option('--cycles', 20));
    const typing = !process.argv.includes('--no-typing');
    const prefs = {focus: 1, short: 1, long: 1, every: 4, takeover: true, auto: true};
    const quillory = await startQuillory(build, {store: {'wt-settings': JSON.stringify(prefs)}});
    const {id} = quillory;
    const rows = [['cycle', 'web PSS MiB', 'host PSS MiB', 'tree PSS MiB', 'web own MiB']];
    const seen = [];
    try {
        // Until the page has drawn itself, its script has not started and a click is lost.
        await waitFor(() => drawn(id), 60000, 'the page drawn');
        await sleep(5000);
        const start = memory(quillory.pid);
        console.log(`at start: web ${mib(start.pss.web)} MiB, host ${mib(start.pss.host)} MiB, ` +
                    `tree ${mib(start.pss.total)} MiB`);
        await clickClock(id);
        for (let cycle = 1; cycle <= cycles; cycle++) {
            const typed = typing ? typeFor(build, KEYS_PER_SECOND, TYPING_SECONDS) : null;
            await waitFor(() => geometry(id).width > 240, PHASE_MS, `break ${cycle}`);
            await typed;
            await waitFor(() => geometry(id).width === 240, PHASE_MS, `the end of break ${cycle}`);
            await sleep(AFTER_BREAK_MS);
            const m = memory(quillory.pid);
            seen.push(m);
            rows.push(
                [String(cycle), mib(m.pss.web), mib(m.pss.host), mib(m.pss.total), mib(m.own.web)]);
            console.log(`cycle ${cycle}: web ${mib(m.pss.web)} MiB, host ${
                mib(m.pss.host)} MiB, tree ${mib(m.pss.total)} MiB`);
        }
    } finally {
        await quillory.stop();
    }
    const keys = typing ? `with ${KEYS_PER_SECOND} keys a second` : 'without keys';
    console.log(`\nMemory (PSS) ${AFTER_BREAK_MS / 1000} s after each break, one-minute focus ` +
                `sessions ${keys} and one-minute breaks:\n`);
    console.log(table(rows));
    // Short runs for trying things out compare with their first cycle.
    const first = seen.length > FROM_CYCLE ? FROM_CYCLE : 1;
    const from = seen[first - 1];
    const to = seen[seen.length - 1];
    console.log(`\ngrowth from cycle ${first} to cycle ${seen.length}: web ${
        growth(from.pss.web, to.pss.web)}, host ${growth(from.pss.host, to.pss.host)}, tree ${
        growth(from.pss.total, to.pss.total)}; the web process's own memory ${
        growth(from.own.web, to.own.web)} (PSS of shared libraries moves with what else runs)`);
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
