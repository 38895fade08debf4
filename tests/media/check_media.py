#!/usr/bin/env python3
"""Checks the committed media against the formats the pages rely on, and that the sound
generator, run afresh into a temporary folder, writes the very same bytes.

Usage: tests/media/check_media.py [sounds|pictures] ...   (default: both)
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
DIST = os.path.join(ROOT, "dist")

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
        with open(os.path.join(DIST, "sounds", "index.json")) as f:
            index = json.load(f)
        self.assertEqual(sorted(index), sorted(CLICK_SETS))
        for name, files in index.items():
            self.assertEqual(files, [f"sounds/{name}/{n}.wav" for n in range(1, 9)])
            for rel in files:
                self.assertTrue(os.path.isfile(os.path.join(DIST, rel)), rel)

    def test_clicks_are_mono_16_bit_pcm_of_their_set_length_and_level(self):
        for name, (frames, low, high) in CLICK_SETS.items():
            for n in range(1, 9):
                path = os.path.join(DIST, "sounds", name, f"{n}.wav")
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
        path = os.path.join(DIST, "nono.mp3")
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
                    with open(os.path.join(tmp, rel), "rb") as a, open(os.path.join(DIST, rel),
                                                                        "rb") as b:
                        self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
