// Updates against a local stand-in for the vendor's host, with the build of Quillory that was
// made for it (its host is 127.0.0.1 and the port below; it trusts only the authority made here).
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {
    chmodSync,
    copyFileSync,
    existsSync,
    mkdirSync,
    mkdtempSync,
    readdirSync,
    readFileSync,
    readlinkSync,
    rmSync,
    writeFileSync,
} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    catWindow,
    cleanup,
    freshConfigHome,
    geometry,
    listControls,
    pressButton,
    quilloryWindows,
    readSettings,
    run,
    seedSettings,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
import {desktopEntry, execCases, execValue, launchedArgv} from './desktop_entry.mjs';
import {
    makeCertificates,
    MANIFEST_PATH,
    ORIGIN,
    startVendor,
    VENDOR_BIN,
    VENDOR_DIR,
    VENDOR_PORT,
} from './vendor.mjs';

before(async () => {
    makeCertificates();
    await startDesktop();
});
after(stopDesktop);

const DEAD_PROXY = 'http://127.0.0.1:9'; // nothing listens there
const proxyEnv = {
    https_proxy: DEAD_PROXY,
    HTTPS_PROXY: DEAD_PROXY,
    all_proxy: DEAD_PROXY,
    ALL_PROXY: DEAD_PROXY,
    no_proxy: '',
    NO_PROXY: '',
};

const newerManifest = {
    version: '1.4.0',
    build: 5,
    sha256: 'a'.repeat(64),
    url: `${ORIGIN}/downloads/linux/Quillory-setup-5.run`,
};

test('the scheduled check asks the vendor for the manifest 20 s after start, past proxy variables',
     async () => {
         const vendor =
             await startVendor({routes: {[MANIFEST_PATH]: {body: JSON.stringify(newerManifest)}}});
         const home = freshConfigHome();
         seedSettings(home, {});
         const started = Date.now();
         const q = startQuillory(
             {configHome: home, args: ['--autostart'], env: proxyEnv, bin: VENDOR_BIN});
         try {
             const [request] =
                 await waitFor(() => vendor.requests().length > 0 && vendor.requests(), 60000,
                               'the manifest request');
             assert.equal(request.path, MANIFEST_PATH);
             assert.equal(request.host, `127.0.0.1:${VENDOR_PORT}`);
             // No headers of the program's own; the client's own are the host and what it takes.
             assert.deepEqual(Object.keys(request.headers).sort(), ['accept', 'host']);
             assert.ok(request.time * 1000 - started >= 20000,
                       `the check came ${request.time * 1000 - started} ms after the start`);
             assert.equal(q.proc.exitCode, null, 'a silent check ends nothing');
         } finally {
             await q.stop();
             await vendor.stop();
             cleanup(home);
         }
     });

test('a server certificate from another authority is refused and nothing is installed',
     async () => {
         const vendor = await startVendor({
             otherAuthority: true,
             routes: {[MANIFEST_PATH]: {body: JSON.stringify(newerManifest)}},
         });
         const home = freshConfigHome();
         seedSettings(home, {});
         const tmp = mkdtempSync(join(tmpdir(), 'quillory-update-tmp-'));
         // The environment's certificate settings must add no trust.
         const other = join(VENDOR_DIR, 'other-ca.pem');
         const q = startQuillory({
             configHome: home,
             args: ['--autostart'],
             env: {TMPDIR: tmp, SSL_CERT_FILE: other, CURL_CA_BUNDLE: other},
             bin: VENDOR_BIN
         });
         try {
             await waitFor(() => vendor.log().some((e) => e.event === 'handshake_failed'), 60000,
                           'the refused handshake');
             assert.deepEqual(vendor.requests(), []);
             assert.deepEqual(readdirSync(tmp), [], 'nothing was downloaded or written');
             assert.equal(q.proc.exitCode, null);
         } finally {
             await q.stop();
             await vendor.stop();
             cleanup(home);
             rmSync(tmp, {recursive: true, force: true});
         }
     });

// What the settings panel and the message boxes show, as a screen reader reads it.
const labels = (pid) => listControls(pid, {role: 'label'}).map((c) => c.name);
const dialogSays = (pid, text) =>
    waitFor(() => labels(pid).includes(text), 30000, `a dialog saying "${text}"`);
const dismiss = (pid) => pressButton(pid, 'OK', {role: 'push button'});

const UP_TO_DATE = 'You\u2019re up to date (Quillory 1.3.0).';
const READY =
    'Quillory 1.4.0 is ready. Pick \u201cUpdate to Quillory 1.4.0\u201d in Settings to install it.';
