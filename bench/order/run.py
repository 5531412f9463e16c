#!/usr/bin/env python3
"""Reading order of the batch on the real column pages of ../shared/corpus/columns.

    bench/order/run.py [--corvane build/release/program/corvane] [--corpus ../shared/corpus]
                       [--keep DIR]

Exports each page of the set's MANIFEST.tsv with `corvane /D page.pdf /O page.txt /P @TEXT` and
scores the text against MuPDF's order with ../shared/tools/order_vs_mutool.py (needs mutool).
Pages whose manifest note says the scorer does not apply (content drawn line by line across the
columns) are listed without a score: compare their text with the page by eye.
Goal: 0.88 or more on every page the scorer applies to.
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corvane", default=os.path.join(ROOT, "build/release/program/corvane"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    parser.add_argument("--keep", default="", help="a folder that keeps the texts")
    args = parser.parse_args()
    columns = os.path.join(args.corpus, "columns")
    scorer = os.path.join(args.corpus, "..", "tools", "order_vs_mutool.py")
    if not os.path.isfile(os.path.join(columns, "MANIFEST.tsv")) or not os.path.isfile(scorer):
        sys.exit("bench/order/run.py: needs %s/MANIFEST.tsv and %s" % (columns, scorer))
    lines = open(os.path.join(columns, "MANIFEST.tsv"), encoding="utf-8").read().splitlines()
    head = lines[0].split("\t")
    below = 0
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.abspath(args.keep) if args.keep else work
        os.makedirs(folder, exist_ok=True)
        for line in lines[1:]:
            row = dict(zip(head, line.split("\t")))
            pdf = os.path.join(columns, row["file"])
            out = os.path.join(folder, os.path.splitext(row["file"])[0] + ".txt")
            env = dict(os.environ, XDG_RUNTIME_DIR=tempfile.mkdtemp(dir=work))
            done = subprocess.run([args.corvane, "/D", pdf, "/O", out, "/P", "@TEXT"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if "does not apply" in row.get("note", ""):
                print("%-55s exit %d  scorer does not apply: read by eye" % (row["file"], done.returncode))
                continue
            score = subprocess.run([sys.executable, scorer, out, pdf], capture_output=True, text=True).stdout.strip()
            value = float(score.split()[1]) if score.startswith("order ") else 0.0
            below += value < 0.88
            print("%-55s exit %d  %s%s" % (row["file"], done.returncode, score, "  BELOW 0.88" if value < 0.88 else ""))
    print("%d page(s) below 0.88" % below)
    return 1 if below else 0


if __name__ == "__main__":
    sys.exit(main())
