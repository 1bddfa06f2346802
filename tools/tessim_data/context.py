"""What a bundle module gets: where the assets are, where the bundle goes, and writers that keep the output
deterministic (files are written only when their bytes change, so their times tell what changed)."""

from pathlib import Path
from typing import Optional

from . import bsprite, tga


class Context:
    def __init__(self, assets: Path, out: Path, contact: Optional[Path] = None, module: str = ""):
        self.assets = assets
        self.out = out
        self.contact = contact
        self.module = module
        self.written = set()

    def write(self, name: str, data: bytes) -> Path:
        """Writes OUT/name (name relative, '/'-separated) unless it already holds these bytes."""
        if name in self.written:
            raise ValueError(f"{self.module}: {name} written twice")
        path = self.out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists() or path.read_bytes() != data:
            tmp = path.with_name(path.name + ".tmp")
            tmp.write_bytes(data)
            tmp.replace(path)
        self.written.add(name)
        return path

    def write_text(self, name: str, text: str, encoding: str = "utf-8") -> Path:
        return self.write(name, text.encode(encoding))

    def write_texture(self, name: str, image) -> Path:
        """name ends in .tga."""
        return self.write(name, tga.encode(image))

    def write_sheet(self, name: str, sheet, atlas=None, texture: Optional[str] = None) -> None:
        """Writes name.bsprite and, with an atlas, its texture (name.tga unless texture names another file).
        sheet: a bsprite.Sheet, or a SheetBuilder (then atlas comes from it)."""
        if hasattr(sheet, "build"):
            sheet, atlas = sheet.build()
        self.write(f"{name}.bsprite", bsprite.encode(sheet))
        if atlas is not None:
            self.write_texture(texture or f"{name}.tga", atlas)
            if self.contact is not None:
                from .contact import contact_sheet
                contact_sheet(sheet, atlas, title=name).save(self.contact / f"{name}.png")

    def write_shared_sheet(self, name: str, sheet, atlases) -> None:
        """One sheet painted with several textures of the same layout: atlases maps texture file names to
        pictures. The contact sheet shows the sheet with the first texture."""
        self.write(f"{name}.bsprite", bsprite.encode(sheet))
        for tex, img in atlases.items():
            self.write_texture(tex, img)
        if self.contact is not None and atlases:
            from .contact import contact_sheet
            first = next(iter(atlases))
            contact_sheet(sheet, atlases[first], title=f"{name} ({first})").save(self.contact / f"{name}.png")

    def asset(self, *parts: str) -> Path:
        return self.assets.joinpath(*parts)
