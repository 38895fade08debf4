// Global input as a user sees it: the cat follows the pointer with its eyes, its paw goes to its
// little mouse when the user clicks or scrolls elsewhere, it types along with real key presses
// (not with synthetic ones), and the command-line test actions run on time. Page calls are seen
// only through what the page then draws, in screenshots of the cat window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  startDesktop, stopDesktop, freshConfigHome, startQuillory, cleanup, waitFor, quilloryWindows,
  geometry, run, sleep,
} from './desktop.mjs';

const W = 240;
const H = 236;
// Parts of the cat window (CSS pixels at scale 1): the mouse on its pad at the bottom left, the
// little keyboard in the middle, and the head with the eyes.
const MOUSE = { x: 8, y: 180, w: 56, h: 50 };
const KEYBOARD = { x: 57, y: 186, w: 128, h: 40 };

// xdotool's input comes through XTEST, which the relay drops for keys. This helper presses a key
// on the X server's own keyboard device instead, as a physical keyboard would.
const KEYBOARD_HELPER = `
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>
#include <stdlib.h>
#include <string.h>
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(0);
  if (!d || argc < 2) return 2;
  int n = 0;
  XDeviceInfo* devices = XListInputDevices(d, &n);
  XID id = 0;
  for (int i = 0; i < n; ++i)
    if (devices[i].use == IsXExtensionKeyboard && !strstr(devices[i].name, "XTEST")) id = devices[i].id;
  XDevice* device = id ? XOpenDevice(d, id) : 0;
  if (!device) return 3;
  unsigned code = (unsigned)atoi(argv[1]);
  XTestFakeDeviceKeyEvent(d, device, code, True, 0, 0, 0);
  XTestFakeDeviceKeyEvent(d, device, code, False, 0, 0, 0);
  XSync(d, False);
  return 0;
}
`;

let helperDir;
let pressKey;

before(async () => {
  await startDesktop();
  helperDir = mkdtempSync(join(tmpdir(), 'quillory-input-'));
  const source = join(helperDir, 'press_key.c');
  const binary = join(helperDir, 'press_key');
  execFileSync('sh', ['-c', `cat > ${source}`], { input: KEYBOARD_HELPER });
  execFileSync('cc', [source, '-o', binary, '-lX11', '-lXi', '-lXtst']);
  pressKey = (keycode) => run(binary, [String(keycode)]);
});

after(() => {
  stopDesktop();
  if (helperDir) rmSync(helperDir, { recursive: true, force: true });
});

// One picture of the cat window as RGB bytes, W x H.
function frame(id) {
  const bytes = execFileSync('import', ['-window', id, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 22 });
  assert.equal(bytes.length, W * H * 3, 'the cat window is 240 x 236');
  return bytes;
}

// How many pixels of `region` differ clearly between two frames.
function changed(a, b, region) {
  let count = 0;
  for (let y = region.y; y < region.y + region.h; y++) {
    for (let x = region.x; x < region.x + region.w; x++) {
      const i = (y * W + x) * 3;
      const d = Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
      if (d > 60) count++;
    }
  }
  return count;
}

// Frames for `ms`, each compared with `base` in `region`: the largest difference seen.
async function mostChange(id, base, region, ms) {
  const end = Date.now() + ms;
  let most = 0;
  while (Date.now() < end) {
    most = Math.max(most, changed(base, frame(id), region));
    await sleep(20);
  }
  return most;
}

// Where the cat's eyes are: the mean x of their yellow-green pixels.
function eyesX(bytes) {
  let sum = 0;
  let n = 0;
  for (let i = 0; i < bytes.length; i += 3) {
    const [r, g, b] = [bytes[i], bytes[i + 1], bytes[i + 2]];
    if (g > 150 && g >= r && g - b > 80) {
      sum += (i / 3) % W;
      n++;
    }
  }
  assert.ok(n > 30, `the cat's eyes are visible (${n} pixels)`);
  return sum / n;
}

async function startCat(args = []) {
  const home = freshConfigHome();
  const q = startQuillory({ configHome: home, args: ['--autostart', ...args] });
  const [id] = await waitFor(() => quilloryWindows().length >= 1 && quilloryWindows(), 20000, 'the cat window');
  return { home, q, id, started: Date.now() };
}

async function stopCat({ home, q }) {
  await q.stop();
  cleanup(home);
}

// The pointer rests somewhere, the cat's paw leaves the mouse and the picture settles.
async function restPointerAt(x, y) {
  run('xdotool', ['mousemove', String(x), String(y)]);
  await sleep(2500);
}

