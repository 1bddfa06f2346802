"""Text tables, fonts and word sprites: the binary formats byte for byte, and the checker over the real tables
(every language has every id with the conversions its callers pass, every character has a glyph)."""

import os
import struct
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from bundle import fonts, texts, words  # noqa: E402
from tessim_data import bsprite, glyphfont, glyphs, texttable  # noqa: E402
from tessim_data.context import Context  # noqa: E402

ASSETS = ROOT / "assets"


class TableFormat(unittest.TestCase):
    def test_golden_bytes(self):
        # big-endian count, then UTF-16LE strings each ended by a 0 unit
        data = texttable.encode_table(["A", "\u00e9\u3042", ""])
        self.assertEqual(data, bytes([0, 3, 0x41, 0, 0, 0, 0xE9, 0, 0x42, 0x30, 0, 0, 0, 0]))
        self.assertEqual(texttable.decode_table(data), ["A", "\u00e9\u3042", ""])

    def test_truncated_table_is_refused(self):
        with self.assertRaises(texttable.TextError):
            texttable.decode_table(bytes([0, 2, 0x41, 0, 0, 0, 0x42]))

    def test_source_lines(self):
        got = texttable.parse_source("# note\n1\tB\\nC \\<red\\>\n0\tA|b\n\n")
        self.assertEqual(got, {0: "A|b", 1: "B\nC \\<red\\>"})
        for bad in ("x\tA\n", "3 A\n", "1\tA\n1\tB\n"):
            with self.assertRaises(texttable.TextError):
                texttable.parse_source(bad)
        with self.assertRaises(texttable.TextError):
            texttable.as_list({0: "a", 2: "c"})

    def test_conversions_and_remap(self):
        cases = [("Career %d%%", ["d"]), ("%s %s", ["s", "s"]), ("%05d/%ld", ["d", "d"]), ("100%%", [])]
        for text, want in cases:
            self.assertEqual(texttable.conversions(text), want, text)
        self.assertEqual(texttable.remap("en", "it\u2019s"), "it's")
        self.assertEqual(texttable.remap("fr", "\u00c9T\u00c9 l\u2019\u00e9t\u00e9"), "ETE l\u015f\u00e9t\u00e9")
        self.assertEqual(texttable.remap("de", "\u2019"), "\u2019")
        self.assertEqual(texttable.displayed_characters("\\<a|b\\>\\\\c\n \u00a4"), ["a", "b", "\\", "c"])

    def test_checker_finds_faults(self):
        formats = {1: ["d"]}
        tables = {"en": ["x", "CPU %d", "short"], "fr": ["x", "CPU %s", "y" * 70], "de": ["x", "CPU %d"]}
        problems = texttable.check_tables(tables, formats, used_ids=[1, 2], panel_ids=[2])
        text = "\n".join(problems)
        self.assertIn("differ in size", text)
        self.assertIn("fr 1: conversions ['s']", text)
        self.assertIn("fr 2: too long", text)
        self.assertIn("de: text id 2 is used but missing", text)

    def test_worst_case_output(self):
        # numbers at their most digits (a sign for "d"), a width up to the 15-unit field, strings at their bound
        cases = [("%d/%d", 23), ("%15d%15d", 30), ("%40d", 15), ("%05x", 8), ("%u%%", 11), ("a%cb", 3),
                 ("%s %s", 2 + 1 + 7), ("x%qy%d", 1), ("\u00e9\U0001f600", 3)]
        for text, want in cases:
            self.assertEqual(texttable.worst_case_units(text, lambda i: [2, 7][i]), want, text)
        self.assertIsNone(texttable.worst_case_units("%s", lambda i: None))

    def test_checker_finds_formatted_texts_that_overrun_their_buffer(self):
        # the achievement counter: under 48 units, but two widened numbers make 69 with the terminator
        formats = {1: ["d", "d"], 2: ["s"], 3: ["d"]}
        tables = {"en": ["Mode", "Achievement medals, page %15d%15d of 36 won", "Mode: %s", "Career %d%%"],
                  "fr": ["Mode", "%d/%d", "Mode de jeu choisi: %s", "Career " + "x" * 120 + " %d%%"]}
        buffers = [texttable.Buffer(1, 64, [], "achievement counter"),
                   texttable.Buffer(2, 24, ["text:0"], "round line"),
                   texttable.Buffer(3, 128, [], "career label"),
                   texttable.Buffer(2, 64, [], "a caller without a bound")]
        problems = texttable.check_tables(tables, formats, buffers=buffers)
        text = "\n".join(problems)
        self.assertIn("en 1: up to 65 units", text)
        self.assertNotIn("fr 1:", text)
        self.assertIn("fr 2: up to 24 units and the terminator do not fit the 24 units of round line", text)
        self.assertNotIn("en 2: up to", text)
        self.assertIn("fr 3: up to 140 units", text)
        self.assertIn("en 2: a %s without a length bound (a caller without a bound)", text)


class RealTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = texts.load_all(ASSETS)
        cls.formats, cls.panels, cls.buffers = texttable.load_usage_buffers(ASSETS / "texts" / "usage.txt")

    def test_every_language_has_every_id_with_its_conversions(self):
        self.assertGreaterEqual(len(self.tables["en"]), 427)
        used = set(self.formats) | set(self.panels) | texttable.ids_used_in_code(ROOT / "source")
        self.assertEqual(
            texttable.check_tables(self.tables, self.formats, used, self.panels, buffers=self.buffers), [])
        # every format text that a caller formats has its buffer listed
        self.assertLessEqual({b.tid for b in self.buffers}, set(self.formats))

    def test_latin_characters_have_glyphs(self):
        self.assertEqual(fonts.check_latin(self.tables), [])

    def test_about_text_ends_with_the_version_slot(self):
        # the about menu overwrites the last five units of text 134 with the version
        for lang, strings in self.tables.items():
            self.assertTrue(strings[134].endswith("0.0.0"), lang)


