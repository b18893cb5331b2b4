#!/usr/bin/env python3
"""Draws the demo's printable cards: cards/<Target>.png, the reference images of the dataset pairs.

Standard library only and deterministic (every shape comes from a generator seeded by the target's name),
so running it again gives the same bytes. A recogniser needs many stable corners and blobs to find a card
and must not confuse one card with another, so each card is a dense, non-repeating collage of polygons,
discs and rings of many sizes and grey levels under a bold title word, inside a two-tone border: no large
flat area and no tiled pattern.

    python3 cards.py            writes every card into cards/
"""
import hashlib
import math
import os
import sys
import random
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pngfile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Target name -> (width, height) in pixels; the height follows the printed size of the target.
CARDS = {
    "Tyrannosaurus": (480, 640),
    "Sun": (480, 640),
    "Hydrogen": (480, 640),
    # The element cards of the periodic table's AR quiz; a second printed card of an element is a target
    # of its own, its title the element's (digits are not printed).
    "Hydrogen2": (480, 640),
    "Oxygen": (480, 640),
    "Oxygen2": (480, 640),
    "Carbon": (480, 640),
    "RobotGrid": (480, 640),
    "Heart": (480, 640),
    "TransformGrid": (480, 640),
    "CubeSections": (480, 640),
    "BlockPath": (480, 640),
    "Planets": (480, 640),
    "ActionPanel": (480, 640),
    "SpaceInfo": (480, 640),
    "DinoSwap": (480, 640),
    "Seasons": (480, 640),
    "Rocket": (480, 640),
    "BodySystems": (480, 640),
    "Galaxy": (480, 640),
    "Exploder": (480, 640),
    "ExplodedView": (480, 640),
    "ElementCube": (480, 640),
    "TrafficLight": (480, 640),
    "SnowyOwl": (480, 640),
    "Chameleon": (480, 640),
    "Beetle": (480, 640),
    "Triceratops": (480, 640),
    "Lion": (480, 640),
    "Zebra": (480, 640),
    "Owl": (480, 480),
}

