"""Per-language word sprites: the callout sheets ("font_en" ...), the result words ("win_font_en" ...) and the
count-down sheets ("go_en.bsprite" ...), which all share one texture, "go.tga"."""

from PIL import Image

from tessim_data import atlas as atlas_mod
from tessim_data import words as W
from tessim_data.atlas import SheetBuilder
from tessim_data.bsprite import AFrame, Anim, FModule, Frame, Module, Sheet

NEEDS = ()

# Callout sheet names by language; Japanese shows the English sheet.
CALLOUT_SHEETS = {"en": "font_en", "fr": "font_fr", "es": "font_ex", "de": "font_de", "it": "font_it",
                  "sc": "font_sc", "ko": "font_ko"}
RESULT_LANGS = ("en", "fr", "es", "de", "it", "jp", "sc", "ko")

# Light-from-above gradients by callout type: a block, a great block, a piece freed, a great move.
CALLOUT_COLOURS = (
    ((0xFF, 0xE8, 0x8A), (0xF2, 0xC1, 0x2E)),
    ((0xFF, 0xC2, 0x7A), (0xF0, 0x8A, 0x24)),
    ((0xA8, 0xF0, 0xA0), (0x3D, 0xAA, 0x4E)),
    ((0xD8, 0xB8, 0xFF), (0x8E, 0x5B, 0xD0)),
)
RESULT_COLOURS = (
    ((0xFF, 0xF0, 0x9A), (0xF2, 0xC1, 0x2E)),
    ((0xFF, 0xA0, 0x98), (0xE0, 0x41, 0x3A)),
    ((0xB0, 0xD0, 0xFF), (0x3C, 0x7B, 0xE0)),
)
GO_COLOURS = ((0xFF, 0xFF, 0xFF), (0xB0, 0xD0, 0xFF))

# A callout pops in, stands, then shrinks away through the pop-in's own sizes (so those frames share their
# pictures): (frame offset in its group of six, scale, alpha, ticks of 100 ms). Frame 6 x type is the
# standing word, whose width the game uses to place the callout.
CALLOUT_STEPS = ((1, 0.5, 255, 1), (2, 0.8, 255, 1), (3, 1.15, 255, 1), (0, 1.0, 255, 9), (4, 0.8, 255, 2),
                 (5, 0.5, 255, 1))


def callout_sheet(words, lang):
    b = SheetBuilder(CALLOUT_SHEETS[lang])
    for t in range(4):
        word = W.word_picture(lang, words[(f"callout{t}", lang)], 22, *CALLOUT_COLOURS[t])
        steps = []
        for offset, scale, alpha, ticks in sorted(CALLOUT_STEPS):
            pic = W.scaled(word, scale) if scale != 1.0 else word
            if alpha != 255:
                pic = W.faded(pic, alpha)
            dx, dy = (word.width - pic.width) // 2, (word.height - pic.height) // 2
            b.frame([(b.module(pic), dx, dy)], 6 * t + offset)
        b.anim([(6 * t + offset, ticks) for offset, _, _, ticks in CALLOUT_STEPS], t)
    return b


def centred(b, pic, index):
    """A frame whose origin is the picture's centre: the game paints these at the centre of the screen."""
    b.frame([(b.module(pic), -(pic.width // 2), -(pic.height // 2))], index)


def result_sheet(words, lang):
    b = SheetBuilder(f"win_font_{lang}")
    for i in range(3):
        centred(b, W.word_picture(lang, words[(f"win{i}", lang)], 32, *RESULT_COLOURS[i], thickness=2), i)
    return b


def go_sheets(words):
    """{sheet name: Sheet} of the eight count-down sheets and their shared texture: frames 0-2 the counts 3, 2,
    1, frame 3 the start word, frame 4 the empty gap between them."""
    counts = [W.word_picture("en", str(n), 56, *GO_COLOURS, thickness=3) for n in (3, 2, 1)]
    starts = {lang: W.word_picture(lang, words[("go", lang)], 44, *RESULT_COLOURS[0], thickness=3)
              for lang in RESULT_LANGS}
    pictures = counts + [starts[lang] for lang in RESULT_LANGS]
    placements, size = atlas_mod.pack([p.size for p in pictures])
    texture = Image.new("RGBA", size, (0, 0, 0, 0))
    modules = []
    for pic, (x, y) in zip(pictures, placements):
        texture.paste(pic, (x, y))
        modules.append(Module(x, y, pic.width, pic.height))
    sheets = {}
    for i, lang in enumerate(RESULT_LANGS):
        own = [modules[0], modules[1], modules[2], modules[3 + i]]
        frames = [Frame([FModule(m, -(own[m].w // 2), -(own[m].h // 2))]) for m in range(4)]
        frames.append(Frame([], (0, 0, 0, 0)))
        anims = [Anim([AFrame(0, 8), AFrame(4, 2), AFrame(1, 8), AFrame(4, 2), AFrame(2, 8), AFrame(4, 2),
                       AFrame(3, 10)])]
        sheets[f"go_{lang}"] = Sheet(own, frames, anims)
    return sheets, texture


def build(ctx):
    words = W.load_words(ctx.assets / "texts" / "words.txt")
    for lang in CALLOUT_SHEETS:
        ctx.write_sheet(CALLOUT_SHEETS[lang], callout_sheet(words, lang))
    for lang in RESULT_LANGS:
        ctx.write_sheet(f"win_font_{lang}", result_sheet(words, lang))
    sheets, texture = go_sheets(words)
    for name, sheet in sheets.items():
        ctx.write_sheet(name, sheet)
    ctx.write_texture("go.tga", texture)
