// tools/run.sh as a user runs it day to day: on a machine that has every package it installs
// nothing (no root, no network), builds only the program and starts it with the arguments given.
// It runs from a copy of the scripts with stand-ins for apt-get, sudo, cmake and the program,
// which record their calls; dpkg-query is the machine's own.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {
    chmodSync,
    copyFileSync,
    mkdirSync,
    mkdtempSync,
    readFileSync,
    rmSync,
    writeFileSync
} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

const ROOT = new URL('../..', import.meta.url).pathname;

function script(path, text) {
    writeFileSync(path, `#!/bin/sh\n${text}\n`);
    chmodSync(path, 0o755);
}

// A checkout holding only the two scripts and a program that records how it was started, and a
// folder of stand-ins put first on PATH. `hide` matches the packages dpkg-query is made to not
// know.
function runScript(args, {hide} = {}) {
    const dir = mkdtempSync(join(tmpdir(), 'quillory-run-'));
    try {
        const calls = join(dir, 'calls');
        writeFileSync(calls, '');
        mkdirSync(join(dir, 'checkout', 'tools'), {recursive: true});
        mkdirSync(join(dir, 'checkout', 'build'));
        for (const name of ['run.sh', 'install_deps.sh']) {
            const copy = join(dir, 'checkout', 'tools', name);
            copyFileSync(join(ROOT, 'tools', name), copy);
            chmodSync(copy, 0o755);
        }
        const record = (name) => `printf '%s' ${name} >>"$CALLS"; ` +
                                 `for a in "$@"; do printf ' [%s]' "$a" >>"$CALLS"; done; ` +
                                 `echo >>"$CALLS"`;
        script(join(dir, 'checkout', 'build', 'quillory'), record('quillory'));
        const stubs = join(dir, 'stubs');
        mkdirSync(stubs);
        script(join(stubs, 'apt-get'), `${record('apt-get')}\nexit "$APT_STATUS"`);
        script(join(stubs, 'sudo'), `${record('sudo')}\nexec "$@"`);
        script(join(stubs, 'cmake'), record('cmake'));
        if (hide) {
            const real = spawnSync('sh', ['-c', 'command -v dpkg-query'], {encoding: 'utf8'});
            script(join(stubs, 'dpkg-query'),
                   `${real.stdout.trim()} "$@" | grep -v "^${hide}[ :]"`);
        }
        const result = spawnSync(join(dir, 'checkout', 'tools', 'run.sh'), args, {
            encoding: 'utf8',
            timeout: 120000,
            env: {
                ...process.env,
                PATH: `${stubs}:${process.env.PATH}`,
                CALLS: calls,
                APT_STATUS: hide ? '0' : '1'
            }
        });
        const lines = readFileSync(calls, 'utf8').split('\n').filter(Boolean);
        return {result, lines};
    } finally {
        rmSync(dir, {recursive: true, force: true});
    }
}

const calledAs = (lines, name) => lines.filter((l) => l.startsWith(`${name} `) || l === name);

test('a start on a machine that has everything asks no root and no network and builds only ' +
         'the program',
     () => {
         const {result, lines} = runScript(['--autostart', 'two words']);
         assert.deepEqual(calledAs(lines, 'apt-get'), [],
                          `nothing to install, yet: ${result.stderr}`);
         assert.deepEqual(calledAs(lines, 'sudo'), []);
         assert.equal(result.status, 0, result.stderr);
         const builds = calledAs(lines, 'cmake').filter((l) => l.includes('[--build]'));
         assert.equal(builds.length, 1, lines.join('\n'));
         assert.match(builds[0], /^cmake \[--build\] \[build\] \[--target\] \[quillory\]/);
         // The program comes last, with the arguments as they were given.
         assert.equal(lines.at(-1), 'quillory [--autostart] [two words]');
     });

test('a missing package is installed, and only that one', () => {
    const {result, lines} = runScript([], {hide: 'libgtk-3-dev'});
    assert.equal(result.status, 0, result.stderr);
    assert.deepEqual(calledAs(lines, 'apt-get'),
                     ['apt-get [update] [-qq]', 'apt-get [install] [-y] [-qq] [libgtk-3-dev]']);
    assert.equal(lines.at(-1), 'quillory');
});

test('on a fresh machine every package the program needs is installed, and none only the tests ' +
         'need',
     () => {
         const {result, lines} = runScript([], {hide: '[a-z0-9.+-]*'});
         assert.equal(result.status, 0, result.stderr);
         const [update, install, ...more] = calledAs(lines, 'apt-get');
         assert.equal(update, 'apt-get [update] [-qq]');
         assert.deepEqual(more, []);
         for (const needed of ['build-essential', 'cmake', 'libwebkit2gtk-4.1-dev', 'libgtest-dev'])
             assert.ok(install.includes(` [${needed}]`), `${needed} in: ${install}`);
         for (const testsOnly of ['xvfb', 'chromium', 'appstream'])
             assert.ok(!install.includes(` [${testsOnly}]`), `${testsOnly} in: ${install}`);
     });
