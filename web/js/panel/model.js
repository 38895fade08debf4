// Reading the host's menu model: entries are found by the start of their labels, and a press
// answers with the entry's index path.

export function find(model, pre) {
    if (!Array.isArray(model)) return null;
    for (let i = 0; i < model.length; ++i) {
        const e = model[i];
        if (e && !e.sep && typeof e.t === 'string' && e.t && e.t.startsWith(pre))
            return {e, path: [i]};
    }
    return null;
}

export function pick(found, pre) {
    if (!found || !Array.isArray(found.e.sub)) return null;
    const inner = find(found.e.sub, pre);
    return inner ? {e: inner.e, path: [...found.path, ...inner.path]} : null;
}

// Each child of a submenu with its path.
export function children(found) {
    if (!found || !Array.isArray(found.e.sub)) return [];
    return found.e.sub.map((e, i) => ({e, path: [...found.path, i]}))
        .filter((c) => c.e && !c.e.sep);
}

export function esc(text) {
    return String(text)
        .replace(/&/g, '&amp;')
        .replace(/</g, '&lt;')
        .replace(/>/g, '&gt;')
        .replace(/"/g, '&quot;');
}

export function pathAttr(path) { return ` data-path="${path.join('.')}"`; }

// The status line "Mode · time · extra".
export function status(model) {
    const first =
        Array.isArray(model) && model[0] && typeof model[0].t === 'string' ? model[0].t : '';
    const [mode, time, extra] = first.split(' \u00b7 ');
    return {mode: mode || 'Focus', time: time || '', extra: extra || ''};
}
