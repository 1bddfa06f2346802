"""The eight text tables, from the UTF-8 sources in assets/texts."""

from tessim_data import texttable


def load_all(assets):
    """{language: [strings]} of every language's source, as written (before the game's remap)."""
    tables = {}
    for lang in texttable.LANGUAGES:
        texts = texttable.load_source(assets / "texts" / f"{lang}.txt")
        tables[lang] = texttable.as_list(texts, lang)
    return tables


def build(ctx):
    tables = load_all(ctx.assets)
    formats, panels, buffers = texttable.load_usage_buffers(ctx.assets / "texts" / "usage.txt")
    problems = texttable.check_tables(tables, formats, used_ids=formats.keys(), panel_ids=panels,
                                      buffers=buffers)
    if problems:
        raise texttable.TextError("text tables:\n  " + "\n  ".join(problems))
    for lang, strings in tables.items():
        ctx.write(f"{lang}.bin", texttable.encode_table(strings))
