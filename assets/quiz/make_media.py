#!/usr/bin/env python3
"""Draws the quiz's small pictures and sounds.

Built-in resources go to assets/resources/Images and assets/resources/Sounds (question files name them
by plain name); the copies under media/ are fetched by web address from the content store.
Standard library only; the output is deterministic.
"""
import math
import os
import sys
import struct
import wave
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pngfile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")


def write_png(path, width, height, pixel):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(pngfile.from_pixels(width, height, pixel))
def disc(colour, background):
    def pixel(x, y):
        return colour if (x - 31.5) ** 2 + (y - 31.5) ** 2 < 26 ** 2 else background
    return pixel


def star(colour, background):
    def pixel(x, y):
        dx, dy = x - 31.5, y - 31.5
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        edge = 14 + 12 * (0.5 + 0.5 * math.cos(5 * a))
        return colour if r < edge else background
    return pixel


def stripes(a, b):
    def pixel(x, y):
        return a if (x // 8 + y // 8) % 2 == 0 else b
    return pixel


def write_tone(path, frequencies, seconds=0.4, rate=22050):
    frames = bytearray()
    count = int(seconds * rate)
    for i in range(count):
        t = i / rate
        fade = 1.0 - i / count
        v = sum(math.sin(2 * math.pi * f * t) for f in frequencies) / len(frequencies)
        frames.extend(struct.pack("<h", int(v * fade * 12000)))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


CLEAR = (0, 0, 0, 0)
pictures = {
    "apple": disc((200, 30, 40, 255), CLEAR),
    "planet": disc((90, 120, 220, 255), (10, 10, 30, 255)),
    "star": star((250, 200, 40, 255), CLEAR),
    "leaf": stripes((60, 160, 70, 255), (120, 200, 110, 255)),
}
sounds = {"ding": [880], "chime": [660, 990], "low": [220]}

def flag(kind):
    """The ranking's small country flags, 48 x 32."""
    def pixel(x, y):
        if kind == "gb":
            if abs(x - 23.5) < 3 or abs(y - 15.5) < 3:
                return (200, 16, 46, 255)
            if abs(x - 23.5) < 5 or abs(y - 15.5) < 5:
                return (255, 255, 255, 255)
            return (1, 33, 105, 255)
        if kind == "fi":
            return (0, 53, 128, 255) if (12 <= x < 20 or 12 <= y < 20) else (255, 255, 255, 255)
        if kind == "de":
            return [(0, 0, 0, 255), (221, 0, 0, 255), (255, 206, 0, 255)][min(2, y * 3 // 32)]
        return [(0, 0, 0, 255), (253, 218, 36, 255), (239, 51, 64, 255)][min(2, x * 3 // 48)]
    return pixel


for code in ("gb", "de", "fi", "be"):
    write_png(os.path.join(RESOURCES, "Images", "Flags", code + ".png"), 48, 32, flag(code))

for name, pixel in pictures.items():
    write_png(os.path.join(RESOURCES, "Images", name + ".png"), 64, 64, pixel)
    write_png(os.path.join(HERE, "media", name + ".png"), 64, 64, pixel)
for name, tones in sounds.items():
    write_tone(os.path.join(RESOURCES, "Sounds", name + ".wav"), tones)
    write_tone(os.path.join(HERE, "media", name + ".wav"), tones)
