// The update tests' vendor host: vendor_server.py on the port the local-vendor build of Quillory
// was made for, with a certificate authority made at test time where that build looks for it.
import {execFileSync, spawn} from 'node:child_process';
import {existsSync, readFileSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {waitFor} from './desktop.mjs';

export const VENDOR_BIN =
    process.env.QUILLORY_LOCAL_VENDOR_BIN ||
    new URL('../../build/tests/quillory_local_vendor', import.meta.url).pathname;
export const VENDOR_PORT = Number(process.env.QUILLORY_LOCAL_VENDOR_PORT || 47613);
// The build trusts only <this folder>/ca.pem for its vendor host.
export const VENDOR_DIR = process.env.QUILLORY_LOCAL_VENDOR_DIR ||
                          new URL('../../build/local_vendor', import.meta.url).pathname;
export const ORIGIN = `https://127.0.0.1:${VENDOR_PORT}`;
export const MANIFEST_PATH = '/downloads/linux/latest.json';

const SCRIPT = new URL('./vendor_server.py', import.meta.url).pathname;

// A fresh authority and server certificates (and another authority's) in VENDOR_DIR.
export function makeCertificates() { execFileSync('python3', [SCRIPT, 'certs', VENDOR_DIR]); }

// Starts the server; `otherAuthority` makes it show a certificate the build does not trust.
export async function startVendor({routes = {}, otherAuthority = false} = {}) {
    const prefix = otherAuthority ? 'other-' : '';
    const stamp = `${process.pid}-${Date.now()}`;
    const routesPath = join(VENDOR_DIR, `routes-${stamp}.json`);
    const logPath = join(VENDOR_DIR, `log-${stamp}.jsonl`);
    const setRoutes = (r) => {
        writeFileSync(routesPath + '.tmp', JSON.stringify(r));
        renameSync(routesPath + '.tmp', routesPath);
    };
    setRoutes(routes);
    const proc = spawn('python3',
                       [
                           SCRIPT, 'serve', '--cert', join(VENDOR_DIR, `${prefix}server.pem`),
                           '--key', join(VENDOR_DIR, `${prefix}server.key`), '--port',
                           String(VENDOR_PORT), '--routes', routesPath, '--log', logPath
                       ],
                       {stdio: ['ignore', 'pipe', 'pipe']});
    let out = '';
    let err = '';
    proc.stdout.on('data', (d) => { out += d; });
    proc.stderr.on('data', (d) => { err += d; });
    // A busy machine may take a while to start Python; one that never says its port is ended, so
    // that it holds the port for no later test.
    try {
        await waitFor(() => {
            if (proc.exitCode !== null) throw new Error(`vendor server ended: ${err}`);
            return out.startsWith('port ');
        }, 60000, `the vendor server on port ${VENDOR_PORT}`);
    } catch (e) {
        proc.kill('SIGKILL');
        throw e;
    }
    const log = () => existsSync(logPath) ? readFileSync(logPath, 'utf8')
                                                .split('\n')
                                                .filter(Boolean)
                                                .map((line) => JSON.parse(line))
                                          : [];
    return {
        setRoutes,
        log,
        requests: () => log().filter((e) => e.event === 'request'),
        stop: async () => {
            if (proc.exitCode === null) {
                const ended = new Promise((resolve) => proc.on('exit', resolve));
                proc.kill();
                await ended;
            }
            rmSync(routesPath, {force: true});
            rmSync(logPath, {force: true});
        },
    };
}