class LatinSheets(unittest.TestCase):
    def test_frames_follow_the_character_map(self):
        self.assertEqual(len(glyphs.CA_MAP_CHAR), 352)
        self.assertEqual([glyphs.CA_MAP_CHAR[c] for c in (65, 90, 97, 48, 209, 210, 351, 94)],
                         [0, 25, 26, 52, 97, 96, 165, 77])
        sheet, atlas = fonts.latin_sheet(glyphs.DEJAVU, 11, glyphs.WHITE).build()
        self.assertEqual(len(sheet.frames), glyphs.LATIN_FRAMES)
        height = sheet.modules[0].h
        self.assertTrue(all(m.h == height for m in sheet.modules))
        narrow, wide = sheet.frame_bbox(glyphs.CA_MAP_CHAR[ord("i")]), sheet.frame_bbox(0)
        self.assertLess(narrow[2] - narrow[0], wide[2] - wide[0])
        # the sheet reads back as written
        back = bsprite.decode(bsprite.encode(sheet))
        self.assertEqual(len(back.frames), len(sheet.frames))


class GlyphFonts(unittest.TestCase):
    def test_lookup_is_the_games_search(self):
        for m in range(1, 300):
            codes = list(range(0, 3 * m, 3))
            for i, c in enumerate(codes):
                self.assertEqual(glyphfont.find_index(codes, c), i if i else 0)
            self.assertEqual(glyphfont.find_index(codes, 1), 0)

    def test_golden_files(self):
        self.assertEqual(glyphfont.encode_bin(20, 17, [(0, 9), (-1, 18)]),
                         bytes([2, 0, 20, 17, 0, 9, 0xFF, 18]))
        self.assertEqual(glyphfont.encode_map([0, 0x41, 0x3042]),
                         bytes([3, 0, 0, 0, 0, 0, 0x41, 0, 0x42, 0x30]))
        with self.assertRaises(ValueError):
            glyphfont.encode_map([0x41, 0x20])

    def test_font_holds_exactly_its_characters(self):
        gf = glyphfont.render("\u6e38\u620f!", "sc", 13, glyphs.WHITE)
        self.assertEqual(gf.codes, [0, 0x21, 0x620F, 0x6E38])
        cw, ch, metrics = glyphfont.decode_bin(gf.files()[0])
        self.assertEqual((cw, ch, len(metrics)), (gf.cell_w, gf.cell_h, 4))
        per_row = (gf.texture.width - 1) // cw
        self.assertGreaterEqual(gf.texture.height, ((4 + per_row - 1) // per_row) * ch)
        # an ideograph is wider than an exclamation mark
        self.assertGreater(metrics[3][1], metrics[1][1])


class Bundle(unittest.TestCase):
    """Builds the three modules into a temporary folder and reads back what the game will load."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = Path(cls.tmp.name)
        for m in (texts, fonts, words):
            m.build(Context(ASSETS, cls.out, None, m.__name__))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_tables_read_back(self):
        for i, lang in enumerate(texttable.LANGUAGES):
            strings = texttable.decode_table((self.out / f"{lang}.bin").read_bytes())
            self.assertEqual(strings, texts.load_all(ASSETS)[lang])

    def test_every_cjk_character_is_in_its_fonts(self):
        tables = texts.load_all(ASSETS)
        loads = {"jp": ["font_jp_small", "font_jp_middle", "font_jp_large", "font_jp_orange", "font_jp_mini"],
                 "sc": ["font_cn_small", "font_cn_middle", "font_cn_large", "font_kr_orange", "font_kr_mini"],
                 "ko": ["font_kr_small", "font_kr_middle", "font_kr_large", "font_kr_orange", "font_kr_mini"]}
        for lang, names in loads.items():
            need = {ord(c) for c in fonts.language_chars(tables[lang], lang)}
            for name in names:
                codes = glyphfont.decode_map((self.out / f"{name}.map").read_bytes())
                cw, ch, metrics = glyphfont.decode_bin((self.out / f"{name}.bin").read_bytes())
                self.assertEqual(len(metrics), len(codes), name)
                missing = [hex(c) for c in need if glyphfont.find_index(codes, c) == 0]
                self.assertEqual(missing, [], f"{lang} {name}")

    def test_count_down_sheets_share_one_texture(self):
        from tessim_data import tga
        tex = tga.decode((self.out / "go.tga").read_bytes())
        for lang in words.RESULT_LANGS:
            sheet = bsprite.decode((self.out / f"go_{lang}.bsprite").read_bytes())
            self.assertEqual(len(sheet.frames), 5, lang)
            self.assertEqual(sheet.frames[4].fmodules, [])
            for m in sheet.modules:
                self.assertLessEqual(m.x + m.w, tex.width)
                self.assertLessEqual(m.y + m.h, tex.height)

    def test_callouts_play_for_a_second_and_a_half(self):
        for name in words.CALLOUT_SHEETS.values():
            sheet = bsprite.decode((self.out / f"{name}.bsprite").read_bytes())
            self.assertEqual(len(sheet.anims), 4, name)
            for t, anim in enumerate(sheet.anims):
                self.assertEqual(sum(af.ticks for af in anim.aframes), 15)
                self.assertIn(6 * t, [af.frame for af in anim.aframes])


if __name__ == "__main__":
    unittest.main()
