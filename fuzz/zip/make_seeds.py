#!/usr/bin/env python3
"""Writes the starting corpus of the ZIP reader fuzzer into the folder given: ordinary
archives and archives with the names and sizes an attacker would try."""
import io
import os
import stat
import struct
import sys
import zipfile


def archive(entries, compression=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression) as z:
        for entry in entries:
            if isinstance(entry, zipfile.ZipInfo):
                z.writestr(entry, b"link target" if entry.external_attr >> 16 & stat.S_IFLNK else b"x")
            else:
                name, data = entry
                z.writestr(name, data)
    return buf.getvalue()


def symlink(name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    return info


def patch_sizes(data, declared):
    """Rewrites the uncompressed size of the first entry in both headers."""
    b = bytearray(data)
    local = b.find(b"PK\x03\x04")
    struct.pack_into("<I", b, local + 22, declared)
    central = b.find(b"PK\x01\x02")
    struct.pack_into("<I", b, central + 24, declared)
    return bytes(b)


def flag_encrypted(data):
    b = bytearray(data)
    for sig, off in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = b.find(sig)
        b[at + off] |= 1
    return bytes(b)


def seeds():
    package = [("Corvane/main.xml", b'<?xml version="1.0"?>\n<gleaner_option file_version="1.1"/>\n'),
               ("Corvane/main.tvor", b"<template_option/>\n"), ("Corvane/main.pdf", b"%PDF-1.4\n%%EOF\n")]
    yield "package", archive(package)
    yield "stored", archive(package, zipfile.ZIP_STORED)
    yield "folders", archive([("a/", b""), ("a/b/", b""), ("a/b/c.txt", b"c"), ("./d.txt", b"d"), ("e//f", b"f")])
    yield "traversal", archive([("../evil.txt", b"x"), ("ok.txt", b"y")])
    yield "absolute", archive([("/tmp/fuzz_zip_absolute.txt", b"x")])
    yield "backslash", archive([("..\\evil.txt", b"x"), ("C:evil.txt", b"y")])
    yield "duplicates", archive([("same.txt", b"1"), ("same.txt", b"2"), ("SAME.txt", b"3")])
    yield "file-then-folder", archive([("x", b"file"), ("x/y", b"below a file")])
    yield "symlink", archive([symlink("link", "/etc"), ("link/passwd", b"through the link")])
    yield "expands", archive([("zeros", b"\0" * (1 << 20))])
    yield "declared-short", patch_sizes(archive([("a", b"0123456789" * 10)]), 5)
    yield "declared-long", patch_sizes(archive([("a", b"0123456789" * 10)]), 5000)
    yield "encrypted-flag", flag_encrypted(archive([("secret", b"data")], zipfile.ZIP_STORED))
    yield "utf8-names", archive([("日本語/テスト.txt", b"x"), ("caf\u00e9.txt", b"y")])
    yield "empty", archive([])
    # Entry lists that the fuzzer stores itself, names as they are.
    yield "list-plain", b"N\nCorvane/main.xml\t<gleaner_option/>\nCorvane/\t\na/b/c\tabc\n"
    yield "list-hostile", b"N\n../up\tx\n/abs\tx\na/../../b\tx\n.\tx\na//b\tx\nC:x\tx\n..\\x\tx\n"
    yield "list-clash", b"N\nx\tfile\nx/\t\nx/y\tz\n./x\tagain\n"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    folder = os.path.join(out, "fuzz_zip_reader")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name + ".zip"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
