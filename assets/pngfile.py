"""The PNG writer of the scripts that draw the built-in and demo-store pictures (standard library only).

Rows are written unfiltered and deflated at level 9, so the same pixels always give the same bytes.
"""
import struct
import zlib


def encode(width, height, scanlines, channels=4):
    """A PNG of 8-bit RGBA (channels 4) or RGB (channels 3) pixels; `scanlines` holds the rows' bytes,
    top row first, without filter bytes."""
    stride = width * channels
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        rows.extend(scanlines[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if channels == 4 else 2
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def from_pixels(width, height, pixel):
    """A PNG of RGBA pixels, `pixel(x, y)` giving each as four byte values."""
    data = bytearray()
    for y in range(height):
        for x in range(width):
            data.extend(pixel(x, y))
    return encode(width, height, data, 4)
