// Updates against a local stand-in for the vendor's host, with the build of Quillory that was
// made for it (its host is 127.0.0.1 and the port below; it trusts only the authority made here).
import assert from 'node:assert/strict';
import {existsSync, mkdtempSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    cleanup,
    freshConfigHome,
    seedSettings,
    startDesktop,
    startQuillory,
    stopDesktop,
    waitFor,
} from './desktop.mjs';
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
