// The cat's sounds, one object so that every caller plays through the same set. All but the
// recorded "no no" are synthesised on the page's one audio context, made at the first sound and
// suspended again once nothing has played for a while, so a quiet cat keeps no audio device busy
// and no audio thread running.

import {needs} from './needs.js';

// After the last sound ends, the context stays up this long for the next one.
export const QUIET_MS = 4000;
const CLIP = 'nono.mp3';

let ctx = null;
let busyUntil = 0; // Date.now() at which the last scheduled sound has ended
let quietTimer = 0;
let purr = null; // {noise, wobble, out} while a purr runs
let clip = null; // the promise of the clip's media element

// The page's audio context, made on first use whatever the sound switch says (the keyboard
// player shares it); nothing when the engine cannot make one.
function context() {
    if (!ctx) {
        const Ctx = window.AudioContext || window.webkitAudioContext;
        try {
            ctx = Ctx ? new Ctx() : null;
        } catch {
            ctx = null; // the next sound tries again
        }
    }
    return ctx;
}

function suspendWhenQuiet() {
    quietTimer = 0;
    if (!ctx || purr) return;
    const wait = busyUntil + QUIET_MS - Date.now();
    if (wait > 0) {
        quietTimer = setTimeout(suspendWhenQuiet, wait);
        return;
    }
    if (ctx.state === 'running') ctx.suspend().catch(() => {});
}

// Something plays for `seconds` from now: the context runs, and is suspended once it has been
// quiet for QUIET_MS. One timer at most, and none once the context is suspended.
function busy(seconds) {
    const c = context();
    if (!c) return null;
    if (c.state === 'suspended') c.resume().catch(() => {});
    busyUntil = Math.max(busyUntil, Date.now() + seconds * 1000);
    if (!quietTimer) quietTimer = setTimeout(suspendWhenQuiet, busyUntil + QUIET_MS - Date.now());
    return c;
}

// The context for a sound that lasts `seconds`, or nothing while sounds are off.
function soundFor(seconds) { return needs().soundOn() ? busy(seconds) : null; }

function noise(c, seconds) {
    const buf = c.createBuffer(1, Math.round(seconds * c.sampleRate), c.sampleRate);
    const data = buf.getChannelData(0);
    for (let i = 0; i < data.length; i++)
        data[i] = Math.random() * 2 - 1;
    const src = c.createBufferSource();
    src.buffer = buf;
    return src;
}

function filter(c, type, freq) {
    const f = c.createBiquadFilter();
    f.type = type;
    f.frequency.value = freq;
    return f;
}

function chain(...nodes) {
    for (let i = 1; i < nodes.length; i++)
        nodes[i - 1].connect(nodes[i]);
    return nodes[0];
}

// The recorded clip plays from its bytes: a media element cannot load the program's own scheme.
function clipElement() {
    clip ??= fetch(CLIP)
                 .then((r) => {
                     if (!r.ok) throw new Error(`${CLIP}: ${r.status}`);
                     return r.blob();
                 })
                 .then((blob) => {
                     const el = new Audio();
                     el.preload = 'auto';
                     el.volume = 0.8;
                     el.src = URL.createObjectURL(blob);
                     return el;
                 })
                 .catch((e) => {
                     clip = null; // the next call tries again
                     throw e;
                 });
    return clip;
}

