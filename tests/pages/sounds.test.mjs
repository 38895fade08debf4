// The cat's sounds and the keyboard-sound player on the cat page, with Web Audio watched: every
// context, node, start, stop and parameter call is recorded as the page makes it.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {after, describe, test} from 'node:test';

import {openCat, wt} from './catpage.mjs';
import {closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

const PLAYER =
    readFileSync(new URL('../../web/js/page/keyboard_player.js', import.meta.url), 'utf8');

// Records what the page asks of Web Audio and of media elements in `window.__audio`.
const SPY = `(() => {
    const log = window.__audio = {contexts: 0, calls: [], clips: 0};
    const note = (what, args, ctx) => log.calls.push({what, args: [...args], now: ctx ? ctx.currentTime : 0});
    const Base = window.AudioContext;
    window.AudioContext = class extends Base {
        constructor(...a) { super(...a); log.contexts++; }
        resume() { note('resume', [], this); return super.resume(); }
        suspend() { note('suspend', [], this); return super.suspend(); }
    };
    const label = (node, kind, params) => {
        for (const p of params) node[p].__label = kind + '.' + p;
        node.__kind = kind;
        return node;
    };
    const P = BaseAudioContext.prototype;
    const make = (name, kind, params) => {
        const orig = P[name];
        P[name] = function(...a) { note('create', [kind], this); return label(orig.apply(this, a), kind, params); };
    };
    make('createOscillator', 'osc', ['frequency']);
    make('createGain', 'gain', ['gain']);
    make('createBiquadFilter', 'filter', ['frequency', 'Q']);
    make('createBufferSource', 'source', ['playbackRate']);
    for (const m of ['setValueAtTime', 'linearRampToValueAtTime', 'exponentialRampToValueAtTime',
                     'cancelScheduledValues']) {
        const orig = AudioParam.prototype[m];
        AudioParam.prototype[m] = function(...a) {
            log.calls.push({what: m, param: this.__label, args: a});
            return orig.apply(this, a);
        };
    }
    // A sample source's start also says which of the keyboard player's samples it plays.
    const sample = (node) => node instanceof AudioBufferSourceNode && window.__kb ?
        {sample: window.__kb.bufs.indexOf(node.buffer)} : {};
    for (const [proto, m] of [[AudioScheduledSourceNode.prototype, 'start'],
                              [AudioScheduledSourceNode.prototype, 'stop'],
                              [AudioBufferSourceNode.prototype, 'start']]) {
        const orig = proto[m];
        proto[m] = function(...a) {
            log.calls.push({what: m, kind: this.__kind, args: a, now: this.context.currentTime,
                            ...(m === 'start' ? sample(this) : {})});
            return orig.apply(this, a);
        };
    }
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function() { log.clips++; return play.call(this); };
})();`;

function open(store = {}, withPlayer = false) {
    return openCat({store, probe: SPY + (withPlayer ? PLAYER : '')});
}

const audio = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.__audio)));
const sounds = (page, names) => page.evaluate((names) => {
    for (const [name, ...args] of names)
        __hooks.sounds[name](...args);
}, names);

