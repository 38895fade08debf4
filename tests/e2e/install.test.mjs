// What `cmake --install` puts on a machine, staged under DESTDIR: the program, its desktop entry,
// its icons and its AppStream metainfo, each valid as the desktop's own tools read them; the
// windows of the installed program carry the class its desktop entry names; --help and --version
// answer at once, even with no display; and the list cmake keeps removes all of it again.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {
    copyFileSync,
    existsSync,
    mkdirSync,
    mkdtempSync,
    readdirSync,
    readFileSync,
    rmSync,
    statSync,
    writeFileSync
} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, dirname, join, relative} from 'node:path';
import {after, before, test} from 'node:test';

import {
    BIN,
    catWindow,
    cleanup,
    freshConfigHome,
    panelWindows,
    property,
    seedSettings,
    startDesktop,
    startQuillory,
    stopDesktop,
    TEST_HOOKS_BIN,
    waitFor,
} from './desktop.mjs';
import {
    desktopEntry,
    execCases,
    execValue,
    launchedArgv,
    launchedProgram
} from './desktop_entry.mjs';

const ROOT = new URL('../..', import.meta.url).pathname;
const BUILD = dirname(BIN);
const ID = 'app.quillory.windows';
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];

let stage;
let manifest; // the files cmake says it installed, one a line

// Installs into a staging folder as a packager would; the files cmake says it installed. cmake
// writes that list into the build folder, where a real install may have left its own: that one is
// put back.
function stagedInstall(prefix) {
    const into = mkdtempSync(join(tmpdir(), 'quillory-install-'));
    const kept = join(BUILD, 'install_manifest.txt');
    const saved = `${into}.manifest`;
    const hadOne = existsSync(kept);
    if (hadOne) copyFileSync(kept, saved);
    try {
        const out = spawnSync('cmake', ['--install', BUILD, '--prefix', prefix],
                              {encoding: 'utf8', env: {...process.env, DESTDIR: into}});
        assert.equal(out.status, 0, out.stderr);
        return {stage: into, manifest: readFileSync(kept, 'utf8')};
    } finally {
        if (hadOne) {
            copyFileSync(saved, kept);
            rmSync(saved);
        } else {
            rmSync(kept, {force: true});
        }
    }
}

before(async () => {
    await startDesktop();
    ({stage, manifest} = stagedInstall('/usr'));
});

after(() => {
    stopDesktop();
    rmSync(stage, {recursive: true, force: true});
});

const staged = (...parts) => join(stage, 'usr', ...parts);
const program = () => staged('bin', 'quillory');
const desktopFile = () => staged('share', 'applications', `${ID}.desktop`);
const metainfoFile = () => staged('share', 'metainfo', `${ID}.metainfo.xml`);

function filesUnder(dir) {
    return readdirSync(dir, {recursive: true})
        .map((f) => join(dir, f))
        .filter((f) => statSync(f).isFile());
}

function pngSize(path) {
    const head = readFileSync(path).subarray(0, 24);
    assert.equal(head.subarray(1, 4).toString(), 'PNG', path);
    return [head.readUInt32BE(16), head.readUInt32BE(20)];
}

// Runs a checker; its own report is the failure message.
function passes(cmd, args) {
    const out = spawnSync(cmd, args, {encoding: 'utf8'});
    assert.equal(out.status, 0, `${cmd} ${args.join(' ')}:\n${out.stdout}${out.stderr}`);
}

// The program run by itself for --help or --version, bounded so that a start instead fails.
function answer(args, env) {
    return spawnSync(program(), args, {encoding: 'utf8', env, timeout: 20000});
}

function withoutDesktop() {
    const env = {...process.env};
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS'])
        delete env[name];
    return env;
}

const VERSION_LINE = /^Quillory (\d+\.\d+\.\d+)\n$/;

test('the install holds the program, its desktop entry, an icon at every size and the ' +
         'metainfo, and nothing else',
     () => {
         const expected = [
             program(), desktopFile(), metainfoFile(),
             ...ICON_SIZES.map(
                 (n) => staged('share', 'icons', 'hicolor', `${n}x${n}`, 'apps', `${ID}.png`))
         ];
         assert.deepEqual(filesUnder(stage).sort(), expected.sort());
         assert.ok(statSync(program()).mode & 0o111, 'the program is executable');
         for (const n of ICON_SIZES) {
             const icon = staged('share', 'icons', 'hicolor', `${n}x${n}`, 'apps', `${ID}.png`);
             assert.deepEqual(pngSize(icon), [n, n], relative(stage, icon));
         }
     });

