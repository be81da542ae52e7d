#!/usr/bin/env python3
"""Synthesises the game's sound effects and its two music loops into assets/sounds as 16-bit mono WAV.

Run it again after changing a recipe: python3 tools/make_sounds.py [output folder]
Only the standard library is used, so it runs anywhere Python 3 does. The output is deterministic.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def env(t, length, attack=0.01, release=0.1):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freqs, length, shape="sine", attack=0.01, release=0.1, vibrato=0.0):
    """freqs: a start and end frequency (a glide), or one frequency."""
    f0, f1 = (freqs, freqs) if isinstance(freqs, (int, float)) else freqs
    out, phase = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (t / length)
        f *= 1.0 + vibrato * math.sin(2 * math.pi * 6 * t)
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            s = 1.0 if math.sin(phase) >= 0 else -1.0
            s *= 0.5
        elif shape == "tri":
            s = 2 / math.pi * math.asin(math.sin(phase))
        else:
            s = math.sin(phase)
        out.append(s * env(t, length, attack, release))
    return out


def noise(length, seed, attack=0.005, release=0.2, lowpass=0.2):
    rng = random.Random(seed)
    out, y = [], 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * 2.5 * env(t, length, attack, release))
    return out


def seq(*parts, gap=0.0):
    out = []
    for p in parts:
        out += p + [0.0] * int(gap * RATE)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def gain(samples, g):
    return [s * g for s in samples]


def note(n):
    """MIDI note number to Hz."""
    return 440.0 * 2 ** ((n - 69) / 12)


def music(bass_line, melody, beats_per_bar=4, bpm=112, bars=4, seed=1):
    beat = 60.0 / bpm
    out = []
    rng = random.Random(seed)
    for bar in range(bars):
        for b in range(beats_per_bar):
            root = note(bass_line[bar % len(bass_line)])
            m = note(melody[(bar * beats_per_bar + b) % len(melody)])
            step = mix(gain(tone(root, beat, "tri", release=0.05), 0.35),
                       gain(tone(m, beat * 0.5, "sine", release=0.08), 0.25) + [0.0] * int(beat * 0.5 * RATE),
                       gain(noise(0.05, rng.randint(0, 1 << 30), release=0.04, lowpass=0.6), 0.15 if b % 2 else 0.3))
            out += step[: int(beat * RATE)]
    return out


EFFECTS = {
    "click": lambda: tone(1200, 0.05, "square", release=0.03),
    "sell": lambda: seq(tone(note(84), 0.08, "square"), tone(note(91), 0.18, "square")),
    "collected": lambda: tone((500, 1100), 0.15, "tri"),
    "lossLipstic": lambda: tone((600, 180), 0.35, "square", release=0.15),
    "shade": lambda: seq(tone(note(76), 0.07), tone(note(79), 0.07), tone(note(84), 0.16)),
    "shape": lambda: tone((300, 900), 0.22, "tri", vibrato=0.05),
    "fireMachineStart": lambda: mix(noise(0.6, 7, attack=0.2, lowpass=0.08), gain(tone((80, 160), 0.6), 0.4)),
    "fireSound": lambda: noise(0.4, 8, lowpass=0.15),
    "decorateStart": lambda: seq(tone(note(67), 0.1, "tri"), tone(note(74), 0.2, "tri")),
    "decorate": lambda: mix(tone(note(88), 0.25, release=0.2), gain(tone(note(95), 0.25, release=0.2), 0.5)),
    "girlkiss": lambda: seq(noise(0.03, 3, lowpass=0.7), tone((900, 1500), 0.12, vibrato=0.02)),
    "girllaugh": lambda: seq(*[tone((note(81 - k), note(79 - k)), 0.09, vibrato=0.08) for k in range(5)], gap=0.04),
    "wowGirl": lambda: tone((note(69), note(81)), 0.6, vibrato=0.04, release=0.25),
    "success": lambda: seq(tone(note(72), 0.12, "tri"), tone(note(76), 0.12, "tri"), tone(note(79), 0.12, "tri"),
                           tone(note(84), 0.45, "tri", release=0.3)),
}

MUSIC = {
    "music1": lambda: music([48, 53, 55, 48], [72, 74, 76, 79, 76, 74, 72, 67], bpm=116, bars=8, seed=11),
    "music2": lambda: music([45, 41, 43, 40], [69, 72, 76, 74, 72, 69, 67, 69], bpm=100, bars=8, seed=12),
}


def write(path, samples, peak=0.8):
    top = max(1e-9, max(abs(s) for s in samples))
    k = peak / top
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * k)) * 32767)) for s in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in {**EFFECTS, **MUSIC}.items():
        write(os.path.join(out, name + ".wav"), make(), 0.5 if name.startswith("music") else 0.8)
        print("wrote", name + ".wav")


if __name__ == "__main__":
    main()