const CHECKSUM =
    'The update didn\u2019t install. The download didn\u2019t match (checksum). Nothing was installed.';

// Quillory of the local-vendor build with its panel open, and a private temporary folder.
async function startWithPanel(prefs = {}, env = {}) {
    const home = freshConfigHome();
    seedSettings(home, prefs);
    const tmp = mkdtempSync(join(tmpdir(), 'quillory-update-tmp-'));
    const q = startQuillory({configHome: home, env: {TMPDIR: tmp, ...env}, bin: VENDOR_BIN});
    await catWindow(30000, {alone: false});
    return {home, tmp, q};
}

test('a manual check answered 404 says the program is up to date', {timeout: 120000}, async () => {
    const vendor = await startVendor({routes: {}});
    const {home, tmp, q} = await startWithPanel();
    try {
        // The scheduled check comes 20 s after the start, the next one hours later: once it has
        // come, the press makes exactly one more, however slowly the panel comes up.
        const checks = () => vendor.requests().filter((r) => r.path === MANIFEST_PATH).length;
        await waitFor(() => checks() === 1, 90000, 'the scheduled check');
        const checksBefore = checks();
        pressButton(q.proc.pid, 'Check for Updates');
        await dialogSays(q.proc.pid, UP_TO_DATE);
        assert.equal(checks(), checksBefore + 1, 'the press made one check');
        assert.ok(vendor.requests().every((r) => r.path === MANIFEST_PATH), 'only the manifest');
        dismiss(q.proc.pid);
        pressButton(q.proc.pid, 'Check for Updates'); // still offered: nothing was found
    } finally {
        await q.stop();
        await vendor.stop();
        cleanup(home);
        rmSync(tmp, {recursive: true, force: true});
    }
});

test('a download with the wrong digest is refused and the release offered again', {timeout: 120000},
     async () => {
         const installer = '#!/bin/sh\nexit 0\n';
         const vendor = await startVendor({
             routes: {
                 [MANIFEST_PATH]: {body: JSON.stringify(newerManifest)}, // digest of another file
                 '/downloads/linux/Quillory-setup-5.run': {body: installer},
             }
         });
         const {home, tmp, q} = await startWithPanel();
         try {
             pressButton(q.proc.pid, 'Check for Updates');
             await dialogSays(q.proc.pid, READY);
             dismiss(q.proc.pid);
             pressButton(q.proc.pid, 'Update to Quillory 1.4.0');
             await dialogSays(q.proc.pid, CHECKSUM);
             assert.ok(vendor.requests().some((r) => r.path.endsWith('Quillory-setup-5.run')));
             assert.deepEqual(readdirSync(tmp), [], 'nothing was written');
             assert.equal(q.proc.exitCode, null, 'the program goes on');
             dismiss(q.proc.pid);
             pressButton(q.proc.pid, 'Update to Quillory 1.4.0'); // offered again
         } finally {
             await q.stop();
             await vendor.stop();
             cleanup(home);
             rmSync(tmp, {recursive: true, force: true});
         }
     });

