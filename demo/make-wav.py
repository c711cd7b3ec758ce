#!/usr/bin/env python3
"""Writes the demo's start-up sound: a quarter second of a rising tone, 8-bit mono."""
import math
import sys
import wave

rate = 11025
frames = bytearray()
for i in range(rate // 4):
    t = i / rate
    frames.append(int(128 + 90 * math.sin(2 * math.pi * (440 + 880 * t) * t)))
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(1)
    out.setframerate(rate)
    out.writeframes(bytes(frames))
