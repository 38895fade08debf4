// A desktop entry as the desktop reads it: its keys, and the program a launcher starts from its
// Exec line.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';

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
