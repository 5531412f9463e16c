#!/usr/bin/env python3
"""Dense generated pages through the batch text export: how time and memory grow with them.

    bench/dense/run.py [--corvane build/release/program/corvane] [--kinds scattered,placed,grid]

Writes the pages of dense_pages.py into a scratch folder and runs `corvane /D f.pdf /O f.txt
/P @TEXT` on each, one at a time, printing CPU seconds, peak resident MB and exit status, the
time ratio to the size before (the size doubles from one to the next: glyphs, or grid
segments about four times), the memory per glyph between the placed pages, and for the grids
the table CSV the export wrote (rows x columns) or none.
Goals: doubling the glyphs or the segments costs at most 2.2 times the time (4.4 times for a
grid twice as wide); every grid becomes a table of its cells; under 1 KB per glyph.
Run it on a quiet machine with a release build.
"""
import argparse
import csv
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "batch"))
from run import measure  # noqa: E402
import dense_pages  # noqa: E402


def export(corvane, pdf, work):
    out = os.path.join(work, "out.txt")
    env = dict(os.environ, XDG_CONFIG_HOME=work, XDG_RUNTIME_DIR=work)
    seconds, peak, status, cpu = measure([corvane, "/D", pdf, "/O", out, "/P", "@TEXT"], env)
    tables = []
    for name in sorted(glob.glob(os.path.join(work, "out_csv", "*.csv"))):
        with open(name, encoding="utf-8-sig", errors="replace") as f:
            rows = list(csv.reader(f))
        tables.append("%dx%d" % (len(rows), max((len(r) for r in rows), default=0)))
    for leftover in (out, os.path.join(work, "out_csv"), os.path.join(work, "out_image")):
        if os.path.isdir(leftover):
            shutil.rmtree(leftover, ignore_errors=True)
        elif os.path.exists(leftover):
            os.remove(leftover)
    return seconds, peak, status, cpu, tables


def series(corvane, folder, work, label, sizes, name, amount):
    print("%s:" % label)
    before = None
    results = []
    for size in sizes:
        seconds, peak, status, cpu, tables = export(corvane, os.path.join(folder, name % size), work)
        ratio = "" if before is None or before <= 0 else "x%.2f" % (cpu / before)
        extra = " tables %s" % (",".join(tables) or "none") if name.startswith("grid") else ""
        print("  %8d  cpu %7.2fs  wall %7.2fs  %7.1f MB  exit %-3d %6s%s" %
              (amount(size), cpu, seconds, peak, status, ratio, extra), flush=True)
        before = cpu
        results.append((amount(size), cpu, peak))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corvane", default=os.path.join(ROOT, "build/release/program/corvane"))
    parser.add_argument("--kinds", default="scattered,placed,grid")
    args = parser.parse_args()
    if not os.access(args.corvane, os.X_OK):
        sys.exit("no program at %s (cmake --preset release && cmake --build --preset release)" % args.corvane)
    kinds = set(args.kinds.split(","))
    work = tempfile.mkdtemp(prefix="corvane-dense-")
    try:
        folder = os.path.join(work, "pages")
        subprocess.run([sys.executable, os.path.join(HERE, "dense_pages.py"), folder], check=True)
        if "scattered" in kinds:
            series(args.corvane, folder, work, "glyphs at random places", dense_pages.SCATTERED, "scattered-%d.pdf",
                   lambda n: n)
        if "placed" in kinds:
            placed = series(args.corvane, folder, work, "glyphs placed one by one", dense_pages.PLACED,
                            "placed-%d.pdf", lambda n: n)
            (n0, _, m0), (n1, _, m1) = placed[0], placed[-1]
            print("  memory per glyph: %.2f KB (goal under 1 KB)" % ((m1 - m0) * 1024 / (n1 - n0)))
        if "grid" in kinds:
            series(args.corvane, folder, work, "ruled grids (segments)", dense_pages.GRIDS, "grid-%d.pdf",
                   dense_pages.segments)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
