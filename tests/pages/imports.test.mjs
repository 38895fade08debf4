// The pages' modules import downward only: the static imports among the scripts under web/ form
// no circle. Read from the sources, without a page.
import assert from 'node:assert/strict';
import {readdirSync, readFileSync} from 'node:fs';
import {dirname, join, relative, resolve} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

const WEB = fileURLToPath(new URL('../../web/', import.meta.url));

// `import ... from '...'`, `export ... from '...'` and `import '...'`, over several lines too.
const IMPORT = /^\s*(?:import|export)\s+(?:[^'";]*?\s+from\s+)?['"]([^'"]+)['"]/gm;

function scripts(dir) {
    return readdirSync(dir, {withFileTypes: true}).flatMap((entry) => {
        const path = join(dir, entry.name);
        if (entry.isDirectory()) return scripts(path);
        return entry.name.endsWith('.js') ? [path] : [];
    });
}

// Module name (its path under `root`) to the names it imports.
function importGraph(root) {
    const graph = new Map();
    for (const file of scripts(root)) {
        const text = readFileSync(file, 'utf8');
        const imported = [...text.matchAll(IMPORT)]
                             .map((m) => m[1])
                             .filter((path) => path.startsWith('.'))
                             .map((path) => relative(root, resolve(dirname(file), path)));
        graph.set(relative(root, file), [...new Set(imported)]);
    }
    return graph;
}

// The graph's circles: each group of modules that reach one another (a module importing itself
// is a group of one), its names sorted.
function cycles(graph) {
    // Tarjan's strongly connected components.
    const index = new Map();
    const low = new Map();
    const stack = [];
    const onStack = new Set();
    const found = [];
    let next = 0;
    const visit = (v) => {
        index.set(v, next);
        low.set(v, next);
        next += 1;
        stack.push(v);
        onStack.add(v);
        for (const w of graph.get(v) ?? []) {
            if (!index.has(w)) {
                visit(w);
                low.set(v, Math.min(low.get(v), low.get(w)));
            } else if (onStack.has(w)) {
                low.set(v, Math.min(low.get(v), index.get(w)));
            }
        }
        if (low.get(v) !== index.get(v)) return;
        const group = [];
        let w;
        do {
            w = stack.pop();
            onStack.delete(w);
            group.push(w);
        } while (w !== v);
        if (group.length > 1 || (graph.get(v) ?? []).includes(v)) found.push(group.sort());
    };
    for (const v of graph.keys()) {
        if (!index.has(v)) visit(v);
    }
    return found;
}

test('circles are found in small graphs', () => {
    const g = (edges) => new Map(Object.entries(edges));
    const cases = [
        {edges: {a: ['b'], b: ['c'], c: []}, want: []},
        {edges: {a: ['b', 'c'], b: ['c'], c: []}, want: []},
        {edges: {a: ['b'], b: ['a']}, want: [['a', 'b']]},
        {edges: {a: ['a']}, want: [['a']]},
        {edges: {x: ['a'], a: ['b'], b: ['c'], c: ['a', 'd'], d: []}, want: [['a', 'b', 'c']]},
        {edges: {a: ['b'], b: ['a'], c: ['d'], d: ['c']}, want: [['a', 'b'], ['c', 'd']]},
    ];
    for (const c of cases)
        assert.deepEqual(cycles(g(c.edges)).sort(), c.want, JSON.stringify(c.edges));
});

test('imports are read from the sources', () => {
    const graph = importGraph(WEB);
    // Imports on one line and on several count, and so do other pages' shared helpers.
    assert.ok(graph.get('js/index.js').includes('js/page/timer.js'));
    assert.ok(graph.get('js/index.js').includes('js/cat/cat.js'));
    assert.ok(graph.get('js/sites/sites.js').includes('js/page/host.js'));
    for (const [name, imported] of graph) {
        for (const target of imported)
            assert.ok(graph.has(target), `${name} imports ${target}, which is not there`);
    }
});

test('no module imports itself, directly or round a circle',
     () => { assert.deepEqual(cycles(importGraph(WEB)), []); });
