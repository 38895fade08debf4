// A desktop's tray host for the end-to-end tests: sni_watcher.py owns the StatusNotifierWatcher
// name on the test's session bus, reads the item the program registers and clicks its menu.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';

import {catWindow, cleanup, freshConfigHome, seedSettings, startQuillory} from './desktop.mjs';

const WATCHER = fileURLToPath(new URL('./sni_watcher.py', import.meta.url));

// The watcher script: `request(op, fields)` answers one request; `events` collects what it reports,
// and `event(matches, ms, what)` resolves to the first that `matches` as soon as it comes.
export function startWatcher(args = []) {
    // Debian's own interpreter: it is the one with python3-gi.
    const proc =
        spawn('/usr/bin/python3', [WATCHER, ...args], {stdio: ['pipe', 'pipe', 'inherit']});
    const events = [];
    const waiting = new Set();
    const pending = new Map();
    let next = 1;
    createInterface({input: proc.stdout}).on('line', (line) => {
        const message = JSON.parse(line);
        if (message.event) {
            events.push(message);
            for (const w of waiting)
                w(message);
        } else if (pending.has(message.id)) {
            const {resolve, reject} = pending.get(message.id);
            pending.delete(message.id);
            if ('error' in message)
                reject(new Error(message.error));
            else
                resolve(message.value);
        }
    });
    proc.on('exit', (code) => {
        for (const {reject} of pending.values())
            reject(new Error(`the watcher ended (${code})`));
        pending.clear();
    });
    const request = (op, fields = {}) => new Promise((resolve, reject) => {
        if (proc.exitCode !== null) return reject(new Error('the watcher has ended'));
        const id = next++;
        pending.set(id, {resolve, reject});
        proc.stdin.write(JSON.stringify({...fields, id, op}) + '\n');
    });
    const stop = () => new Promise((resolve) => {
        if (proc.exitCode !== null)
            resolve();
        else {
            proc.on('exit', resolve);
            proc.kill();
        }
    });
    const event = (matches, ms, what) => new Promise((resolve, reject) => {
        const seen = events.find(matches);
        if (seen) return resolve(seen);
        const timer = setTimeout(() => {
            waiting.delete(check);
            reject(new Error(`timed out waiting for ${what}`));
        }, ms);
        const check = (e) => {
            if (!matches(e)) return;
            clearTimeout(timer);
            waiting.delete(check);
            resolve(e);
        };
        waiting.add(check);
    });
    return {proc, events, event, request, stop};
}

// The watcher owns the watcher's name on the bus.
export const watching = (watcher) =>
    watcher.event((e) => e.event === 'ready', 30000, 'the watcher');

export const registered = (watcher) =>
    watcher.event((e) => e.event === 'registered', 60000, 'the item to register');

// The menu's texts in order, '---' for a separator.
export async function menu(watcher, service) {
    const entries = await watcher.request('layout', {service});
    return entries.map((e) => (e.type === 'separator' ? '---' : e.label));
}

export async function clickItem(watcher, service, label) {
    const entries = await watcher.request('layout', {service});
    const entry = entries.find((e) => e.label === label);
    assert.ok(entry, `menu item ${label}`);
    await watcher.request('click', {service, item: entry.id});
}

export const tooltip = async (watcher, service) =>
    (await watcher.request('get', {service, prop: 'ToolTip'}))[2];

// The program with a tray host watching, started as at login (no settings panel), on settings.json
// made of `prefs`; resolves once its cat window shows.
export async function startCatWithTray(prefs = {}, args = [], env = {}) {
    const watcher = startWatcher();
    await watching(watcher);
    const home = freshConfigHome();
    seedSettings(home, prefs);
    const q = startQuillory({configHome: home, args: ['--autostart', ...args], env});
    const {service} = await registered(watcher);
    const id = await catWindow(30000);
    const stop = async () => {
        await q.stop();
        await watcher.stop();
        cleanup(home);
    };
    return {watcher, service, home, q, id, stop};
}