export const sounds = {
    // The context, resumed, or nothing when sounds are off or no context can be made.
    audio() { return soundFor(0);},

    chime() {
        const c = soundFor(1.4);
        if (!c) return;
        const t = c.currentTime;
        [784, 988, 1175].forEach((hz, i) => {
            const at = t + 0.16 * i;
            const osc = c.createOscillator();
            osc.type = 'sine';
            osc.frequency.value = hz;
            const g = c.createGain();
            g.gain.setValueAtTime(0, at);
            g.gain.linearRampToValueAtTime(0.18, at + 0.02);
            g.gain.exponentialRampToValueAtTime(0.001, at + 0.9);
            chain(osc, g, c.destination);
            osc.start(at);
            osc.stop(at + 1);
        });
    },

    meow(short) {
        const L = short ? 0.28 : 0.7;
        const c = soundFor(L + 0.05);
        if (!c) return;
        const t = c.currentTime;
        const osc = c.createOscillator();
        osc.type = 'sawtooth';
        const [from, top, end] = short ? [620, 820, 700] : [520, 860, 430];
        osc.frequency.setValueAtTime(from, t);
        osc.frequency.linearRampToValueAtTime(top, t + 0.35 * L);
        osc.frequency.linearRampToValueAtTime(end, t + L);
        const band = filter(c, 'bandpass', 900);
        band.Q.value = 2.2;
        band.frequency.setValueAtTime(900, t);
        band.frequency.linearRampToValueAtTime(1700, t + 0.4 * L);
        band.frequency.linearRampToValueAtTime(1000, t + L);
        const g = c.createGain();
        g.gain.setValueAtTime(0, t);
        g.gain.linearRampToValueAtTime(0.22, t + 0.05);
        g.gain.setValueAtTime(0.22, t + 0.6 * L);
        g.gain.exponentialRampToValueAtTime(0.001, t + L);
        chain(osc, band, g, c.destination);
        osc.start(t);
        osc.stop(t + L + 0.05);
    },

    purrStart() {
        if (purr) return;
        const c = soundFor(0);
        if (!c) return;
        const t = c.currentTime;
        const src = noise(c, 2);
        src.loop = true;
        const amp = c.createGain();
        amp.gain.value = 0.5;
        const wobble = c.createOscillator();
        wobble.type = 'sine';
        wobble.frequency.value = 23;
        const depth = c.createGain();
        depth.gain.value = 0.5;
        chain(wobble, depth).connect(amp.gain);
        const out = c.createGain();
        out.gain.setValueAtTime(0, t);
        out.gain.linearRampToValueAtTime(0.55, t + 0.25);
        chain(src, filter(c, 'lowpass', 260), amp, out, c.destination);
        src.start(t);
        wobble.start(t);
        purr = {noise: src, wobble, out};
    },

    // Also while sounds are off: switching them off fades a running purr.
    purrStop() {
        if (!purr || !ctx) return;
        const {noise: src, wobble, out} = purr;
        purr = null;
        const t = ctx.currentTime;
        out.gain.cancelScheduledValues(t);
        out.gain.setValueAtTime(out.gain.value, t);
        out.gain.linearRampToValueAtTime(0, t + 0.3);
        busy(0.4);
        setTimeout(() => {
            for (const node of [src, wobble]) {
                try {
                    node.stop();
                } catch {
                    // already stopped
                }
            }
        }, 400);
    },

    hiss() {
        const c = soundFor(0.5);
        if (!c) return;
        const t = c.currentTime;
        const src = noise(c, 0.5);
        const g = c.createGain();
        g.gain.setValueAtTime(0, t);
        g.gain.linearRampToValueAtTime(0.16, t + 0.04);
        g.gain.exponentialRampToValueAtTime(0.001, t + 0.45);
        chain(src, filter(c, 'highpass', 2600), g, c.destination);
        src.start(t);
        src.stop(t + 0.5);
    },

    tick() {
        const c = soundFor(0.04);
        if (!c) return;
        const t = c.currentTime;
        const osc = c.createOscillator();
        osc.type = 'square';
        osc.frequency.value = 1800;
        const g = c.createGain();
        g.gain.setValueAtTime(0.05, t);
        g.gain.exponentialRampToValueAtTime(0.0001, t + 0.03);
        chain(osc, g, c.destination);
        osc.start(t);
        osc.stop(t + 0.04);
    },

    // The recorded clip, from its start; its callers check the sound switch.
    noNo() {
        clipElement()
            .then((el) => {
                el.currentTime = 0;
                return el.play();
            })
            .catch(() => {});
    },
};

// The keyboard player in the cat window plays on the same context and keeps it awake the same
// way; it finds these once the page's scripts have run.
window.__pageAudio = Object.freeze({context, busy});
