"""Contact sheets for review: every frame of a sheet on a checkered ground with its number, and under them the
animations as strips of their frames."""

from typing import Tuple

from PIL import Image, ImageDraw, ImageFont

from .bsprite import FLIP_X, FLIP_Y, QUARTER_TURN, Sheet


def render_frame(sheet: Sheet, atlas: Image.Image, index: int) -> Tuple[Image.Image, Tuple[int, int]]:
    """The frame composed as the game paints it unflipped; returns the picture and the frame origin's place in it."""
    l, t, r, b = sheet.frame_bbox(index)
    fr = sheet.frames[index]
    boxes = []
    for fm in fr.fmodules:
        w, h = sheet.module_extent(fm)
        boxes.append((fm.dx, fm.dy, fm.dx + w, fm.dy + h))
    if boxes:
        l, t = min(l, min(bx[0] for bx in boxes)), min(t, min(bx[1] for bx in boxes))
        r, b = max(r, max(bx[2] for bx in boxes)), max(b, max(bx[3] for bx in boxes))
    img = Image.new("RGBA", (max(r - l, 1), max(b - t, 1)), (0, 0, 0, 0))
    for fm in fr.fmodules:
        m = sheet.modules[fm.module]
        part = atlas.crop((m.x, m.y, m.x + m.w, m.y + m.h))
        if fm.flags & FLIP_X:
            part = part.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
        if fm.flags & FLIP_Y:
            part = part.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
        if fm.flags & QUARTER_TURN:
            part = part.transpose(Image.Transpose.ROTATE_270)
        img.alpha_composite(part, (fm.dx - l, fm.dy - t))
    return img, (-l, -t)


def _checker(size, step=8):
    img = Image.new("RGBA", size, (200, 200, 200, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, size[1], step):
        for x in range((y // step) % 2 * step, size[0], 2 * step):
            d.rectangle((x, y, x + step - 1, y + step - 1), fill=(160, 160, 160, 255))
    return img


def contact_sheet(sheet: Sheet, atlas: Image.Image, title: str = "", max_width: int = 1024) -> Image.Image:
    font = ImageFont.load_default()
    cells = []
    for i in range(len(sheet.frames)):
        img, _ = render_frame(sheet, atlas, i)
        cells.append((f"{i}", img))
    for a, an in enumerate(sheet.anims):
        strip = [render_frame(sheet, atlas, af.frame) for af in an.aframes]
        if not strip:
            cells.append((f"A{a} (empty)", Image.new("RGBA", (1, 1))))
            continue
        # Align the strip's frames on the animation position, each offset as the game offsets them.
        lefts = [af.dx - o[0] for af, (_, o) in zip(an.aframes, strip)]
        tops = [af.dy - o[1] for af, (_, o) in zip(an.aframes, strip)]
        rights = [lx + im.width for lx, (im, _) in zip(lefts, strip)]
        bottoms = [ty + im.height for ty, (im, _) in zip(tops, strip)]
        L, T, R, B = min(lefts), min(tops), max(rights), max(bottoms)
        cw = R - L
        img = Image.new("RGBA", (min((cw + 4) * len(strip), max_width - 16), B - T), (0, 0, 0, 0))
        for k, ((im, _), lx, ty) in enumerate(zip(strip, lefts, tops)):
            x = k * (cw + 4) + lx - L
            if x + im.width > img.width:
                break
            img.alpha_composite(im, (x, ty - T))
        ticks = sum(af.ticks for af in an.aframes)
        cells.append((f"A{a}: {len(an.aframes)}f {ticks}t", img))

    pad, label_h = 6, 12
    rows, row, x, width = [], [], pad, 0
    for label, img in cells:
        w = max(img.width, 6 * len(label)) + pad
        if row and x + w > max_width:
            rows.append(row)
            row, x = [], pad
        row.append((label, img, x))
        x += w
        width = max(width, x)
    if row:
        rows.append(row)
    heights = [max(img.height for _, img, _ in r) + label_h + pad for r in rows]
    top = 16 if title else pad
    out = Image.new("RGBA", (max(width, 64), top + sum(heights) + pad), (60, 60, 70, 255))
    d = ImageDraw.Draw(out)
    if title:
        d.text((pad, 2), title, fill=(255, 255, 255, 255), font=font)
    y = top
    for r, h in zip(rows, heights):
        for label, img, x in r:
            d.text((x, y), label, fill=(255, 230, 120, 255), font=font)
            ground = _checker(img.size)
            ground.alpha_composite(img)
            out.paste(ground, (x, y + label_h))
        y += h
    return out
