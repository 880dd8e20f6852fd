#!/usr/bin/env python3
"""Whole-process timing of the encoding road: orvale -q -e ENC against its peer and a static
do-nothing program, as medians and ratios.

The peer of a TrueType font is ttf2tfm FONT -T ENC; of an OpenType font with PostScript
outlines, otftotfm --no-type1 --no-updmap -e ENC FONT (lcdf-typetools). Every font's commands
run interleaved for a number of rounds in one scratch directory (also the peers' HOME, where
otftotfm writes), timed with a monotonic clock around posix_spawn and wait4. Standard library
only.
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
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
    "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
    "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", nargs="*", help="fonts (default: DejaVu Sans, Lato, Latin "
                        "Modern Roman 10, EB Garamond 12)")
    parser.add_argument("--encoding", default="ec.enc", help="the encoding file (default ec.enc)")
    parser.add_argument("--orvale", default=os.path.join(REPO, "build-bench", "orvale"))
    parser.add_argument("--floor", default=os.path.join(REPO, "build-bench", "bench",
                                                        "orvale_do_nothing"),
                        help="a static do-nothing program")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--peer-rounds", type=int, default=3,
                        help="rounds of the peers, which take far longer (default 3)")
    return parser.parse_args()


def main():
    args = parse_args()
    fonts = [f for f in (args.fonts or FONTS) if os.path.exists(f)]
    encoding = subprocess.run(["kpsewhich", args.encoding], capture_output=True,
                              text=True).stdout.strip() or args.encoding
    scratch = tempfile.mkdtemp(prefix="orvale-bench-")
    runner = Runner(dict(os.environ, HOME=scratch))
    os.chdir(scratch)

    def peer(font):
        if font.endswith(".otf"):
            return ["otftotfm", "--no-type1", "--no-updmap", "-e", encoding, font]
        # its TFM file goes into the scratch folder, never beside the font
        return ["ttf2tfm", font, "-T", encoding,
                os.path.splitext(os.path.basename(font))[0] + ".tfm"]

    rows = []
    for font in fonts:
        ours = [os.path.abspath(args.orvale), "-q", "-e", encoding, font]
        floor = [os.path.abspath(args.floor)]
        runner.run(ours), runner.run(floor), runner.run(peer(font))  # warm the caches
        times = {"orvale": [], "floor": [], "peer": []}
        for _ in range(args.rounds):
            times["orvale"].append(runner.run(ours))
            times["floor"].append(runner.run(floor))
        for _ in range(args.peer_rounds):
            times["peer"].append(runner.run(peer(font)))
        median = {name: statistics.median(values) / 1e6 for name, values in times.items()}
        rows.append((font, peer(font)[0], median))

    print(f"# encoding {encoding}; {args.rounds} rounds ({args.peer_rounds} of the peers)")
    print()
    print("| font | orvale ms | static do-nothing ms | peer | peer ms | orvale/peer | "
          "orvale/do-nothing |")
    print("|---|---:|---:|---|---:|---:|---:|")
    for font, name, m in rows:
        print(f"| {os.path.basename(font)} | {m['orvale']:.3f} | {m['floor']:.3f} | {name} | "
              f"{m['peer']:.1f} | {m['orvale'] / m['peer']:.4f} | "
              f"{m['orvale'] / m['floor']:.2f} |")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
