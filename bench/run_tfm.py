#!/usr/bin/env python3
"""Whole-process timing of -t: orvale -q -t against orvale -q, and against orvale -q followed by
pltotf (the two runs -t saves), as medians and ratios.

Each font is taken in the byte road (orvale -q FONT) when it is a TrueType font with a byte map,
and in the encoding road (orvale -q -e ENC FONT) always. The three commands of a font run
interleaved for a number of rounds in one scratch directory, timed with a monotonic clock around
posix_spawn and wait4. Standard library only.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile

from timed_runs import Runner

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTS = [
    "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
    "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", nargs="*", help="fonts (default: Vera, DejaVu Sans, Lato, "
                        "Latin Modern Roman 10)")
    parser.add_argument("--encoding", default="ec.enc", help="the encoding file (default ec.enc)")
    parser.add_argument("--orvale", default=os.path.join(REPO, "build-bench", "orvale"))
    parser.add_argument("--pltotf", default=shutil.which("pltotf") or "/usr/bin/pltotf")
    parser.add_argument("--rounds", type=int, default=20)
    return parser.parse_args()


def main():
    args = parse_args()
    fonts = [f for f in (args.fonts or FONTS) if os.path.exists(f)]
    encoding = subprocess.run(["kpsewhich", args.encoding], capture_output=True,
                              text=True).stdout.strip() or args.encoding
    orvale = os.path.abspath(args.orvale)
    scratch = tempfile.mkdtemp(prefix="orvale-bench-")
    os.chdir(scratch)
    runner = Runner()

    rows = []
    for font in fonts:
        stem = os.path.splitext(os.path.basename(font))[0]
        roads = [("encoding", ["-e", encoding])]
        byte_road = subprocess.run([orvale, "-q", font], capture_output=True)
        if byte_road.returncode == 0:
            roads.insert(0, ("byte", []))
        for road, options in roads:
            plain = [[orvale, "-q"] + options + [font]]
            with_t = [[orvale, "-q", "-t"] + options + [font]]
            pltotf = plain + [[args.pltotf, stem + ".pl", stem + ".tfm"]]
            commands = {"plain": plain, "-t": with_t, "pltotf": pltotf}
            for argv in commands.values():
                runner.run(*argv)  # warm the caches
            times = {name: [] for name in commands}
            for _ in range(args.rounds):
                for name, argv in commands.items():
                    times[name].append(runner.run(*argv))
            median = {name: statistics.median(values) / 1e6 for name, values in times.items()}
            size = os.path.getsize(stem + ".pl")
            rows.append((os.path.basename(font), road, size, median))

    print(f"# encoding {encoding}; {args.rounds} rounds")
    print()
    print("| font | road | PL bytes | orvale ms | orvale -t ms | -t extra ms | "
          "orvale + pltotf ms | -t / (orvale + pltotf) |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for font, road, size, m in rows:
        print(f"| {font} | {road} | {size:,} | {m['plain']:.3f} | {m['-t']:.3f} | "
              f"{m['-t'] - m['plain']:.3f} | {m['pltotf']:.3f} | {m['-t'] / m['pltotf']:.2f} |")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
