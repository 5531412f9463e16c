#!/usr/bin/env python3
"""Writes seed PDFs for fuzz_analyzer, fuzz_area_text and fuzz_pdf_document into OUT/<target>:
small pages that reach the passes of the analyser, of the area text and of the document reader
(columns, headings, ruled tables, pictures, forms, clipping, vertical Japanese text, text drawn
a glyph at a time and drawn twice, accents drawn over letters, rotated pages, header and footer
bands).

    fuzz/analyzer/make_seeds.py OUT
"""
import os
import sys
import zlib


def pdf(pages, extra_objects=None):
    """pages: list of (content bytes, resources dict text, page attributes text)."""
    objects = []  # object bodies, numbered from 1

    def add(body):
        objects.append(body)
        return len(objects)

    fonts = add(b"<< /F1 %d 0 R /F2 %d 0 R /F3 %d 0 R >>" % (len(objects) + 2, len(objects) + 3, len(objects) + 4))
    add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>")
    add(b"<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light /Encoding /UniJIS-UCS2-V "
        b"/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light "
        b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 >>] >>")
    for body in extra_objects or []:
        add(body)
    kids = []
    pages_number = len(objects) + 1 + 2 * len(pages)
    for content, resources, attributes in pages:
        stream = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                        b"/Resources << /Font %d 0 R %s >> %s >>" % (pages_number, stream, fonts, resources, attributes)))
    add(b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids)))
    catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_number)
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    return bytes(out)


def text(x, y, s, font=b"/F1", size=10):
    return b"BT %s %d Tf %g %g Td (%s) Tj ET\n" % (font, size, x, y, s)


WORDS = b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()


def line(i, n=8):
    return b" ".join(WORDS[(i + k) % len(WORDS)] for k in range(n))


def columns():
    c = text(72, 720, b"A Heading Over Two Columns", b"/F2", 18)
    for col, x in enumerate((72, 320)):
        for i in range(30):
            end = b"-" if i % 7 == 3 else b""
            c += text(x, 690 - 14 * i, line(i + col) + end)
    c += text(300, 40, b"- 1 -") + text(72, 760, b"Running head", size=8)
    return [(c, b"", b"")]


def table():
    c = b"0.5 w\n"
    xs = [72, 200, 330, 460, 540]
    ys = [700, 680, 660, 640, 620, 600]
    for y in ys:
        c += b"%d %d m %d %d l S\n" % (xs[0], y, xs[-1], y)
    for i, x in enumerate(xs):
        top = ys[0] if i in (0, 2, 4) else ys[1]  # the header row spans two columns twice
        c += b"%d %d m %d %d l S\n" % (x, top, x, ys[-1])
    c += text(80, 686, b"Literacy 2005") + text(340, 686, b"Spanning header")
    for r in range(1, 5):
        for k in range(4):
            c += text(xs[k] + 6, ys[r] - 14, b"%d,%03d" % (r * 7 + k, r * 131 % 1000))
    c += b"0.9 g 72 560 468 20 re f 0 g\n" + text(80, 566, b"A shaded total row")
    c += text(72, 520, b"A closing paragraph below the table, five lines long in the real case.")
    return [(c, b"", b"")]


def picture():
    pixels = bytes((x * 31 + y * 17) % 256 for y in range(16) for x in range(16 * 3))
    data = zlib.compress(pixels)
    image = (b"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB "
             b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream" % (len(data), data))
    c = b"q 200 0 0 150 72 500 cm /Im1 Do Q\n" + text(72, 480, b"Figure 1: a picture with its caption")
    c += b"q 100 0 0 100 0 0 cm /Im1 Do Q\n"  # an image whose corner is the page's origin
    for i in range(10):
        c += text(300, 640 - 14 * i, line(i, 5))
    return [(c, b"/XObject << /Im1 5 0 R >>", b"")], [image]


def form_and_clip():
    form_content = text(0, 0, b"Text inside a form") + b"0 0 m 100 0 l S\n"
    form = (b"<< /Type /XObject /Subtype /Form /BBox [0 -10 200 20] /Resources << /Font << /F1 2 0 R >> >> "
            b"/Length %d >>\nstream\n%s\nendstream" % (len(form_content), form_content))
    c = b"q 72 600 300 100 re W n 1 0 0 1 80 650 cm /Fm1 Do Q\n"
    c += b"q 72 500 200 50 re W n " + text(60, 520, line(0, 12)) + b"Q\n"
    c += b"[2 2] 0 d 72 480 m 400 480 l S [] 0 d\n"
    c += b"BT /F1 10 Tf 3 Tr 72 460 Td (invisible text) Tj ET\n"
    c += text(-200, 300, b"outside the crop box")
    return [(c, b"/XObject << /Fm1 5 0 R >>", b"/CropBox [36 36 576 756]")], [form]


def vertical_japanese():
    c = b""
    for col in range(6):
        chars = "縦書きの日本語の文章です。段組みも".encode("utf-16-be")
        c += b"BT /F3 12 Tf %d 700 Td <%s> Tj ET\n" % (500 - 20 * col, chars.hex().encode())
    for col in range(4):
        c += b"BT /F3 12 Tf %d 400 Td <%s> Tj ET\n" % (500 - 20 * col, "下の段".encode("utf-16-be").hex().encode())
    return [(c, b"", b"")]


def glyphs():
    c = b"BT /F1 11 Tf 72 700 Td\n"
    for i, ch in enumerate(b"Each glyph drawn alone, some twice for bold"):
        c += b"(%s) Tj 6.1 0 Td\n" % (b"\\" + bytes([ch]) if ch in b"()\\" else bytes([ch]))
        if i % 5 == 0:
            c += b"0.3 0 Td (%s) Tj -0.3 0 Td\n" % bytes([ch])
    c += b"ET\n"
    c += b"BT /F1 0 Tf 72 600 Td (size zero) Tj ET\nBT /F1 70 Tf 72 500 Td (Big) Tj ET\n"
    return [(c, b"", b"")]


def accents():
    # WinAnsi codes of the spacing accents, each drawn where the letter after it is drawn.
    c = b""
    for i, (accent, letter) in enumerate(((b"\\250", b"o"), (b"\\264", b"e"), (b"\\210", b"a"), (b"\\230", b"n"))):
        x = 72 + 20 * i
        c += text(x, 700, accent) + text(x, 700, letter)
    return [(c + text(72, 680, b"B\\250orsch \\264 beside"), b"", b"")]


def rotated():
    c = b""
    for i in range(20):
        c += text(72, 700 - 14 * i, line(i))
    return [(c, b"", b"/Rotate 90"), (text(72, 700, b"second page") + text(300, 30, b"2"), b"", b"/Rotate 270")]


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    seeds = {"columns": (columns(), None), "table": (table(), None), "japanese": (vertical_japanese(), None),
             "glyphs": (glyphs(), None), "accents": (accents(), None), "rotated": (rotated(), None)}
    pages, extra = picture()
    seeds["picture"] = (pages, extra)
    pages, extra = form_and_clip()
    seeds["form"] = (pages, extra)
    for target in ("fuzz_analyzer", "fuzz_area_text", "fuzz_pdf_document"):
        out = os.path.join(base, target)
        os.makedirs(out, exist_ok=True)
        for name, (pages, extra) in seeds.items():
            with open(os.path.join(out, name + ".pdf"), "wb") as f:
                f.write(pdf(pages, extra))


if __name__ == "__main__":
    main()
