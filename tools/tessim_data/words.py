"""Words drawn as pictures: the match callouts, the result words and the count-down, in each language (sources
in assets/texts/words.txt)."""

from pathlib import Path

from PIL import Image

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
