#!/usr/bin/env python3
"""Draws the app's small built-in pictures (flags, first-run pages) as PNG files beside this script.

Standard library only: each picture is a function of the pixel position, written as 8-bit RGBA.
Run it again after changing a picture; the output is deterministic.
"""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
import pngfile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

WHITE = (255, 255, 255, 255)
RED = (200, 16, 46, 255)
SKY = (120, 190, 240, 255)
GRASS = (110, 180, 90, 255)
CARD = (250, 240, 210, 255)
INK = (40, 40, 60, 255)
PHONE = (50, 55, 70, 255)
SCREEN = (170, 220, 250, 255)
DINO = (70, 150, 80, 255)
CLEAR = (0, 0, 0, 0)


def write_png(name, width, height, pixel):
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(pngfile.from_pixels(width, height, pixel))
def inside_rect(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def flag_english(x, y):
    # A red cross on white.
    return RED if (28 <= x < 36) or (20 <= y < 28) else WHITE


def flag_japanese(x, y):
    return RED if inside_circle(x, y, 32, 24, 13) else WHITE


def page_card(x, y):
    # Page 1: a picture card lying on the table.
    if inside_rect(x, y, 34, 22, 94, 74):
        if inside_rect(x, y, 40, 28, 88, 60):
            return DINO if inside_circle(x, y, 64, 46, 11) or inside_rect(x, y, 70, 40, 84, 46) else SKY
        return INK if inside_rect(x, y, 40, 64, 88, 68) else CARD
    return GRASS if y >= 80 else WHITE


def page_phone(x, y):
    # Page 2: a phone held over the card, its camera looking down.
    if inside_rect(x, y, 44, 8, 84, 88):
        return SCREEN if inside_rect(x, y, 48, 14, 80, 80) else PHONE
    if inside_rect(x, y, 20, 70, 108, 92):
        return CARD
    return WHITE


def page_pinch(x, y):
    # Page 3: the model standing on the card, with two finger dots for pinch and turn.
    if inside_circle(x, y, 34, 30, 6) or inside_circle(x, y, 94, 30, 6):
        return INK
    if inside_circle(x, y, 64, 52, 18) or inside_rect(x, y, 78, 40, 100, 50):
        return DINO
    if inside_rect(x, y, 24, 74, 104, 90):
        return CARD
    return WHITE


def button_arrow(direction):
    """A triangle whose tip points the way the button goes: right for +1, left for -1."""
    def pixel(x, y):
        # How far the column is from the tip; the triangle widens by a pixel a column away from it.
        from_tip = 26 - x if direction > 0 else x - 5
        return INK if 0 <= from_tip <= 10 and abs(y - 16) <= from_tip else CLEAR
    return pixel


GREEN = (40, 160, 70, 255)


def quiz_right(x, y):
    # A green disc with a white tick: an answer that was right.
    if not inside_circle(x, y, 16, 16, 15):
        return CLEAR
    on_short = 7 <= x <= 14 and abs((y - 16) - (x - 7)) <= 2
    on_long = 13 <= x <= 25 and abs((y - 23) + (x - 13)) <= 2
    return WHITE if on_short or on_long else GREEN


def quiz_wrong(x, y):
    # A red disc with a white cross: an answer that was wrong.
    if not inside_circle(x, y, 16, 16, 15):
        return CLEAR
    on_cross = 8 <= x <= 24 and 8 <= y <= 24 and (abs(x - y) <= 2 or abs(x + y - 32) <= 2)
    return WHITE if on_cross else RED
def icon_trex(x, y):
    # The dinosaur's head in profile: a big jaw with teeth, an eye, on a light disc.
    if not inside_circle(x, y, 32, 32, 30):
        return CLEAR
    if inside_circle(x, y, 30, 22, 3):
        return INK
    if inside_rect(x, y, 12, 14, 50, 30) or inside_rect(x, y, 12, 34, 46, 42) or inside_rect(x, y, 38, 30, 52, 52):
        return DINO
    if inside_rect(x, y, 14, 30, 44, 34) and x % 6 < 3:
        return WHITE
    return SKY


def icon_elephant(x, y):
    # The elephant's face: two wide ears, a head and a trunk hanging down.
    if not inside_circle(x, y, 32, 32, 30):
        return CLEAR
    grey = (141, 143, 150, 255)
    if inside_circle(x, y, 26, 24, 3) or inside_circle(x, y, 38, 24, 3):
        return INK
    if inside_circle(x, y, 32, 26, 12) or inside_rect(x, y, 29, 30, 35, 54):
        return grey
    if inside_circle(x, y, 15, 26, 10) or inside_circle(x, y, 49, 26, 10):
        return (170, 172, 180, 255)
    return GRASS


def galaxy_icon(x, y):
    """A spiral of stars on the night: the button that leads to the galaxy view."""
    import math
    dx, dy = x - 15.5, y - 15.5
    r, a = math.hypot(dx, dy), math.atan2(dy, dx)
    if r > 15:
        return CLEAR
    arm = (a - r * 0.35) % math.pi
    return WHITE if r < 3 or (arm < 0.5 and r < 14) else INK


def arview_icon(x, y):
    """A camera: the button that leads back to the AR view."""
    if inside_circle(x, y, 16, 17, 5):
        return SCREEN
    if inside_rect(x, y, 4, 10, 28, 26) or inside_rect(x, y, 11, 6, 21, 10):
        return PHONE
    return CLEAR


PROTON = (220, 60, 50, 255)
NEUTRON = (150, 150, 150, 255)
ELECTRON = (40, 110, 220, 255)
ORBIT = (140, 190, 240, 255)


def on_ring(x, y, cx, cy, r, width=1.2):
    return abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) <= width


