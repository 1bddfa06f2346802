"""Writers of the promotion catalogue's files: the identity file, the configuration, the demo data, the
indexed entry file of the text table, the window file, the pack index with its game packs. All integers are
little-endian; the C++ readers of source/IGP read exactly these bytes."""

import hashlib
import struct

CONFIG_VERSION = b"v1.4.0"
# Text-block and index sizes per catalogue language, fixed in the reader's table: every text block is
# padded to its size, and a language whose texts do not fit is refused here, at build time.
LANG_TEXT_BYTES = [1656, 1144, 2136, 2052, 1914, 2130]
STRING_COUNT = 54
INDEX_BYTES = 2 + 2 * STRING_COUNT
MAX_BLOB = 524288


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def igpdata(game_code, version, lang_codes):
    """game_code: 4 characters; version: 5 characters; lang_codes: 2-character codes in index order."""
    assert len(game_code) == 4 and len(version) == 5
    out = game_code.encode("ascii") + b"\0" + version.encode("ascii") + b"\0"
    out += struct.pack("<b", len(lang_codes))
    for code in lang_codes:
        assert len(code) == 2
        out += code.encode("ascii")
    return out


def country_list(pairs, terminate_last=True):
    """pairs: [(country, value)] -> b"US:0.99;GB:0.79;" (the last ';' left off when asked)."""
    text = "".join(f"{c}:{v};" for c, v in pairs)
    if pairs and not terminate_last:
        text = text[:-1]
    data = text.encode("utf-8")
    assert len(data) <= 1022, "a per-country list holds at most 1022 bytes"
    return data


def config_record(code, demo_code="XXXX", priorities=(1, 1, 1, 1), reviews=b"", ratings=b"",
                  free_reviews=b"", free_ratings=b"", free_prices=b"", prices=b"", md5="0" * 32, url="",
                  file_name=""):
    """One game of the configuration; the lists are bytes as country_list makes them."""
    assert len(code) == 4 and len(demo_code) == 4 and len(md5) == 32
    out = code.encode("ascii") + demo_code.encode("ascii")
    out += b"".join(struct.pack("<i", p) for p in priorities)
    lists = [reviews, ratings, free_reviews, free_ratings, free_prices, prices]
    out += b"".join(u32(len(x)) for x in lists) + b"".join(lists)
    out += md5.encode("ascii")
    link = url.encode("utf-8")
    name = file_name.encode("utf-8")
    assert len(link) <= 127 and len(name) <= 127
    out += struct.pack("<b", len(link)) + link + struct.pack("<b", len(name)) + name
    return out


def config(records, version=CONFIG_VERSION, count=None):
    return version + u32(len(records) if count is None else count) + b"".join(records)


def demodata(entries):
    """entries: [[(name, bytes), ...], ...]: each entry the free version's icon, then title and description
    per language."""
    out = u32(len(entries))
    for files in entries:
        for name, data in files:
            raw = name.encode("utf-8")
            assert len(raw) <= 48 and len(data) <= MAX_BLOB
            out += u32(len(raw)) + raw + u32(len(data)) + data
    return out


def resfile(entries):
    """Indexed entry file: a 16-bit count of offsets (entries + 1), the offsets from the end of the header,
    then the entries."""
    offsets = [0]
    for e in entries:
        offsets.append(offsets[-1] + len(e))
    return struct.pack("<h", len(offsets)) + b"".join(u32(o) for o in offsets) + b"".join(entries)


def string_block(strings, text_bytes):
    """One language's text block and string index: UTF-16LE strings each ending in a 0 character, padded to
    text_bytes; the index is the count and the byte offset where each following string begins."""
    assert len(strings) == STRING_COUNT
    block = b""
    index = [STRING_COUNT]
    for s in strings:
        block += s.encode("utf-16-le") + b"\0\0"
        index.append(len(block))
    if len(block) > text_bytes:
        raise ValueError(f"catalogue texts take {len(block)} bytes, the table allows {text_bytes}")
    block += b"\0" * (text_bytes - len(block))
    return block, struct.pack("<" + "H" * len(index), *index)


def strings_bar(languages):
    """languages: one list of 54 texts per catalogue language, in index order."""
    entries = []
    for lang, strings in enumerate(languages):
        block, index = string_block(strings, LANG_TEXT_BYTES[lang])
        entries += [block, index]
    return resfile(entries)


def window(pictures):
    """pictures: encoded picture bytes in window order."""
    out = b""
    for p in pictures:
        assert len(p) <= MAX_BLOB
        out += u32(len(p)) + p
    return out


def text16(s):
    data = s.encode("utf-16-le")
    return u32(len(data)) + data


class PackFile:
    """The pack index "textures": packs are added with their items; a picture may be given as bytes (kind 0)
    or as ("ref", key) naming a picture stored earlier under that key (kind 1, a reference by offset)."""

    def __init__(self):
        self.packs = []

    def add(self, name, cover, icon, texts, screenshots, keys=None):
        assert len(name.encode("ascii")) <= 14 and len(texts) == 3 and len(screenshots) == 3
        self.packs.append((name, [cover, icon], texts, screenshots, keys or {}))

    def encode(self):
        header = 4 + 19 * len(self.packs)
        body = b""
        stored = {}
        offsets = []

        def picture(item, key):
            nonlocal body
            if isinstance(item, tuple) and item[0] == "ref":
                return b"\1" + u32(stored[item[1]])
            if key is not None:
                stored[key] = header + len(body) + pos[0]
            assert len(item) <= MAX_BLOB
            return b"\0" + u32(len(item)) + item

        for name, first, texts, shots, keys in self.packs:
            offsets.append(header + len(body))
            chunk = b""
            pos = [0]
            items = [(p, keys.get(i)) for i, p in enumerate(first)]
            for p, key in items:
                pos[0] = len(chunk)
                chunk += picture(p, key)
            for t in texts:
                chunk += text16(t)
            for i, p in enumerate(shots):
                pos[0] = len(chunk)
                chunk += picture(p, keys.get(2 + i))
            body += chunk
        out = u32(len(self.packs))
        for (name, *_), off in zip(self.packs, offsets):
            out += name.encode("ascii").ljust(15, b"\0") + u32(off)
        return out + body


def game_pack(cover, icon, texts, screenshots):
    """A game's own data file: the pack alone (pictures of kind 0 only)."""
    out = b"\0" + u32(len(cover)) + cover + b"\0" + u32(len(icon)) + icon
    out += b"".join(text16(t) for t in texts)
    out += b"".join(b"\0" + u32(len(s)) + s for s in screenshots)
    return out


def md5_caps(data):
    return hashlib.md5(data).hexdigest().upper()
