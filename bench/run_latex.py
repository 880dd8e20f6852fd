#!/usr/bin/env python3
"""Whole-process timing of -l: one run that installs a four-font family into a TeX tree against
the four plain -e runs of its fonts, as medians and their ratio.

The "-l" command is orvale -q -l -o TREE -e ENC F1 F2 F3 F4 into a new tree each round (the PL,
TFM and companion files, the font copies, the .fd file, the package and the map file), in a
scratch directory on tmpfs by default; "four -e" is orvale -q -e ENC Fi, once for each font, in
the same directory. The two run interleaved for a number of rounds, timed with a monotonic clock
around posix_spawn and wait4. The bound is 4 times the four plain runs. otftotfm, run once per
font, is measured beside them when it is installed. Standard library only.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from timed_runs import Runner

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAMILIES = {
    "Open Sans": ["/usr/share/fonts/truetype/open-sans/OpenSans-" + style + ".ttf"
                  for style in ("Regular", "Bold", "Italic", "BoldItalic")],
    "Linux Libertine O": ["/usr/share/fonts/opentype/linux-libertine/LinLibertine_" + style +
                          ".otf" for style in ("R", "RB", "RI", "RBI")],
}


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", nargs="*", help="the four fonts of one family (default: Open "
                        "Sans and Linux Libertine O, each family in turn)")
    parser.add_argument("--encoding", default="ec.enc", help="the encoding file (default ec.enc)")
    parser.add_argument("--orvale", default=os.path.join(REPO, "build-bench", "orvale"))
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--scratch-in", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where the scratch directory goes (default /dev/shm)")
    return parser.parse_args()


def main():
    args = parse_args()
    families = {"given": args.fonts} if args.fonts else FAMILIES
    encoding = subprocess.run(["kpsewhich", args.encoding], capture_output=True,
                              text=True).stdout.strip() or args.encoding
    orvale = os.path.abspath(args.orvale)
    otftotfm = shutil.which("otftotfm")
    scratch = tempfile.mkdtemp(prefix="orvale-bench-latex-", dir=args.scratch_in)
    os.chdir(scratch)
    runner = Runner()
    print(f"scratch directory {scratch}; {args.rounds} rounds; encoding {encoding}")
    if otftotfm is None:
        print("otftotfm is not installed: the peer is not measured")

    failed = False
    for family, fonts in families.items():
        if not all(os.path.exists(font) for font in fonts):
            print(f"{family}: not installed, left out")
            continue
        plain = [[orvale, "-q", "-e", encoding, font] for font in fonts]
        commands = {"four -e": lambda n: plain,
                    "-l": lambda n: [[orvale, "-q", "-l", "-o", f"tree{n}", "-e", encoding] +
                                     fonts]}
        if otftotfm is not None:
            commands["otftotfm"] = lambda n: [[otftotfm, "--no-updmap", "-e", encoding, font]
                                              for font in fonts]
        for argv in commands.values():
            runner.run(*argv(-1))  # warm the caches
        times = {name: [] for name in commands}
        for n in range(args.rounds):
            for name, argv in commands.items():
                times[name].append(runner.run(*argv(n)))
        medians = {name: statistics.median(values) / 1e6 for name, values in times.items()}
        ratio = medians["-l"] / medians["four -e"]
        line = (f"{family}: four -e {medians['four -e']:.2f} ms, -l {medians['-l']:.2f} ms, "
                f"ratio {ratio:.2f} (bound 4)")
        if "otftotfm" in medians:
            line += f", otftotfm {medians['otftotfm']:.2f} ms, -l / otftotfm " \
                    f"{medians['-l'] / medians['otftotfm']:.3f} (bound 0.1)"
        print(line)
        failed = failed or ratio > 4
    shutil.rmtree(scratch)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