test('the right digest hands over: the program ends with 0, the installer runs with /S, ' +
         'the program starts again with its settings',
     {timeout: 180000}, async () => {
         const marks = mkdtempSync(join(tmpdir(), 'quillory-installer-'));
         const installer = `#!/bin/sh\ndate +%s.%N > '${marks}/ran-at'\n` +
                           `printf '%s\\n' "$@" > '${marks}/args'\n`;
         const vendor = await startVendor({
             routes: {
                 [MANIFEST_PATH]: {
                     body: JSON.stringify({
                         ...newerManifest,
                         sha256: createHash('sha256').update(installer).digest('hex').toUpperCase()
                     })
                 },
                 '/downloads/linux/Quillory-setup-5.run': {body: installer},
             }
         });
         // A home without an installed Quillory: the installer here installs none, so the
         // program that ran starts again.
         const userHome = mkdtempSync(join(tmpdir(), 'quillory-home-'));
         const {home, tmp, q} =
             await startWithPanel({goal: 7, cat_pos: [100, 120]}, {HOME: userHome});
         let restarted;
         try {
             pressButton(q.proc.pid, 'Check for Updates');
             await dialogSays(q.proc.pid, READY);
             dismiss(q.proc.pid);
             const pressed = Date.now();
             pressButton(q.proc.pid, 'Update to Quillory 1.4.0');
             const {code} = await q.exited;
             const ended = Date.now();
             assert.equal(code, 0);

             await waitFor(() => existsSync(join(marks, 'args')), 30000, 'the installer run');
             assert.equal(readFileSync(join(marks, 'args'), 'utf8'), '/S\n');
             const ranAt = Number(readFileSync(join(marks, 'ran-at'), 'utf8')) * 1000;
             assert.ok(ranAt - pressed >= 2000, `the installer ran ${ranAt - pressed} ms after`);
             assert.ok(ranAt >= ended, 'the installer ran after the program had ended');
             // Once it has run, the installer is removed with its folder.
             await waitFor(() => readdirSync(tmp).length === 0, 30000, 'the installer removed');

             // A new instance, started by the hand-over, with the same settings.
             const [cat] = await waitFor(() => quilloryWindows().length >= 1 && quilloryWindows(),
                                         30000, 'the restarted cat');
             restarted = Number(run('xdotool', ['getwindowpid', cat]).trim());
             assert.notEqual(restarted, q.proc.pid);
             // The window is mapped before it is moved to its saved place.
             await waitFor(() => {
                 const g = geometry(cat);
                 return g.x === 100 && g.y === 120;
             }, 30000, 'the restarted cat at its saved place');
             assert.equal(readSettings(home).goal, 7);
         } finally {
             if (restarted) process.kill(restarted, 'SIGKILL');
             await q.stop();
             await vendor.stop();
             cleanup(home);
             rmSync(tmp, {recursive: true, force: true});
             rmSync(marks, {recursive: true, force: true});
             // The restarted program's web-view helpers may still write there a moment longer.
             rmSync(userHome, {recursive: true, force: true, maxRetries: 10});
         }
     });

// Releases made by the project's own release step, of the build pointed at the local vendor
// (this version) and of the next version made of the same sources.
const BUILD_DIR =
    process.env.QUILLORY_BUILD_DIR || new URL('../../build', import.meta.url).pathname;
const MAKE_RELEASE = new URL('../../tools/make_release.sh', import.meta.url).pathname;
const NEXT_BIN = process.env.QUILLORY_NEXT_BIN ||
                 new URL('../../build/tests/quillory_next_release', import.meta.url).pathname;
const [VERSION, BUILD] = (process.env.QUILLORY_RELEASE || '1.3.0/4').split('/');
const [NEXT_VERSION, NEXT_BUILD] = (process.env.QUILLORY_NEXT_RELEASE || '1.4.0/5').split('/');

function makeRelease(program, version, build, out) {
    execFileSync(MAKE_RELEASE,
                 [
                     '--version', version, '--build', build, '--url', `${ORIGIN}/downloads/linux`,
                     '--build-dir', BUILD_DIR, '--program', program, '--out', out
                 ],
                 {stdio: 'pipe'});
    return {
        installer: join(out, `Quillory-setup-${build}.run`),
        manifest: readFileSync(join(out, 'latest.json'), 'utf8'),
    };
}

