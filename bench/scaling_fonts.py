"""Synthetic fonts and encoding files for bench/scaling.py, built with fontTools.

Every font is a TrueType font whose first glyphs carry the glyph names of an encoding file
(ec.enc), so that the encoding road gives them codes; the glyphs after them are named x00001 and
so on. Every glyph is a small square, mapped to a character of its own from U+10000 on (a
format-12 cmap, with the format-4 part fontTools adds). Needs /usr/bin/python3's fontTools.
"""

import re

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
from fontTools.otlLib import builder as otl

UNITS_PER_EM = 1000


def encoding_names(path):
    """The 256 glyph names of an encoding file's vector, in code order (.notdef kept)."""
    with open(path, encoding="latin-1") as file:
        text = re.sub(r"%[^\n\r]*", "", file.read())
    vector = text[text.index("[") + 1:text.index("]")]
    names = re.findall(r"/([^\s/\[\]]+)", vector)
    if len(names) != 256:
        raise ValueError(f"{path}: {len(names)} glyph names, not 256")
    return names


def glyph_order(coded, count):
    """.notdef, the encoding's distinct names, then x00001 ... up to count glyphs in all."""
    order = [".notdef"]
    for name in coded:
        if name != ".notdef" and name not in order:
            order.append(name)
    order = order[:count]
    order += [f"x{i:05d}" for i in range(1, count - len(order) + 1)]
    return order


def square():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 600))
    pen.lineTo((450, 600))
    pen.lineTo((450, 0))
    pen.closePath()
    return pen.glyph()


def base_font(order):
    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0x10000 + i: name for i, name in enumerate(order) if i > 0})
    glyph = square()
    builder.setupGlyf({name: glyph for name in order})
    builder.setupHorizontalMetrics({name: (500, 50) for name in order})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Scaling", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    return builder


def kern_value(i):
    """Kern amounts that vary, so that the TFM file's 5,000 amounts matter too."""
    return -((i * 7919) % 400) - 1


def add_gpos(builder, subtables):
    """One `kern' feature of one pair adjustment lookup that holds the subtables."""
    lookup = otl.buildLookup(subtables)
    feature = otTables.FeatureRecord()
    feature.FeatureTag = "kern"
    feature.Feature = otTables.Feature()
    feature.Feature.FeatureParams = None
    feature.Feature.LookupListIndex = [0]
    feature.Feature.LookupCount = 1
    gpos = otTables.GPOS()
    gpos.Version = 0x00010000
    gpos.LookupList = otTables.LookupList()
    gpos.LookupList.Lookup = [lookup]
    gpos.LookupList.LookupCount = 1
    gpos.FeatureList = otTables.FeatureList()
    gpos.FeatureList.FeatureRecord = [feature]
    gpos.FeatureList.FeatureCount = 1
    langsys = otTables.LangSys()
    langsys.LookupOrder = None
    langsys.ReqFeatureIndex = 0xFFFF
    langsys.FeatureIndex = [0]
    langsys.FeatureCount = 1
    script = otTables.ScriptRecord()
    script.ScriptTag = "DFLT"
    script.Script = otTables.Script()
    script.Script.DefaultLangSys = langsys
    script.Script.LangSysRecord = []
    script.Script.LangSysCount = 0
    gpos.ScriptList = otTables.ScriptList()
    gpos.ScriptList.ScriptRecord = [script]
    gpos.ScriptList.ScriptCount = 1
    table = newTable("GPOS")
    table.table = gpos
    builder.font["GPOS"] = table


def pair_records(order, count):
    """count (left, right) glyph pairs, row by row over the first glyphs after .notdef."""
    side = 1
    while side * side < count:
        side += 1
    glyphs = order[1:side + 1]
    pairs = []
    for left in glyphs:
        for right in glyphs:
            if len(pairs) == count:
                return pairs
            pairs.append((left, right))
    return pairs


