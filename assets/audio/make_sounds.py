#!/usr/bin/env python3
"""Makes the program's six short sounds from plain tones (our own content).

Each sound is a few enveloped sine notes written as 16-bit mono WAV. The
program names some of them ".mp3"; those are shipped as the WAV of the same
name (the short-sound player takes uncompressed WAV only).
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def note(freq, seconds, volume=0.45, harmonics=(1.0, 0.3, 0.1)):
    count = int(RATE * seconds)
    attack = max(1, int(RATE * 0.008))
    out = []
    for i in range(count):
        t = i / RATE
        env = min(1.0, i / attack) * math.exp(-4.0 * i / count)
        value = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(volume * env * value / sum(harmonics))
    return out


def sweep(start, end, seconds, volume=0.4):
    count = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(count):
        freq = start + (end - start) * i / count
        phase += 2 * math.pi * freq / RATE
        env = math.sin(math.pi * i / count)
        out.append(volume * env * math.sin(phase))
    return out


def rest(seconds):
    return [0.0] * int(RATE * seconds)


SOUNDS = {
    "starting.wav": note(523.25, 0.14) + note(659.25, 0.14) + note(783.99, 0.14) + note(1046.5, 0.45),
    "online.mp3": note(880.0, 0.10) + rest(0.03) + note(1318.5, 0.22),
    "add_to_cart.mp3": note(1567.98, 0.09, volume=0.35),
    "add_to_cart_failed.mp3": note(220.0, 0.16, harmonics=(1.0, 0.6, 0.4)) + rest(0.04)
    + note(174.61, 0.26, harmonics=(1.0, 0.6, 0.4)),
    "clear_cart.mp3": sweep(1200.0, 300.0, 0.28),
    "checkout_done.mp3": note(783.99, 0.11) + note(987.77, 0.11) + note(1174.66, 0.11) + note(1567.98, 0.35),
}


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, samples in SOUNDS.items():
        target = os.path.join(folder, os.path.splitext(name)[0] + ".wav")
        write_wav(target, samples)
        print("made", os.path.basename(target), file=sys.stderr)


if __name__ == "__main__":
    main()