// By its full path: the prefix's bin (~/.local/bin, say) need not be on the session's PATH yet.
test('the desktop entry is valid and starts the installed program by its path, with its icon',
     () => {
         passes('desktop-file-validate', [desktopFile()]);
         const entry = desktopEntry(desktopFile());
         assert.equal(entry.Type, 'Application');
         assert.equal(entry.Name, 'Quillory');
         assert.equal(entry.Exec, '"/usr/bin/quillory"');
         assert.equal(entry.Icon, ID);
         assert.equal(entry.StartupWMClass, ID);
     });

// A prefix with characters a launcher reads as syntax: the path goes in quoted and escaped, as
// the Desktop Entry rules have it, and is read back as it stands.
test('a prefix with spaces, quotes, a backquote and a dollar sign goes into the entry whole',
     () => {
         assert.equal(launchedProgram(desktopFile()), '/usr/bin/quillory');
         const prefix = '/opt/Bob\'s "best" $HOME `x` apps';
         const other = stagedInstall(prefix);
         try {
             const file = join(other.stage, prefix, 'share', 'applications', `${ID}.desktop`);
             passes('desktop-file-validate', [file]);
             assert.match(desktopEntry(file).Exec, /^"\/opt\/Bob's .*\/bin\/quillory"$/);
             assert.equal(launchedProgram(file), `${prefix}/bin/quillory`);
         } finally {
             rmSync(other.stage, {recursive: true, force: true});
         }
     });

// The install rule run by itself, as the install runs it, for every path of the table that the
// login entry's and the release installer's tests read too: the menu entry gets the table's Exec
// value, passes the validator and starts the program with its path whole; a path no entry can
// carry gets the program's plain name, with a warning.
test('the menu entry gets each path of the table as its Exec and starts the program by it',
     async () => {
         for (const c of execCases()) {
             const top = mkdtempSync(join(tmpdir(), 'quillory-exec-'));
             try {
                 const bindir = Buffer.concat([Buffer.from(`${top}/`), c.folder]);
                 mkdirSync(bindir);
                 // The folder's bytes reach cmake through a file: arguments are text here.
                 writeFileSync(join(top, 'bindir'), bindir);
                 const out = spawnSync(
                     'sh',
                     [
                         '-c', 'b=$(cat "$1"; printf x); shift; exec cmake "-DBINDIR=${b%x}" "$@"',
                         'sh', join(top, 'bindir'),
                         `-DENTRY=${join(ROOT, 'icons', `${ID}.desktop`)}`, `-DSCRATCH=${top}`,
                         `-DDATADIR=${top}/share`, '-P',
                         join(ROOT, 'tools', 'install_desktop_entry.cmake')
                     ],
                     {encoding: 'utf8'});
                 assert.equal(out.status, 0, `${c.line}\n${out.stderr}`);
                 const file = join(top, 'share', 'applications', `${ID}.desktop`);
                 passes('desktop-file-validate', [file]);
                 const exec = desktopEntry(file).Exec;
                 if (!c.exec) {
                     assert.equal(exec, 'quillory', c.line);
                     assert.match(out.stderr, /cannot stand in an Exec\s+line/, c.line);
                     continue;
                 }
                 const program = `${bindir.toString()}/quillory`;
                 assert.equal(exec, execValue(c, top, 'quillory'), c.line);
                 assert.deepEqual(await launchedArgv(file, program), [program], c.line);
             } finally {
                 rmSync(top, {recursive: true, force: true});
             }
         }
     });

