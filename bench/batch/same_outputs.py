#!/usr/bin/env python3
"""Whether two keep folders of bench/batch/run.py hold the same outputs.

    bench/batch/same_outputs.py DIR_A DIR_B

Every file that is not a PNG must be byte-identical. A PNG may differ in how its pixel data is
deflated and cut into IDAT chunks, nothing else: the same chunks apart from IDAT, in the same
order and with the same bytes, and the same inflated IDAT data (the filtered rows). Prints each
difference found and the PNG bytes of both folders; exits 0 when the folders are the same, 1
otherwise.
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def files_under(root):
    out = set()
    for folder, _, names in os.walk(root):
        for name in names:
            out.add(os.path.relpath(os.path.join(folder, name), root))
    return out


def png_parts(data):
    """(chunks other than IDAT with one b"IDAT" where the first IDAT stood, inflated IDAT data),
    or a str saying why the file is not a whole PNG."""
    if not data.startswith(SIGNATURE):
        return "no PNG signature"
    pos = len(SIGNATURE)
    others = []
    idat = []
    while pos < len(data):
        if pos + 12 > len(data):
            return "a cut chunk at %d" % pos
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            return "a cut chunk at %d" % pos
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            return "a wrong CRC in %s at %d" % (kind.decode("latin-1"), pos)
        if kind == b"IDAT":
            if not idat:
                others.append(b"IDAT")
            idat.append(body)
        else:
            others.append(kind + body)
        pos += 12 + length
    try:
        inflater = zlib.decompressobj()
        rows = inflater.decompress(b"".join(idat)) + inflater.flush()
        if not inflater.eof or inflater.unused_data:
            return "IDAT data that is not exactly one zlib stream"
    except zlib.error as e:
        return "IDAT data that does not inflate: %s" % e
    return others, rows


def same_png(a, b):
    """None when the two files hold the same picture, else what differs."""
    pa, pb = png_parts(a), png_parts(b)
    if isinstance(pa, str):
        return "first: " + pa
    if isinstance(pb, str):
        return "second: " + pb
    if pa[0] != pb[0]:
        return "chunks other than IDAT differ"
    if pa[1] != pb[1]:
        return "inflated IDAT data differs"
    return None


def compare(dir_a, dir_b):
    """(list of differences, PNG bytes in dir_a, PNG bytes in dir_b)."""
    files_a, files_b = files_under(dir_a), files_under(dir_b)
    problems = ["only in %s: %s" % (dir_a, f) for f in sorted(files_a - files_b)]
    problems += ["only in %s: %s" % (dir_b, f) for f in sorted(files_b - files_a)]
    png_a = png_b = 0
    for name in sorted(files_a & files_b):
        with open(os.path.join(dir_a, name), "rb") as f:
            a = f.read()
        with open(os.path.join(dir_b, name), "rb") as f:
            b = f.read()
        if name.lower().endswith(".png"):
            png_a += len(a)
            png_b += len(b)
            if a != b:
                why = same_png(a, b)
                if why:
                    problems.append("%s: %s" % (name, why))
        elif a != b:
            problems.append("%s: differs" % name)
    return problems, png_a, png_b


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems, png_a, png_b = compare(argv[1], argv[2])
    for p in problems:
        print(p)
    change = 100.0 * (png_b - png_a) / png_a if png_a else 0.0
    print("PNG bytes: %d and %d (%+.2f %%)" % (png_a, png_b, change))
    print("same" if not problems else "%d difference(s)" % len(problems))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
