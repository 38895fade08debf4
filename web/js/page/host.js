// The desktop switch and the pages' ways to the host: the cat page's posted state, and the
// asking pages' calls that the host answers.

// Read through `globalThis` (the window on a page), so the modules under it load in node's tests.
export const DESKTOP = !!(globalThis.__WT_DESKTOP && globalThis.webkit?.messageHandlers?.wt);

// Whether the host says the page is painted by a graphics card. The host tells the window's
// top-level page; a cat page in a frame of it (the tour's live cats) asks that page. A framing
// page of another origin cannot be asked, and the host never told it anything.
export function paintedByGpu() {
    let told = globalThis.__WT_PAINT;
    const framing = globalThis.parent;
    if (told === undefined && framing && framing !== globalThis) {
        try {
            told = framing.__WT_PAINT;
        } catch {
            // Another origin's page: painted as the host did not say, so in software.
        }
    }
    return told === 'gpu';
}

export function native(o) {
    if (!DESKTOP) return;
    try {
        globalThis.webkit.messageHandlers.wt.postMessage(o);
    } catch {
        // The host drops what it cannot take; the next change sends the state again.
    }
}

// A call the host answers through the returned promise; without a host it is refused the same
// way, so callers handle one failure path.
export function ask(cmd, arg) {
    try {
        return window.webkit.messageHandlers.native.postMessage({cmd, arg: arg ?? ''});
    } catch {
        return Promise.reject(new Error('no host'));
    }
}
