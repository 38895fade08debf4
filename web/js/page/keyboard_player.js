// The keyboard-sound player `__kb`: the host puts this script into the cat window before the
// page's own, and tells the player what to hold (a preset or the user's own sample) and when to
// play one click. A plain script, not a module, so that it exists before the page does.
(() => {
    // The page's audio context with its quiet-time suspension, once the cat's sounds have set it
    // up; on a page without them, a context of the player's own.
    let own = null;
    const output = () => window.__pageAudio || {
        context() {
            if (!own) {
                const Ctx = window.AudioContext || window.webkitAudioContext;
                try {
                    own = Ctx ? new Ctx() : null;
                } catch {
                    own = null;
                }
            }
            return own;
        },
        busy() { return this.context(); },
    };

    const kb = {
        bufs: [],
        last: -1,
        ctx: null,

        async load(urls) {
            kb.ctx ??= output().context();
            // A new context starts running: let it be suspended again once quiet.
            output().busy(0);
            const bufs = [];
            for (const url of urls) {
                try {
                    const res = await fetch(url);
                    if (!res.ok) continue;
                    const bytes = await res.arrayBuffer();
                    if (kb.ctx) bufs.push(await kb.ctx.decodeAudioData(bytes));
                } catch {
                    // a sample that cannot be fetched or decoded is left out
                }
            }
            kb.bufs = bufs;
            kb.last = -1;
        },

        async preset(id) {
            let list = [];
            try {
                const index = await (await fetch('sounds/index.json')).json();
                if (Object.hasOwn(index, id) && Array.isArray(index[id])) list = index[id];
            } catch {
                // no list: no samples
            }
            return kb.load(list);
        },

        off() { kb.bufs = []; },

        play() {
            const n = kb.bufs.length;
            if (!n || !kb.ctx) return;
            let i;
            if (n > 2) {
                do
                    i = Math.floor(Math.random() * n);
                while (i === kb.last);
            } else {
                i = (kb.last + 1) % n;
            }
            kb.last = i;
            const rate = 0.96 + Math.random() * 0.08;
            output().busy(kb.bufs[i].duration / rate);
            if (kb.ctx.state === 'suspended') kb.ctx.resume().catch(() => {});
            const src = kb.ctx.createBufferSource();
            src.buffer = kb.bufs[i];
            src.playbackRate.value = rate;
            src.connect(kb.ctx.destination);
            src.start();
        },
    };
    window.__kb = kb;
})();
