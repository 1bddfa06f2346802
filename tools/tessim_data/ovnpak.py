"""The community overlay's resource packs (".pak") and its string-table records.

A pack, all integers 32-bit little-endian: the record count N, the mode (0 stored, 1 each record one zlib
stream, 2 withheld: the reader skips the data), then N + 1 table entries (name hash, absolute offset of the
record) sorted by unsigned hash, the last entry holding the end offset of the last record. Each record is its
size once read (32-bit) followed by its stored bytes.

A name's hash: ASCII lower case, '/' counted as '\\', h = h * 31 + signed byte value, 32 bits wrapping, so
"A/B" and "a\\b" name one record. Two names of one hash cannot share a pack.

The string table of a language is two records, "<prefix>.off" (a signed 16-bit count C, then C unsigned
16-bit offsets: where texts 1 to C begin) and "<prefix>.bin" (the texts, each ended by a NUL; '|' stands
for a line break). Texts are 8-bit strings that the overlay's fonts read as UTF-8, so str texts are written
in UTF-8 (a lone Latin-1 byte would draw as the unknown glyph).

Everything is written the same way on every run: records in hash order, zlib at level 9.

usage: ovnpak.py OUT.pak [--mode M] NAME=FILE ...
"""

import struct
import sys
import zlib

MODES = (0, 1, 2)
LANGUAGE_PREFIXES = ("EN", "EN", "DE", "FR", "IT", "SP")


class PackError(Exception):
    pass


def name_hash(name):
    """The reader's hash of a record name (str or bytes)."""
    data = name.encode("utf-8") if isinstance(name, str) else bytes(name)
    h = 0
    for b in data:
        if 0x41 <= b <= 0x5A:
            b += 0x20
        v = 0x5C if b == 0x2F else (b - 256 if b >= 128 else b)
        h = (h * 31 + v) & 0xFFFFFFFF
    return h


def encode(records, mode=0):
    """The pack bytes of records (a dict or a list of (name, bytes))."""
    if mode not in MODES:
        raise PackError("unknown pack mode %r" % (mode,))
    items = list(records.items()) if isinstance(records, dict) else list(records)
    by_hash = {}
    for name, data in items:
        h = name_hash(name)
        if h in by_hash:
            raise PackError("%r and %r have the same hash 0x%08x" % (by_hash[h][0], name, h))
        by_hash[h] = (name, bytes(data))
    ordered = sorted(by_hash.items())
    bodies = []
    for h, (name, data) in ordered:
        stored = zlib.compress(data, 9) if mode == 1 else data
        bodies.append(struct.pack("<I", len(data)) + stored)
    offset = 8 + 8 * (len(ordered) + 1)
    table = []
    for (h, _), body in zip(ordered, bodies):
        table.append(struct.pack("<II", h, offset))
        offset += len(body)
    table.append(struct.pack("<II", 0, offset))
    return struct.pack("<ii", len(ordered), mode) + b"".join(table) + b"".join(bodies)


def string_records(texts):
    """The (".off", ".bin") record bytes of a language's texts (text 0 first)."""
    if not texts:
        raise PackError("a string table needs at least one text")
    encoded = []
    for t in texts:
        b = t.encode("utf-8") if isinstance(t, str) else bytes(t)
        if b"\0" in b:
            raise PackError("a text holds a NUL: %r" % (t,))
        encoded.append(b + b"\0")
    offsets = []
    at = 0
    for b in encoded[:-1]:
        at += len(b)
        offsets.append(at)
    if len(offsets) > 0x7FFF or at > 0xFFFF:
        raise PackError("the texts do not fit 16-bit offsets")
    off = struct.pack("<h", len(offsets)) + b"".join(struct.pack("<H", o) for o in offsets)
    return off, b"".join(encoded)


def string_pack_records(tables):
    """Pack records of the languages: tables maps a prefix ("EN", "DE", ...) to its texts."""
    records = []
    for prefix, texts in sorted(tables.items()):
        off, binary = string_records(texts)
        records.append((prefix + ".off", off))
        records.append((prefix + ".bin", binary))
    return records


def main(argv):
    args = list(argv)
    mode = 0
    if "--mode" in args:
        i = args.index("--mode")
        mode = int(args[i + 1])
        del args[i : i + 2]
    if not args:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    out, entries = args[0], args[1:]
    records = []
    for entry in entries:
        name, _, path = entry.partition("=")
        with open(path, "rb") as f:
            records.append((name, f.read()))
    data = encode(records, mode)
    with open(out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
