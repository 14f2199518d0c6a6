#!/usr/bin/python3
"""Builds Riyal.ttf: a one-glyph font for the riyal sign at U+E900.

The sign lives in the private-use area, so no system font draws it; the
program switches a text to this family when it carries the sign. Digits and
letters of such a text fall back to the interface font.

Run with python3-fonttools (Debian package) installed:
    /usr/bin/python3 make_riyal_font.py
"""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ADVANCE = 760


def polygon(pen, points):
    # TrueType outer contours run clockwise.
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def riyal_glyph():
    pen = TTGlyphPen(None)
    # Two upright strokes, the left one taller.
    polygon(pen, [(190, 40), (190, 720), (275, 720), (275, 40)])
    polygon(pen, [(420, 40), (420, 600), (505, 600), (505, 40)])
    # Two parallel bars rising to the right, across both strokes.
    polygon(pen, [(70, 300), (70, 385), (690, 515), (690, 430)])
    polygon(pen, [(250, 95), (250, 180), (690, 272), (690, 187)])
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def notdef_glyph():
    pen = TTGlyphPen(None)
    polygon(pen, [(50, 0), (50, 700), (450, 700), (450, 0)])
    return pen.glyph()


def main():
    fb = FontBuilder(UPM, isTTF=True)
    order = [".notdef", "space", "riyal"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0xE900: "riyal"})
    fb.setupGlyf({".notdef": notdef_glyph(), "space": empty_glyph(), "riyal": riyal_glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "space": (300, 0), "riyal": (ADVANCE, 70)})
    fb.setupHorizontalHeader(ascent=900, descent=-250)
    fb.setupNameTable({
        "familyName": "Riyal",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Zorvi Riyal Regular",
        "fullName": "Riyal Regular",
        "psName": "Riyal-Regular",
        "version": "Version 1.000",
        "copyright": "Zorvi POS project; free to use, change and redistribute",
    })
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-250, usWinAscent=900, usWinDescent=250)
    fb.setupPost()
    fb.save("Riyal.ttf")


if __name__ == "__main__":
    main()
