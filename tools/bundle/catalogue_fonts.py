"""The catalogue screens' bold type in the engine GUI's font form: 14 points for names and prices, 18 for the
centred game's title, 22 for page titles."""

from tessim_data import guifont

NEEDS = ()

BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZES = (14, 18, 22)


def build(ctx):
    for size in SIZES:
        xml, texture = guifont.xml_font(f"igp_bold{size}.png", guifont.load_font(BOLD, size))
        ctx.write(f"gui/igp_bold{size}.xml", xml)
        ctx.write(f"gui/igp_bold{size}.png", texture)
