"""The catalogue screens' type in the engine GUI's font form: bold 14 points for names and prices, 18 for the
centred game's title, 22 for page titles; regular 10 for the tab bar's words, each of which fits its 64-point
tab."""

from tessim_data import guifont

NEEDS = ()

BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZES = (14, 18, 22)
TAB_SIZE = 10


def build(ctx):
    for size in SIZES:
        xml, texture = guifont.xml_font(f"igp_bold{size}.png", guifont.load_font(BOLD, size))
        ctx.write(f"gui/igp_bold{size}.xml", xml)
        ctx.write(f"gui/igp_bold{size}.png", texture)
    xml, texture = guifont.xml_font(f"igp_tab{TAB_SIZE}.png", guifont.load_font(REGULAR, TAB_SIZE))
    ctx.write(f"gui/igp_tab{TAB_SIZE}.xml", xml)
    ctx.write(f"gui/igp_tab{TAB_SIZE}.png", texture)
