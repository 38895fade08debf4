#!/usr/bin/env node
// Makes the program's pictures from its own cat page: the ten coat pictures (the desk cat in
// each coat at its keyboard, the clock at 25:00), the screenshots that software centres show (the
// coat pictures that the metainfo names, as PNG with the same pixels), the brand mark and the
// program's icons at the hicolor sizes (the black cat's head on a pale peach rounded square). The
// page runs in Debian's chromium on a held clock, so every run draws the same pixels; ImageMagick
// and cwebp (Debian's "imagemagick" and "webp") crop and encode. The results are committed; the
// build never runs this.
//
// Usage: node tools/make_pictures.mjs [OUTPUT_ROOT [STEM]]   (default: this checkout; writes
// web/coats/*.webp, icons/screenshots/*.png, web/mark.webp and icons/NxN.png under it; with STEM
// only that coat picture, and its screenshot when it has one)
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {closeBrowser, openPage} from '../tests/pages/harness.mjs';

const ROOT = fileURLToPath(new URL('..', import.meta.url));
const OUT = process.argv[2] || ROOT;

// Coat id and picture stem; the black coat's picture is "cat".
export const COAT_FILES = [
    ['black', 'cat'], ['tuxedo', 'tuxedo'], ['ginger', 'ginger'], ['tabby', 'tabby'],
    ['white', 'white'], ['siamese', 'siamese'], ['blue', 'blue'], ['calico', 'calico'],
    ['tortoiseshell', 'tortoiseshell'], ['longhair', 'longhair']
];
export const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];
// The coat pictures published as screenshots: those the metainfo names.
export const SCREENSHOTS = [
    ...readFileSync(join(ROOT, 'icons', 'app.quillory.windows.metainfo.xml.in'), 'utf8')
        .matchAll(/<image>[^<]*\/screenshots\/([a-z]+)\.png<\/image>/g)
].map((m) => m[1]);
const PEACH = '#F8DCC6';
// The head in the figure's own units (eyes at 134 and 184, 96; ear tips above 30; chin near 138).
const HEAD = {
    x: 78,
    y: 10,
    size: 164
};

const run = (cmd, args) => execFileSync(cmd, args, {stdio: ['ignore', 'ignore', 'inherit']});

// The cat page in one coat, its first seconds passed on a held clock and its fur drawn.
async function catPage(coat, scale) {
    const opened = await openPage('index.html', {
        clock: new Date('2025-03-10T10:00:00'),
        holdClock: true,
        scale,
        store: {'wt-settings': JSON.stringify({coat})},
    });
    await opened.page.clock.runFor(2000);
    await opened.page.evaluate(() => __hooks.furReady);
    await opened.page.evaluate(() => document.fonts.ready);
    await opened.page.clock.runFor(100);
    // CSS animations and transitions run on the engine's own time, not the held clock: each is
    // stopped at a fixed point, so that two runs draw the same picture.
    await opened.page.evaluate(() => {
        for (const a of document.getAnimations()) {
            if (Number.isFinite(a.effect?.getComputedTiming().endTime)) {
                a.finish();
            } else {
                a.pause();
                a.currentTime = 0;
            }
        }
    });
    return opened;
}

async function coatPicture(coat, stem, tmp) {
    const {page, close} = await catPage(coat, 3.1);
    const png = join(tmp, `${stem}.png`);
    await page.screenshot({path: png, omitBackground: true});
    await close();
    const trimmed = join(tmp, `${stem}-trim.png`);
    run('convert', [png, '-trim', '+repage', trimmed]);
    const dir = join(OUT, 'web', 'coats');
    mkdirSync(dir, {recursive: true});
    const webp = join(dir, `${stem}.webp`);
    run('cwebp', [
        '-quiet', '-q', '82', '-m', '6', '-alpha_q', '100', '-alpha_filter', 'best', trimmed, '-o',
        webp
    ]);
    if (!SCREENSHOTS.includes(stem)) return;
    // Decoded from the picture itself, so the screenshot shows what the pages show.
    const shots = join(OUT, 'icons', 'screenshots');
    mkdirSync(shots, {recursive: true});
    run('convert',
        [webp, '-define', 'png:exclude-chunks=date,time', `PNG32:${join(shots, `${stem}.png`)}`]);
}

// The black cat's head, square, `px` pixels a side, on a transparent ground.
async function head(px, tmp) {
    const {page, close} = await catPage('black', 6);
    const clip = await page.evaluate((h) => {
        const m = document.getElementById('cat').getScreenCTM();
        const a = new DOMPoint(h.x, h.y).matrixTransform(m);
        const b = new DOMPoint(h.x + h.size, h.y + h.size).matrixTransform(m);
        return {x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y};
    }, HEAD);
    const shot = join(tmp, 'head-shot.png');
    await page.screenshot({path: shot, omitBackground: true, clip});
    await close();
    const out = join(tmp, 'head.png');
    run('convert', [shot, '-resize', `${px}x${px}!`, out]);
    return out;
}

// The head over a pale peach rounded square; the head's lower edge is cut by the square.
function badge(headPng, px, out) {
    const r = Math.round(px * 0.22);
    const ground = `${out}.ground.png`;
    run('convert', [
        '-size', `${px}x${px}`, 'xc:none', '-fill', PEACH, '-draw',
        `roundrectangle 0,0,${px - 1},${px - 1},${r},${r}`, ground
    ]);
    run('convert', [
        ground, headPng, '-compose', 'over', '-composite', ground, '-compose', 'dst-in',
        '-composite', '-define', 'png:exclude-chunks=date,time', `PNG32:${out}`
    ]);
    rmSync(ground);
}

async function main() {
    const tmp = mkdtempSync(join(tmpdir(), 'quillory-pictures-'));
    try {
        const only = process.argv[3]; // one picture stem, to try a change quickly
        for (const [coat, stem] of COAT_FILES)
            if (!only || only === stem) await coatPicture(coat, stem, tmp);
        if (only) return;
        const big = join(tmp, 'badge.png');
        badge(await head(1024, tmp), 1024, big);
        mkdirSync(join(OUT, 'icons'), {recursive: true});
        for (const size of ICON_SIZES) {
            run('convert', [
                big, '-filter', 'Lanczos', '-resize', `${size}x${size}`, '-define',
                'png:exclude-chunks=date,time', `PNG32:${join(OUT, 'icons', `${size}x${size}.png`)}`
            ]);
        }
        const mark = join(tmp, 'mark.png');
        run('convert', [big, '-filter', 'Lanczos', '-resize', '110x110', `PNG32:${mark}`]);
        run('cwebp', [
            '-quiet', '-lossless', '-exact', '-z', '9', mark, '-o', join(OUT, 'web', 'mark.webp')
        ]);
    } finally {
        rmSync(tmp, {recursive: true, force: true});
        await closeBrowser();
    }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
