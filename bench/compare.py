#!/usr/bin/env python3
"""Two builds of orvale side by side: whole-run time, page faults, peak memory and in-process time.

Usage: compare.py --baseline DIR [--build DIR] [--rounds N] [--alternations K] [--cpu N]
DIR is a build directory made with -DCMAKE_BUILD_TYPE=Release -DORVALE_BENCH=ON (it holds orvale,
bench/orvale_bench and bench/orvale_do_nothing); --build defaults to build-bench of this tree.

Each case (a font and its options) runs this build, the baseline and the static do-nothing program
interleaved for a number of rounds, timed with a monotonic clock around posix_spawn and wait4;
page faults (minor and major) and peak resident memory come from /usr/bin/time. In process, the
two orvale_bench programs run in turn, each time for every font of a road, and the medians of
their medians are compared. Standard library only.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

from timed_runs import Runner

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VERA = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf"
BYTE_ROAD = [VERA, "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraSe.ttf"]
ENCODING_ROAD = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
    "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
    "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--baseline", required=True, help="the build directory to compare with")
    parser.add_argument("--build", default=os.path.join(REPO, "build-bench"),
                        help="this build's directory (default: build-bench)")
    parser.add_argument("--encoding", default="/usr/share/texlive/texmf-dist/fonts/enc/dvips/"
                        "base/ec.enc", help="the encoding file of the encoding road")
    parser.add_argument("--rounds", type=int, default=40, help="timed rounds (default 40)")
    parser.add_argument("--alternations", type=int, default=5,
                        help="in-process runs of each benchmark program (default 5)")
    parser.add_argument("--cpu", type=int, default=None, help="pin everything to one CPU")
    return parser.parse_args()


def programs(directory):
    found = {
        "orvale": os.path.join(directory, "orvale"),
        "bench": os.path.join(directory, "bench", "orvale_bench"),
        "floor": os.path.join(directory, "bench", "orvale_do_nothing"),
    }
    for path in found.values():
        if not os.access(path, os.X_OK):
            sys.exit(f"{path}: not an executable (build with -DORVALE_BENCH=ON)")
    return found


def faults_and_memory(argv, runs=5):
    """Median page faults (minor + major) and peak resident memory (KiB) over some runs."""
    faults, memory = [], []
    for _ in range(runs):
        result = subprocess.run(["/usr/bin/time", "-f", "%R %F %M"] + argv,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        minor, major, peak = result.stderr.strip().splitlines()[-1].split()
        faults.append(int(minor) + int(major))
        memory.append(int(peak))
    return statistics.median(faults), statistics.median(memory)


def in_process(bench, fonts, extra):
    """Median time per conversion (µs) of each benchmark of one run of orvale_bench."""
    result = subprocess.run([bench, "--benchmark_min_time=0.3", "--benchmark_repetitions=3",
                             "--benchmark_report_aggregates_only=true"] + extra + fonts,
                            capture_output=True, text=True, check=True)
    medians = {}
    for line in result.stdout.splitlines():
        found = re.match(r"(convert/\S+)_median\s+([\d.]+) (ns|us|ms)", line)
        if found:
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[found.group(3)]
            medians[found.group(1)] = float(found.group(2)) * scale
    return medians


def main():
    args = parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    this, base = programs(args.build), programs(os.path.abspath(args.baseline))
    byte_fonts = [f for f in BYTE_ROAD if os.path.exists(f)]
    encoding_fonts = [f for f in ENCODING_ROAD if os.path.exists(f)]
    cases = [(os.path.basename(f), ["-q", f]) for f in byte_fonts[:1]]
    cases += [(os.path.basename(f) + " -kr", ["-q", "-kr", f]) for f in byte_fonts[:1]]
    cases += [(os.path.basename(f) + " -e", ["-q", "-e", args.encoding, f])
              for f in encoding_fonts]
    cases += [(os.path.basename(f) + " -e -m", ["-q", "-m", "-e", args.encoding, f])
              for f in encoding_fonts[:1]]

    scratch = tempfile.mkdtemp(prefix="orvale-compare-", dir="/dev/shm"
                               if os.path.isdir("/dev/shm") else None)
    os.chdir(scratch)
    runner = Runner()
    print(f"# {args.build} against {args.baseline}; {args.rounds} interleaved rounds; "
          f"scratch {scratch}")
    print()
    print("Whole runs (median ms), page faults and peak resident memory (KiB, medians of 5):")
    print()
    print("| case | this ms | baseline ms | do-nothing ms | this/baseline | this faults | "
          "baseline faults | this KiB | baseline KiB |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, options in cases:
        commands = [[this["orvale"]] + options, [base["orvale"]] + options, [this["floor"]]]
        for command in commands:
            runner.run(command)  # warms the page cache
        times = [[], [], []]
        for _ in range(args.rounds):
            for i, command in enumerate(commands):
                times[i].append(runner.run(command))
        medians = [statistics.median(t) / 1e6 for t in times]
        this_faults, this_memory = faults_and_memory(commands[0])
        base_faults, base_memory = faults_and_memory(commands[1])
        print(f"| {name} | {medians[0]:.3f} | {medians[1]:.3f} | {medians[2]:.3f} | "
              f"{medians[0] / medians[1]:.3f} | {this_faults:.0f} | {base_faults:.0f} | "
              f"{this_memory:.0f} | {base_memory:.0f} |")
    print()

    print(f"In process (µs per conversion; median of {args.alternations} alternating runs of "
          "each orvale_bench, each the median of 3 repetitions):")
    print()
    print("| benchmark | this µs | baseline µs | this/baseline |")
    print("|---|---:|---:|---:|")
    roads = [(byte_fonts, [])]
    if encoding_fonts:
        roads.append((encoding_fonts, [f"--encoding={args.encoding}"]))
    for fonts, extra in roads:
        runs = {"this": [], "base": []}
        for _ in range(args.alternations):
            runs["this"].append(in_process(this["bench"], fonts, extra))
            runs["base"].append(in_process(base["bench"], fonts, extra))
        for key in runs["this"][0]:
            mine = statistics.median(run[key] for run in runs["this"])
            theirs = statistics.median(run[key] for run in runs["base"])
            print(f"| {key} | {mine:.1f} | {theirs:.1f} | {mine / theirs:.3f} |")
    print()


if __name__ == "__main__":
    main()
