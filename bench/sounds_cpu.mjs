// Sounds' CPU: the CPU time of Quillory's whole process tree during a running focus session while
// 10 keys a second arrive, with the Classic keyboard sound and without one, and while nothing
// happens with the Classic sound chosen and sounds on, against the same with sounds off.
//
//   node bench/sounds_cpu.mjs [BUILD_DIR] [--seconds N]     (BUILD_DIR defaults to build/; N = 30)
//
// Each case starts Quillory afresh as a returning user at login, with its sound output going to a
// PulseAudio server of the benchmark's own whose only output is a null sink (tests/e2e/pulse.mjs).
// A click on the desk clock starts a focus session (which also makes the page's audio context),
// and one on the empty desktop takes the keyboard focus off the cat window; after 15 s to settle,
// the user plus system CPU time of the process tree is taken over N s. The keys are typed on the
// X server's own keyboard device (tests/e2e/press_keys). Each row also says
// what the sink heard (its loudest sample over the last 2 s of the span) and how many of the
// program's streams were open on the sound server at the end of the span, and how many of them
// were corked (paused): a silent page should leave none running. The ratios at the end hold each
// sound against the same case without it.
import {sleep} from '../tests/e2e/desktop.mjs';
import {startPulse} from '../tests/e2e/pulse.mjs';

import {buildDir, onHeadlessDesktop, option, table, withDesktop} from './headless.mjs';
import {cpuOver} from './processes.mjs';
import {clickClock, startQuillory, typeFor} from './quillory_run.mjs';

const SETTLE_MS = 15000;
const KEYS_PER_SECOND = 10;

async function measure(build, pulse, {keyboard, sound, typing}, seconds) {
    const settings = {keyboard};
    if (!sound) settings.store = {'wt-settings': JSON.stringify({sound: false})};
    const quillory = await startQuillory(build, settings, {env: pulse.env});
    try {
        await sleep(3000);
        await clickClock(quillory.id);
        await sleep(SETTLE_MS);
        const typed = typing ? typeFor(build, KEYS_PER_SECOND, seconds + 4) : null;
        let heard = null;
        const used = await cpuOver(quillory.pid, async () => {
            await sleep((seconds - 2) * 1000);
            heard = (await pulse.record(async (mark) => {
                        mark();
                        await sleep(2000);
                    })).after.peak;
        });
        const streams = pulse.streams();
        await typed;
        return {...used, heard, streams};
    } finally {
        await quillory.stop();
    }
}

async function main() {
    const build = buildDir();
    const seconds = option('--seconds', 30);
    const pulse = await startPulse();
    const cases = [
        ['typing, no keyboard sound', {keyboard: null, sound: true, typing: true}],
        [
            'typing, Classic keyboard sound',
            {keyboard: 'builtin:classic', sound: true, typing: true}
        ],
        ['nothing happens, sounds off', {keyboard: 'builtin:classic', sound: false, typing: false}],
        [
            'nothing happens, Classic, sounds on',
            {keyboard: 'builtin:classic', sound: true, typing: false}
        ],
    ];
    const rows = [];
    const shares = [];
    try {
        for (const [label, c] of cases) {
            const m = await measure(build, pulse, c, seconds);
            shares.push(m.used.total / m.seconds);
            rows.push([
                label,
                m.used.host.toFixed(2),
                m.used.web.toFixed(2),
                m.used.total.toFixed(2),
                `${((100 * m.used.total) / m.seconds).toFixed(1)} %`,
                String(m.heard),
                `${m.streams.open} (${m.streams.corked} corked)`,
            ]);
        }
    } finally {
        pulse.stop();
    }
    console.log(`CPU seconds of Quillory's process tree over ${seconds} s of a running focus ` +
                `session (${KEYS_PER_SECOND} keys a second where it says typing):\n`);
    console.log(table([
        ['', 'host', 'web', 'total', 'of one core', 'loudest sample', 'sound streams'],
        ...rows,
    ]));
    // Each sound against the same work without it, measured in the same run.
    console.log(`\nratio of CPU, typing with the Classic sound to without: ${
        (shares[1] / shares[0]).toFixed(2)}; nothing happening, sounds on to off: ${
        (shares[3] / shares[2]).toFixed(2)}`);
}

if (onHeadlessDesktop(import.meta.url)) await withDesktop(main);