def gpos_pairs_font(coded, count, glyphs=1000):
    """A GPOS pair adjustment lookup (format 1) of count pair records."""
    order = glyph_order(coded, max(glyphs, int(count ** 0.5) + 2))
    builder = base_font(order)
    pairs = pair_records(order, count)
    # PairSets of 40 first glyphs at most per subtable, so that no 16-bit offset overflows.
    by_left = {}
    for i, (left, right) in enumerate(pairs):
        by_left.setdefault(left, []).append((right, kern_value(i)))
    lefts = list(by_left)
    subtables = []
    for start in range(0, len(lefts), 40):
        chunk = {}
        for left in lefts[start:start + 40]:
            for right, value in by_left[left]:
                record = otTables.ValueRecord()
                record.XAdvance = value
                chunk[(left, right)] = (record, None)
        subtables.extend(otl.buildPairPosGlyphs(chunk, builder.font.getReverseGlyphMap()))
    add_gpos(builder, subtables)
    return builder.font


def class_kerning_font(coded, classes, glyphs=1000):
    """A GPOS class pair subtable (format 2): classes first and second classes of one glyph."""
    order = glyph_order(coded, max(glyphs, classes + 2))
    builder = base_font(order)
    members = order[1:classes + 1]
    glyph_map = builder.font.getReverseGlyphMap()
    subtables = []
    # Rows of first classes in groups small enough for 16-bit offsets.
    rows_per_subtable = max(1, 60000 // (2 * (classes + 1)))
    for start in range(0, classes, rows_per_subtable):
        firsts = members[start:start + rows_per_subtable]
        table = otTables.PairPos()
        table.Format = 2
        table.Coverage = otl.buildCoverage(firsts, glyph_map)
        table.ValueFormat1 = 0x0004
        table.ValueFormat2 = 0
        table.ClassDef1 = class_def({g: i + 1 for i, g in enumerate(firsts)})
        table.ClassDef2 = class_def({g: i + 1 for i, g in enumerate(members)})
        table.Class1Count = len(firsts) + 1
        table.Class2Count = classes + 1
        table.Class1Record = []
        for row in range(len(firsts) + 1):
            record = otTables.Class1Record()
            record.Class2Record = []
            for column in range(classes + 1):
                value = otTables.Class2Record()
                value.Value1 = otTables.ValueRecord()
                value.Value1.XAdvance = (kern_value((start + row) * classes + column)
                                         if row > 0 and column > 0 else 0)
                value.Value2 = None
                record.Class2Record.append(value)
            table.Class1Record.append(record)
        subtables.append(table)
    add_gpos(builder, subtables)
    return builder.font


def class_def(classes):
    table = otTables.ClassDef()
    table.classDefs = dict(classes)
    return table


def kern_table_font(coded, count, glyphs=1000):
    """A `kern' table of one format-0 subtable of count pairs."""
    order = glyph_order(coded, max(glyphs, int(count ** 0.5) + 2))
    builder = base_font(order)
    subtable = KernTable_format_0()
    subtable.version = 0
    subtable.coverage = 1
    subtable.format = 0
    subtable.tupleIndex = None
    subtable.kernTable = {pair: kern_value(i) for i, pair in enumerate(pair_records(order, count))}
    kern = newTable("kern")
    kern.version = 0
    kern.kernTables = [subtable]
    builder.font["kern"] = kern
    return builder.font


def glyphs_font(coded, count):
    """count glyphs, no kerning."""
    return base_font(glyph_order(coded, count)).font


def ligkern_encoding(coded, kind, count):
    """The encoding file's text: its vector and count LIGKERN statements of one kind.

    lig: a b =: c (TeX makes c; never loops); loop: a b |=: b (a b stays a b, for ever: each
    is left out with a warning); removal: a {} b."""
    names = [name for name in dict.fromkeys(coded) if name != ".notdef"]
    lines = ["/ScalingEncoding ["]
    lines += [f"/{name}" for name in coded]
    lines.append("] def")
    statements = []
    for i in range(count):
        left = names[i % len(names)]
        right = names[(i // len(names)) % len(names)]
        result = names[(i * 31 + 7) % len(names)]
        if kind == "lig":
            statements.append(f"{left} {right} =: {result} ;")
        elif kind == "loop":
            statements.append(f"{left} {right} |=: {right} ;")
        else:
            statements.append(f"{left} {{}} {right} ;")
    lines += [f"% LIGKERN {statement}" for statement in statements]
    return "\n".join(lines) + "\n"
