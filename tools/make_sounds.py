#!/usr/bin/env python3
"""Makes the program's sounds: the 32 keyboard clicks in four sets, their preset list and the
"no no" meow. Everything is synthesised here from seeded generators, so every run writes the same
bytes; the results are committed under web/ and the build never runs this.

Usage: tools/make_sounds.py [OUTPUT_FOLDER]   (default: web/ of this checkout)
Needs sox and lame (Debian packages "sox" and "lame").
"""

import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 44100
TAKES = 8
CREDIT = b"Quillory keyboard click, synthesised for Quillory; see sounds/LICENSE.txt"

# Each set: length in seconds, the sox effects that turn a classic take into it, and its peak.
SETS = {
    "classic": (0.200, [], 26000),
    "crisp": (0.180, ["speed", "1.16", "treble", "+5", "3500"], 26000),
    "deep": (0.220, ["speed", "0.84", "bass", "+5", "180", "lowpass", "6000"], 26000),
    "soft": (0.200, ["speed", "0.97", "lowpass", "2800"], 13000),
}


class Biquad:
    """A band-pass filter (constant peak gain), as in the usual audio cookbook."""

    def __init__(self, freq, q):
        w = 2 * math.pi * freq / RATE
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        self.b = (alpha / a0, 0.0, -alpha / a0)
        self.a = (-2 * math.cos(w) / a0, (1 - alpha) / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = (self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 -
             self.a[1] * self.y2)
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def keystroke(take):
    """One keystroke of a desktop keyboard: the switch's click, the key cap's knock on the
    plate, the bottoming out, and the softer release a little later."""
    rng = random.Random(1000 + take)
    n = round(0.24 * RATE)  # longer than any set needs, so slowing it down leaves no gap
    out = [0.0] * n

    def burst(at, amp, decay, freq, q):
        band = Biquad(freq, q)
        start = round(at * RATE)
        for i in range(start, n):
            t = (i - start) / RATE
            env = amp * math.exp(-t / decay)
            if env < 1e-5: break
            out[i] += band(rng.uniform(-1, 1)) * env

    def ring(at, amp, decay, freq):
        start = round(at * RATE)
        phase = rng.uniform(0, 2 * math.pi)
        for i in range(start, n):
            t = (i - start) / RATE
            env = amp * math.exp(-t / decay)
            if env < 1e-5: break
            out[i] += env * math.sin(2 * math.pi * freq * t + phase)

    press = 0.004 + rng.uniform(0, 0.003)
    burst(press, 1.0, 0.0022, rng.uniform(2600, 4200), 1.4)
    ring(press + 0.001, 0.35, 0.020, rng.uniform(170, 260))
    ring(press + 0.001, 0.20, 0.010, rng.uniform(850, 1300))
    bottom = press + rng.uniform(0.005, 0.009)
    burst(bottom, 0.7, 0.0035, rng.uniform(1200, 2000), 1.1)
    ring(bottom, 0.25, 0.030, rng.uniform(120, 180))
    release = press + rng.uniform(0.075, 0.11)
    burst(release, rng.uniform(0.25, 0.4), 0.0025, rng.uniform(3000, 5000), 1.6)
    ring(release, 0.08, 0.012, rng.uniform(600, 900))
    return out


def sox(samples, effects):
    """Runs 32-bit float mono samples through sox's effects (repeatable, no dither)."""
    if not effects: return samples
    raw = struct.pack(f"<{len(samples)}f", *samples)
    fmt = ["-t", "f32", "-r", str(RATE), "-c", "1"]
    done = subprocess.run(["sox", "-D", "-R", *fmt, "-", *fmt, "-", *effects],
                          input=raw,
                          capture_output=True,
                          check=True)
    return list(struct.unpack(f"<{len(done.stdout) // 4}f", done.stdout))


def fit(samples, seconds, peak):
    """Exactly `seconds` long, faded out over the last 15 ms, scaled to `peak`, as 16-bit."""
    frames = round(seconds * RATE)
    samples = (samples + [0.0] * frames)[:frames]
    fade = round(0.015 * RATE)
    for i in range(fade):
        samples[frames - fade + i] *= 1 - (i + 1) / fade
    top = max(abs(s) for s in samples)
    return [max(-32768, min(32767, round(s * peak / top))) for s in samples]


def chunk(tag, body):
    pad = b"\0" if len(body) % 2 else b""
    return tag + struct.pack("<I", len(body)) + body + pad


def wav_bytes(pcm, rate, channels, info=None):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    chunks = chunk(b"fmt ", fmt)
    if info: chunks += chunk(b"LIST", b"INFO" + chunk(b"ICMT", info + b"\0"))
    chunks += chunk(b"data", struct.pack(f"<{len(pcm)}h", *pcm))
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_clicks(out):
    index = {}
    takes = [keystroke(take) for take in range(TAKES)]
    for name, (seconds, effects, peak) in SETS.items():
        index[name] = []
        for take, samples in enumerate(takes, start=1):
            pcm = fit(sox(samples, effects), seconds, peak)
            rel = f"sounds/{name}/{take}.wav"
            write(os.path.join(out, rel), wav_bytes(pcm, RATE, 1, CREDIT))
            index[name].append(rel)
    write(os.path.join(out, "sounds/index.json"), (json.dumps(index, indent=2) + "\n").encode())


def meow_no_no():
    """Two rising-and-falling "no" syllables: a voiced source whose harmonics are shaped by two
    moving formants, from a closed nasal "n" into an open "o"."""
    rate = 48000
    frames = round(2.04 * rate)
    rng = random.Random(7)
    left = [0.0] * frames
    syllables = [(0.06, 0.78, 560.0), (1.02, 0.92, 520.0)]
    for start, length, base in syllables:
        phase = 0.0
        s0 = round(start * rate)
        for i in range(s0, min(frames, s0 + round(length * rate))):
            u = (i - s0) / rate / length  # 0..1 through the syllable
            f0 = base * (1 + 0.32 * math.sin(math.pi * min(1.0, u / 0.8)) - 0.12 * u)
            f0 *= 1 + 0.012 * math.sin(2 * math.pi * 5.5 * u * length)
            phase += 2 * math.pi * f0 / rate
            nasal = max(0.0, 1 - u / 0.14)  # the "n", then the mouth opens
            f1 = 300 + 450 * (1 - nasal) - 120 * max(0.0, u - 0.7)
            f2 = 1500 * nasal + 1000 * (1 - nasal)
            env = min(1.0, u / 0.06) * min(1.0, (1 - u) / 0.25)
            env *= 0.55 + 0.45 * (1 - nasal)
            v = 0.0
            h = 1
            while h * f0 < 9000:
                f = h * f0
                gain = (1 / h) * (math.exp(-((f - f1) / 260)**2) * 2.2 + math.exp(-(
                    (f - f2) / 380)**2) * 1.3 + math.exp(-((f - 3000) / 700)**2) * 0.3 + 0.08)
                v += gain * math.sin(h * phase)
                h += 1
            v += 0.02 * rng.uniform(-1, 1)  # breath
            left[i] += env * v
    top = max(abs(s) for s in left)
    pcm = []
    for i, s in enumerate(left):
        a = round(s * 24000 / top)
        b = round((left[i - 12] if i >= 12 else 0.0) * 23000 / top)  # a touch of room
        pcm += [a, b]
    return wav_bytes(pcm, rate, 2)


def make_meow(out):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "nono.wav")
        write(src, meow_no_no())
        dst = os.path.join(tmp, "nono.mp3")
        subprocess.run([
            "lame", "--quiet", "--cbr", "-b", "192", "-m", "s", "--resample", "48",
            "--noreplaygain", "--id3v2-only", "--tt", "no no", "--ta", "Quillory", src, dst
        ],
                       check=True)
        with open(dst, "rb") as f:
            write(os.path.join(out, "nono.mp3"), f.read())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "web")
    make_clicks(out)
    make_meow(out)


if __name__ == "__main__":
    main()