describe('cat sounds', () => {
    test('with sound off nothing plays, no context is made and no click is asked for', async () => {
        const {page, close} = await open({'wt-settings': {sound: false}});
        try {
            await sounds(page, [
                ['audio'], ['chime'], ['meow', true], ['meow', false], ['purrStart'], ['hiss'],
                ['tick']
            ]);
            await wt(page, `swat('nono')`);
            await wt(page, `swat('hit')`);
            await wt(page, `key('KeyA')`);
            await page.clock.runFor(2000);
            const log = await audio(page);
            assert.equal(log.contexts, 0);
            assert.deepEqual(log.calls, []);
            assert.equal(log.clips, 0);
            assert.deepEqual(await posted(page, 'keyboardSound'), []);

            // The same calls with sound on do sound: the switch is what kept them quiet.
            await wt(page, `set('sound', true)`);
            await wt(page, `key('KeyA')`);
            await sounds(page, [['tick']]);
            await wt(page, `swat('nono')`);
            await page.clock.runFor(500);
            assert.equal((await posted(page, 'keyboardSound')).length, 1);
            const on = await audio(page);
            assert.equal(on.contexts, 1);
            assert.ok(on.calls.some((c) => c.what === 'start' && c.kind === 'osc'));
            // The clip plays once its bytes are fetched, which takes real time, not page time.
            await page.waitForFunction(() => window.__audio.clips > 0, null, {timeout: 10000});
            assert.equal((await audio(page)).clips, 1);
        } finally {
            await close();
        }
    });

    test('the long meow rises to 860 Hz at 0.245 s and falls to 430 Hz at 0.7 s', async () => {
        const {page, close} = await open();
        try {
            await sounds(page, [['meow', false]]);
            const {calls} = await audio(page);
            const start = calls.find((c) => c.what === 'start' && c.kind === 'osc');
            const t = start.args[0];
            const pitch = calls.filter((c) => c.param === 'osc.frequency')
                              .map((c) => [c.what, c.args[0], +(c.args[1] - t).toFixed(6)]);
            assert.deepEqual(pitch, [
                ['setValueAtTime', 520, 0],
                ['linearRampToValueAtTime', 860, 0.245],
                ['linearRampToValueAtTime', 430, 0.7],
            ]);
            const stop = calls.find((c) => c.what === 'stop' && c.kind === 'osc');
            assert.equal(+(stop.args[0] - t).toFixed(6), 0.75);
        } finally {
            await close();
        }
    });

    test('switching sound off mid-pat fades the purr over 0.3 s and stops it', async () => {
        const {page, close} = await open();
        try {
            await sounds(page, [['purrStart']]);
            let log = await audio(page);
            assert.deepEqual(log.calls.filter((c) => c.what === 'start').map((c) => c.kind),
                             ['source', 'osc']);
            const before = log.calls.length;
            await wt(page, `set('sound', false)`);
            log = await audio(page);
            const fade = log.calls.slice(before).filter((c) => c.param === 'gain.gain');
            assert.deepEqual(
                fade.map((c) => c.what),
                ['cancelScheduledValues', 'setValueAtTime', 'linearRampToValueAtTime']);
            const now = fade[0].args[0];
            assert.equal(fade[2].args[0], 0);
            assert.equal(+(fade[2].args[1] - now).toFixed(6), 0.3);
            assert.equal(log.calls.filter((c) => c.what === 'stop').length, 0);
            await page.clock.runFor(400);
            log = await audio(page);
            assert.deepEqual(log.calls.filter((c) => c.what === 'stop').map((c) => c.kind),
                             ['source', 'osc']);
        } finally {
            await close();
        }
    });

    test('a pat that starts while a purr fades starts a new purr at once', async () => {
        const {page, close} = await open();
        try {
            await sounds(page, [['purrStart'], ['purrStop'], ['purrStart']]);
            const {calls} = await audio(page);
            assert.equal(calls.filter((c) => c.what === 'start' && c.kind === 'source').length, 2);
        } finally {
            await close();
        }
    });

    test('the context is made at the first sound and suspended once quiet, with no timer left',
         async () => {
             const {page, close} = await open();
             try {
                 await page.clock.runFor(10000);
                 assert.equal((await audio(page)).contexts, 0, 'an idle page makes no context');
                 await sounds(page, [['chime']]);
                 await page.clock.runFor(1000);
                 let log = await audio(page);
                 assert.equal(log.contexts, 1);
                 assert.ok(!log.calls.some((c) => c.what === 'suspend'));
                 await page.clock.runFor(5000);
                 log = await audio(page);
                 assert.equal(log.calls.filter((c) => c.what === 'suspend').length, 1);
                 // The next sound wakes the same context.
                 await page.waitForFunction(() =>
                                                window.__pageAudio.context().state === 'suspended');
                 await sounds(page, [['tick']]);
                 log = await audio(page);
                 assert.equal(log.contexts, 1);
                 const suspendAt = log.calls.findIndex((c) => c.what === 'suspend');
                 assert.ok(log.calls.slice(suspendAt).some((c) => c.what === 'resume'));
                 // While a purr runs the context stays up, however long.
                 await sounds(page, [['purrStart']]);
                 await page.clock.runFor(60000);
                 log = await audio(page);
                 assert.equal(log.calls.filter((c) => c.what === 'suspend').length, 1);
             } finally {
                 await close();
             }
         });
});

