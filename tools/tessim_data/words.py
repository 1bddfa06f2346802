"""Words drawn as pictures: the match callouts, the result words, the count-down and the catalogue button label,
in each language (sources in assets/texts/words.txt)."""

from pathlib import Path

from PIL import Image, ImageDraw

from . import glyphs

CJK = ("jp", "sc", "ko")


def word_font(lang, size):
    return glyphs.cjk_font(lang, size, bold=True) if lang in CJK else glyphs.font(glyphs.DEJAVU_BOLD, size)


def load_words(path):
    """{(key, language): word} of the word list."""
    words = {}
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3:
            raise ValueError(f"{path}:{number}: expected a key, a language and a word")
        words[(fields[0], fields[1])] = fields[2]
    return words


def word_picture(lang, text, size, top, bottom, thickness=2):
    """A word in a bold face with a vertical gradient and a dark outline."""
    pic = glyphs.text_picture(word_font(lang, size), text, (255, 255, 255), thickness=thickness)
    return glyphs.shade(pic, top, bottom)


def scaled(picture, factor):
    w = max(1, round(picture.width * factor))
    h = max(1, round(picture.height * factor))
    return picture.resize((w, h), Image.LANCZOS)


def faded(picture, alpha):
    out = picture.copy()
    out.putalpha(picture.getchannel("A").point(lambda a: a * alpha // 255))
    return out


def _rounded(size, radius, fill, outline):
    """A rounded rectangle drawn at four times the size and reduced with a box filter, for clean edges."""
    w, h = size
    big = Image.new("RGBA", (w * 4, h * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, w * 4 - 1, h * 4 - 1), radius * 4, fill=outline)
    d.rounded_rectangle((4, 4, w * 4 - 5, h * 4 - 5), radius * 4 - 4, fill=fill)
    return big.resize((w, h), Image.BOX)


def catalogue_button(lang, label, pressed=False, size=(100, 44)):
    """The main menu's catalogue button with its label in the language: the primary button colours, one step
    darker and a pixel lower when pressed."""
    top, bottom = ((0x2F, 0x69, 0xC8), (0x22, 0x4D, 0x9C)) if pressed else ((0x3C, 0x7B, 0xE0), (0x2A, 0x5C, 0xB8))
    w, h = size
    body = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    grad = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        grad.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    mask = _rounded((w, h - 1), 8, (255, 255, 255, 255), (255, 255, 255, 255)).getchannel("A")
    body.paste(grad.resize((w, h - 1)), (0, 1 if pressed else 0), mask)
    rim = _rounded((w, h - 1), 8, (0, 0, 0, 0), (0x1B, 0x2A, 0x4A, 255))
    body.alpha_composite(rim, (0, 1 if pressed else 0))
    text = glyphs.text_picture(word_font(lang, 13), label, glyphs.WHITE, thickness=1, pad=0)
    if text.width > w - 8:
        text = scaled(text, (w - 8) / text.width)
    body.alpha_composite(text, ((w - text.width) // 2, (h - text.height) // 2 + (1 if pressed else 0)))
    return body
