// A program's whole process tree as /proc shows it, with each process's memory (PSS) and CPU time.
import {readdirSync, readFileSync} from 'node:fs';

const CLOCK_TICKS = 100; // USER_HZ on Linux

// Fields of /proc/PID/stat after the command name, which may itself hold spaces and brackets.
function statFields(pid) {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const close = text.lastIndexOf(')');
    return {comm: text.slice(text.indexOf('(') + 1, close), rest: text.slice(close + 2).split(' ')};
}

// The process and every live descendant, as [{pid, name}].
export function processTree(root) {
    const parents = new Map();
    const names = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const {comm, rest} = statFields(entry);
            parents.set(Number(entry), Number(rest[1]));
            names.set(Number(entry), comm);
        } catch {
            // gone meanwhile
        }
    }
    const tree = [];
    const pending = [root];
    while (pending.length) {
        const pid = pending.pop();
        if (!names.has(pid)) continue;
        tree.push({pid, name: names.get(pid)});
        for (const [child, parent] of parents)
            if (parent === pid) pending.push(child);
    }
    return tree;
}

function rollup(pid, fields) {
    try {
        const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
        const kib = (field) =>
            Number(text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
        return fields.reduce((sum, field) => sum + kib(field), 0);
    } catch {
        return 0;
    }
}

// Proportional set size in KiB (shared pages split among their sharers), 0 once gone.
export const pssKiB = (pid) => rollup(pid, ['Pss']);

// The part of the PSS that is the program's own memory rather than mapped files (libraries,
// fonts): its share of them depends on how many other processes on the machine map the same files.
export const ownPssKiB = (pid) => rollup(pid, ['Pss_Anon', 'Pss_Shmem']);

// User plus system CPU seconds used so far, or 0 for a process that is gone.
export function cpuSeconds(pid) {
    try {
        const {rest} = statFields(pid);
        return (Number(rest[11]) + Number(rest[12])) / CLOCK_TICKS; // utime, stime
    } catch {
        return 0;
    }
}

// Sums `measure` over the tree by process kind: the host, its web and network processes, other.
export function byKind(tree, measure, hostName) {
    const sums = {host: 0, web: 0, network: 0, other: 0, total: 0};
    for (const {pid, name} of tree) {
        const value = measure(pid);
        const kind = name === hostName                    ? 'host'
                     : name.startsWith('WebKitWebProces') ? 'web'
                     : name.startsWith('WebKitNetworkPr') ? 'network'
                                                          : 'other';
        sums[kind] += value;
        sums.total += value;
    }
    return sums;
}

// How many of the tree's processes are WebKit web processes (their names cut to 15 characters).
export function webProcessCount(tree) {
    return tree.filter((p) => p.name.startsWith('WebKitWebProces')).length;
}

// The memory of the tree under `root` by process kind, as PSS (`pss`) and its own part (`own`),
// and how many web processes it holds.
export function memory(root, hostName = 'quillory') {
    const tree = processTree(root);
    return {
        pss: byKind(tree, pssKiB, hostName),
        own: byKind(tree, ownPssKiB, hostName),
        webProcesses: webProcessCount(tree),
    };
}

// Ends the whole tree, children first, by process id.
export function killTree(root) {
    for (const {pid} of processTree(root).reverse()) {
        try {
            process.kill(pid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
}

// The desktop the benchmark runs on: its X server (the Xvfb of $DISPLAY) and its compositor
// (the xcompmgr this process started), as {xvfb, compositor} process ids, 0 when not found.
export function desktopServers() {
    const display = (process.env.DISPLAY ?? '').replace(/\.\d+$/, '');
    const found = {xvfb: 0, compositor: 0};
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const {comm, rest} = statFields(entry);
            if (comm === 'xcompmgr' && Number(rest[1]) === process.pid) found.compositor = +entry;
            if (comm === 'Xvfb' && display &&
                readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').includes(display))
                found.xvfb = +entry;
        } catch {
            // gone meanwhile
        }
    }
    return found;
}

// CPU seconds by process kind used by the tree while `during` runs, and apart from it the X
// server's and the compositor's (`servers`), which draw what the tree shows.
export async function cpuOver(root, during, hostName = 'quillory') {
    const before = new Map(processTree(root).map(({pid}) => [pid, cpuSeconds(pid)]));
    const servers = desktopServers();
    const serversBefore = {
        xvfb: cpuSeconds(servers.xvfb),
        compositor: cpuSeconds(servers.compositor)
    };
    const started = process.hrtime.bigint();
    await during();
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    const used =
        byKind(processTree(root), (pid) => cpuSeconds(pid) - (before.get(pid) ?? 0), hostName);
    used.servers = {
        xvfb: cpuSeconds(servers.xvfb) - serversBefore.xvfb,
        compositor: cpuSeconds(servers.compositor) - serversBefore.compositor,
    };
    return {used, seconds};
}
