// The settings panel's redraw: what one push of the host costs the page while the timer runs
// (the time changes every second), on each of the six pages, in Debian's chromium.
//
//   node bench/panel_redraw.mjs [--pushes N]          (N = 300 a page)
//
// Each push is timed with the style and layout it causes (a forced layout after it), as the
// median and the 90th percentile in milliseconds. A push whose drawing did not change is timed as
// well: it should cost next to nothing.
import {closeBrowser, openPage} from '../tests/pages/harness.mjs';
import {panelModel} from '../tests/pages/panelmodel.mjs';

const arg = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const pushes = arg('--pushes', 300);

const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const p = await openPage('panel.html', {viewport: {width: 780, height: 540}});
await p.page.waitForFunction(() => window.PANEL);
const models = [];
for (let s = 0; s < pushes; ++s) {
    const left = 25 * 60 - s;
    const time = `${Math.floor(left / 60)}:${String(left % 60).padStart(2, '0')}`;
    models.push(panelModel({status: `Focus \u00b7 ${time}`, go: 'Pause', coats: ['Black']}));
}
console.log('page     ticking push (median / p90, ms)   same push (median, ms)');
for (const page of ['timer', 'stats', 'breaks', 'cat', 'sound', 'guard']) {
    await p.page.click(`[data-go="${page}"]`);
    const [ticking, same] = await p.page.evaluate((list) => {
        const timed = (model) => {
            const start = performance.now();
            PANEL.render(model, {});
            void document.body.offsetHeight; // the style and layout the push caused
            return performance.now() - start;
        };
        const changed = list.map(timed);
        const unchanged = list.map(() => timed(list[list.length - 1]));
        return [changed, unchanged];
    }, models);
    console.log(`${page.padEnd(8)} ${quantile(ticking, 0.5).toFixed(3).padStart(8)} / ${
        quantile(ticking, 0.9).toFixed(3).padEnd(24)} ${quantile(same, 0.5).toFixed(3)}`);
}
await p.close();
await closeBrowser();
