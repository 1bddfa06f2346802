"""TGA textures as the engine's loader reads them: true colour, 32 bits (B, G, R, A per pixel), run-length
encoded (type 10), rows stored top first (descriptor bit 5) with 8 alpha bits, and the version 2 footer whose
signature the loader checks to recognise the format."""

import struct

FOOTER = b"\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0"
TYPE_RAW = 2
TYPE_RLE = 10


def _rle_row(row: bytes, out: bytearray):
    """Packs one row of 4-byte pixels; packets never cross rows, as the format asks."""
    n = len(row) // 4
    px = [row[i * 4:i * 4 + 4] for i in range(n)]
    i = 0
    while i < n:
        run = 1
        while i + run < n and run < 128 and px[i + run] == px[i]:
            run += 1
        if run >= 2:
            out.append(0x80 | (run - 1))
            out += px[i]
            i += run
            continue
        start = i
        i += 1
        while i < n and i - start < 128 and not (i + 1 < n and px[i + 1] == px[i]):
            i += 1
        out.append(i - start - 1)
        for p in px[start:i]:
            out += p


def encode(image, rle: bool = True) -> bytes:
    """image: a Pillow image (converted to RGBA)."""
    img = image.convert("RGBA")
    w, h = img.size
    if not (0 < w <= 65535 and 0 < h <= 65535):
        raise ValueError(f"texture size {w} x {h} out of range")
    r, g, b, a = img.split()
    from PIL import Image
    bgra = Image.merge("RGBA", (b, g, r, a)).tobytes()
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, TYPE_RLE if rle else TYPE_RAW, 0, 0, 0, 0, 0, w, h, 32, 0x28)
    body = bytearray()
    if rle:
        stride = w * 4
        for y in range(h):
            _rle_row(bgra[y * stride:(y + 1) * stride], body)
    else:
        body += bgra
    return header + bytes(body) + FOOTER


def decode(data: bytes):
    """Reads the TGA files written by encode (types 2 and 10, 32 bits) back into a Pillow image."""
    from PIL import Image
    (id_len, cmap, kind, _, _, _, _, _, w, h, depth, desc) = struct.unpack_from("<BBBHHBHHHHBB", data, 0)
    if cmap or kind not in (TYPE_RAW, TYPE_RLE) or depth != 32:
        raise ValueError("unsupported TGA")
    pos = 18 + id_len
    size = w * h * 4
    if kind == TYPE_RAW:
        pixels = data[pos:pos + size]
    else:
        out = bytearray()
        while len(out) < size:
            head = data[pos]
            pos += 1
            if head & 0x80:
                out += data[pos:pos + 4] * ((head & 0x7F) + 1)
                pos += 4
            else:
                cnt = (head + 1) * 4
                out += data[pos:pos + cnt]
                pos += cnt
        pixels = bytes(out[:size])
    b, g, r, a = Image.frombytes("RGBA", (w, h), pixels).split()
    img = Image.merge("RGBA", (r, g, b, a))
    if not desc & 0x20:
        img = img.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    return img
