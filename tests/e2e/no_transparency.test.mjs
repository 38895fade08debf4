// A display that cannot show a transparent window cannot have the desktop cat: the start fails
// with exit code 1 and says why. ctest runs this file on an X server without the Composite
// extension (so without any visual that carries alpha).
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {cleanup, freshConfigHome, run, seedSettings, startQuillory} from './desktop.mjs';

test('a start whose cat window cannot be built exits 1 with the reason on standard error',
     async () => {
         assert.doesNotMatch(run('xdpyinfo', []), /Composite/,
                             'this test needs a display without Composite');
         const home = freshConfigHome();
         seedSettings(home, {});
         const q = startQuillory({configHome: home});
         const timer = setTimeout(() => q.proc.kill('SIGKILL'), 30000);
         const {code, stderr} = await q.exited;
         clearTimeout(timer);
         cleanup(home);
         assert.equal(code, 1);
         assert.match(stderr, /^Quillory could not start: .+\n/m);
     });
