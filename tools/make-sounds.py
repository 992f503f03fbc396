#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes Tidewatch's alert sounds: short tones, one per alert.

Level sounds are a run of pips, as many as the level: rising for the buy
side (LevelNBull.wav), falling and lower for the sell side (LevelNBear.wav).
The chart signals are a two-note chime: up for long.wav, down for short.wav.
A liquidation cascade is a low, quick two-tone alarm (liquidation.wav),
unlike either.

Usage: make-sounds.py OUTPUT_FOLDER [LIST]
With LIST (packaging/sounds.txt) it fails unless the list names exactly the
sounds it makes, so the installed set cannot drift from the built one.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.5):
    """A sine tone with a soft start and end, so it does not click."""
    count = int(RATE * seconds)
    fade = int(RATE * 0.01)
    samples = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        # A little of the octave makes small speakers carry it.
        value = math.sin(2 * math.pi * freq * i / RATE) + 0.3 * math.sin(4 * math.pi * freq * i / RATE)
        samples.append(volume * envelope * value / 1.3)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def pips(freqs, length=0.09, gap=0.05):
    out = []
    for freq in freqs:
        out += tone(freq, length) + silence(gap)
    return out


def write(path, samples):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


def sounds():
    # Semitone steps from a base note.
    def note(base, step):
        return base * 2 ** (step / 12)

    bull = [note(660, s) for s in (0, 4, 7, 12, 16)]  # major, upwards
    bear = [note(440, -s) for s in (0, 3, 7, 12, 15)]  # minor, downwards
    result = {}
    for level in range(1, 6):
        result[f"Level{level}Bull.wav"] = pips(bull[:level])
        result[f"Level{level}Bear.wav"] = pips(bear[:level])
    result["long.wav"] = tone(784, 0.12) + tone(1175, 0.25)
    result["short.wav"] = tone(587, 0.12) + tone(392, 0.25)
    result["liquidation.wav"] = (tone(330, 0.07) + tone(247, 0.07)) * 3 + tone(196, 0.2)
    return result


def listed(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    folder = sys.argv[1]
    made = sounds()
    if len(sys.argv) == 3:
        names = listed(sys.argv[2])
        if names != set(made):
            print(f"{sys.argv[2]}: not listed: {sorted(set(made) - names)}, "
                  f"not made: {sorted(names - set(made))}", file=sys.stderr)
            return 1
    os.makedirs(folder, exist_ok=True)
    for name, samples in made.items():
        write(os.path.join(folder, name), samples)
    return 0


if __name__ == "__main__":
    sys.exit(main())