// A user's home of the test's own, where `release`'s installer installs the program.
function homeWith(release) {
    const home = mkdtempSync(join(tmpdir(), 'quillory-home-'));
    const env = {...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config')};
    delete env.XDG_DATA_HOME;
    const install = (args, input) =>
        spawnSync('/bin/sh', [release.installer, ...args], {env, input, encoding: 'utf8'});
    return {
        home,
        config: join(home, '.config'),
        program: join(home, '.local', 'bin', 'quillory'),
        desktopFile: join(home, '.local', 'share', 'applications', 'app.quillory.windows.desktop'),
        install,
    };
}

// The menu entry the installer writes starts the program by its full path, by the rule the install
// rules and the login entry follow, for every home of the table they are tested with too: quoted
// and escaped as the launcher reads it, through /bin/sh when it holds `%`, and by its plain name
// only where no entry can carry the path.
test('the installer\'s menu entry starts the installed program from a home of each kind of name',
     {timeout: 600000}, async () => {
         const releases = mkdtempSync(join(tmpdir(), 'quillory-releases-'));
         try {
             const release = makeRelease(VENDOR_BIN, VERSION, BUILD, releases);
             for (const c of execCases()) {
                 const top = mkdtempSync(join(tmpdir(), 'quillory-home-'));
                 try {
                     const home = Buffer.concat([Buffer.from(`${top}/`), c.folder]);
                     mkdirSync(home);
                     // The home's bytes reach the installer through a file: arguments and the
                     // environment are text here.
                     writeFileSync(join(top, 'home'), home);
                     const env = {...process.env};
                     delete env.XDG_DATA_HOME;
                     delete env.XDG_CONFIG_HOME;
                     const installed = spawnSync(
                         '/bin/sh',
                         [
                             '-c', 'h=$(cat "$1"; printf x); HOME=${h%x} exec /bin/sh "$2" /S',
                             'sh', join(top, 'home'), release.installer
                         ],
                         {env, encoding: 'utf8'});
                     assert.equal(installed.status, 0, `${c.line}\n${installed.stderr}`);
                     const local = (...parts) =>
                         Buffer.concat([home, Buffer.from(`/${join('.local', ...parts)}`)]);
                     assert.ok(existsSync(local('bin', 'quillory')), `${c.line}: the program`);
                     // Read from a copy: a path that is not UTF-8 cannot be named to a program.
                     const file = join(top, 'entry.desktop');
                     copyFileSync(local('share', 'applications', 'app.quillory.windows.desktop'),
                                  file);
                     run('desktop-file-validate', [file]);
                     const exec = desktopEntry(file).Exec;
                     if (!c.exec) {
                         assert.equal(exec, 'quillory', c.line);
                         continue;
                     }
                     const program = local('bin', 'quillory').toString();
                     assert.equal(exec, execValue(c, top, '.local/bin/quillory'), c.line);
                     assert.deepEqual(await launchedArgv(file, program), [program], c.line);
                 } finally {
                     rmSync(top, {recursive: true, force: true});
                 }
             }
         } finally {
             rmSync(releases, {recursive: true, force: true});
         }
     });

// Where the program that updates itself was installed: by the release installer, under ~/.local,
// where the next release goes too; or under another prefix (as `sudo cmake --install build` puts
// it under /usr/local), from where the update still ends with the next release running.
const installedBy = [
    {name: 'its own installer, under ~/.local', viaInstaller: true},
    {name: 'cmake under another prefix', viaInstaller: false},
];

for (const where of installedBy) {
    test(`the release step makes an installer and manifest from which Quillory installed by ${
             where.name} updates itself to the next version, which starts with the settings ` +
             'and start at login kept and offers no update',
         {timeout: 300000}, async () => {
             const releases = mkdtempSync(join(tmpdir(), 'quillory-releases-'));
             const current = makeRelease(VENDOR_BIN, VERSION, BUILD, join(releases, 'current'));
             const next = makeRelease(NEXT_BIN, NEXT_VERSION, NEXT_BUILD, join(releases, 'next'));
             assert.deepEqual(JSON.parse(next.manifest), {
                 build: Number(NEXT_BUILD),
                 sha256: createHash('sha256').update(readFileSync(next.installer)).digest('hex'),
                 url: `${ORIGIN}/downloads/linux/Quillory-setup-${NEXT_BUILD}.run`,
                 version: NEXT_VERSION,
             });
             const user = homeWith(current);
             const tmp = mkdtempSync(join(tmpdir(), 'quillory-update-tmp-'));
             let vendor;
             let q;
             let restarted;
             try {
                 let running = user.program;
                 if (where.viaInstaller) {
                     // Without /S it says what it will do and asks; a "no" installs nothing.
                     const asked = user.install([], 'n\n');
                     assert.equal(asked.status, 1);
                     assert.ok(asked.stdout.includes(user.program), asked.stdout);
                     assert.ok(asked.stdout.includes(user.desktopFile), asked.stdout);
                     assert.match(asked.stdout, /Nothing was installed\./);
                     assert.ok(!existsSync(join(user.home, '.local')), 'nothing was written');

                     // With /S, as the updater runs it: silent, and the program, its menu entry
                     // and its icons are there.
                     const silent = user.install(['/S']);
                     assert.equal(silent.status, 0, silent.stderr);
                     assert.equal(silent.stdout + silent.stderr, '');
                     run('desktop-file-validate', [user.desktopFile]);
                     assert.match(readFileSync(user.desktopFile, 'utf8'),
                                  new RegExp(`^Exec="${user.program}"$`, 'm'));
                     assert.ok(existsSync(join(user.home, '.local/share/icons/hicolor/128x128/' +
                                                              'apps/app.quillory.windows.png')));
                 } else {
                     running = join(user.home, 'usr', 'local', 'bin', 'quillory');
                     mkdirSync(dirname(running), {recursive: true});
                     copyFileSync(VENDOR_BIN, running);
                     chmodSync(running, 0o755);
                 }

                 seedSettings(user.config, {goal: 7, cat_pos: [100, 120]});
                 const entry = join(user.config, 'autostart', 'app.quillory.windows.desktop');
                 mkdirSync(dirname(entry), {recursive: true});
                 // The test's folders are plain: the entry names the program in quotes alone.
                 const loginEntry = (program) => '[Desktop Entry]\nType=Application\n' +
                                                 `Name=Quillory\nExec="${program}" --autostart\n` +
                                                 'Terminal=false\n';
                 writeFileSync(entry, loginEntry(running));
                 vendor = await startVendor({
                     routes: {
                         [MANIFEST_PATH]: {body: next.manifest},
                         [`/downloads/linux/Quillory-setup-${NEXT_BUILD}.run`]:
                             {file: next.installer},
                     }
                 });
                 q = startQuillory(
                     {configHome: user.config, env: {HOME: user.home, TMPDIR: tmp}, bin: running});
                 await catWindow(30000, {alone: false});
                 pressButton(q.proc.pid, 'Check for Updates');
                 await dialogSays(q.proc.pid,
                                  `Quillory ${NEXT_VERSION} is ready. Pick \u201cUpdate to ` +
                                      `Quillory ${NEXT_VERSION}\u201d in Settings to install it.`);
                 dismiss(q.proc.pid);
                 pressButton(q.proc.pid, `Update to Quillory ${NEXT_VERSION}`);
                 assert.equal((await q.exited).code, 0);

                 // The hand-over starts the program the installer put in place.
                 const [cat] =
                     await waitFor(() => quilloryWindows().length >= 1 && quilloryWindows(), 60000,
                                   'the updated Quillory');
                 restarted = Number(run('xdotool', ['getwindowpid', cat]).trim());
                 assert.notEqual(restarted, q.proc.pid);
                 const exe = readlinkSync(`/proc/${restarted}/exe`);
                 assert.equal(exe, user.program);
                 assert.equal(run(exe, ['--version']), `Quillory ${NEXT_VERSION}\n`);
                 pressButton(restarted, 'Check for Updates');
                 await dialogSays(restarted, `You\u2019re up to date (Quillory ${NEXT_VERSION}).`);
                 dismiss(restarted);
                 assert.deepEqual(readdirSync(tmp), [], 'the installer is gone');

                 const g = geometry(cat);
                 assert.deepEqual([g.x, g.y], [100, 120]);
                 assert.equal(readSettings(user.config).goal, 7);
                 // Start at login stays on, and starts the program that now runs.
                 await waitFor(() => readFileSync(entry, 'utf8') === loginEntry(user.program),
                               20000, 'the login entry naming the updated program');
             } finally {
                 if (restarted) process.kill(restarted, 'SIGKILL');
                 await q?.stop();
                 await vendor?.stop();
                 // The web views' helper processes may still write into the home a moment longer.
                 for (const dir of [releases, user.home, tmp])
                     rmSync(dir, {recursive: true, force: true, maxRetries: 10});
             }
         });
}

// An upgrade replaces the program's file while it runs; the link to the running program then
// reads "<path> (deleted)". Start at login switched on afterwards still names the path.
test('start at login switched on after the program was replaced while running names its path',
     {timeout: 180000}, async () => {
         const releases = mkdtempSync(join(tmpdir(), 'quillory-releases-'));
         const current = makeRelease(VENDOR_BIN, VERSION, BUILD, join(releases, 'current'));
         const user = homeWith(current);
         let q;
         try {
             assert.equal(user.install(['/S']).status, 0);
             seedSettings(user.config, {});
             q = startQuillory(
                 {configHome: user.config, env: {HOME: user.home}, bin: user.program});
             await catWindow(30000, {alone: false});
             assert.equal(user.install(['/S']).status, 0); // the same release again: a new file
             assert.match(readlinkSync(`/proc/${q.proc.pid}/exe`), / \(deleted\)$/);

             pressButton(q.proc.pid, 'Your cat');
             pressButton(q.proc.pid, 'Start with your computer');
             const entry = join(user.config, 'autostart', 'app.quillory.windows.desktop');
             await waitFor(() => existsSync(entry), 20000, 'the login entry');
             run('desktop-file-validate', [entry]);
             // The test's folders are plain: the entry names the program in quotes alone.
             assert.match(readFileSync(entry, 'utf8'),
                          new RegExp(`^Exec="${user.program}" --autostart$`, 'm'));
         } finally {
             await q?.stop();
             for (const dir of [releases, user.home])
                 rmSync(dir, {recursive: true, force: true});
         }
     });
