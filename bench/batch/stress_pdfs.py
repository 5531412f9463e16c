#!/usr/bin/env python3
"""Small generated PDFs that make single passes of the batch costly, for bench/batch/run.py.

    stress_pdfs.py FOLDER     writes glyphs-60k.pdf, ruled-40k.pdf, scan-9000.pdf, random-10k.pdf

glyphs-60k: 60,000 glyphs, each drawn on its own, in 200 rows (line building and merging).
ruled-40k:  a ruled table of 100 x 100 cells, each side its own segment (40,000 segments), a
            word in every cell (cell detection, shading, texts into cells).
scan-9000:  one page holding a 9000 x 9000 grey scan and a line of text (image handling: the
            walker needs only the image's box).
random-10k: 10,000 glyphs at random places (column and frame passes).
"""
import os
import random
import sys
import zlib


def write_pdf(path, width, height, content, resources="", extra_objects=()):
    """A one-page PDF with Helvetica as /F1; extra_objects are (number, bytes) pairs starting at 6."""
    objects = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R "
            "/Resources << /Font << /F1 5 0 R >> %s >> >>" % (width, height, resources)).encode(),
        4: b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % 0,
        5: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    }
    packed = zlib.compress(content.encode("latin-1"), 6)
    objects[4] = b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(packed) + packed + b"\nendstream"
    for number, body in extra_objects:
        objects[number] = body
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for number in range(1, count):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    with open(path, "wb") as f:
        f.write(out)


def glyphs(path, rows=200, columns=300):
    parts = []
    letters = "abcdefghijklmnopqrstuvwxyz"
    for r in range(rows):
        y = 1560 - r * 7.8
        for c in range(columns):
            parts.append("BT /F1 5 Tf 1 0 0 1 %.2f %.2f Tm (%s) Tj ET" % (20 + c * 3.9, y, letters[(r + c) % 26]))
    write_pdf(path, 1220, 1600, "\n".join(parts))


def ruled(path, rows=100, columns=100, w=22.0, h=14.0):
    # 2,240 pt wide: within the largest page the program analyses (A0).
    parts = ["0.5 w"]
    x0, top = 20.0, 20.0 + rows * h
    for r in range(rows):
        for c in range(columns):
            left, right = x0 + c * w, x0 + (c + 1) * w
            upper, lower = top - r * h, top - (r + 1) * h
            parts.append("%.1f %.1f m %.1f %.1f l S" % (left, upper, right, upper))
            parts.append("%.1f %.1f m %.1f %.1f l S" % (left, lower, right, lower))
            parts.append("%.1f %.1f m %.1f %.1f l S" % (left, lower, left, upper))
            parts.append("%.1f %.1f m %.1f %.1f l S" % (right, lower, right, upper))
            parts.append("BT /F1 5 Tf %.1f %.1f Td (r%dc%d) Tj ET" % (left + 2, lower + 4, r, c))
    write_pdf(path, int(x0 * 2 + columns * w), int(top + 20), "\n".join(parts))


def scan(path, side=9000):
    # Grey paper with dark strokes every few hundred rows: compresses to a few hundred kB.
    squeeze = zlib.compressobj(6)
    chunks = []
    blank = b"\x00" + b"\xf0" * side
    stroke = b"\x00" + (b"\xf0" * 40 + b"\x20" * 20) * (side // 60) + b"\xf0" * (side % 60)
    for y in range(side):
        chunks.append(squeeze.compress(stroke if y % 300 < 6 else blank))
    chunks.append(squeeze.flush())
    data = b"".join(chunks)
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
             b"/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns %d >> "
             b"/Length %d >>\nstream\n" % (side, side, side, len(data)) + data + b"\nendstream")
    content = "q 560 0 0 760 20 20 cm /Im1 Do Q\nBT /F1 10 Tf 30 800 Td (A scanned page with a caption) Tj ET"
    write_pdf(path, 600, 842, content, "/XObject << /Im1 6 0 R >>", [(6, image)])


def random_glyphs(path, count=10000, seed=7):
    rng = random.Random(seed)
    parts = []
    for _ in range(count):
        parts.append("BT /F1 %d Tf 1 0 0 1 %.2f %.2f Tm (%s) Tj ET" %
                     (rng.choice((6, 8, 10)), rng.uniform(20, 575), rng.uniform(20, 820), rng.choice("abcdefgh")))
    write_pdf(path, 595, 842, "\n".join(parts))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    glyphs(os.path.join(folder, "glyphs-60k.pdf"))
    ruled(os.path.join(folder, "ruled-40k.pdf"))
    scan(os.path.join(folder, "scan-9000.pdf"))
    random_glyphs(os.path.join(folder, "random-10k.pdf"))


if __name__ == "__main__":
    main()
