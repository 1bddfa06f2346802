"""The engine GUI's font, as a marker image and as an XML description with its texture."""

from tessim_data import guifont

NEEDS = ()


def build(ctx):
    f = guifont.load_font()
    ctx.write("gui/guifont.png", guifont.marker_image(f))
    xml, texture = guifont.xml_font("guifont_xml.png", f)
    ctx.write("gui/guifont.xml", xml)
    ctx.write("gui/guifont_xml.png", texture)
