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
        self._frames[index] = Frame([FModule(*p) for p in parts], bbox)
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
        for i in range(max(self._frames, default=-1) + 1):
            sheet.frames.append(self._frames.get(i, Frame([], (0, 0, 0, 0))))
        for i in range(max(self._anims, default=-1) + 1):
            sheet.anims.append(self._anims.get(i, Anim([])))
        return sheet, atlas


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
