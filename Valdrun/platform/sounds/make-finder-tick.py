#!/usr/bin/env python3
"""Writes finder-tick.wav, the finder's guidance sound: a short, soft, high
blip (70 ms, 16-bit mono, 44.1 kHz) made of two sine partials with a quick
attack and an exponential decay. Run it again to regenerate the file."""
import math
import struct
import wave
from pathlib import Path

RATE = 44100
LENGTH = 0.07
samples = []
for i in range(int(RATE * LENGTH)):
    t = i / RATE
    attack = min(1.0, t / 0.002)
    decay = math.exp(-t / 0.018)
    value = 0.8 * math.sin(2 * math.pi * 1760 * t) + 0.2 * math.sin(2 * math.pi * 3520 * t)
    samples.append(int(0.6 * 32767 * attack * decay * value))

with wave.open(str(Path(__file__).with_name("finder-tick.wav")), "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    out.writeframes(struct.pack("<%dh" % len(samples), *samples))
