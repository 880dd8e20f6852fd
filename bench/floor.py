#!/usr/bin/env python3
"""Whole runs of orvale against the I/O floor and the do-nothing program, font by font.

Usage: floor.py [--build DIR] [--baseline DIR] [--rounds N] [--cpu N] [--no-bytes] [FONT ...]

The I/O floor (bench/io_floor.cpp, orvale_io_floor) is a static program that reads the font with
one read and writes a file of the size of the font's PL file: the least a converter does. The
do-nothing program (orvale_do_nothing) is the floor of any static program. For every font (by
default the benchmark set: Vera in the byte road, the others with -e ec.enc) the commands run
interleaved for a number of rounds in a scratch directory on /dev/shm, timed with a monotonic
clock around posix_spawn and wait4; page faults come from /usr/bin/time (median of 5). With
orvale_bench of the build, the bytes a conversion brings in of the font (the resident size of
the mapped font, or the bytes read through the buffer) are set against the bytes of the tables
it reads. Standard library only.
"""

import argparse
import json
import os
import re
import statistics
import struct
import subprocess
import tempfile

from timed_runs import Runner

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENCODING = "/usr/share/texlive/texmf-dist/fonts/enc/dvips/base/ec.enc"
NOTO = os.path.join(tempfile.gettempdir(), "orvale-bench", "NotoSansCJKjp-Regular.otf")
FONTS = [
    "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
    "/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
    "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
    "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
    NOTO,
]
NOTO_COLLECTION = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# The tables each road reads (the byte road: Vera; the encoding road: TrueType and CFF fonts).
BYTE_TABLES = {"name", "head", "hhea", "OS/2", "post", "cmap", "hmtx", "loca", "glyf", "kern"}
ENCODING_TABLES = BYTE_TABLES | {"maxp", "GDEF", "GPOS", "GSUB", "CFF "}
FONT_LIMIT, MEDIAN_LIMIT, DO_NOTHING_LIMIT = 1.5, 1.3, 3.0


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", nargs="*", help="fonts (default: the benchmark set)")
    parser.add_argument("--build", default=os.path.join(REPO, "build-bench"),
                        help="the build directory (Release, -DORVALE_BENCH=ON)")
    parser.add_argument("--baseline", default=None, help="another build directory, run alike")
    parser.add_argument("--rounds", type=int, default=20, help="timed rounds (default 20)")
    parser.add_argument("--cpu", type=int, default=None, help="pin everything to one CPU")
    parser.add_argument("--no-bytes", action="store_true", help="skip the bytes brought in")
    parser.add_argument("--instructions", action="store_true",
                        help="also count the instructions of one whole run (callgrind)")
    return parser.parse_args()


def extract_first_font(collection, target):
    """The first font of a collection (Noto Sans CJK JP) as a font file of its own, its tables
    copied byte for byte."""
    data = open(collection, "rb").read()
    offset = struct.unpack(">I", data[12:16])[0]
    count = struct.unpack(">H", data[offset + 4:offset + 6])[0]
    records = [struct.unpack(">4sIII", data[offset + 12 + 16 * i:offset + 28 + 16 * i])
               for i in range(count)]
    header = bytearray(data[offset:offset + 12])
    body = bytearray()
    start = 12 + 16 * count
    for tag, checksum, at, length in records:
        header += struct.pack(">4sIII", tag, checksum, start + len(body), length)
        body += data[at:at + length] + b"\0" * (-length % 4)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target + ".part", "wb") as file:
        file.write(header + body)
    os.replace(target + ".part", target)


def tables_used(font, byte_road):
    """The bytes of the tables the conversion reads."""
    with open(font, "rb") as file:
        head = file.read(12)
        count = struct.unpack(">H", head[4:6])[0]
        directory = file.read(16 * count)
    wanted = BYTE_TABLES if byte_road else ENCODING_TABLES
    total = 0
    for i in range(count):
        tag, _, _, length = struct.unpack(">4sIII", directory[16 * i:16 * i + 16])
        if tag.decode("latin-1") in wanted:
            total += length
    return total


