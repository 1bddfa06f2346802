"""The community overlay's compact sprite descriptions (".bsprite"), version 991.

Little-endian: version (16), flags (32), module count and modules (x 16, y signed 16 with flag bit 5; width
16, height signed 16 with flag bit 4), frame-module count and six-byte records (flag bit 10: module index low
byte, x and y signed 16, flags byte with transform bits 0-3 and module index bits 8-9 in bits 6-7), frame count
and records (count byte, unused byte, first frame module signed 16), frame rectangles as signed bytes x, y, w, h
(unless flag bit 12), animation-frame count and seven-byte records (frame, time, x, y, flags), animation count
and records (count byte, unused byte, first animation frame signed 16).
"""

import struct

VERSION = 991
FLAGS = (1 << 4) | (1 << 5) | (1 << 10)
MIRROR_X, MIRROR_Y, TURN = 1, 2, 4


class SpriteError(Exception):
    pass


def encode(modules, frames, anims=(), rects=None):
    """modules: (x, y, w, h); frames: lists of (module, x, y, flags); anims: lists of (frame, time, x, y, flags);
    rects: per frame (x, y, w, h) or None for the bounding box of the frame's modules."""
    out = [struct.pack("<HIH", VERSION, FLAGS, len(modules))]
    for x, y, w, h in modules:
        out.append(struct.pack("<HhHh", x, y, w, h))
    fmodules = [fm for frame in frames for fm in frame]
    out.append(struct.pack("<H", len(fmodules)))
    for module, x, y, flags in fmodules:
        if not 0 <= module < min(len(modules), 1024):
            raise SpriteError("frame module names module %d of %d" % (module, len(modules)))
        out.append(struct.pack("<BhhB", module & 0xFF, x, y, (flags & 0x0F) | ((module >> 8) << 6)))
    out.append(struct.pack("<H", len(frames)))
    first = 0
    for frame in frames:
        if len(frame) > 255:
            raise SpriteError("a frame holds at most 255 modules")
        out.append(struct.pack("<BBh", len(frame), 0, first))
        first += len(frame)
    for i, frame in enumerate(frames):
        if rects is not None:
            rect = rects[i]
        elif frame:
            xs = [fx for _, fx, _, _ in frame] + [fx + modules[m][2] for m, fx, _, _ in frame]
            ys = [fy for _, _, fy, _ in frame] + [fy + modules[m][3] for m, _, fy, _ in frame]
            rect = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))
        else:
            rect = (0, 0, 0, 0)
        out.append(bytes(v & 0xFF for v in rect))
    aframes = [af for anim in anims for af in anim]
    out.append(struct.pack("<H", len(aframes)))
    for frame, time, x, y, flags in aframes:
        if not 0 <= frame < len(frames):
            raise SpriteError("animation frame names frame %d of %d" % (frame, len(frames)))
        out.append(struct.pack("<BBhhB", frame, time, x, y, flags))
    out.append(struct.pack("<H", len(anims)))
    first = 0
    for anim in anims:
        out.append(struct.pack("<BBh", len(anim), 0, first))
        first += len(anim)
    return b"".join(out)
