#!/usr/bin/env python3
"""Repair of every corpus file towards PDF/A-1b and 2b with mendrix-check, one process a file.

    bench/pdfa/fix_corpus.py [--tool build/release/tools/mendrix-check/mendrix-check]
                             [--corpus ../shared/corpus] [--levels 1b,2b] [--core 2]
                             [--runs 1] [--slowest 10] [--out-dir DIR] [--only NAME,...]
                             [--compare OTHER-mendrix-check]

Each repair runs as `taskset -c CORE mendrix-check LEVEL FILE --fix OUT.pdf` (the repair, its
check of what it wrote, and the save). Prints the slowest repairs by CPU seconds (user+system,
the least of --runs runs), wall seconds beside them, the exit status, and whether the output
then passes `mendrix-check LEVEL OUT.pdf`. With --out-dir the outputs are kept there as
LEVEL/FILE, so two builds can be compared byte for byte. With --compare the other build repairs
each file too, its runs interleaved with this one's on the same core (other work on the
machine then weighs on both alike), and its least CPU seconds stand beside.
Goal: no repair over 2 s. CPU seconds are the figure to quote on a loaded machine; wall
seconds only on a quiet one. Use a release build.
"""
import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "batch"))
from run import measure  # noqa: E402


def timed(argv, timeout=600):
    """(wall seconds, CPU seconds, exit status) of one process."""
    wall, _, status, cpu = measure(argv, timeout=timeout)
    return wall, cpu, status


def corpus_files(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    return [line.split("\t", 1)[0] for line in lines[1:] if line.strip()]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=os.path.join(ROOT, "build/release/tools/mendrix-check/mendrix-check"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("--levels", default="1b,2b")
    ap.add_argument("--core", default="2", help="CPU for taskset -c")
    ap.add_argument("--runs", type=int, default=1, help="runs per repair; the least time counts")
    ap.add_argument("--slowest", type=int, default=10)
    ap.add_argument("--out-dir", help="keep the repaired files here")
    ap.add_argument("--only", help="comma-separated file names of the corpus")
    ap.add_argument("--compare", help="another mendrix-check, timed the same way (e.g. the build before a change)")
    args = ap.parse_args()

    names = corpus_files(args.corpus)
    if args.only:
        wanted = set(args.only.split(","))
        names = [n for n in names if n in wanted]
    levels = args.levels.split(",")
    work = tempfile.mkdtemp(prefix="fix_corpus_")
    rows = []
    try:
        for level in levels:
            for name in names:
                src = os.path.join(args.corpus, "pdf", name)
                if args.out_dir:
                    os.makedirs(os.path.join(args.out_dir, level), exist_ok=True)
                    out = os.path.join(args.out_dir, level, name)
                else:
                    out = os.path.join(work, "out.pdf")
                best = None
                other = None
                for _ in range(args.runs):
                    if args.compare:
                        _, cpu, _ = timed(["taskset", "-c", args.core, args.compare, level, src, "--fix",
                                           os.path.join(work, "other.pdf")])
                        other = cpu if other is None else min(other, cpu)
                    if os.path.exists(out):
                        os.remove(out)
                    wall, cpu, status = timed(["taskset", "-c", args.core, args.tool, level, src, "--fix", out])
                    if best is None or cpu < best[1]:
                        best = (wall, cpu, status)
                recheck = "-"
                if os.path.exists(out):
                    _, _, rc = timed([args.tool, level, out])
                    recheck = "clean" if rc == 0 else "findings"
                rows.append((level, name, best[0], best[1], best[2], recheck, other))
                print(f"{level} {name}: {best[1]:.2f} s CPU, {best[0]:.2f} s wall, exit {best[2]}, "
                      f"output {recheck}", file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"Slowest repairs ({len(names)} files, levels {', '.join(levels)}; CPU seconds on core {args.core}):")
    print(f"{'level':6}{'file':40}{'CPU s':>8}{'wall s':>8}{'exit':>6}  output" + ("   compared CPU s" if args.compare else ""))
    for level, name, wall, cpu, status, recheck, other in sorted(rows, key=lambda r: -r[3])[: args.slowest]:
        print(f"{level:6}{name:40}{cpu:8.2f}{wall:8.2f}{status:6}  {recheck:8}" +
              (f"{other:9.2f}" if other is not None else ""))
    for level in levels:
        mine = [r for r in rows if r[0] == level]
        total = sum(r[3] for r in mine)
        over = sum(1 for r in mine if r[3] > 2.0)
        claimed = [r for r in mine if r[4] == 0]
        refused = sum(1 for r in claimed if r[5] != "clean")
        print(f"{level}: {total:.1f} s CPU in all, {over} repairs over 2 s; {len(claimed)} repairs claim the level, "
              f"{refused} of them refused by the check afterwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
