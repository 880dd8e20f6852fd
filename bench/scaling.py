#!/usr/bin/python3
"""How the cost of a run grows with the work: instructions of whole runs on synthetic fonts.

Usage: /usr/bin/python3 bench/scaling.py [--orvale PATH] [--baseline PATH] [--jobs N]
                                         [--series NAME ...] [--quick]

Each series grows one thing (glyphs, GPOS pair records, class pairs of class kerning, LIGKERN
statements of each kind, `kern' table pairs) and runs `orvale -q -e ENC FONT` (the byte road for
the `kern' series' -kr rows) under callgrind, which counts the instructions of the whole process
(start, the encoding file, the conversion, the output). For each step it prints the instructions,
the instructions per unit, the extra instructions per extra unit, and the cost of a doubling
(the ratio of two steps, taken to the power that makes their sizes a doubling apart); a doubling
that costs more than 2.2 times is marked "SUPER-LINEAR". The fonts and encoding files are made
with fontTools (bench/scaling_fonts.py) in a scratch directory. Needs valgrind and /usr/bin/python3
with fontTools.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scaling_fonts  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIMIT = 2.2


def series_list(quick):
    """(name, unit, sizes, make(coded, size, directory) -> (font path, encoding or None), options)."""
    def glyph_sizes():
        return [1000, 2000, 4000, 8000, 16000, 32000, 60000]

    def pair_sizes():
        return [1000, 2000, 4000, 8000, 16000, 32000, 64000, 100000]

    classes = [50, 71, 100, 141, 200, 283, 400, 500]
    statements = [100, 200, 400, 800, 1600, 2000]
    kern_pairs = [1000, 2000, 4000, 8000, 10000]
    if quick:
        return [
            ("gpos-pairs", "pair records", [16000, 32000, 64000], "pairs", ["-e"]),
            ("ligkern-loop", "statements", [500, 1000, 2000], "loop", ["-e"]),
        ]
    return [
        ("glyphs", "glyphs", glyph_sizes(), "glyphs", ["-e"]),
        ("glyphs -m", "glyphs", glyph_sizes(), "glyphs", ["-m", "-e"]),
        ("gpos-pairs", "pair records", pair_sizes(), "pairs", ["-e"]),
        ("class-kerning", "class pairs", classes, "classes", ["-e"]),
        ("ligkern-lig", "statements", statements, "lig", ["-e"]),
        ("ligkern-loop", "statements", statements, "loop", ["-e"]),
        ("ligkern-removal", "statements", statements, "removal", ["-e"]),
        ("kern-table", "kern pairs", kern_pairs, "kern", ["-e"]),
        ("kern-table -kr", "kern pairs", kern_pairs, "kern", ["-kr"]),
    ]


def unit_count(kind, size):
    return size * size if kind == "classes" else size


def make_case(kind, size, coded, encoding, directory):
    """The font (and encoding file) of one step, made once."""
    font_path = os.path.join(directory, f"{kind}-{size}.ttf")
    encoding_path = encoding
    if kind in ("lig", "loop", "removal"):
        encoding_path = os.path.join(directory, f"{kind}-{size}.enc")
        with open(encoding_path, "w", encoding="latin-1") as file:
            file.write(scaling_fonts.ligkern_encoding(coded, kind, size))
        font_path = os.path.join(directory, "ligkern-base.ttf")
        kind_font = ("glyphs", 300)
    else:
        kind_font = (kind, size)
    if not os.path.exists(font_path):
        make = {
            "glyphs": scaling_fonts.glyphs_font,
            "pairs": scaling_fonts.gpos_pairs_font,
            "classes": scaling_fonts.class_kerning_font,
            "kern": scaling_fonts.kern_table_font,
        }[kind_font[0]]
        font = make(coded, kind_font[1])
        if kind == "kern":  # the byte road wants a byte map too
            add_byte_map(font, coded)
        partial = font_path + ".part"
        font.save(partial)
        os.replace(partial, font_path)
    return font_path, encoding_path


def add_byte_map(font, coded):
    """A format-0 (Macintosh, Roman) subtable: code n to the glyph of the encoding's n-th name."""
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_0
    subtable = cmap_format_0(0)
    subtable.platformID, subtable.platEncID, subtable.language = 1, 0, 0
    order = set(font.getGlyphOrder())
    subtable.cmap = {code: name for code, name in enumerate(coded) if name in order}
    font["cmap"].tables.append(subtable)


