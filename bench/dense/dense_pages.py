#!/usr/bin/env python3
"""Generated dense pages for bench/dense/run.py: each kind at sizes that double.

    dense_pages.py FOLDER     writes scattered-N.pdf, placed-N.pdf and grid-N.pdf

scattered-N: N glyphs at random places on an A4 page (line, column and frame passes).
placed-N:    N glyphs, each drawn on its own, in rows across a large page (memory per glyph).
grid-N:      a ruled grid of N x N cells, every cell side its own segment (2 N (N + 1)
             segments), a number in every cell (rule clean-up, cell grid, texts into cells).
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "batch"))
from stress_pdfs import random_glyphs, write_pdf  # noqa: E402

SCATTERED = (5000, 10000, 20000, 40000)
PLACED = (30000, 60000, 120000)
GRIDS = (20, 40, 80, 160, 200)


def placed(path, count, columns=300):
    rows = (count + columns - 1) // columns
    letters = "abcdefghijklmnopqrstuvwxyz"
    parts = []
    height = 40 + rows * 7.8
    for i in range(count):
        r, c = divmod(i, columns)
        parts.append("BT /F1 5 Tf 1 0 0 1 %.2f %.2f Tm (%s) Tj ET" %
                     (20 + c * 3.9, height - 20 - r * 7.8, letters[(r + c) % 26]))
    write_pdf(path, 1220, int(height), "\n".join(parts))


def grid(path, n):
    # Cells shrink as the grid grows, so that the page stays within the largest one analysed.
    w = min(22.0, 2200.0 / n)
    h = min(14.0, 1400.0 / n)
    size = max(3.0, min(5.0, h * 0.45))
    x0, top = 20.0, 20.0 + n * h
    parts = ["0.3 w"]
    for r in range(n + 1):
        y = top - r * h
        for c in range(n):
            parts.append("%.2f %.2f m %.2f %.2f l S" % (x0 + c * w, y, x0 + (c + 1) * w, y))
    for c in range(n + 1):
        x = x0 + c * w
        for r in range(n):
            parts.append("%.2f %.2f m %.2f %.2f l S" % (x, top - r * h, x, top - (r + 1) * h))
    for r in range(n):
        for c in range(n):
            parts.append("BT /F1 %.1f Tf %.2f %.2f Td (%d) Tj ET" %
                         (size, x0 + c * w + 1, top - (r + 1) * h + h * 0.3, (r * n + c) % 1000))
    write_pdf(path, int(x0 * 2 + n * w), int(top + 20), "\n".join(parts))


def segments(n):
    return 2 * n * (n + 1)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    for count in SCATTERED:
        random_glyphs(os.path.join(folder, "scattered-%d.pdf" % count), count)
    for count in PLACED:
        placed(os.path.join(folder, "placed-%d.pdf" % count), count)
    for n in GRIDS:
        grid(os.path.join(folder, "grid-%d.pdf" % n), n)


if __name__ == "__main__":
    main()
