"""Text tables: the UTF-8 sources in assets/texts and the binary tables the game reads.

A binary table ("en.bin" ... "ko.bin") is a big-endian 16-bit string count followed by the
strings back to back, each as UTF-16 little-endian code units ended by a 0 unit. The string at
position n is text id n; there is no index.

A source holds one text a line: the id, a tab, the text. "\\n" stands for a line break, every
other character stands for itself (the fonts' own markup included). Blank lines and lines
starting with "#" are ignored.
"""

import re
import struct
from pathlib import Path

# In GameLanguage order: the file of language n is LANGUAGES[n] + ".bin".
LANGUAGES = ("en", "fr", "es", "de", "it", "jp", "sc", "ko")
CJK_LANGUAGES = ("jp", "sc", "ko")

# Pairs {from, to} that the game applies to French texts before they reach the fonts.
FRENCH_MAP = {
    0x00C0: 0x0041, 0x00C2: 0x0041, 0x00C7: 0x0043, 0x00C8: 0x0045, 0x00C9: 0x0045,
    0x00CA: 0x0045, 0x00CB: 0x0045, 0x00CE: 0x0049, 0x00CF: 0x0049, 0x00D4: 0x004F,
    0x00D9: 0x0055, 0x00DB: 0x0055, 0x2019: 0x015F,
}

_CONVERSION = re.compile(r"%(?:%|0?\d*[lL]?([A-Za-z]))")


class TextError(Exception):
    pass


def parse_source(text, name="source"):
    """Returns {id: text} of a source file's contents; raises TextError on a malformed line."""
    texts = {}
    for number, line in enumerate(text.split("\n"), 1):
        if line.endswith("\r"):
            line = line[:-1]
        if not line or line.startswith("#"):
            continue
        key, tab, value = line.partition("\t")
        if not tab or not key.isdigit():
            raise TextError(f"{name}:{number}: expected an id, a tab and the text")
        tid = int(key)
        if tid in texts:
            raise TextError(f"{name}:{number}: text id {tid} given twice")
        texts[tid] = value.replace("\\n", "\n")
    return texts


def load_source(path):
    path = Path(path)
    return parse_source(path.read_text(encoding="utf-8"), path.name)


def as_list(texts, name="table"):
    """The texts of ids 0..max in order; every id in between must be present."""
    if not texts:
        return []
    count = max(texts) + 1
    missing = [i for i in range(count) if i not in texts]
    if missing:
        raise TextError(f"{name}: text ids missing: {missing[:20]}")
    return [texts[i] for i in range(count)]


def utf16_units(s):
    data = s.encode("utf-16-le")
    return list(struct.unpack(f"<{len(data) // 2}H", data))


def encode_table(strings):
    """The bytes of a binary table holding strings (a list, text id = position)."""
    if len(strings) > 0xFFFF:
        raise TextError("a table holds at most 65535 strings")
    out = bytearray(struct.pack(">H", len(strings)))
    for s in strings:
        if "\0" in s:
            raise TextError("a text may not hold a NUL character")
        out += s.encode("utf-16-le") + b"\0\0"
    return bytes(out)


def decode_table(data):
    """The strings of a binary table (the inverse of encode_table)."""
    if len(data) < 2:
        raise TextError("table shorter than its count")
    (count,) = struct.unpack_from(">H", data, 0)
    strings, pos = [], 2
    for _ in range(count):
        end = pos
        while True:
            if end + 2 > len(data):
                raise TextError("table ends inside a string")
            if data[end] == 0 and data[end + 1] == 0:
                break
            end += 2
        strings.append(data[pos:end].decode("utf-16-le"))
        pos = end + 2
    return strings


def conversions(s):
    """The conversion letters of a format text in order ("%%" is no conversion)."""
    return [m.group(1) for m in _CONVERSION.finditer(s) if m.group(1)]


def remap(language, s):
    """A text as the game holds it after loading: the language's character substitutions."""
    if language == "en":
        return s.replace("\u2019", "'")
    if language == "fr":
        return "".join(chr(FRENCH_MAP.get(ord(c), ord(c))) for c in s)
    return s


def displayed_characters(s):
    """The characters that the fonts draw or measure for a text (markup left out)."""
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            if n in "<>y":
                i += 2
                continue
            if n == "\\":
                out.append("\\")
                i += 2
                continue
        if c not in "|\n \u00a4\u00b2":
            out.append(c)
        i += 1
    return out


def load_usage(path):
    """({id: [conversion letters]}, [panel ids]) of the usage list of the texts."""
    usage = load_usage_buffers(path)
    return usage[0], usage[1]


