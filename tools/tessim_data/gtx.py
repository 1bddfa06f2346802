"""The community overlay's ".gtx" textures.

A 12-byte little-endian header (format, GL data type, width, height, 4 unused bytes) and the data:
0x8B92 a 16-entry RGB565 palette and two 4-bit indices a byte (the first pixel in the high half, as GL's
paletted formats read them), 0x8B97 a 256-entry palette and one index a byte, 0x1907 / 0x1908 plain pixels
(32 bits a pixel with type 0x1401, else 16). Magenta 0xF81F is the transparent palette entry.
"""

import struct

PALETTE4, PALETTE8, RGB, RGBA = 0x8B92, 0x8B97, 0x1907, 0x1908
UNSIGNED_BYTE = 0x1401
TRANSPARENT = 0xF81F


class GtxError(Exception):
    pass


def rgb565(r, g, b):
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def encode_paletted(width, height, palette, indices):
    """A paletted ".gtx": 16 entries and 4-bit indices, or up to 256 entries and 8-bit indices."""
    if len(indices) != width * height:
        raise GtxError("%d indices for %d x %d" % (len(indices), width, height))
    if len(palette) <= 16:
        fmt, entries = PALETTE4, 16
        if (width * height) % 2:
            raise GtxError("a 4-bit picture needs an even number of pixels")
        data = bytes((indices[i] & 15) << 4 | (indices[i + 1] & 15) for i in range(0, len(indices), 2))
    elif len(palette) <= 256:
        fmt, entries = PALETTE8, 256
        data = bytes(indices)
    else:
        raise GtxError("more than 256 palette entries")
    pal = list(palette) + [0] * (entries - len(palette))
    header = struct.pack("<HHHHI", fmt, 0, width, height, 0)
    return header + struct.pack("<%dH" % entries, *pal) + data


def encode_rgba(width, height, pixels):
    """A plain 32-bit RGBA ".gtx" from (r, g, b, a) tuples, rows top first."""
    if len(pixels) != width * height:
        raise GtxError("%d pixels for %d x %d" % (len(pixels), width, height))
    header = struct.pack("<HHHHI", RGBA, UNSIGNED_BYTE, width, height, 0)
    return header + b"".join(bytes(p) for p in pixels)