test('pointer moves reach the page as look: the eyes follow the pointer', async () => {
  const cat = await startCat();
  try {
    await sleep(1500);
    await restPointerAt(5, 400);
    const left = eyesX(frame(cat.id));
    await restPointerAt(1275, 400);
    const right = eyesX(frame(cat.id));
    await restPointerAt(5, 400);
    const leftAgain = eyesX(frame(cat.id));
    assert.ok(right - left > 1.5, `eyes moved right with the pointer (${left.toFixed(2)} -> ${right.toFixed(2)})`);
    assert.ok(right - leftAgain > 1.5, `and back left (${right.toFixed(2)} -> ${leftAgain.toFixed(2)})`);
  } finally {
    await stopCat(cat);
  }
});

test('a click on the desktop reaches the page as click(0), a click on the cat window does not', async () => {
  const cat = await startCat();
  try {
    await sleep(1500);
    const g = geometry(cat.id);
    // On the cat window's transparent top-left corner: the window is still the program's own.
    await restPointerAt(g.x + 4, g.y + 4);
    let base = frame(cat.id);
    run('xdotool', ['click', '1']);
    const onCat = await mostChange(cat.id, base, MOUSE, 1200);

    await restPointerAt(200, 200); // the desktop's root window: no window of anyone's there
    base = frame(cat.id);
    run('xdotool', ['click', '1']);
    const onDesktop = await mostChange(cat.id, base, MOUSE, 1200);

    assert.ok(onDesktop > 40, `the paw went to the mouse after a click on the desktop (${onDesktop} px changed)`);
    assert.ok(onCat < 10, `nothing moved at the mouse after a click on the cat window (${onCat} px changed)`);
  } finally {
    await stopCat(cat);
  }
});

test('wheel buttons give scroll: the paw turns the mouse wheel', async () => {
  const cat = await startCat();
  try {
    await sleep(1500);
    await restPointerAt(300, 300);
    const base = frame(cat.id);
    const quiet = await mostChange(cat.id, base, MOUSE, 800);
    run('xdotool', ['click', '5']);
    const scrolled = await mostChange(cat.id, base, MOUSE, 1200);
    assert.ok(quiet < 10, `the mouse rests without input (${quiet} px changed)`);
    assert.ok(scrolled > 40, `the paw went to the mouse after a wheel turn (${scrolled} px changed)`);
  } finally {
    await stopCat(cat);
  }
});

test('a key pressed on a keyboard reaches the page, an injected one does not', async () => {
  const cat = await startCat();
  try {
    await sleep(1500);
    await restPointerAt(300, 300);
    let base = frame(cat.id);
    run('xdotool', ['key', 'j']);
    const injected = await mostChange(cat.id, base, KEYBOARD, 1000);

    await sleep(1500);
    base = frame(cat.id);
    pressKey(44); // X keycode of J
    const real = await mostChange(cat.id, base, KEYBOARD, 1000);

    assert.ok(real > 20, `the cat pressed a key after a real key press (${real} px changed)`);
    assert.ok(injected < 10, `nothing moved at the keyboard after xdotool's key (${injected} px changed)`);
  } finally {
    await stopCat(cat);
  }
});

test('--demo-typing makes the cat type from 2 s after start for about eleven keys at 160 ms', async () => {
  run('xdotool', ['mousemove', '300', '300']);
  const cat = await startCat(['--demo-typing']);
  try {
    const base = frame(cat.id);
    // Frames until the keyboard has been still for a while after it moved: when did it move?
    const moved = [];
    let previous = base;
    const end = cat.started + 7000;
    while (Date.now() < end) {
      const now = frame(cat.id);
      if (changed(previous, now, KEYBOARD) > 20) moved.push(Date.now() - cat.started);
      previous = now;
      await sleep(20);
    }
    assert.ok(moved.length >= 5, `the keyboard moved in several frames (${moved.length})`);
    const first = moved[0];
    const last = moved[moved.length - 1];
    // Window appearance (counted from when the window was found) to the first key: about 2 s.
    assert.ok(first >= 1000 && first <= 4000, `typing began about 2 s after start (${first} ms)`);
    // Eleven keys 160 ms apart take 1.6 s, then the last key and paw settle.
    assert.ok(last - first >= 1200 && last - first <= 3500, `typing lasted about 1.8 s (${last - first} ms)`);
  } finally {
    await stopCat(cat);
  }
});

test('--test-break skips the stopped focus session after 2 s: the break covers the screen', async () => {
  const cat = await startCat(['--test-break']);
  try {
    const early = geometry(cat.id);
    assert.deepEqual([early.width, early.height], [240, 236], 'still the cat before 2 s');
    const stretched = await waitFor(() => {
      const ids = quilloryWindows();
      const big = ids.map(geometry).find((g) => g.width === 1280 && g.height === 800);
      return big && Date.now() - cat.started;
    }, 10000, 'the cat window across the screen');
    assert.ok(stretched >= 1200, `not before about 2 s (${stretched} ms)`);
  } finally {
    await stopCat(cat);
  }
});
