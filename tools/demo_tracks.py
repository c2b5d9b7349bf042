#!/usr/bin/env python3
"""Writes the demo tracks' raw sound: short tunes for a plucked lead, soft chords and a bass.

Usage: demo_tracks.py OUTDIR. Writes one 44.1 kHz stereo 16-bit WAV file per tune into OUTDIR,
named by the tune; tools/make_demo_tracks.sh turns them into the MP3 files of assets/sounds/.
Everything is made here from scratch: no samples, no outside sound.
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    """'A4', 'F#3', 'Bb2' -> Hz."""
    name, rest = note[0], note[1:]
    semis = NAMES[name]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


def add(buf, start, samples, pan):
    left, right = math.cos(pan * math.pi / 2), math.sin(pan * math.pi / 2)
    for i, v in enumerate(samples):
        j = start + i
        if j >= len(buf) // 2:
            break
        buf[2 * j] += v * left
        buf[2 * j + 1] += v * right


def pluck(f, seconds, level):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.004) * math.exp(-t * 3.2)
        v = (math.sin(2 * math.pi * f * t) + 0.35 * math.sin(4 * math.pi * f * t) * math.exp(-t * 6)
             + 0.12 * math.sin(6 * math.pi * f * t) * math.exp(-t * 9))
        out.append(level * env * v)
    tail = min(n, int(0.02 * RATE))
    for k in range(tail):
        out[n - tail + k] *= (tail - k) / tail
    return out


def pad(freqs, seconds, level):
    n = int(seconds * RATE)
    out = [0.0] * n
    attack, release = 0.25, 0.4
    for f in freqs:
        for i in range(n):
            t = i / RATE
            env = min(1.0, t / attack, (seconds - t) / release if seconds - t < release else 1.0)
            out[i] += level * env * (math.sin(2 * math.pi * f * t)
                                     + 0.2 * math.sin(2 * math.pi * 2.003 * f * t))
    return out


def bass(f, seconds, level):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.01) * math.exp(-t * 1.5) * min(1.0, (seconds - t) / 0.03)
        out.append(level * env * (math.sin(2 * math.pi * f * t) + 0.25 * math.sin(4 * math.pi * f * t)))
    return out


# A tune: beats per minute, the melody as (note or None, beats), chords as (notes, beats) with the
# bass note first.
TUNES = {
    "Morning Walk": (112, [
        ("E4", 1), ("G4", 1), ("C5", 1), ("B4", .5), ("A4", .5), ("G4", 2), ("E4", 1), ("G4", 1),
        ("A4", 1), ("G4", .5), ("F4", .5), ("E4", 2), ("D4", 1), ("E4", 1), ("F4", 1), ("A4", 1),
        ("G4", 1), ("F4", .5), ("E4", .5), ("D4", 2), ("E4", 1), ("G4", 1), ("C5", 1), ("D5", 1),
        ("E5", 1), ("D5", .5), ("C5", .5), ("B4", 1), ("G4", 1), ("A4", 1), ("B4", 1), ("C5", 4),
    ], [
        (["C3", "E4", "G4", "C5"], 4), (["A2", "E4", "A4", "C5"], 4), (["F2", "F4", "A4", "C5"], 4),
        (["G2", "D4", "G4", "B4"], 4), (["C3", "E4", "G4", "C5"], 4), (["A2", "E4", "A4", "C5"], 4),
        (["F2", "F4", "A4", "C5"], 2), (["G2", "D4", "G4", "B4"], 2), (["C3", "E4", "G4", "C5"], 4),
    ]),
    "Little Waltz": (144, [
        ("D4", 1), ("F#4", 1), ("A4", 1), ("B4", 2), ("A4", 1), ("G4", 1), ("F#4", 1), ("E4", 1),
        ("F#4", 3), ("A4", 1), ("D5", 1), ("C#5", 1), ("B4", 2), ("G4", 1), ("A4", 1), ("G4", 1),
        ("E4", 1), ("D4", 3), ("F#4", 1), ("A4", 1), ("D5", 1), ("E5", 2), ("D5", 1), ("C#5", 1),
        ("B4", 1), ("A4", 1), ("B4", 2), ("G4", 1), ("F#4", 1), ("E4", 1), ("C#4", 1), ("D4", 3),
    ], [
        (["D3", "F#4", "A4"], 3), (["G2", "G4", "B4"], 3), (["A2", "E4", "A4"], 3), (["D3", "F#4", "A4"], 3),
        (["D3", "F#4", "A4"], 3), (["G2", "G4", "B4"], 3), (["A2", "E4", "C#5"], 3), (["D3", "F#4", "A4"], 3),
        (["D3", "F#4", "A4"], 3), (["G2", "G4", "B4"], 3), (["E2", "E4", "G4"], 3), (["A2", "E4", "A4"], 3),
        (["G2", "G4", "B4"], 3), (["A2", "E4", "C#5"], 3), (["D3", "F#4", "A4"], 3),
    ]),
    "Evening Lights": (104, [
        ("A4", 1.5), ("C5", .5), ("E5", 1), ("D5", 1), ("C5", 1.5), ("B4", .5), ("A4", 2),
        ("F4", 1.5), ("A4", .5), ("C5", 1), ("B4", 1), ("G4", 3), (None, 1),
        ("A4", 1.5), ("C5", .5), ("E5", 1), ("G5", 1), ("F5", 1.5), ("E5", .5), ("D5", 2),
        ("C5", 1), ("B4", 1), ("G#4", 1), ("B4", 1), ("A4", 4),
    ], [
        (["A2", "E4", "A4", "C5"], 4), (["F2", "F4", "A4", "C5"], 4), (["D3", "F4", "A4", "D5"], 4),
        (["G2", "D4", "G4", "B4"], 4), (["A2", "E4", "A4", "C5"], 4), (["D3", "F4", "A4", "D5"], 4),
        (["E2", "E4", "G#4", "B4"], 4), (["A2", "E4", "A4", "C5"], 4),
    ]),
}


def render(bpm, melody, chords):
    beat = 60.0 / bpm
    total = max(sum(b for _, b in melody), sum(b for _, b in chords)) * beat + 1.0
    buf = [0.0] * (2 * int(total * RATE))
    t = 0.0
    for note, beats in melody:
        if note:
            add(buf, int(t * RATE), pluck(freq(note), beats * beat + 0.25, 0.32), 0.58)
        t += beats * beat
    t = 0.0
    for notes, beats in chords:
        add(buf, int(t * RATE), pad([freq(n) for n in notes[1:]], beats * beat, 0.045), 0.4)
        add(buf, int(t * RATE), bass(freq(notes[0]), beats * beat, 0.22), 0.5)
        t += beats * beat
    peak = max(abs(v) for v in buf) or 1.0
    scale = 0.89 / peak
    return struct.pack("<%dh" % len(buf), *(int(v * scale * 32767) for v in buf))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (bpm, melody, chords) in TUNES.items():
        with wave.open(os.path.join(out, name + ".wav"), "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(render(bpm, melody, chords))


if __name__ == "__main__":
    main()
