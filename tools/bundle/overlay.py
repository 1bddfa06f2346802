"""The community overlay's data: "ovn_font.pak" (the 14 fonts and their sheet), "ovn_res.pak" (the "menu" and
"flag" sheets), "ovn_str.pak" (the texts of every language, from assets/overlay/texts) and "ovn_ad.pak"."""

from tessim_data import ovnart, ovnpak


def build(ctx):
    fonts, font_sheet = ovnart.build_fonts()
    ctx.write("ovn_font.pak", ovnpak.encode(fonts, 1))
    menu, menu_sheet = ovnart.build_menu()
    flags, flag_sheet = ovnart.build_flags()
    ctx.write("ovn_res.pak", ovnpak.encode({**menu, **flags}, 1))
    tables = ovnart.string_tables(ctx.assets / "overlay" / "texts")
    ctx.write("ovn_str.pak", ovnpak.encode(ovnpak.string_pack_records(tables), 1))
    ctx.write("ovn_ad.pak", ovnart.ad_pack(ovnart.ad_picture()))
    if ctx.contact:
        for name, sheet in (("ovn_font", font_sheet), ("ovn_menu", menu_sheet), ("ovn_flag", flag_sheet)):
            sheet.save(ctx.contact / ("%s.png" % name))
