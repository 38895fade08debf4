// The first-run tour as a user meets it: the tour window instead of the cat on a first start,
// its choices clicked through and written before the cat starts, its close starting the cat too,
// and "--tour" showing it again. Each step is photographed into QUILLORY_SHOTS (default
// build/e2e-shots) for a person to look at.
import assert from 'node:assert/strict';
import {existsSync, mkdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
    catBesideTour,
    cleanup,
    closeWindow,
    freshConfigHome,
    geometry,
    readSettings,
    run,
    screenshot,
    seedSettings,
    sleep,
    startDesktop,
    startQuillory,
    stopDesktop,
    tourWindow,
    waitFor,
} from './desktop.mjs';
import {registered, startWatcher} from './tray_host.mjs';

before(startDesktop);
after(stopDesktop);

const SHOTS =
    process.env.QUILLORY_SHOTS || new URL('../../build/e2e-shots/', import.meta.url).pathname;
const DEFAULT_SITES = [
    'youtube.com', 'x.com', 'tiktok.com', 'instagram.com', 'facebook.com', 'reddit.com', 'twitch.tv'
];

// Places on the 720 x 520 page, from its layout: the bar's main button, and one choice a step.
const AT = {
    next: [650, 484],
    ginger: [440, 180], // the second coat of the grid
    focus45: [534, 148],
    short10: [534, 213],
    sound: [618, 278],
    keepWorking: [504, 231],
    strict: [607, 211],
    reddit: [259, 351],
};

function click(id, [x, y]) {
    const g = geometry(id);
    run('xdotool', ['mousemove', String(g.x + x), String(g.y + y), 'click', '1']);
}

// The page has drawn itself once its main button shows in the accent colour.
function buttonPainted(id) {
    const [x, y] = [684, 484]; // the main button's right end, clear of its text
    const out = run('import', ['-window', id, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
    const [r, g, b] = out.match(/\((\d+),(\d+),(\d+)/).slice(1).map(Number);
    return r > 200 && g > 90 && g < 190 && b < 140;
}

const pagePainted = (id) => waitFor(() => buttonPainted(id), 30000, 'the tour page');

function shot(name) {
    mkdirSync(SHOTS, {recursive: true});
    screenshot(join(SHOTS, `tour-${name}.png`));
}

const autostartEntry = (home) => join(home, 'autostart', 'app.quillory.windows.desktop');

test('a first start shows the tour and no cat or tray; clicking through it writes the choices, ' +
         'turns start at login on, closes it and starts the cat',
     {timeout: 120000}, async () => {
         const home = freshConfigHome();
         const watcher = startWatcher();
         const q = startQuillory({configHome: home});
         try {
             const tour = await waitFor(tourWindow, 20000, 'the tour window');
             const g = geometry(tour);
             assert.deepEqual([g.width, g.height], [720, 520]);
             await pagePainted(tour);
             await sleep(1500); // the live cat's fade-in
             assert.equal(catBesideTour(), undefined, 'no cat while the tour shows');
             assert.equal(watcher.events.find((e) => e.event === 'registered'), undefined,
                          'no tray while the tour shows');
             assert.equal(readSettings(home), null, 'nothing saved before the tour ends');
             shot('1-hello');

             click(tour, AT.next);
             await sleep(700);
             click(tour, AT.ginger);
             await sleep(500);
             shot('2-coats');
             click(tour, AT.next);
             await sleep(700);
             click(tour, AT.focus45);
             click(tour, AT.short10);
             click(tour, AT.sound);
             await sleep(500);
             shot('3-rhythm');
             click(tour, AT.next);
             await sleep(700);
             click(tour, AT.keepWorking);
             await sleep(500);
             shot('4-breakstyle');
             click(tour, AT.next);
             await sleep(700);
             click(tour, AT.strict);
             click(tour, AT.reddit);
             await sleep(500);
             shot('5-guard');
             click(tour, AT.next);
             await sleep(2000); // the second cat dresses in the chosen coat
             shot('6-ready');
             click(tour, AT.next);

             const cat = await waitFor(catBesideTour, 20000, 'the cat window');
             await waitFor(() => !tourWindow(), 10000, 'the tour to close');
             await registered(watcher);
             const s = await waitFor(() => readSettings(home)?.onboarded && readSettings(home),
                                     10000, 'the tour saved');
             assert.deepEqual(
                 JSON.parse(s.store['wt-settings']),
                 {focus: 45, short: 10, takeover: false, sound: false, coat: 'ginger'});
             assert.equal(s.swat_on, true);
             assert.equal(s.swat_style, 'strict');
             assert.deepEqual(s.sites, DEFAULT_SITES.filter((site) => site !== 'reddit.com'));
             assert.ok(existsSync(autostartEntry(home)), 'the autostart entry');
             assert.match(readFileSync(autostartEntry(home), 'utf8'), /--autostart/);
             assert.ok(cat);
             await sleep(1500);
             shot('7-cat');
         } finally {
             await q.stop();
             await watcher.stop();
             cleanup(home);
         }
     });

test('closing the tour window instead applies nothing but still starts the cat', {timeout: 60000},
     async () => {
         const home = freshConfigHome();
         const q = startQuillory({configHome: home});
         try {
             const tour = await waitFor(tourWindow, 20000, 'the tour window');
             await pagePainted(tour);
             closeWindow(tour);
             await waitFor(catBesideTour, 20000, 'the cat window');
             assert.equal(tourWindow(), undefined);
             const s = await waitFor(() => readSettings(home)?.onboarded && readSettings(home),
                                     10000, 'the tour saved');
             assert.equal(s.swat_on, null);
             assert.equal(s.sites, null);
             assert.equal(s.store?.['wt-settings'], undefined, 'no timer choices stored');
             assert.ok(existsSync(autostartEntry(home)), 'the autostart entry');
             assert.equal(q.proc.exitCode, null, 'still running');
         } finally {
             await q.stop();
             cleanup(home);
         }
     });

test('"--tour" on a configured system shows the tour again; its end keeps the history',
     {timeout: 60000}, async () => {
         const home = freshConfigHome();
         const history = JSON.stringify({'2025-03-09': 3});
         seedSettings(home, {
             store: {'wt-settings': JSON.stringify({focus: 50, long: 20}), 'wt-history': history},
             swat_style: 'gentle'
         });
         const q = startQuillory({configHome: home, args: ['--tour']});
         try {
             const tour = await waitFor(tourWindow, 20000, 'the tour window');
             await pagePainted(tour);
             assert.equal(catBesideTour(), undefined);
             // Forward until the last step's button ends the tour, however slowly each step comes.
             await waitFor(async () => {
                 if (catBesideTour()) return true;
                 if (tourWindow()) click(tour, AT.next);
                 await sleep(700);
                 return false;
             }, 40000, 'the cat window');
             const s = await waitFor(() => {
                 const now = readSettings(home);
                 return JSON.parse(now.store['wt-settings']).short === 5 && now;
             }, 10000, 'the tour saved');
             assert.deepEqual(
                 JSON.parse(s.store['wt-settings']),
                 {focus: 50, long: 20, short: 5, takeover: true, sound: true, coat: 'black'});
             assert.equal(s.store['wt-history'], history);
             assert.equal(s.swat_style, 'gentle');
             assert.equal(s.onboarded, true);
         } finally {
             await q.stop();
             cleanup(home);
         }
     });
