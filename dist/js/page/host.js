// The desktop switch and the page's one way to the host.

export const DESKTOP = !!(window.__WT_DESKTOP && window.webkit?.messageHandlers?.wt);

export function native(o) {
    if (!DESKTOP) return;
    try {
        window.webkit.messageHandlers.wt.postMessage(o);
    } catch {
        // The host drops what it cannot take; the next change sends the state again.
    }
}
