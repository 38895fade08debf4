#!/usr/bin/env python3
"""Checks the committed media against the formats the pages rely on, and that the generators, run
afresh into a temporary folder, make the same media: the same bytes for the sounds, the same
pixels within a small allowance for the pictures drawn by chromium.

Usage: tests/media/check_media.py [Sounds|Pictures] ...   (default: both)
Reads files through soxi, ffprobe and webpinfo, so a file those tools disagree with fails.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WEB = os.path.join(ROOT, "web")

# set: (frames at 44,100 Hz, lowest and highest peak over its eight takes)
CLICK_SETS = {
    "classic": (8820, 24000, 28000),
    "crisp": (7938, 24000, 28000),
    "deep": (9702, 24000, 28000),
    "soft": (8820, 11500, 14500),
}


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def soxi(path, flag):
    return run("soxi", flag, path).strip()


def peak(path):
    # `sox stat` reports on stderr; scale its fraction of full range back to sample values.
    out = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True,
                         check=True).stderr
    top = max(abs(float(m)) for m in re.findall(r"(?:Maximum|Minimum) amplitude:\s+(\S+)", out))
    return round(top * 32768)


def riff_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    chunks, at = [], 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        chunks.append((tag.decode("latin-1"), data[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    return data[:4], data[8:12], chunks


class Sounds(unittest.TestCase):

    def test_preset_list_names_eight_files_per_set(self):
        with open(os.path.join(WEB, "sounds", "index.json")) as f:
            index = json.load(f)
        self.assertEqual(sorted(index), sorted(CLICK_SETS))
        for name, files in index.items():
            self.assertEqual(files, [f"sounds/{name}/{n}.wav" for n in range(1, 9)])
            for rel in files:
                self.assertTrue(os.path.isfile(os.path.join(WEB, rel)), rel)

    def test_clicks_are_mono_16_bit_pcm_of_their_set_length_and_level(self):
        for name, (frames, low, high) in CLICK_SETS.items():
            for n in range(1, 9):
                path = os.path.join(WEB, "sounds", name, f"{n}.wav")
                with self.subTest(path=path):
                    self.assertEqual(soxi(path, "-t"), "wav")
                    self.assertEqual(soxi(path, "-r"), "44100")
                    self.assertEqual(soxi(path, "-c"), "1")
                    self.assertEqual(soxi(path, "-b"), "16")
                    self.assertEqual(soxi(path, "-e"), "Signed Integer PCM")
                    self.assertEqual(soxi(path, "-s"), str(frames))
                    self.assertTrue(low <= peak(path) <= high, peak(path))
                    riff, wave, chunks = riff_chunks(path)
                    self.assertEqual((riff, wave), (b"RIFF", b"WAVE"))
                    self.assertEqual([tag for tag, _ in chunks], ["fmt ", "LIST", "data"])
                    self.assertTrue(chunks[1][1].startswith(b"INFO"))
                    self.assertEqual(len(chunks[2][1]), frames * 2)

    def test_meow_is_a_48_khz_stereo_192_kbit_mp3_of_about_two_seconds(self):
        path = os.path.join(WEB, "nono.mp3")
        with open(path, "rb") as f:
            self.assertEqual(f.read(3), b"ID3")
        probe = json.loads(
            run("ffprobe", "-v", "error", "-show_entries",
                "stream=codec_name,sample_rate,channels,bit_rate:format=duration", "-of", "json",
                path))
        stream = probe["streams"][0]
        self.assertEqual(stream["codec_name"], "mp3")
        self.assertEqual(stream["sample_rate"], "48000")
        self.assertEqual(stream["channels"], 2)
        self.assertEqual(stream["bit_rate"], "192000")
        self.assertAlmostEqual(float(probe["format"]["duration"]), 2.04, delta=0.05)
        self.assertIn("layer III, v1", run("file", "-b", path))  # MPEG-1

    def test_regenerating_gives_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sounds.py"), tmp],
                           check=True)
            made = []
            for top, _, files in os.walk(tmp):
                made += [os.path.relpath(os.path.join(top, f), tmp) for f in files]
            self.assertEqual(len(made), 32 + 2)  # the clicks, the preset list, the meow
            for rel in made:
                with self.subTest(file=rel):
                    with open(os.path.join(tmp, rel), "rb") as a, open(os.path.join(WEB, rel),
                                                                        "rb") as b:
                        self.assertEqual(a.read(), b.read())


COAT_STEMS = ["cat", "tuxedo", "ginger", "tabby", "white", "siamese", "blue", "calico",
              "tortoiseshell", "longhair"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def screenshot_stems():
    """The coat pictures the metainfo publishes as screenshots, by stem."""
    with open(os.path.join(ROOT, "icons", "app.quillory.windows.metainfo.xml.in")) as f:
        return re.findall(r"<image>[^<]*/screenshots/([a-z]+)\.png</image>", f.read())


def webp(path):
    """webpinfo's account of a file: its chunks in order, the canvas and the image format."""
    out = run("webpinfo", path)
    if "No error detected." not in out:
        raise AssertionError(f"{path}: {out}")
    chunks = re.findall(r"^Chunk (\S+)", out, re.M)
    width = int(re.findall(r"Width: (\d+)", out)[0])
    height = int(re.findall(r"Height: (\d+)", out)[0])
    return chunks, width, height, re.findall(r"Format: (\w+)", out)[0], out


