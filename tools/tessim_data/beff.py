"""Effect files ".beff" (version 2) as the effect library reads them: little-endian int32 and float32 fields
one after the other, strings as an int32 byte count followed by the text and its NUL, and key tracks as an
int32 key count followed by (int32 frame, value) pairs. Frames are 33.333 ms.

An effect is a list of top-level nodes: SceneFile(name) or Emitter(...). Tracks left out of an emitter,
description or affector are written with no keys, so the reader keeps their built-in defaults."""

import struct
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

VERSION = 2

# Track kinds: float, int, vector.
F, I, V = "f", "i", "v"

EMITTER_TRACKS = [("radiusX", F), ("radiusY", F), ("radiusZ", F), ("radiusRandom", I), ("rotationX", F),
                  ("rotationY", F), ("rotationZ", F), ("offsetX", F), ("offsetY", F), ("offsetZ", F),
                  ("emitCount", F), ("speed", F), ("directionalSpeed", F), ("spreadAngle", I), ("direction", V)]
DESC_TRACKS = [("red", I), ("green", I), ("blue", I), ("alpha", I), ("width", F), ("height", F), ("spinX", F),
               ("spinY", F), ("spinZ", F), ("widthScale", F), ("heightScale", F)]

SHAPE_POINT, SHAPE_DISC = 0, 1
BILLBOARD, FREE, DIRECTIONAL, EMITTER, STRIPE = range(5)
BLEND, ADDITIVE = 0, 1
GRAVITY, ACCELERATION = 0, 1

Keys = List[Tuple[int, object]]


def _i32(v: int) -> bytes:
    return struct.pack("<i", int(v))


def _f32(v: float) -> bytes:
    return struct.pack("<f", float(v))


def _string(text: str) -> bytes:
    data = text.encode("utf-8")
    if not data:
        return _i32(0)
    return _i32(len(data) + 1) + data + b"\0"


def _check(tracks: Dict[str, Keys], known) -> None:
    unknown = set(tracks) - {name for name, _ in known}
    if unknown:
        raise ValueError(f"unknown track {', '.join(sorted(unknown))}")


def _track(kind: str, keys: Optional[Keys]) -> bytes:
    keys = keys or []
    out = bytearray(_i32(len(keys)))
    for frame, value in keys:
        out += _i32(frame)
        if kind == F:
            out += _f32(value)
        elif kind == I:
            out += _i32(value)
        else:
            out += b"".join(_f32(c) for c in value)
    return bytes(out)


@dataclass
class Desc:
    particle: int = BILLBOARD
    life: int = 100
    life_random: int = 0
    size_random: int = 0
    size_random_shared: bool = False
    angles: Tuple[Tuple[float, int], ...] = ((0.0, 0), (0.0, 0), (0.0, 0))
    spin_random: Tuple[int, int, int] = (0, 0, 0)
    blend: int = ADDITIVE
    texture: str = ""
    tracks: Dict[str, Keys] = field(default_factory=dict)

    def encode(self) -> bytes:
        out = bytearray()
        out += _i32(self.particle) + _i32(self.life) + _i32(self.life_random) + _i32(self.size_random)
        out += _i32(1 if self.size_random_shared else 0)
        for angle, random in self.angles:
            out += _f32(angle) + _i32(random)
        for r in self.spin_random:
            out += _i32(r)
        out += _i32(0) + _i32(self.blend)
        out += _string(self.texture)
        _check(self.tracks, DESC_TRACKS)
        for name, kind in DESC_TRACKS:
            out += _track(kind, self.tracks.get(name))
        return bytes(out)


@dataclass
class Affector:
    kind: int
    strength: Optional[Keys] = None   # gravity
    direction: Optional[Keys] = None  # gravity
    factor: Optional[Keys] = None     # acceleration
    param: int = 0

    def encode(self) -> bytes:
        out = _i32(self.param) + _i32(self.kind)
        if self.kind == GRAVITY:
            return out + _track(F, self.strength) + _track(V, self.direction)
        if self.kind == ACCELERATION:
            return out + _track(F, self.factor)
        return out


@dataclass
class Emitter:
    uid: str = ""
    shape: int = SHAPE_POINT
    face_camera: bool = False
    local_space: bool = False
    rotate_velocity: bool = True
    life: int = -1
    delay: int = 0
    interval: int = 0
    end_with_emitter: bool = False
    speed_random: int = 0
    directional_speed_random: int = 0
    tracks: Dict[str, Keys] = field(default_factory=dict)
    desc: Desc = field(default_factory=Desc)
    affectors: List[Affector] = field(default_factory=list)
    children: List["Emitter"] = field(default_factory=list)

    def encode(self) -> bytes:
        out = bytearray(_i32(0))  # kind 0: an emitter record
        out += self._record()
        return bytes(out)

    def _record(self) -> bytes:
        out = bytearray(_string(self.uid) + _i32(len(self.children)))
        flags = (1 if self.local_space else 0) | (2 if self.rotate_velocity else 0)
        for word in (self.shape, 1 if self.face_camera else 0, flags, 0, self.life, self.delay, self.interval, 0,
                     1 if self.end_with_emitter else 0, self.speed_random, self.directional_speed_random):
            out += _i32(word)
        _check(self.tracks, EMITTER_TRACKS)
        for name, kind in EMITTER_TRACKS:
            out += _track(kind, self.tracks.get(name))
        out += self.desc.encode()
        out += _i32(len(self.affectors))
        for a in self.affectors:
            out += a.encode()
        for child in self.children:
            out += child._record()
        return bytes(out)


@dataclass
class SceneFile:
    name: str

    def encode(self) -> bytes:
        return _i32(1) + _string(self.name)


def encode(nodes) -> bytes:
    """The whole file: header, then every node record."""
    out = bytearray(b"beff" + _i32(VERSION) + _i32(len(nodes)))
    for node in nodes:
        out += node.encode()
    return bytes(out)
