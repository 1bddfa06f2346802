#!/usr/bin/env python3
"""Replays the matches that bench_computer_players --moves prints and checks them on its own.

Every placement must lie on the board, on empty cells, touch no square of its colour along an edge, cover
the colour's start cell when it is the colour's first piece and otherwise touch its colour at a corner; its
squares must form one piece of the type's size, each type once per colour, and the printed column and row
must be the top-left of the squares' bounding box. Every final score must be the colour's squares, plus 15
when all 21 pieces are down and 5 more when the last one was the single square.

Reads the lines from the files named, or from standard input. Exit status 0 when everything holds; else
the first problem is printed and the status is 1.
"""
import sys

SIZES = [4, 5, 5, 5, 5, 5, 5, 3, 3, 2, 5, 5, 5, 5, 5, 5, 4, 4, 4, 1, 4]
SINGLE = 19


def start_cell(mode, seat, n):
    if mode == 2:
        return (4, 9) if seat == 3 else (9, 4)
    return [(0, 0), (n - 1, 0), (n - 1, n - 1), (0, n - 1)][seat]


def check(lines):
    games = {}
    for number, line in enumerate(lines, 1):
        f = line.split()
        if not f or f[0] not in ("G", "M", "E"):
            continue
        where = "line %d: " % number
        if f[0] == "G":
            mid, mode = int(f[1]), int(f[2])
            n = 14 if mode == 2 else 20
            games[mid] = {"mode": mode, "n": n, "grid": {}, "types": {}, "squares": {}, "last": {}}
            continue
        g = games.get(int(f[1]))
        if g is None:
            return where + "move or end of an unknown match"
        if f[0] == "E":
            for pair in f[2:]:
                colour, score = (int(v) for v in pair.split(":"))
                types = g["types"].get(colour, set())
                expected = g["squares"].get(colour, 0)
                if len(types) == 21:
                    expected += 15 + (5 if g["last"].get(colour) == SINGLE else 0)
                if score != expected:
                    return where + "colour %d scored %d, its placements give %d" % (colour, score, expected)
            continue
        seat, colour, ptype, _variant, x, y = (int(v) for v in f[2:8])
        cells = [tuple(int(v) for v in p.split(",")) for p in f[8:]]
        n, grid = g["n"], g["grid"]
        if not 0 <= ptype < 21 or len(cells) != SIZES[ptype] or len(set(cells)) != len(cells):
            return where + "the squares do not make a piece of type %d" % ptype
        if ptype in g["types"].setdefault(colour, set()):
            return where + "type %d placed twice by colour %d" % (ptype, colour)
        if (min(c[0] for c in cells), min(c[1] for c in cells)) != (x, y):
            return where + "(%d, %d) is not the top-left of the squares" % (x, y)
        for cx, cy in cells:
            if not (0 <= cx < n and 0 <= cy < n):
                return where + "square (%d, %d) off the board" % (cx, cy)
            if (cx, cy) in grid:
                return where + "square (%d, %d) already taken" % (cx, cy)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if grid.get((cx + dx, cy + dy)) == colour:
                    return where + "square (%d, %d) touches its colour along an edge" % (cx, cy)
        # One piece: every square reachable from the first through edge neighbours.
        seen, todo = {cells[0]}, [cells[0]]
        while todo:
            cx, cy = todo.pop()
            for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                q = (cx + d[0], cy + d[1])
                if q in cells and q not in seen:
                    seen.add(q)
                    todo.append(q)
        if len(seen) != len(cells):
            return where + "the squares are not joined"
        if not g["types"][colour]:
            if start_cell(g["mode"], seat, n) not in cells:
                return where + "the first piece of colour %d misses its start cell" % colour
        elif not any(grid.get((cx + dx, cy + dy)) == colour for cx, cy in cells for dx in (1, -1) for dy in (1, -1)):
            return where + "the piece touches no corner of its colour"
        for c in cells:
            grid[c] = colour
        g["types"][colour].add(ptype)
        g["squares"][colour] = g["squares"].get(colour, 0) + len(cells)
        g["last"][colour] = ptype
    return None


def main(argv):
    lines = []
    if len(argv) > 1:
        for name in argv[1:]:
            with open(name) as f:
                lines.extend(f.readlines())
    else:
        lines = sys.stdin.readlines()
    problem = check(lines)
    if problem:
        print(problem)
        return 1
    print("ok: %d matches" % sum(1 for l in lines if l.startswith("G ")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
