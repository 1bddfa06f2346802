"""Tables read from the game's own sources, so that the bundle and its checks cannot drift from the code."""

import re
from functools import lru_cache
from pathlib import Path
from typing import List, Tuple

SOURCE = Path(__file__).resolve().parents[2] / "source"


@lru_cache(maxsize=None)
def piece_variants(source: Path = SOURCE) -> List[List[Tuple[int, int]]]:
    """The squares (column, row) of every piece shape frame 0-90, in frame order, from kPieceDateBuf."""
    text = (source / "Tessim" / "GameDefine.cpp").read_text()
    start = text.index("kPieceDateBuf")
    body = text[start:text.index("\n};", start)]
    frames = []
    # one variant per line: {{c0, c1, c2, c3}, {{x, y}, ...squares}, {{x, y}, ...joints}},
    count = 0
    for line in body.splitlines():
        head = re.match(r"\s*\{(\d+), (\d+), (\d+), \{\s*$", line)  # a type: squares, joints, variants
        if head:
            count = int(head.group(1))
            continue
        if not re.match(r"\s*\{\{-?\d+, -?\d+, -?\d+, -?\d+\},", line):
            continue
        pairs = [(int(a), int(b)) for a, b in re.findall(r"\{(\d+), (\d+)\}", line)]
        frames.append(pairs[:count])
    if len(frames) != 91:
        raise ValueError(f"GameDefine.cpp: expected 91 piece variants, found {len(frames)}")
    return frames


def variant_size(squares) -> Tuple[int, int]:
    return max(x for x, _ in squares) + 1, max(y for _, y in squares) + 1