describe('keyboard player', () => {
    // Plays `n` clicks and returns the indices of the samples that Web Audio was given, in order.
    const playMany = (page, n) => page.evaluate((n) => {
        const from = window.__audio.calls.length;
        for (let i = 0; i < n; i++)
            __kb.play();
        return window.__audio.calls.slice(from)
            .filter((c) => c.what === 'start' && c.kind === 'source')
            .map((c) => c.sample);
    }, n);

    test('a preset decodes its eight clicks and never plays one twice in a row', async () => {
        const {page, close} = await open({}, true);
        try {
            await page.evaluate(() => __kb.preset('classic'));
            assert.equal(await page.evaluate(() => __kb.bufs.length), 8);
            const order = await playMany(page, 60);
            assert.equal(order.length, 60);
            for (let i = 1; i < order.length; i++)
                assert.notEqual(order[i], order[i - 1], `click ${i}`);
            assert.deepEqual([...new Set(order)].sort(), [0, 1, 2, 3, 4, 5, 6, 7]);
            const rates =
                (await audio(page)).calls.filter((c) => c.what === 'start' && c.kind === 'source');
            assert.equal(rates.length, 60);
        } finally {
            await close();
        }
    });

    test('two samples alternate, one always plays, none plays nothing', async () => {
        const {page, close} = await open({}, true);
        try {
            const cases = [
                [['sounds/soft/1.wav', 'sounds/soft/2.wav'], [0, 1, 0, 1, 0]],
                [['sounds/deep/3.wav'], [0, 0, 0]],
                [['sounds/missing.wav', 'nono.mp3', 'sounds/index.json'], [0, 0]],
                [[], []],
            ];
            for (const [urls, want] of cases) {
                await page.evaluate((urls) => __kb.load(urls), urls);
                assert.deepEqual(await playMany(page, want.length || 3), want, urls.join());
            }
            await page.evaluate(() => __kb.preset('nonesuch'));
            assert.deepEqual(await playMany(page, 3), []);
            await page.evaluate(() => __kb.preset('crisp').then(() => __kb.off()));
            assert.deepEqual(await playMany(page, 3), []);
        } finally {
            await close();
        }
    });

    test('keys ask the host for a click only while the player holds one', async () => {
        const {page, close} = await open({}, true);
        try {
            await wt(page, `key('KeyA')`);
            assert.deepEqual(await posted(page, 'keyboardSound'), []);
            await page.evaluate(() => __kb.preset('classic'));
            await wt(page, `keys(['KeyS', 'KeyD'])`);
            assert.equal((await posted(page, 'keyboardSound')).length, 2);
            await page.evaluate(() => __kb.off());
            await wt(page, `key('KeyF')`);
            assert.equal((await posted(page, 'keyboardSound')).length, 2);
        } finally {
            await close();
        }
    });

    test('loading a set with sounds off leaves no running context behind', async () => {
        const {page, close} = await open({'wt-settings': {sound: false}}, true);
        try {
            await page.evaluate(() => __kb.preset('classic'));
            assert.equal(await page.evaluate(() => __kb.bufs.length), 8);
            await page.clock.runFor(5000);
            const log = await audio(page);
            assert.equal(log.contexts, 1);
            assert.equal(log.calls.filter((c) => c.what === 'suspend').length, 1);
        } finally {
            await close();
        }
    });

    test('the player plays on the page context and keeps it awake while clicking', async () => {
        const {page, close} = await open({}, true);
        try {
            await page.evaluate(() => __kb.preset('classic'));
            assert.equal(await page.evaluate(() => __kb.ctx === __pageAudio.context()), true);
            await playMany(page, 1);
            await page.clock.runFor(3000);
            await playMany(page, 1);
            await page.clock.runFor(3000);
            let log = await audio(page);
            assert.equal(log.contexts, 1);
            assert.ok(!log.calls.some((c) => c.what === 'suspend'));
            await page.clock.runFor(2000);
            log = await audio(page);
            assert.equal(log.calls.filter((c) => c.what === 'suspend').length, 1);
        } finally {
            await close();
        }
    });
});
