"""Sprite sheets (".bsprite"): modules (texture rectangles), frames made of modules and animations made of
frames, written byte for byte in the little-endian layout the game's sprite kit reads in place.

Layout written here (the reader finds every table through the header, so the order is ours):
  header, 14 32-bit words (56 bytes):
    0 magic b"BSPR", 1 module count, 2 frame count, 3 frame-module count, 4 animation-frame count,
    5 animation count, 6 and 7 zero, 8 module table offset, 9 zero, 10 frame table offset,
    11 frame-module table offset, 12 animation table offset, 13 animation-frame table offset.
  The game reads only words 5, 8 and 10 to 13; the counts in the other words let our tools read a sheet back.
  module 10 bytes: u16 0, s16 x, s16 y, s16 w, s16 h
  frame 30 bytes: s16 module count, u16 0, s32 left, top, right, bottom (exclusive), s32 first frame module, 6 x 0
  frame module 8 bytes: u16 module, s16 dx, s16 dy, u8 0, u8 flags (low 4 bits: 1 flip x, 2 flip y, 4 quarter turn)
  animation 12 bytes: s16 animation-frame count, s16 first animation frame, 8 x 0
  animation frame 9 bytes: u16 frame, u16 ticks, s16 dx, s16 dy, u8 flags
"""

import struct
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

MAGIC = b"BSPR"
HEADER_WORDS = 14
HEADER_SIZE = HEADER_WORDS * 4
MODULE_SIZE = 10
FRAME_SIZE = 30
FMODULE_SIZE = 8
ANIM_SIZE = 12
AFRAME_SIZE = 9

FLIP_X = 1
FLIP_Y = 2
QUARTER_TURN = 4


@dataclass
class Module:
    x: int
    y: int
    w: int
    h: int


@dataclass
class FModule:
    module: int
    dx: int = 0
    dy: int = 0
    flags: int = 0


@dataclass
class Frame:
    fmodules: List[FModule] = field(default_factory=list)
    # (left, top, right, bottom), right and bottom exclusive; None: computed from the modules.
    bbox: Optional[Tuple[int, int, int, int]] = None


@dataclass
class AFrame:
    frame: int
    ticks: int = 1
    dx: int = 0
    dy: int = 0
    flags: int = 0


@dataclass
class Anim:
    aframes: List[AFrame] = field(default_factory=list)


@dataclass
class Sheet:
    modules: List[Module] = field(default_factory=list)
    frames: List[Frame] = field(default_factory=list)
    anims: List[Anim] = field(default_factory=list)

    def module_extent(self, fm: FModule) -> Tuple[int, int]:
        m = self.modules[fm.module]
        return (m.h, m.w) if fm.flags & QUARTER_TURN else (m.w, m.h)

    def frame_bbox(self, index: int) -> Tuple[int, int, int, int]:
        fr = self.frames[index]
        if fr.bbox is not None:
            return fr.bbox
        if not fr.fmodules:
            return (0, 0, 0, 0)
        boxes = []
        for fm in fr.fmodules:
            w, h = self.module_extent(fm)
            boxes.append((fm.dx, fm.dy, fm.dx + w, fm.dy + h))
        return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
                max(b[3] for b in boxes))


def _check(value, lo, hi, what):
    if not lo <= value <= hi:
        raise ValueError(f"{what} {value} does not fit in [{lo}, {hi}]")
    return value


def encode(sheet: Sheet) -> bytes:
    """The sheet's file bytes; raises ValueError for an index or value that the format cannot hold."""
    modules = bytearray()
    for i, m in enumerate(sheet.modules):
        modules += struct.pack("<Hhhhh", 0, _check(m.x, -32768, 32767, f"module {i} x"),
                               _check(m.y, -32768, 32767, f"module {i} y"),
                               _check(m.w, -32768, 32767, f"module {i} width"),
                               _check(m.h, -32768, 32767, f"module {i} height"))
    frames = bytearray()
    fmodules = bytearray()
    fm_count = 0
    for i, fr in enumerate(sheet.frames):
        for fm in fr.fmodules:
            _check(fm.module, 0, len(sheet.modules) - 1, f"frame {i} module index")
        l, t, r, b = sheet.frame_bbox(i)
        frames += struct.pack("<hHiiiii6x", _check(len(fr.fmodules), 0, 32767, f"frame {i} modules"), 0, l, t, r, b,
                              fm_count)
        for fm in fr.fmodules:
            fmodules += struct.pack("<HhhBB", fm.module, _check(fm.dx, -32768, 32767, "dx"),
                                    _check(fm.dy, -32768, 32767, "dy"), 0, fm.flags & 0x0F)
            fm_count += 1
    anims = bytearray()
    aframes = bytearray()
    af_count = 0
    for i, an in enumerate(sheet.anims):
        anims += struct.pack("<hh8x", _check(len(an.aframes), 0, 32767, f"anim {i} frames"),
                             _check(af_count, 0, 32767, f"anim {i} first frame"))
        for af in an.aframes:
            _check(af.frame, 0, len(sheet.frames) - 1, f"anim {i} frame index")
            aframes += struct.pack("<HHhhB", af.frame, _check(af.ticks, 0, 65535, "ticks"),
                                   _check(af.dx, -32768, 32767, "dx"), _check(af.dy, -32768, 32767, "dy"),
                                   af.flags & 0x0F)
            af_count += 1

    off_modules = HEADER_SIZE
    off_frames = off_modules + len(modules)
    off_fmodules = off_frames + len(frames)
    off_anims = off_fmodules + len(fmodules)
    off_aframes = off_anims + len(anims)
    header = MAGIC + struct.pack("<13i", len(sheet.modules), len(sheet.frames), fm_count, af_count,
                                 len(sheet.anims), 0, 0, off_modules, 0, off_frames, off_fmodules, off_anims,
                                 off_aframes)
    return bytes(header + modules + frames + fmodules + anims + aframes)


def decode(data: bytes) -> Sheet:
    """Reads a sheet written by encode (it needs the counts of the words the game does not read)."""
    if len(data) < HEADER_SIZE or data[:4] != MAGIC:
        raise ValueError("not a sheet written by our tools")
    w = struct.unpack_from("<14i", data, 0)
    n_mod, n_frame, _n_fm, _n_af, n_anim = w[1], w[2], w[3], w[4], w[5]
    sheet = Sheet()
    for i in range(n_mod):
        _, x, y, mw, mh = struct.unpack_from("<Hhhhh", data, w[8] + MODULE_SIZE * i)
        sheet.modules.append(Module(x, y, mw, mh))
    for i in range(n_frame):
        count, _, l, t, r, b, first = struct.unpack_from("<hHiiiii", data, w[10] + FRAME_SIZE * i)
        fr = Frame(bbox=(l, t, r, b))
        for k in range(first, first + max(count, 0)):
            mod, dx, dy, _, flags = struct.unpack_from("<HhhBB", data, w[11] + FMODULE_SIZE * k)
            fr.fmodules.append(FModule(mod, dx, dy, flags & 0x0F))
        sheet.frames.append(fr)
    for i in range(n_anim):
        count, first = struct.unpack_from("<hh", data, w[12] + ANIM_SIZE * i)
        an = Anim()
        for j in range(first, first + max(count, 0)):
            fr, ticks, dx, dy, flags = struct.unpack_from("<HHhhB", data, w[13] + AFRAME_SIZE * j)
            an.aframes.append(AFrame(fr, ticks, dx, dy, flags & 0x0F))
        sheet.anims.append(an)
    return sheet