def png_header(path):
    with open(path, "rb") as f:
        head = f.read(26)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big"), head[24],
            head[25])


class Pictures(unittest.TestCase):

    def test_coat_pictures_are_lossy_webp_with_a_separate_alpha_channel(self):
        for stem in COAT_STEMS:
            path = os.path.join(WEB, "coats", f"{stem}.webp")
            with self.subTest(path=path):
                chunks, width, height, kind, out = webp(path)
                self.assertEqual(chunks, ["VP8X", "ALPH", "VP8"])
                self.assertEqual(kind, "Lossy")
                self.assertIn("Alpha: 1", out)
                self.assertTrue(600 <= width <= 660 and 550 <= height <= 610, (width, height))

    def test_brand_mark_is_a_lossless_110_pixel_webp_with_alpha(self):
        chunks, width, height, kind, out = webp(os.path.join(WEB, "mark.webp"))
        self.assertEqual((chunks, width, height, kind), (["VP8L"], 110, 110, "Lossless"))
        self.assertIn("Alpha: 1", out)

    def test_icons_are_square_8_bit_rgba_pngs_at_every_hicolor_size(self):
        for size in ICON_SIZES:
            path = os.path.join(ROOT, "icons", f"{size}x{size}.png")
            with self.subTest(path=path):
                self.assertEqual(png_header(path), (size, size, 8, 6))

    def test_screenshots_are_8_bit_rgba_pngs_of_the_coat_pictures_the_metainfo_names(self):
        stems = screenshot_stems()
        self.assertEqual(sorted(os.listdir(os.path.join(ROOT, "icons", "screenshots"))),
                         sorted(f"{stem}.png" for stem in stems))
        for stem in stems:
            path = os.path.join(ROOT, "icons", "screenshots", f"{stem}.png")
            with self.subTest(path=path):
                width, height, depth, colour = png_header(path)
                self.assertEqual((depth, colour), (8, 6))
                self.assertEqual(f"{width} {height}",
                                 run("identify", "-format", "%w %h",
                                     os.path.join(WEB, "coats", f"{stem}.webp")))

    def test_regenerating_draws_the_same_pictures(self):
        # Chromium's rasteriser is not bit-exact from run to run (a few stray pixels differ by a
        # step or two, which the lossy encoder then spreads), so pictures are compared by their
        # pixels: another coat, pose or crop differs by ten times the allowance and more.
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["node", os.path.join(ROOT, "tools", "make_pictures.mjs"), tmp],
                           check=True)
            made = [f"web/coats/{stem}.webp" for stem in COAT_STEMS] + ["web/mark.webp"]
            made += [f"icons/{n}x{n}.png" for n in ICON_SIZES]
            made += [f"icons/screenshots/{stem}.png" for stem in screenshot_stems()]
            for rel in made:
                with self.subTest(file=rel):
                    fresh, kept = os.path.join(tmp, rel), os.path.join(ROOT, rel)
                    size = lambda p: run("identify", "-format", "%w %h", p)
                    self.assertEqual(size(fresh), size(kept))
                    out = subprocess.run(["compare", "-metric", "RMSE", fresh, kept, "null:"],
                                         capture_output=True, text=True).stderr
                    self.assertLess(float(re.search(r"\(([\d.e-]+)\)", out).group(1)), 0.01)

if __name__ == "__main__":
    unittest.main()
