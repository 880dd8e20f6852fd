#!/usr/bin/env python3
"""Whole-process timing of -f: orvale -q -e ENC -fTAGS FONT against orvale -q -e ENC FONT, as
medians and their ratio.

Both commands of a font run interleaved for a number of rounds in one scratch directory, timed
with a monotonic clock around posix_spawn and wait4, after one untimed round that checks them and
warms the caches. Standard library only.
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
    "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf",
    "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
    "/usr/share/fonts/truetype/ebgaramond/EBGaramond12-Regular.ttf",
]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", nargs="*", help="fonts (default: EB Garamond 12 .otf and .ttf, "
                        "Linux Libertine O, Noto Serif)")
    parser.add_argument("--encoding", default="ec.enc", help="the encoding file (default ec.enc)")
    parser.add_argument("--features", default="smcp,onum", help="the tags of -f (default "
                        "smcp,onum)")
    parser.add_argument("--orvale", default=os.path.join(REPO, "build-bench", "orvale"))
    parser.add_argument("--rounds", type=int, default=40)
    return parser.parse_args()


def main():
    args = parse_args()
    fonts = [f for f in (args.fonts or FONTS) if os.path.exists(f)]
    encoding = subprocess.run(["kpsewhich", args.encoding], capture_output=True,
                              text=True).stdout.strip() or args.encoding
    scratch = tempfile.mkdtemp(prefix="orvale-bench-")
    os.chdir(scratch)
    runner = Runner()
    rows = []
    for font in fonts:
        plain = [os.path.abspath(args.orvale), "-q", "-e", encoding, font]
        featured = plain[:3] + [encoding, "-f" + args.features, font]
        runner.run(plain), runner.run(featured)
        times = {"plain": [], "featured": []}
        for _ in range(args.rounds):
            times["plain"].append(runner.run(plain))
            times["featured"].append(runner.run(featured))
        median = {name: statistics.median(values) / 1e6 for name, values in times.items()}
        rows.append((font, median))

    print(f"# encoding {encoding}; -f{args.features}; {args.rounds} rounds")
    print()
    print(f"| font | orvale -e ms | orvale -e -f{args.features} ms | ratio |")
    print("|---|---:|---:|---:|")
    for font, m in rows:
        print(f"| {os.path.basename(font)} | {m['plain']:.3f} | {m['featured']:.3f} | "
              f"{m['featured'] / m['plain']:.3f} |")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