def page_faults(argv, runs=5):
    counts = []
    for _ in range(runs):
        result = subprocess.run(["/usr/bin/time", "-f", "%R %F"] + argv, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        minor, major = result.stderr.strip().splitlines()[-1].split()
        counts.append(int(minor) + int(major))
    return statistics.median(counts)


def instructions(argv):
    """Instructions of one whole run under callgrind."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                            + argv, capture_output=True, text=True)
    found = re.search(r"Collected : (\d+)", result.stderr)
    return int(found.group(1)) if found else 0


def bytes_brought_in(bench, fonts):
    """Per font name: the bytes one conversion brings in (mapped_bytes, else bytes_read)."""
    found = {}
    for road_fonts, extra in ((fonts[0], []), (fonts[1], [f"--encoding={ENCODING}"])):
        if not road_fonts:
            continue
        result = subprocess.run([bench, "--benchmark_min_time=0.01", "--benchmark_format=json",
                                 "--benchmark_filter=^convert/.*(kc|e)$"] + extra + road_fonts,
                                capture_output=True, text=True, check=True)
        for entry in json.loads(result.stdout)["benchmarks"]:
            name = entry["name"].split("/")[1]
            found[name] = entry.get("mapped_bytes", entry.get("bytes_read", 0))
    return found


def main():
    args = parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    fonts = args.fonts or FONTS
    if NOTO in fonts and not os.path.exists(NOTO):
        if not os.path.exists(NOTO_COLLECTION):
            fonts = [f for f in fonts if f != NOTO]
            print(f"# {NOTO_COLLECTION} missing (Debian: fonts-noto-cjk): Noto left out")
        else:
            extract_first_font(NOTO_COLLECTION, NOTO)
    fonts = [f for f in fonts if os.path.exists(f)]
    build = os.path.abspath(args.build)
    orvale = os.path.join(build, "orvale")
    floor = os.path.join(build, "bench", "orvale_io_floor")
    nothing = os.path.join(build, "bench", "orvale_do_nothing")
    baseline = os.path.join(os.path.abspath(args.baseline), "orvale") if args.baseline else None
    scratch = tempfile.mkdtemp(prefix="orvale-floor-",
                               dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    os.chdir(scratch)
    runner = Runner()
    byte_road = {f: f.endswith("Vera.ttf") for f in fonts}
    brought = {}
    if not args.no_bytes:
        brought = bytes_brought_in(os.path.join(build, "bench", "orvale_bench"),
                                   ([f for f in fonts if byte_road[f]],
                                    [f for f in fonts if not byte_road[f]]))

    print(f"# {orvale}{' against ' + baseline if baseline else ''}; {args.rounds} interleaved "
          f"rounds; scratch {scratch}")
    print()
    header = "| font | road | PL bytes | orvale ms |"
    if baseline:
        header += " baseline ms |"
    header += (" floor ms | do-nothing ms | orvale/floor |" + (" baseline/floor |" if baseline
                                                                 else "")
               + " orvale/do-nothing | faults: orvale |" + (" baseline |" if baseline else "")
               + " floor | do-nothing | tables read | brought in | brought/tables |")
    print(header)
    print("|" + "---|" * 2 + "---:|" * (header.count("|") - 3))
    ratios, base_ratios, above_floor, above_nothing = [], [], [], []
    for font in fonts:
        name = os.path.basename(font)
        options = ["-q"] if byte_road[font] else ["-q", "-e", ENCODING]
        runner.run([orvale] + options + [font])
        stem = os.path.splitext(name)[0]
        pl_size = os.path.getsize(stem + ".pl")
        commands = [[orvale] + options + [font]]
        if baseline:
            commands.append([baseline] + options + [font])
        commands += [[floor, font, str(pl_size), stem + "-floor.pl"], [nothing]]
        for command in commands:
            runner.run(command)
        times = [[] for _ in commands]
        for _ in range(args.rounds):
            for i, command in enumerate(commands):
                times[i].append(runner.run(command))
        ms = [statistics.median(t) / 1e6 for t in times]
        faults = [page_faults(command) for command in commands]
        floor_ms, nothing_ms = ms[-2], ms[-1]
        ratio = ms[0] / floor_ms
        ratios.append(ratio)
        to_nothing = ms[0] / nothing_ms
        if ratio > FONT_LIMIT:
            above_floor.append(name)
        if to_nothing > DO_NOTHING_LIMIT:
            above_nothing.append(name)
        row = f"| {name} | {'byte' if byte_road[font] else 'ec.enc'} | {pl_size:,} | {ms[0]:.3f} |"
        if baseline:
            row += f" {ms[1]:.3f} |"
            base_ratios.append(ms[1] / floor_ms)
        row += f" {floor_ms:.3f} | {nothing_ms:.3f} | {ratio:.2f} |"
        if baseline:
            row += f" {base_ratios[-1]:.2f} |"
        row += f" {to_nothing:.2f} | " + " | ".join(f"{f:.0f}" for f in faults) + " |"
        used = tables_used(font, byte_road[font])
        got = brought.get(name)
        row += (f" {used:,} | {got:,.0f} | {got / used:.2f} |" if got is not None
                else f" {used:,} | | |")
        print(row)
    if args.instructions:
        print()
        print("| font | orvale instructions |" + (" baseline | orvale/baseline |" if baseline else ""))
        print("|---|---:|" + ("---:|---:|" if baseline else ""))
        for font in fonts:
            options = ["-q"] if byte_road[font] else ["-q", "-e", ENCODING]
            mine = instructions([orvale] + options + [font])
            row = f"| {os.path.basename(font)} | {mine:,} |"
            if baseline:
                theirs = instructions([baseline] + options + [font])
                row += f" {theirs:,} | {mine / theirs:.2f} |"
            print(row)
    print()
    print(f"median orvale/floor: {statistics.median(ratios):.2f} (target {MEDIAN_LIMIT})" +
          (f"; baseline {statistics.median(base_ratios):.2f}" if base_ratios else ""))
    print(f"above {FONT_LIMIT} times the floor: {', '.join(above_floor) or 'none'}; above "
          f"{DO_NOTHING_LIMIT} times the do-nothing program: {', '.join(above_nothing) or 'none'}")


if __name__ == "__main__":
    main()
