// The desktop switch and the pages' ways to the host: the cat page's posted state, and the
// asking pages' calls that the host answers.

// Read through `globalThis` (the window on a page), so the modules under it load in node's tests.
export const DESKTOP = !!(globalThis.__WT_DESKTOP && globalThis.webkit?.messageHandlers?.wt);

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
