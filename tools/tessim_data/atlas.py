"""Builds a sheet and its texture together: recipes hand in pictures and say which frame and animation numbers
they take; the builder packs the pictures into one power-of-two texture (identical pictures share a module)."""

from typing import Dict, List, Optional, Sequence, Tuple, Union

from PIL import Image

from .bsprite import AFrame, Anim, FModule, Frame, Module, Sheet

GUTTER = 1  # transparent pixels around each module, so that linear filtering of scaled paints stays clean


class SheetBuilder:
    def __init__(self, name: str = ""):
        self.name = name
        self._images: List[Image.Image] = []
        self._by_bytes: Dict[Tuple[Tuple[int, int], bytes], int] = {}
        self._frames: Dict[int, Frame] = {}
        self._anims: Dict[int, Anim] = {}

    # Modules -----------------------------------------------------------------------------------------------
    def module(self, image: Image.Image) -> int:
        img = image.convert("RGBA")
        key = (img.size, img.tobytes())
        found = self._by_bytes.get(key)
        if found is not None:
            return found
        self._images.append(img)
        self._by_bytes[key] = len(self._images) - 1
        return len(self._images) - 1

    # Frames ------------------------------------------------------------------------------------------------
    def next_frame(self) -> int:
        return max(self._frames, default=-1) + 1

    def frame(self, parts: Sequence[Union[Tuple[int, int, int], Tuple[int, int, int, int]]],
              index: Optional[int] = None, bbox: Optional[Tuple[int, int, int, int]] = None) -> int:
        """parts: (module, dx, dy[, flags]). index: the frame number (next free one when None)."""
        if index is None:
            index = self.next_frame()
        if index in self._frames:
            raise ValueError(f"{self.name}: frame {index} given twice")
        self._frames[index] = Frame([FModule(*[int(round(v)) for v in p]) for p in parts], bbox)
        return index

    def picture(self, image: Image.Image, ox: int = 0, oy: int = 0, index: Optional[int] = None) -> int:
        """A frame of one picture whose top-left corner lies at (ox, oy) from the frame's origin."""
        return self.frame([(self.module(image), ox, oy)], index)

    def empty_frame(self, index: Optional[int] = None) -> int:
        return self.frame([], index, bbox=(0, 0, 0, 0))

    def has_frame(self, index: int) -> bool:
        return index in self._frames

    # Animations --------------------------------------------------------------------------------------------
    def anim(self, steps: Sequence[Union[int, Tuple[int, ...]]], index: Optional[int] = None) -> int:
        """steps: frame numbers or (frame, ticks[, dx, dy]) tuples."""
        if index is None:
            index = max(self._anims, default=-1) + 1
        if index in self._anims:
            raise ValueError(f"{self.name}: animation {index} given twice")
        afs = []
        for s in steps:
            afs.append(AFrame(s) if isinstance(s, int) else AFrame(*s))
        self._anims[index] = Anim(afs)
        return index

    # Result ------------------------------------------------------------------------------------------------
    def build(self) -> Tuple[Sheet, Image.Image]:
        placements, size = pack([im.size for im in self._images])
        atlas = Image.new("RGBA", size, (0, 0, 0, 0))
        sheet = Sheet()
        for im, (x, y) in zip(self._images, placements):
            atlas.paste(im, (x, y))
            sheet.modules.append(Module(x, y, im.width, im.height))
        _fill(sheet, self._frames, self._anims)
        return sheet, atlas


class SharedLayout:
    """Modules named by key whose pictures differ per texture but keep one size, packed once; frames and
    animations refer to module keys. Used by sheets that several textures paint (the piece colours)."""

    def __init__(self, name: str = ""):
        self.builder = SheetBuilder(name)
        self.keys: Dict[str, int] = {}
        self.sizes: List[Tuple[int, int]] = []

    def module(self, key: str, size: Tuple[int, int]) -> int:
        found = self.keys.get(key)
        if found is None:
            found = self.keys[key] = len(self.sizes)
            self.sizes.append(size)
        elif self.sizes[found] != size:
            raise ValueError(f"module {key} given two sizes")
        return found

    def build(self, pictures_by_texture: Dict[str, Dict[str, Image.Image]]) -> Tuple[Sheet, Dict[str, Image.Image]]:
        placements, size = pack(self.sizes)
        sheet = Sheet()
        for (x, y), (w, h) in zip(placements, self.sizes):
            sheet.modules.append(Module(x, y, w, h))
        _fill(sheet, self.builder._frames, self.builder._anims)
        atlases = {}
        for tex, pictures in pictures_by_texture.items():
            atlas = Image.new("RGBA", size, (0, 0, 0, 0))
            for key, idx in self.keys.items():
                pic = pictures[key]
                if pic.size != self.sizes[idx]:
                    raise ValueError(f"{tex}: module {key} is {pic.size}, expected {self.sizes[idx]}")
                atlas.paste(pic.convert("RGBA"), placements[idx])
            atlases[tex] = atlas
        return sheet, atlases


def _fill(sheet: Sheet, frames: Dict[int, Frame], anims: Dict[int, Anim]) -> None:
    """Frames and animations in number order. Numbers nobody gave are empty frames, and animations that show
    an empty frame for one tick: an animation without duration cannot be advanced, and games advance all."""
    for i in range(max(frames, default=-1) + 1):
        sheet.frames.append(frames.get(i, Frame([], (0, 0, 0, 0))))
    count = max(anims, default=-1) + 1
    blank = None
    for i in range(count):
        if i in anims:
            sheet.anims.append(anims[i])
            continue
        if blank is None:
            blank = next((k for k, fr in enumerate(sheet.frames) if not fr.fmodules), None)
            if blank is None:
                blank = len(sheet.frames)
                sheet.frames.append(Frame([], (0, 0, 0, 0)))
        sheet.anims.append(Anim([AFrame(blank, 1)]))


def _pow2(n: int) -> int:
    p = 1
    while p < n:
        p *= 2
    return p


def pack(sizes: Sequence[Tuple[int, int]]) -> Tuple[List[Tuple[int, int]], Tuple[int, int]]:
    """Shelf packing, tallest first, into the smallest power-of-two texture found by widening from the
    widest picture. Returns the top-left of each picture and the texture size."""
    if not sizes:
        return [], (8, 8)
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    area = sum((w + 2 * GUTTER) * (h + 2 * GUTTER) for w, h in sizes)
    width = _pow2(max(w for w, _ in sizes) + 2 * GUTTER)
    while width * width < area:
        width *= 2
    while True:
        pos = [None] * len(sizes)
        x = y = shelf = 0
        for i in order:
            w, h = sizes[i][0] + 2 * GUTTER, sizes[i][1] + 2 * GUTTER
            if x + w > width:
                x, y, shelf = 0, y + shelf, 0
            pos[i] = (x + GUTTER, y + GUTTER)
            x += w
            shelf = max(shelf, h)
        height = _pow2(y + shelf)
        if height <= 2 * width or width >= 4096:
            return pos, (width, height)
        width *= 2
