#!/usr/bin/env python3
"""Whole-process timing of orvale against ttf2tfm and a do-nothing program, as medians and ratios.

For every font the commands run interleaved (A B C D A B C D ...) for a number of rounds, so
that a slow patch of the machine hits all of them alike. Every command runs in one scratch
directory, where orvale writes its PL files. Wall time is taken with a monotonic clock
(time.perf_counter_ns) around posix_spawn and wait4. Standard library only.
"""

import argparse
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from timed_runs import Runner

VERA_DIR = "/usr/share/fonts/truetype/ttf-bitstream-vera"
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", nargs="*", help="TrueType files (default: every Vera font)")
    parser.add_argument("--orvale", default=os.environ.get("ORVALE",
                                                           os.path.join(REPO, "build-bench",
                                                                        "orvale")),
                        help="the orvale binary (default: $ORVALE or build-bench/orvale)")
    parser.add_argument("--peer", default=shutil.which("ttf2tfm") or "/usr/bin/ttf2tfm",
                        help="the peer program (default: ttf2tfm on PATH)")
    do_nothing = os.path.join(REPO, "build-bench", "bench", "orvale_do_nothing")
    parser.add_argument("--floor", default=do_nothing if os.access(do_nothing, os.X_OK)
                        else "/bin/true",
                        help="the do-nothing program (default: build-bench/bench/orvale_do_nothing,"
                        " statically linked as orvale is, else /bin/true)")
    parser.add_argument("--baseline", default=None,
                        help="another orvale binary, run side by side as `orvale -q` (for "
                        "example the program before a change)")
    parser.add_argument("--rounds", type=int, default=30, help="timed rounds (default 30)")
    parser.add_argument("--cpu", type=int, default=None,
                        help="pin this script and its children to one CPU")
    parser.add_argument("--no-rss", action="store_true", help="skip the /usr/bin/time -v runs")
    parser.add_argument("--scratch-in", default=None,
                        help="make the scratch directory in this directory (default: $TMPDIR or "
                        "/tmp); the file system matters, see README.md")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    return parser.parse_args()


def check(argv, status):
    if status != 0:
        result = subprocess.run(argv, capture_output=True, text=True)
        sys.exit(f"failed with status {status}: {' '.join(argv)}\n{result.stderr}")


def ms(nanoseconds):
    return nanoseconds / 1e6


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def peak_rss_kib(argv):
    """Maximum resident set size of one run, as /usr/bin/time -v reports it."""
    result = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True)
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(found.group(1)) if found else None