test('the metainfo is valid, names the desktop entry and the program\'s version, and its ' +
         'screenshots are the project\'s own pictures',
     () => {
         passes('appstreamcli', ['validate', '--no-net', '--strict', metainfoFile()]);
         // The tree as a software centre's collector reads it: metainfo, desktop entry, icons.
         passes('appstreamcli', ['validate-tree', '--no-net', stage]);
         const xml = readFileSync(metainfoFile(), 'utf8');
         assert.match(xml, new RegExp(`<id>${ID.replaceAll('.', '\\.')}</id>`));
         const launchable = xml.match(/<launchable type="desktop-id">([^<]+)<\/launchable>/);
         assert.equal(launchable?.[1], basename(desktopFile()));
         const newest = xml.match(/<release version="([^"]+)" date="(\d{4}-\d\d-\d\d)"/);
         const version = answer(['--version'], withoutDesktop()).stdout.match(VERSION_LINE);
         assert.equal(newest?.[1], version?.[1], 'the newest release is the program\'s version');
         // Both are the project's version, which the build was configured with.
         if (process.env.QUILLORY_RELEASE)
             assert.equal(newest?.[1], process.env.QUILLORY_RELEASE.split('/')[0]);
         // Each screenshot is published from icons/screenshots/, where it holds the same pixels
         // as the coat picture of its name.
         const images = [...xml.matchAll(/<image>([^<]+)<\/image>/g)].map((m) => m[1]);
         assert.ok(images.length >= 1);
         for (const url of images) {
             assert.match(url, /^https:\/\/[^/]+\/screenshots\/[a-z]+\.png$/);
             const name = basename(url, '.png');
             const shot = join(ROOT, 'icons', 'screenshots', `${name}.png`);
             const [width] = pngSize(shot);
             assert.ok(width >= 620, `${name}: ${width} pixels wide`);
             const diff = spawnSync(
                 'compare',
                 ['-metric', 'AE', join(ROOT, 'web', 'coats', `${name}.webp`), shot, 'null:'],
                 {encoding: 'utf8'});
             assert.equal(diff.stderr.trim(), '0', `${name}: pixels differing from its coat`);
         }
     });

// The hooks the end-to-end tests use are in their own build of the program, never in this one:
// neither their names nor the code behind them (the pages answered late), read in the names the
// build keeps of its symbols and types.
test('the installed program holds no test hook', () => {
    const hooks = readFileSync(TEST_HOOKS_BIN);
    const installed = readFileSync(program());
    for (const name of ['QUILLORY_TEST_', 'page_delay', 'LateAnswer']) {
        assert.ok(hooks.includes(name), `the tests' build holds ${name}`);
        assert.ok(!installed.includes(name), `the installed program holds ${name}`);
    }
});

test('--help and --version print and exit 0 at once with no display and no session bus', () => {
    const env = withoutDesktop();
    const version = answer(['--version'], env);
    assert.equal(version.status, 0, version.stderr);
    assert.match(version.stdout, VERSION_LINE);
    for (const args of [['--help'], ['--autostart', '--help']]) {
        const help = answer(args, env);
        assert.equal(help.status, 0, help.stderr);
        assert.equal(help.stderr, '');
        assert.match(help.stdout, /^Usage: quillory .*\n[^]*\n  --autostart /);
    }
});

test('the installed program\'s windows carry the class its desktop entry is named after, and ' +
         '--version answers beside it',
     async () => {
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home, bin: program()});
         try {
             const cat = await catWindow(60000, {alone: false});
             const [panel] = await waitFor(() => panelWindows().length === 1 && panelWindows(),
                                           60000, 'the settings panel');
             for (const id of [cat, panel]) {
                 const [instance, klass] =
                     [...property(id, 'WM_CLASS').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
                 assert.equal(instance, basename(desktopFile(), '.desktop'));
                 assert.equal(instance, desktopEntry(desktopFile()).StartupWMClass);
                 assert.equal(klass.toLowerCase(), instance);
             }
             // With the display and the session bus of the running one: answered, not handed over.
             const version = answer(['--version'], {...process.env, XDG_CONFIG_HOME: home});
             assert.equal(version.status, 0, version.stderr);
             assert.match(version.stdout, VERSION_LINE);
             assert.equal(q.proc.exitCode, null, 'the running one goes on');
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

test('the list of installed files cmake keeps removes every one of them', () => {
    // It names the files as installed without DESTDIR: under the prefix.
    const files = manifest.split('\n').filter(Boolean);
    assert.ok(files.length > 0 && files.every((f) => f.startsWith('/usr/')), manifest);
    // Removed as the README says to uninstall.
    const list = `${stage}.uninstall`;
    writeFileSync(list, files.map((f) => `${stage}${f}\n`).join(''));
    try {
        const out =
            spawnSync('sh', ['-c', 'xargs rm -f < "$1"', 'uninstall', list], {encoding: 'utf8'});
        assert.equal(out.status, 0, out.stderr);
    } finally {
        rmSync(list, {force: true});
    }
    assert.deepEqual(filesUnder(stage), []);
});
