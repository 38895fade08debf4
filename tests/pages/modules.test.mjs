// The page modules import downward only: no module reaches itself through its imports.
import assert from 'node:assert/strict';
import {readdirSync, readFileSync} from 'node:fs';
import {dirname, join, relative, resolve} from 'node:path';
import {test} from 'node:test';

import {WEB} from './harness.mjs';

const JS = join(WEB, 'js');
// Folders whose modules must form no circle, beside the module they are imported from.
const FOLDERS = ['cat'];

function importsOf(file) {
    const src = readFileSync(file, 'utf8');
    return [...src.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s+'(\.{1,2}\/[^']+)'/gm)].map(
        (m) => resolve(dirname(file), m[1]));
}

// Every circle of imports among `files`, each as the paths around it.
function circles(files) {
    const inside = new Set(files);
    const state = new Map();
    const found = [];
    const visit = (file, path) => {
        if (state.get(file) === 'done') return;
        if (state.get(file) === 'open') {
            found.push([...path.slice(path.indexOf(file)), file]);
            return;
        }
        state.set(file, 'open');
        for (const next of importsOf(file))
            if (inside.has(next)) visit(next, [...path, file]);
        state.set(file, 'done');
    };
    for (const file of files)
        visit(file, []);
    return found;
}

test('the modules of each folder import one another without a circle', () => {
    for (const folder of FOLDERS) {
        const dir = join(JS, folder);
        const files = readdirSync(dir).filter((f) => f.endsWith('.js')).map((f) => join(dir, f));
        assert.ok(files.length > 1, folder);
        const named = circles(files).map((c) => c.map((f) => relative(JS, f)).join(' -> '));
        assert.deepEqual(named, [], folder);
    }
});