class Buffer:
    """A caller's buffer for a formatted text: its size in UTF-16 units (terminator included) and the
    longest text each of its "%s" conversions receives, as "text:ID", "text:FIRST-LAST" (the language's
    own texts) or "units:N"."""

    def __init__(self, tid, units, args, where):
        self.tid, self.units, self.args, self.where = tid, units, args, where

    def arg_units(self, strings, index):
        """The most units the index-th "%s" argument can hold in a language's strings."""
        if index >= len(self.args):
            return None
        kind, _, value = self.args[index].partition(":")
        if kind == "units":
            return int(value)
        if kind == "text":
            first, _, last = value.partition("-")
            ids = range(int(first), int(last or first) + 1)
            return max(len(utf16_units(strings[i])) if i < len(strings) else 0 for i in ids)
        raise TextError(f"buffer of text {self.tid}: unknown argument bound {self.args[index]!r}")


def load_usage_buffers(path):
    """({id: [conversion letters]}, [panel ids], [Buffer]) of the usage list of the texts."""
    formats, panels, buffers = {}, [], []
    for line in Path(path).read_text(encoding="utf-8").split("\n"):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if fields[0] == "format":
            formats[int(fields[1])] = conversions(fields[2])
        elif fields[0] == "panel":
            panels += [int(x) for x in fields[1].split()]
        elif fields[0] == "buffer":
            args = [] if fields[3] == "-" else fields[3].split()
            buffers.append(Buffer(int(fields[1]), int(fields[2]), args, fields[4] if len(fields) > 4 else ""))
    return formats, panels, buffers


# The most digits of a 32-bit value in each base the formatter writes, a sign included for "d"; a field
# never exceeds 15 units, however wide the conversion asks it to be.
_NUMBER_UNITS = {"d": 11, "D": 10, "u": 10, "U": 10, "x": 8, "X": 8}
_FIELD_UNITS = 15


def worst_case_units(text, arg_units):
    """The most UTF-16 units (terminator not counted) that the game's formatter writes for text, with
    arg_units(i) the longest text the i-th "%s" receives; None when a "%s" has no known bound. Walks the
    format as the formatter does: an unknown conversion ends the output."""
    units = utf16_units(text)
    total, i, strings = 0, 0, 0
    while i < len(units):
        if units[i] != ord("%"):
            total += 1
            i += 1
            continue
        i += 1
        if i < len(units) and units[i] == ord("%"):
            total += 1
            i += 1
            continue
        if i < len(units) and units[i] == ord("0"):
            i += 1
        width = 0
        while i < len(units) and ord("0") <= units[i] <= ord("9"):
            width = min(width * 10 + units[i] - ord("0"), 1000)
            i += 1
        if i < len(units) and units[i] in (ord("l"), ord("L")):
            i += 1
        letter = chr(units[i]) if i < len(units) else ""
        if letter in ("s", "S"):
            bound = arg_units(strings)
            if bound is None:
                return None
            total += bound
            strings += 1
        elif letter in ("c", "C"):
            total += 1
        elif letter in _NUMBER_UNITS:
            total += min(_FIELD_UNITS, max(width, _NUMBER_UNITS[letter]))
        else:
            break
        i += 1
    return total


def check_tables(tables, formats, used_ids=(), panel_ids=(), panel_units=64, buffers=()):
    """Problems found in {language: [strings]}; an empty list when all is well.

    Every language has the same ids; format texts hold exactly the conversions of the format
    list and no other text holds a conversion; every id the code uses exists; message panel
    texts fit the panel's buffer with their terminator; the longest output of a formatted text,
    its widest numbers and longest arguments included, fits every buffer a caller formats it into.
    """
    problems = []
    counts = {lang: len(strings) for lang, strings in tables.items()}
    if len(set(counts.values())) > 1:
        problems.append(f"tables differ in size: {counts}")
    for lang, strings in tables.items():
        for tid in sorted(set(used_ids)):
            if tid >= len(strings):
                problems.append(f"{lang}: text id {tid} is used but missing")
        for tid, s in enumerate(strings):
            want = formats.get(tid, [])
            got = conversions(s)
            if got != want:
                problems.append(f"{lang} {tid}: conversions {got}, the callers pass {want}")
        for tid in panel_ids:
            if tid < len(strings) and len(utf16_units(strings[tid])) + 1 > panel_units:
                problems.append(f"{lang} {tid}: too long for a message panel")
        for b in buffers:
            if b.tid >= len(strings):
                continue
            worst = worst_case_units(strings[b.tid], lambda i, b=b: b.arg_units(strings, i))
            if worst is None:
                problems.append(f"{lang} {b.tid}: a %s without a length bound ({b.where})")
            elif worst + 1 > b.units:
                problems.append(f"{lang} {b.tid}: up to {worst} units and the terminator do not fit the "
                                f"{b.units} units of {b.where}")
    return problems


_CODE_IDS = re.compile(
    r"(?:GetString|PushPanelState)\s*\(\s*(\d+)\s*\)|DrawString\s*\([^,()]+,\s*(\d+)\s*,")


def ids_used_in_code(root):
    """Text ids passed as literals to the string table's users in the C++ sources under root."""
    ids = set()
    for path in Path(root).rglob("*"):
        if path.suffix in (".cpp", ".h") and path.is_file():
            for m in _CODE_IDS.finditer(path.read_text(encoding="utf-8", errors="replace")):
                ids.add(int(m.group(1) or m.group(2)))
    return ids