def atom_picture(protons, neutrons, shells, size):
    """A nucleus of protons and neutrons with each shell's electrons spaced round its ring."""
    import math
    c = size / 2

    def pixel(x, y):
        for s, electrons in enumerate(shells):
            r = size * (0.22 + 0.14 * s)
            for e in range(electrons):
                a = 2 * math.pi * e / electrons + 0.4 * s
                if inside_circle(x, y, c + r * math.cos(a), c + r * math.sin(a), size * 0.04):
                    return ELECTRON
        balls = protons + neutrons
        for i in range(balls):
            a = 2 * math.pi * i / balls
            d = 0 if balls == 1 else size * 0.06
            if inside_circle(x, y, c + d * math.cos(a), c + d * math.sin(a), size * 0.05):
                return PROTON if i % 2 == 0 or neutrons == 0 else NEUTRON
        for s in range(len(shells)):
            if on_ring(x, y, c, c, size * (0.22 + 0.14 * s)):
                return ORBIT
        return CLEAR
    return pixel


def cube_icon(x, y):
    # The element cube: a square tile with a block letter band, seen from the front.
    if inside_rect(x, y, 6, 6, 26, 26):
        return INK if inside_rect(x, y, 10, 12, 22, 20) else (250, 200, 90, 255)
    return CLEAR


if __name__ == "__main__":
    write_png("flag_english", 64, 48, flag_english)
    write_png("flag_japanese", 64, 48, flag_japanese)
    write_png("firstrun_page1", 128, 96, page_card)
    write_png("firstrun_page2", 128, 96, page_phone)
    write_png("firstrun_page3", 128, 96, page_pinch)
    write_png("arrow_right", 32, 32, button_arrow(+1))
    write_png("arrow_left", 32, 32, button_arrow(-1))
    write_png("quiz_right", 32, 32, quiz_right)
    write_png("quiz_wrong", 32, 32, quiz_wrong)
    write_png("icon_trex", 64, 64, icon_trex)
    write_png("icon_elephant", 64, 64, icon_elephant)
    write_png("galaxy_icon", 32, 32, galaxy_icon)
    write_png("arview_icon", 32, 32, arview_icon)
    write_png("atom_icon", 32, 32, atom_picture(1, 1, [2], 32))
    write_png("cube_icon", 32, 32, cube_icon)
    write_png("lithium_structure", 96, 96, atom_picture(3, 4, [2, 1], 96))
    for name, protons, neutrons, shells in (("hydrogen", 1, 0, [1]), ("helium", 2, 2, [2]), ("carbon", 6, 6, [2, 4]),
                                            ("oxygen", 8, 8, [2, 6])):
        write_png(name + "_structure", 96, 96, atom_picture(protons, neutrons, shells, 96))
