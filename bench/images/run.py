#!/usr/bin/env python3
"""Pictures whose declared size is far beyond their data, and the hostile files, through every
entry point: peak memory and time of each run.

    bench/images/run.py [--build build/release] [--hostile ../shared/hostile] [--only NAME,...]
                        [--entries text,html,package,tag-pdf,vistrel-ocr,mendrix,mendrix-fix]

Writes the generated files of declared_pdfs() into a scratch folder (four pages drawing one
image XObject each: a JPEG of 4 bytes declaring 7300 x 7600 and 9999 x 9999 pixels, JPEGs whose
frame header declares 20000 x 20000 pixels over a scan of a few bytes, a Flate, a CCITT, a JBIG2
and a JPEG 2000 image declaring as much) and runs on each of them and on every PDF of the
hostile folder: the batch to text, to HTML and to a package, tag-pdf on the package,
vistrel-ocr, mendrix-check 2b and its repair. Prints per run the wall seconds, the peak resident
MB, the exit status and what the batch said about pictures on standard error (vistrel-ocr: the
pages it could not draw).
Goal: every run within 300 MB and 10 s. Run it on a quiet machine with a release build; it runs
one process at a time.
"""
import argparse
import os
import shutil
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOAL_MB, GOAL_S = 300, 10.0

sys.path.insert(0, os.path.join(HERE, "..", "batch"))
from run import measure  # noqa: E402


def write_pdf(path, image_dict, data, pages=4):
    """pages pages of Letter, each drawing the one image XObject (object 3) over most of it."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % (4 + 2 * i)
                                                                          for i in range(pages)), pages),
               b"<< /Type /XObject /Subtype /Image %s /Length %d >>\nstream\n" % (image_dict, len(data)) + data +
               b"\nendstream"]
    content = b"q 500 0 0 700 56 46 cm /Im0 Do Q"
    for i in range(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 3 0 R >> "
                       b">> /Contents %d 0 R >>" % (5 + 2 * i))
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def jpeg(width, height, progressive=False):
    """A JPEG whose frame header declares width x height, with one-bit Huffman codes and a scan
    of two bytes."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    one_code = bytes([1] + [0] * 15) + b"\x00"
    frame = struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00"
    scan = b"\x03\x01\x00\x02\x00\x03\x00" + (b"\x00\x00\x00" if progressive else b"\x00\x3f\x00")
    return (b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([1] * 64)) + segment(0xC2 if progressive else 0xC0, frame) +
            segment(0xC4, b"\x00" + one_code) + segment(0xC4, b"\x10" + one_code) + segment(0xDA, scan) +
            b"\x00\x00\xff\xd9")


def jpx(width, height):
    """A JPEG 2000 codestream whose size marker declares width x height, without tile data."""
    siz = struct.pack(">HHIIIIIIIIH", 41, 0, width, height, 0, 0, width, height, 0, 0, 1) + b"\x07\x01\x01"
    cod = struct.pack(">HBBHBBBBBB", 12, 0, 0, 1, 0, 5, 4, 4, 0, 0)
    qcd = struct.pack(">HB", 4, 0x40) + b"\x40"
    return b"\xff\x4f\xff\x51" + siz + b"\xff\x52" + cod + b"\xff\x5c" + qcd + b"\xff\xd9"