def main():
    args = parse_args()
    fonts = [os.path.abspath(f) for f in (args.fonts or sorted(glob.glob(VERA_DIR + "/*.ttf")))]
    if not fonts:
        sys.exit(f"no fonts given and none in {VERA_DIR}")
    for program in [args.orvale, args.peer, args.floor] + ([args.baseline] if args.baseline
                                                            else []):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program}: not an executable (build with -DORVALE_BENCH=ON, "
                     "or give --orvale/--peer)")
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})

    orvale = os.path.abspath(args.orvale)
    commands = [
        ("orvale -q", lambda f: [orvale, "-q", f]),
        ("orvale -q -kr", lambda f: [orvale, "-q", "-kr", f]),
        # the peer writes its TFM file into the scratch folder, never beside the font
        ("ttf2tfm", lambda f: [args.peer, f, os.path.splitext(os.path.basename(f))[0] + ".tfm"]),
        ("floor", lambda f: [args.floor]),
    ]
    if args.baseline:
        baseline = os.path.abspath(args.baseline)
        commands.append(("baseline -q", lambda f: [baseline, "-q", f]))
    batches = [
        ("orvale -q", [orvale, "-q"]),
        ("orvale -q -kr", [orvale, "-q", "-kr"]),
    ]

    scratch = tempfile.mkdtemp(prefix="orvale-bench-", dir=args.scratch_in)
    os.chdir(scratch)
    runner = Runner()
    times = {(name, font): [] for name, _ in commands for font in fonts}
    batch_times = {name: [] for name, _ in batches}
    separate_times = {name: [] for name, _ in batches}

    # One untimed round checks every command and warms the page cache.
    for font in fonts:
        for _, make in commands:
            check(make(font), runner.timed(make(font))[1])
    for _, prefix in batches:
        check(prefix + fonts, runner.timed(prefix + fonts)[1])
    missing = [f for f in fonts if not os.path.exists(os.path.splitext(os.path.basename(f))[0] +
                                                      ".pl")]
    if missing:
        sys.exit(f"no PL file was made for {missing}")

    for _ in range(args.rounds):
        for font in fonts:
            for name, make in commands:
                elapsed, status = runner.timed(make(font))
                check(make(font), status)
                times[(name, font)].append(elapsed)
        for name, prefix in batches:
            elapsed, status = runner.timed(prefix + fonts)
            check(prefix + fonts, status)
            batch_times[name].append(elapsed)
            total = 0
            for font in fonts:
                elapsed, status = runner.timed(prefix + [font])
                check(prefix + [font], status)
                total += elapsed
            separate_times[name].append(total)

    median = {key: statistics.median(values) for key, values in times.items()}
    names = [name for name, _ in commands]

    print(f"# {len(fonts)} fonts, {args.rounds} interleaved rounds, scratch {scratch}")
    fs = subprocess.run(["stat", "-f", "-c", "%T", scratch], capture_output=True, text=True)
    print(f"# scratch file system: {fs.stdout.strip() or 'unknown'}")
    print(f"# orvale {orvale}; peer {args.peer}; floor {args.floor}"
          + (f"; baseline {args.baseline}" if args.baseline else "")
          + (f"; pinned to CPU {args.cpu}" if args.cpu is not None else ""))
    print()
    print("Median wall time per run (ms) and ratios of the medians:")
    print()
    extra = " baseline/floor |" if args.baseline else ""
    print("| font | " + " | ".join(names) +
          " | orvale/ttf2tfm | orvale/floor | -kr/ttf2tfm | -kr/floor |" + extra)
    print("|---|" + "---:|" * (len(names) + 4 + (1 if args.baseline else 0)))
    sums = {name: 0.0 for name in names}

    def ratios(row):
        o, k, peer, floor = row[:4]
        text = f" | {o / peer:.3f} | {o / floor:.2f} | {k / peer:.3f} | {k / floor:.2f} |"
        return text + (f" {row[4] / floor:.2f} |" if args.baseline else "")

    for font in fonts:
        row = [median[(name, font)] for name in names]
        for name, value in zip(names, row):
            sums[name] += value
        print(f"| {os.path.basename(font)} | " + " | ".join(f"{ms(v):.3f}" for v in row) +
              ratios(row))
    print("| all (sum of medians) | " + " | ".join(f"{ms(sums[n]):.3f}" for n in names) +
          ratios([sums[name] for name in names]))
    print()
    print("Spread over all runs of all fonts, per command (ms): quartiles Q1 / median / Q3")
    for name in names:
        values = [v for font in fonts for v in times[(name, font)]]
        q1, q3 = quartiles(values)
        print(f"  {name:14} {ms(q1):8.3f} / {ms(statistics.median(values)):8.3f} / "
              f"{ms(q3):8.3f}")
    print()

    print(f"One run over all {len(fonts)} fonts against {len(fonts)} separate runs "
          "(median ms per round):")
    print()
    print("| command | one run | separate runs | one/separate | one run, per font |")
    print("|---|---:|---:|---:|---:|")
    for name, _ in batches:
        one = statistics.median(batch_times[name])
        separate = statistics.median(separate_times[name])
        print(f"| {name} | {ms(one):.3f} | {ms(separate):.3f} | {one / separate:.3f} | "
              f"{ms(one) / len(fonts):.3f} |")
    print()

    if not args.no_rss and os.access("/usr/bin/time", os.X_OK):
        print("Peak resident memory of one run (/usr/bin/time -v, KiB), first font "
              f"{os.path.basename(fonts[0])} and the one run over all fonts:")
        print()
        for name, make in commands:
            print(f"  {name:20} {peak_rss_kib(make(fonts[0]))}")
        for name, prefix in batches:
            print(f"  {name + ' (all)':20} {peak_rss_kib(prefix + fonts)}")
        print()

    floor_ratio = sums["orvale -q"] / sums["floor"]
    peer_speedup = sums["ttf2tfm"] / sums["orvale -q"]
    worst_floor = max(median[("orvale -q", f)] / median[("floor", f)] for f in fonts)
    worst_peer = min(median[("ttf2tfm", f)] / median[("orvale -q", f)] for f in fonts)
    bound = 1.5 if args.floor == "/bin/true" else 1.3
    print("Targets (default mode, per font):")
    print(f"  orvale/floor <= {bound}: all fonts {floor_ratio:.2f}, worst font {worst_floor:.2f} "
          "-> " + ("met" if worst_floor <= bound else "missed"))
    print(f"  ttf2tfm/orvale >= 10: all fonts {peer_speedup:.1f}, worst font {worst_peer:.1f} -> "
          + ("met" if worst_peer >= 10 else "missed"))

    os.chdir("/")
    if args.keep:
        print(f"# outputs kept in {scratch}")
    else:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
