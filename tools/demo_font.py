"""The GUI demo's font: a description font (guifont.xml and its texture guifont_wide.png in the folder
given) holding printable ASCII, Latin-1, Latin Extended-A and every character of the game's texts, so that
what a player may type or read in any of the game's languages is drawn.

  demo_font.py ASSETS_DIR OUT_DIR
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bundle import texts  # noqa: E402
from tessim_data import guifont, texttable  # noqa: E402


def text_chars(assets):
    chars = set()
    for strings in texts.load_all(assets).values():
        for s in strings:
            chars.update(texttable.displayed_characters(s))
    return chars


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    assets, out = Path(argv[1]), Path(argv[2])
    out.mkdir(parents=True, exist_ok=True)
    xml, texture = guifont.wide_xml_font("guifont_wide.png", guifont.wide_chars(text_chars(assets)))
    (out / "guifont_wide.png").write_bytes(texture)
    (out / "guifont.xml").write_bytes(xml)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