# A 5 x 7 bitmap font for the title words, one string of 7 rows of 5 columns per letter.
FONT = {
    "A": "01110100011000111111100011000110001", "B": "11110100011000111110100011000111110",
    "C": "01110100011000010000100001000101110", "D": "11100100101000110001100011001011100",
    "E": "11111100001000011110100001000011111", "F": "11111100001000011110100001000010000",
    "G": "01110100011000010111100011000101111", "H": "10001100011000111111100011000110001",
    "I": "01110001000010000100001000010001110", "J": "00111000100001000010000101001001100",
    "K": "10001100101010011000101001001010001", "L": "10000100001000010000100001000011111",
    "M": "10001110111010110101100011000110001", "N": "10001100011100110101100111000110001",
    "O": "01110100011000110001100011000101110", "P": "11110100011000111110100001000010000",
    "Q": "01110100011000110001101011001001101", "R": "11110100011000111110101001001010001",
    "S": "01111100001000001110000010000111110", "T": "11111001000010000100001000010000100",
    "U": "10001100011000110001100011000101110", "V": "10001100011000110001100010101000100",
    "W": "10001100011000110101101011101110001", "X": "10001100010101000100010101000110001",
    "Y": "10001100010101000100001000010000100", "Z": "11111000010001000100010001000011111",
}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height * 3)

    def span(self, y, x0, x1, colour):
        if y < 0 or y >= self.height:
            return
        x0, x1 = max(0, int(x0)), min(self.width, int(x1))
        if x1 > x0:
            start = (y * self.width + x0) * 3
            self.pixels[start:start + (x1 - x0) * 3] = bytes(colour) * (x1 - x0)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0)), min(self.height, int(y1))):
            self.span(y, x0, x1, colour)

    def polygon(self, points, colour):
        """Even-odd scan-line fill, so stars and other concave shapes come out right."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.height, int(max(ys)) + 1)):
            centre = y + 0.5
            crossings = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= centre) != (by <= centre):
                    crossings.append(ax + (centre - ay) * (bx - ax) / (by - ay))
            crossings.sort()
            for left, right in zip(crossings[0::2], crossings[1::2]):
                self.span(y, round(left), round(right), colour)

    def disc(self, cx, cy, radius, colour, hole=0.0):
        for y in range(max(0, int(cy - radius)), min(self.height, int(cy + radius) + 1)):
            dy = y + 0.5 - cy
            if dy * dy > radius * radius:
                continue
            outer = (radius * radius - dy * dy) ** 0.5
            if hole > 0 and dy * dy < hole * hole:
                inner = (hole * hole - dy * dy) ** 0.5
                self.span(y, round(cx - outer), round(cx - inner), colour)
                self.span(y, round(cx + inner), round(cx + outer), colour)
            else:
                self.span(y, round(cx - outer), round(cx + outer), colour)

    def png(self):
        return pngfile.encode(self.width, self.height, self.pixels, 3)

def seeded(name):
    return random.Random(int.from_bytes(hashlib.sha256(name.encode()).digest()[:8], "big"))


def colour(rng, hue):
    """A colour near the card's own hue with a grey level anywhere from dark to light."""
    level = rng.choice([rng.randint(10, 70), rng.randint(90, 170), rng.randint(190, 250)])
    tint = [max(0, min(255, level + rng.randint(-40, 40) + (hue[i] - 128) // 3)) for i in range(3)]
    return tuple(tint)


def shape(canvas, rng, hue, x, y, size):
    kind = rng.randrange(6)
    fill = colour(rng, hue)
    angle = rng.uniform(0, 2 * math.pi)
    if kind == 0:
        canvas.disc(x, y, size, fill)
    elif kind == 1:
        canvas.disc(x, y, size, fill, hole=size * rng.uniform(0.35, 0.7))
    elif kind in (2, 3):
        sides = rng.randint(3, 6)
        points = []
        for i in range(sides):
            a = angle + 2 * math.pi * i / sides + rng.uniform(-0.3, 0.3)
            r = size * rng.uniform(0.6, 1.2)
            points.append((x + r * math.cos(a), y + r * math.sin(a)))
        canvas.polygon(points, fill)
    elif kind == 4:
        tips = rng.randint(4, 7)
        points = []
        for i in range(tips * 2):
            a = angle + math.pi * i / tips
            r = size if i % 2 == 0 else size * rng.uniform(0.35, 0.55)
            points.append((x + r * math.cos(a), y + r * math.sin(a)))
        canvas.polygon(points, fill)
    else:
        w, h = size * rng.uniform(0.3, 1.2), size * rng.uniform(0.3, 1.2)
        c, s = math.cos(angle), math.sin(angle)
        corners = [(-w, -h), (w, -h), (w, h), (-w, h)]
        canvas.polygon([(x + px * c - py * s, y + px * s + py * c) for px, py in corners], fill)


def title(canvas, word, top, height):
    """The target's name in bold block letters on a light band, as wide as the card allows."""
    letters = [FONT[ch] for ch in word.upper() if ch in FONT]
    cell = min((canvas.width - 60) // (len(letters) * 6), (height - 16) // 7)
    left = (canvas.width - cell * (len(letters) * 6 - 1)) // 2
    band_top = top + (height - cell * 7) // 2 - 8
    canvas.rect(22, band_top, canvas.width - 22, band_top + cell * 7 + 16, (245, 242, 230))
    for n, glyph in enumerate(letters):
        for row in range(7):
            for col in range(5):
                if glyph[row * 5 + col] == "1":
                    x = left + (n * 6 + col) * cell
                    y = band_top + 8 + row * cell
                    canvas.rect(x, y, x + cell, y + cell, (15, 15, 20))


def border(canvas, rng):
    """A dark frame broken by light marks of irregular lengths, so the card's edge has corners too."""
    w, h = canvas.width, canvas.height
    canvas.rect(0, 0, w, 18, (20, 20, 28))
    canvas.rect(0, h - 18, w, h, (20, 20, 28))
    canvas.rect(0, 0, 18, h, (20, 20, 28))
    canvas.rect(w - 18, 0, w, h, (20, 20, 28))
    for horizontal, length in ((True, w), (False, h)):
        pos = 24
        while pos < length - 40:
            run = rng.randint(8, 30)
            for edge in (4, (h if horizontal else w) - 14):
                if horizontal:
                    canvas.rect(pos, edge, pos + run, edge + 10, (230, 230, 225))
                else:
                    canvas.rect(edge, pos, edge + 10, pos + run, (230, 230, 225))
            pos += run + rng.randint(10, 40)


def card(name, width, height):
    rng = seeded(name)
    hue = tuple(rng.randint(40, 220) for _ in range(3))
    canvas = Canvas(width, height)
    # A ground of large shapes first, then ever smaller ones on top, so no area stays flat.
    y = 0
    while y < height:
        row = rng.randint(25, 80)
        x = -rng.randint(0, 40)
        while x < width:
            cell = rng.randint(20, 90)
            canvas.rect(x, y, x + cell, y + row, colour(rng, hue))
            x += cell
        y += row
    for size, count in ((90, 14), (55, 30), (32, 70), (18, 140), (9, 260)):
        for _ in range(count):
            shape(canvas, rng, hue, rng.uniform(0, width), rng.uniform(0, height), size * rng.uniform(0.6, 1.3))
    title_top = rng.choice([int(height * 0.06), int(height * 0.72)])
    title(canvas, name, title_top, int(height * 0.2))
    border(canvas, rng)
    return canvas.png()


def write_cards(folder=os.path.join(HERE, "cards")):
    os.makedirs(folder, exist_ok=True)
    written = []
    for name, (width, height) in CARDS.items():
        path = os.path.join(folder, name + ".png")
        data = card(name, width, height)
        temporary = path + ".tmp"
        with open(temporary, "wb") as out:
            out.write(data)
        os.replace(temporary, path)
        written.append(path)
    return written


if __name__ == "__main__":
    for path in write_cards():
        print(path)
