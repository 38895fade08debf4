// Runs first in every window's top-level page: gives pages the message handlers they are written
// against. The native handler is captured before window.webkit is replaced, so pages only ever
// see the four handlers below; `__invoke` stays reachable for the host's own page calls.
(() => {
    const host =
        window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillory;
    const call = (cmd, args) => {
        let sent;
        try {
            sent = host.postMessage(JSON.stringify({cmd, args}));
        } catch (e) {
            return Promise.reject(String(e && e.message || e));
        }
        return Promise.resolve(sent).then((answer) => JSON.parse(answer),
                                          (e) => { throw String(e && e.message || e); });
    };
    const fire = (name) => ({postMessage(value) { call(name, {msg: value}).catch(() => {}); }});
    Object.defineProperty(window, '__invoke', {value: call});
    window.webkit = {
        messageHandlers: {
            wt: fire('wt'),
            panel: fire('panel'),
            walk: fire('walk'),
            native: {
                postMessage: (o) => call('native', {cmd: String(o.cmd), arg: String(o.arg ?? '')})
            },
        },
    };
    // Module and deferred scripts have run by now, and with them the page's start, which makes its
    // page object (WT, PANEL, WALK): the host's calls, held until this word, may come.
    document.addEventListener('DOMContentLoaded', () => {
        call('page_ready', {}).catch(() => {});
        const style = document.createElement('style');
        style.textContent =
            '[data-page="access"]{display:none!important}' +
            (navigator.userAgent.includes('Windows')
                 ? 'html,body{font-family:"Segoe UI Variable Text","Segoe UI",system-ui,sans-serif}'
                 : '');
        document.head.appendChild(style);
    });
})();
