#!/usr/bin/env python3
"""Writes the starting corpus of the Mendrix fuzzers into the folder given: the smallest files
of ../shared/pdfa (when it is there) and made ones for the whole-file fuzzer, XMP packets, and
JPEG 2000 box structures, ICC profiles and packets for the embedded-data fuzzer. The first byte
of a whole-file seed picks the level and whether to repair; the first two of an embedded seed
pick the place, the level and the repair."""
import glob
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PDFA = os.path.join(HERE, "..", "..", "..", "shared", "pdfa", "pdf")


def xmp(body):
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            + body + '</rdf:RDF></x:xmpmeta><?xpacket end="w"?>').encode()


PACKETS = {
    "pdfaid": xmp('<rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/">'
                  '<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>'),
    "dc": xmp('<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"'
              ' xmp:CreateDate="2020-01-02T03:04:05+09:00" xmp:CreatorTool="tool">'
              '<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Title</rdf:li><rdf:li xml:lang="ja">題</rdf:li></rdf:Alt></dc:title>'
              '<dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator></rdf:Description>'),
    "extension": xmp('<rdf:Description rdf:about="" xmlns:pdfaExtension="http://www.aiim.org/pdfa/ns/extension/"'
                     ' xmlns:pdfaSchema="http://www.aiim.org/pdfa/ns/schema#" xmlns:pdfaProperty="http://www.aiim.org/pdfa/ns/property#">'
                     '<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType="Resource">'
                     '<pdfaSchema:namespaceURI>http://example.com/ns/</pdfaSchema:namespaceURI><pdfaSchema:prefix>ex</pdfaSchema:prefix>'
                     '<pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType="Resource"><pdfaProperty:name>p</pdfaProperty:name>'
                     '<pdfaProperty:valueType>Text</pdfaProperty:valueType></rdf:li></rdf:Seq></pdfaSchema:property>'
                     '</rdf:li></rdf:Bag></pdfaExtension:schemas></rdf:Description>'),
    "utf16": xmp('<rdf:Description rdf:about=""/>').decode().encode("utf-16"),
    "bare": b'<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description/></rdf:RDF>',
}


def box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def jp2(channels=3, depth=7, colours=((1, 0, 1),), bpcc=None):
    header = box(b"ihdr", struct.pack(">IIHBBBB", 1, 1, channels, depth, 7, 0, 0))
    if bpcc is not None:
        header += box(b"bpcc", bytes(bpcc))
    for method, precedence, approximation in colours:
        header += box(b"colr", bytes([method, precedence, approximation]) + struct.pack(">I", 16))
    return (box(b"jP  ", b"\r\n\x87\n") + box(b"ftyp", b"jp2 \0\0\0\0jp2 ") + box(b"jp2h", header)
            + box(b"jp2c", b"\xff\x4f\xff\x51"))


def icc(name):
    path = "/usr/share/color/icc/" + name
    return open(path, "rb").read() if os.path.exists(path) else b""


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        if data:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


def main(folder):
    small = sorted(glob.glob(os.path.join(PDFA, "*.pdf")), key=os.path.getsize)[:40]
    whole = {os.path.basename(p): bytes([i % 16]) + open(p, "rb").read() for i, p in enumerate(small)}
    whole["minimal"] = b"\x06%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n" \
                       b"2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\nxref\n0 3\n0000000000 65535 f \n" \
                       b"0000000017 00000 n \n0000000062 00000 n \ntrailer<</Size 3/Root 1 0 R>>\nstartxref\n107\n%%EOF\n"
    write(os.path.join(folder, "fuzz_mendrix_file"), whole)
    write(os.path.join(folder, "fuzz_mendrix_xmp"), PACKETS)
    embedded = {"xmp-" + k: b"\x00\x03" + v for k, v in PACKETS.items()}
    embedded.update({
        "jp2": b"\x01\x03" + jp2(),
        "jp2-bpcc": b"\x01\x02" + jp2(depth=255, bpcc=[7, 7, 39]),
        "jp2-colours": b"\x01\x06" + jp2(colours=((1, 0, 0), (2, 1, 1), (3, 2, 1))),
        "jp2-long-box": b"\x01\x03" + struct.pack(">I", 1) + b"jp2h" + struct.pack(">Q", 30) + box(b"ihdr", bytes(14)),
        "icc-intent": b"\x02\x01" + icc("sRGB.icc"),
        "icc-intent-fix": b"\x02\x09" + icc("LStar-RGB.icc"),
        "icc-space": b"\x03\x03" + icc("compatibleWithAdobeRGB1998.icc"),
        "icc-gray": b"\x03\x0b" + icc("Gray.icc"),
    })
    write(os.path.join(folder, "fuzz_mendrix_embedded"), embedded)


if __name__ == "__main__":
    main(sys.argv[1])