def instructions(argv, directory):
    """Instructions of one whole run under callgrind."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                            + argv, cwd=directory, capture_output=True, text=True)
    found = re.search(r"Collected : (\d+)", result.stderr)
    if found is None:
        sys.exit(f"no count from callgrind for {' '.join(argv)}:\n{result.stderr[-2000:]}")
    return int(found.group(1))


def run_argv(orvale, options, font, encoding):
    if "-e" in options:
        return [orvale, "-q"] + options + [encoding, font]
    return [orvale, "-q"] + options + [font]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvale", default=os.path.join(REPO, "build-bench", "orvale"))
    parser.add_argument("--baseline", default=None, help="another orvale binary, run alike")
    parser.add_argument("--encoding", default="/usr/share/texlive/texmf-dist/fonts/enc/dvips/"
                        "base/ec.enc")
    parser.add_argument("--jobs", type=int, default=4, help="callgrind runs at once (default 4)")
    parser.add_argument("--series", nargs="*", default=None, help="only these series")
    parser.add_argument("--quick", action="store_true", help="two short series")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    args = parser.parse_args()
    coded = scaling_fonts.encoding_names(args.encoding)
    directory = tempfile.mkdtemp(prefix="orvale-scaling-")
    programs = [("this", os.path.abspath(args.orvale))]
    if args.baseline:
        programs.append(("baseline", os.path.abspath(args.baseline)))
    chosen = [s for s in series_list(args.quick) if args.series is None or s[0] in args.series]

    cases = []
    for name, unit, sizes, kind, options in chosen:
        for size in sizes:
            font, encoding = make_case(kind, size, coded, args.encoding, directory)
            for label, program in programs:
                cases.append((name, size, label, run_argv(program, options, font, encoding)))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        counts = list(pool.map(lambda case: instructions(case[3], directory), cases))
    measured = {(c[0], c[1], c[2]): n for c, n in zip(cases, counts)}

    print(f"# instructions of whole runs (callgrind); a doubling above {LIMIT} times is marked")
    worst = 0.0
    for name, unit, sizes, kind, options in chosen:
        print()
        print(f"### {name}: `orvale -q {' '.join(options)}{' ENC' if '-e' in options else ''}"
              f" FONT`, per {unit[:-1] if unit.endswith('s') else unit}")
        print()
        header = "| size | units |"
        rule = "|---:|---:|"
        for label, _ in programs:
            header += f" {label} instructions | per unit | extra per extra unit | per doubling |"
            rule += "---:|---:|---:|---:|"
        print(header)
        print(rule)
        for i, size in enumerate(sizes):
            units = unit_count(kind, size)
            row = f"| {size:,} | {units:,} |"
            for label, _ in programs:
                count = measured[(name, size, label)]
                row += f" {count:,} | {count / units:,.0f} |"
                if i == 0:
                    row += " | |"
                    continue
                before = measured[(name, sizes[i - 1], label)]
                previous = unit_count(kind, sizes[i - 1])
                extra = (count - before) / (units - previous)
                doubling = (count / before) ** (1 / math.log2(units / previous))
                if label == "this":
                    worst = max(worst, doubling)
                mark = " SUPER-LINEAR" if doubling > LIMIT else ""
                row += f" {extra:,.0f} | {doubling:.2f}{mark} |"
            print(row)
    print()
    print(f"worst doubling of this build: {worst:.2f} ({'over' if worst > LIMIT else 'within'} "
          f"{LIMIT})")
    if args.keep:
        print(f"scratch directory: {directory}")
    else:
        shutil.rmtree(directory)


if __name__ == "__main__":
    main()