def declared_pdfs(folder):
    os.makedirs(folder, exist_ok=True)
    rgb = b"/ColorSpace /DeviceRGB /BitsPerComponent 8"
    files = {
        "jpeg-4bytes-7300x7600": (b"/Width 7300 /Height 7600 %s /Filter /DCTDecode" % rgb, b"\xff\xd8\xff\xd9"),
        "jpeg-4bytes-9999x9999": (b"/Width 9999 /Height 9999 %s /Filter /DCTDecode" % rgb, b"\xff\xd8\xff\xd9"),
        "jpeg-sof-20000": (b"/Width 20000 /Height 20000 %s /Filter /DCTDecode" % rgb, jpeg(20000, 20000)),
        "jpeg-sof-progressive-20000": (b"/Width 20000 /Height 20000 %s /Filter /DCTDecode" % rgb,
                                       jpeg(20000, 20000, True)),
        "jpeg-sof-9000": (b"/Width 9000 /Height 9000 %s /Filter /DCTDecode" % rgb, jpeg(9000, 9000)),
        "flate-20000": (b"/Width 20000 /Height 20000 %s /Filter /FlateDecode" % rgb, zlib.compress(b"\x80" * 300)),
        "flate-9000": (b"/Width 9000 /Height 9000 %s /Filter /FlateDecode" % rgb, zlib.compress(b"\x80" * 300)),
        "ccitt-20000": (b"/Width 20000 /Height 20000 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                        b"/CCITTFaxDecode /DecodeParms << /K -1 /Columns 20000 /Rows 20000 >>", b"\x00" * 16),
        "jbig2-20000": (b"/Width 20000 /Height 20000 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                        b"\x00\x00\x00\x00\x30\x00\x01\x00\x00\x00\x13" + struct.pack(">IIII", 20000, 20000, 0, 0) +
                        b"\x00\x00\x00"),
        "jpx-20000": (b"/Width 20000 /Height 20000 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode",
                      jpx(20000, 20000)),
    }
    paths = []
    for name, (image, data) in files.items():
        path = os.path.join(folder, name + ".pdf")
        write_pdf(path, image, data)
        paths.append(path)
    return paths


def measure_said(argv, env, timeout=120):
    """(seconds, peak resident MB, exit status, standard error) of one process."""
    with tempfile.TemporaryFile() as err:
        seconds, peak, status, _ = measure(argv, env, timeout, stderr=err)
        err.seek(0)
        return seconds, peak, status, err.read().decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--hostile", default=os.path.join(ROOT, "..", "shared", "hostile"))
    parser.add_argument("--only", default="", help="names (without .pdf) to run, comma-separated")
    parser.add_argument("--entries", default="text,html,package,tag-pdf,vistrel-ocr,mendrix,mendrix-fix")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    tools = {
        "corvane": os.path.join(build, "program/corvane"),
        "tag-pdf": os.path.join(build, "tools/tag-pdf/tag-pdf"),
        "vistrel-ocr": os.path.join(build, "tools/vistrel-ocr/vistrel-ocr"),
        "mendrix": os.path.join(build, "tools/mendrix-check/mendrix-check"),
    }
    for tool in tools.values():
        if not os.access(tool, os.X_OK):
            sys.exit("no program at %s (cmake --preset release && cmake --build --preset release)" % tool)
    entries = args.entries.split(",")
    work = tempfile.mkdtemp(prefix="corvane-images-")
    failed = 0
    try:
        pdfs = declared_pdfs(os.path.join(work, "pdfs"))
        if os.path.isdir(args.hostile):
            pdfs += sorted(os.path.join(args.hostile, f) for f in os.listdir(args.hostile) if f.endswith(".pdf"))
        if args.only:
            pdfs = [p for p in pdfs if os.path.basename(p)[:-4] in args.only.split(",")]
        for pdf in pdfs:
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            env = dict(os.environ, XDG_CONFIG_HOME=out, XDG_RUNTIME_DIR=out)
            package = os.path.join(out, "f.ivor")
            runs = {
                "text": [tools["corvane"], "/D", pdf, "/O", os.path.join(out, "f.txt"), "/P", "@TEXT"],
                "html": [tools["corvane"], "/D", pdf, "/O", os.path.join(out, "f.html"), "/P", "@HTML"],
                "package": [tools["corvane"], "/D", pdf, "/O", package],
                "tag-pdf": [tools["tag-pdf"], package, os.path.join(out, "f.tag.pdf")],
                "vistrel-ocr": [tools["vistrel-ocr"], pdf, os.path.join(out, "f.ocr.pdf")],
                "mendrix": [tools["mendrix"], "2b", pdf],
                "mendrix-fix": [tools["mendrix"], "2b", pdf, "--fix", os.path.join(out, "f.2b.pdf")],
            }
            print(os.path.basename(pdf), flush=True)
            for entry in entries:
                if entry == "tag-pdf" and not os.path.exists(package):
                    measure(runs["package"], env, 120)
                seconds, peak, status, said = measure_said(runs[entry], env)
                over = seconds > GOAL_S or peak > GOAL_MB
                failed += over
                pictures = [line for line in said.splitlines() if "画像" in line or "cannot be drawn" in line][:2]
                print("  %-12s %7.2f s %7.1f MB  exit %-3d%s %s" % (entry, seconds, peak, status,
                                                                  "  OVER" if over else "", " | ".join(pictures)),
                      flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d runs past %d MB or %.0f s" % (failed, GOAL_MB, GOAL_S))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
