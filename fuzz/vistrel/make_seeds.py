#!/usr/bin/env python3
"""Writes the starting corpus of the OCR plug-in's fuzzers into the folder given: zone templates
of each version, and small PDFs with a picture page, an invisible-text page and a text page."""
import os
import struct
import sys
import zlib


def template(version, pages):
    out = version.encode().ljust(32, b"\0") + struct.pack("<i", len(pages))
    for resolution, rotation, zones, extras in pages:
        head = struct.pack("<ii BB 6x ii BB 2x f BB 2x", 0, 0, 1, 0, resolution, rotation, 1, 0, 1.5, 0, 0)
        out += head + struct.pack("<i", len(zones))
        for z in zones:
            out += struct.pack("<iiiii", *z)
        out += struct.pack("<i", extras) + b"\0" * (56 * extras)
    return out


def pdf(contents, resources=b"<< >>"):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + b" /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(contents) + contents + b"\nendstream"]
    image = zlib.compress(b"\x80" * 12)
    objects.append(b"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8"
                   b" /Filter /FlateDecode /Length %d >>\nstream\n" % len(image) + image + b"\nendstream")
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    body, offsets = b"%PDF-1.7\n", []
    for i, o in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return body


def main(folder):
    seeds = {
        "fuzz_vistrel_template": {
            "v1": template("1", [(300, 0, [(10, 20, 300, 400, 0)], 0)]),
            "v2": template("2", [(600, 1, [(10, 20, 351, 400, 3), (0, 0, 50, 50, 1)], 1), (300, 2, [], 0)]),
            "v3": template(" 3", [(1200, 3, [(5, 5, 700, 700, 2)], 0)]),
            "empty": template("2", []),
        },
        "fuzz_vistrel_pages": {
            "picture": pdf(b"q 200 0 0 200 0 0 cm /Im0 Do Q", b"<< /XObject << /Im0 5 0 R >> >>"),
            "invisible": pdf(b"q 200 0 0 200 0 0 cm /Im0 Do Q BT 3 Tr /F1 12 Tf 10 10 Td (scan) Tj ET",
                             b"<< /XObject << /Im0 5 0 R >> /Font << /F1 6 0 R >> >>"),
            "text": pdf(b"BT /F1 12 Tf 10 10 Td (text) Tj ET 0 0 m 10 10 l S", b"<< /Font << /F1 6 0 R >> >>"),
            "form": pdf(b"/Fm0 Do", b"<< /XObject << /Im0 5 0 R >> >>"),
        },
    }
    for target, files in seeds.items():
        os.makedirs(os.path.join(folder, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
