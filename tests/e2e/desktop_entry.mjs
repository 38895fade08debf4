// A desktop entry as the desktop reads it: its keys, and the program a launcher starts from its
// Exec line.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {chmodSync, existsSync, readFileSync, rmSync, writeFileSync} from 'node:fs';

// The keys of the [Desktop Entry] group.
export function desktopEntry(path) {
    const entry = {};
    let group = '';
    for (const line of readFileSync(path, 'utf8').split('\n')) {
        const header = line.match(/^\[(.*)\]$/);
        if (header) group = header[1];
        const pair = line.match(/^([A-Za-z0-9-]+)=(.*)$/);
        if (group === 'Desktop Entry' && pair) entry[pair[1]] = pair[2];
    }
    return entry;
}

// The program a launcher takes from an entry's Exec, read as GLib's launcher reads it: the value
// as a desktop-entry string, then split into arguments as its quoting rules have it.
export function launchedProgram(file) {
    const script = 'import sys\nfrom gi.repository import GLib\nentry = GLib.KeyFile()\n' +
                   'entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n' +
                   'value = entry.get_string("Desktop Entry", "Exec")\n' +
                   'print(GLib.shell_parse_argv(value)[1][0])';
    const out = spawnSync('/usr/bin/python3', ['-c', script, file], {encoding: 'utf8'});
    assert.equal(out.status, 0, out.stderr);
    return out.stdout.replace(/\n$/, '');
}

// One case of the table of program paths and their Exec values (tests/exec_cases.tsv), which the
// login entry's unit test reads too: the folder's name as bytes, and the Exec value's start (null
// when no entry can carry the path).
export function execCases() {
    const table = readFileSync(new URL('../exec_cases.tsv', import.meta.url), 'utf8');
    const cases = table.split('\n').filter((line) => line && !line.startsWith('#')).map((line) => {
        const [name, exec] = line.split('\t');
        assert.ok(exec !== undefined, line);
        return {line, folder: folderBytes(name), exec: exec === '-' ? null : exec};
    });
    assert.ok(cases.length >= 20);
    return cases;
}

// A folder's name as the table writes it: \\, \t, \n, \r and \xHH stand for their bytes.
function folderBytes(name) {
    const bytes = [];
    for (let i = 0; i < name.length; i++) {
        if (name[i] !== '\\' || i + 1 === name.length) {
            bytes.push(...Buffer.from(name[i]));
            continue;
        }
        const next = name[++i];
        const escaped = {n: 0x0a, t: 0x09, r: 0x0d}[next];
        if (escaped !== undefined) {
            bytes.push(escaped);
        } else if (next === 'x') {
            bytes.push(parseInt(name.slice(i + 1, i + 3), 16));
            i += 2;
        } else {
            bytes.push(...Buffer.from(next));
        }
    }
    return Buffer.from(bytes);
}

// A case's Exec value with the test's folder around the named one (`top`) and the program's path
// inside it (`rest`) filled in; both must be plain, as the table's values are written for them.
export function execValue(c, top, rest) {
    for (const part of [top, rest])
        assert.match(part, /^[A-Za-z0-9/._+-]+$/);
    return c.exec.replace('{top}', top).replace('{rest}', rest);
}

// Starts the entry as GLib's launcher does, with a stand-in in the program's place that records
// its arguments, and gives the arguments it received, $0 first. GLib refusing the entry fails.
export async function launchedArgv(file, program) {
    const record = `${program}.record`;
    rmSync(record, {force: true});
    writeFileSync(program,
                  `#!/bin/sh\nprintf '%s\\0' "$0" "$@" > '${record.replaceAll("'", "'\\''")}'\n`);
    chmodSync(program, 0o755);
    const script = 'import sys\nfrom gi.repository import Gio\n' +
                   'info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n' +
                   'if info is None: sys.exit("GLib refused the entry")\n' +
                   'info.launch([], None)';
    const out = spawnSync('/usr/bin/python3', ['-c', script, file], {encoding: 'utf8'});
    assert.equal(out.status, 0, out.stderr);
    const deadline = Date.now() + 20000;
    // Written by one printf: whole once it ends in the last argument's terminator.
    while (!existsSync(record) || !readFileSync(record).toString().endsWith('\0')) {
        assert.ok(Date.now() < deadline, `${program} was not started`);
        await new Promise((done) => setTimeout(done, 20));
    }
    return readFileSync(record, 'utf8').split('\0').slice(0, -1);
}
