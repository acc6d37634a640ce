#!/usr/bin/env python3
"""Derives the game's two display fonts from freely licensed fonts of Debian packages.

astonish.ttf      family "Astonished"    from Bebas Neue Bold (fonts-bebas-neue), SIL OFL 1.1
Apple Butter.ttf  family "Apple Butter"  from Comfortaa Bold (fonts-comfortaa), SIL OFL 1.1

Both are renamed (the OFL reserves the original names for unmodified versions), stored with
TrueType outlines, and written with fixed timestamps so every build makes the same bytes.
"""
import sys
from pathlib import Path

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# 2026-01-01 00:00:00 UTC in the font epoch (seconds since 1904-01-01).
FIXED_TIME = 3850156800

SOURCES = [
    ("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf", "astonish.ttf", "Astonished"),
    ("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", "Apple Butter.ttf", "Apple Butter"),
]


def cff_to_glyf(font):
    """Replaces cubic CFF outlines with quadratic TrueType ones."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf[name] = pen.glyph()
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    maxp = newTable("maxp")
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    maxp.numGlyphs = len(order)
    font["maxp"] = maxp
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    for tag in ("CFF ", "VORG"):
        if tag in font:
            del font[tag]
    font.sfntVersion = "\x00\x01\x00\x00"
    font["head"].glyphDataFormat = 0
    font["head"].indexToLocFormat = 0


def rename(font, family):
    ps_name = family.replace(" ", "") + "-Regular"
    table = font["name"]
    # Drop every naming record of the original, then write ours.
    table.names = [n for n in table.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)]
    for name_id, value in ((1, family), (2, "Regular"), (3, "Velmora: " + family), (4, family), (6, ps_name)):
        table.setName(value, name_id, 3, 1, 0x409)
        table.setName(value, name_id, 1, 0, 0)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [ps_name]
    # Registered as a plain face so a request for the family finds it as it is.
    font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0b100001) | 0b1000000
    font["head"].macStyle = 0


def derive(source, target, family):
    font = TTFont(source, recalcTimestamp=False)
    rename(font, family)
    if "CFF " in font:
        cff_to_glyf(font)
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME
    for tag in ("DSIG", "FFTM"):
        if tag in font:
            del font[tag]
    font.save(str(target), reorderTables=True)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for source, target, family in SOURCES:
        if not Path(source).exists():
            sys.exit(f"derive_fonts: {source} is missing (install its Debian package)")
        derive(source, out / target, family)


if __name__ == "__main__":
    main()
