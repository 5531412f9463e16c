#!/usr/bin/env python3
"""Writes the starting corpus of the common library's fuzzers below the folder given."""
import os
import struct
import sys

XML = {
    "plain": b'<?xml version="1.0" encoding="UTF-8"?>\n<root a="1" b="two"><child>text</child><empty/></root>\n',
    "namespaces": b'<p:root xmlns:p="urn:p" xmlns="urn:d" p:x="1" y="2"><item xmlns:q="urn:q" q:z="&amp;&lt;"/>'
                  b'<p:item>mixed <b>bold</b> tail</p:item></p:root>',
    "markup": b'<?pi data?><!-- head --><r><![CDATA[<raw> & ]]>&#x41;&#66;<!-- in --><?x y?>\r\nline</r><!-- tail -->',
    "attributes": b"<r a='tab\there' b=\"new\nline\" c='&#9;&#10;&#13;' d='\"q\"' e=\"'\"/>",
    "utf16": '<?xml version="1.0" encoding="UTF-16"?><r>\u65e5\u672c\u8a9e</r>'.encode("utf-16"),
    "shiftjis": '<?xml version="1.0" encoding="Shift_JIS"?><r a="\u8868">\u30c6\u30b9\u30c8</r>'.encode("shift_jis"),
    "doctype": b'<!DOCTYPE r [<!ELEMENT r ANY>]><r/>',
    "entity": b'<!DOCTYPE r [<!ENTITY e "x">]><r>&e;</r>',
    "deep": b"<a>" * 40 + b"x" + b"</a>" * 40,
    # Near the attribute cap, with '=' in the places that are not attributes.
    "many-attributes": b"<!DOCTYPE r [<!-- ' = -->]><r " + b" ".join(b"a%d='='" % i for i in range(999)) +
                       b"><!-- = --><![CDATA[=]]><?p =?>=</r>",
    "many-attributes-utf16": ("<r " + " ".join("a%d=''" % i for i in range(1001)) + "/>").encode("utf-16"),
    "template": b'<?xml version="1.0" encoding="UTF-8"?>\n<template_option file_version="1.1"><ext_option '
                b'text_dpi="300"/><pages page_count="1"><page page_width_mm="210"><areas><area id="1" '
                b'area_type="normal" left="10" right="20"><table x="1,2.5," y="" row_priority="0"/></area>'
                b'</areas></page></pages></template_option>\n',
}

VALUES = [
    # type selector, unit selector, text; '2' finds the type, '0' no unit (see the fuzzer)
    ("2", "0", "12"), ("2", "0", "-3.7"), ("2", "0", "1e3"), ("2", "0", " 72 "), ("2", "0", "12.5mm"),
    ("2", "0", "10pt"), ("2", "0", "1in"), ("2", "0", "2.54cm"), ("2", "0", "1440TWIP"), ("2", "1", "5"),
    ("3", "2", "7.9"), ("4", "3", "3"), ("0", "0", " 12 "), ("2", "0", "99999999999999999999"),
    ("2", "0", "1e-400"), ("2", "0", "1e400"), ("2", "0", "abc"), ("2", "0", "+.5e+2px"),
    ("2", "0", "9223372036854775807\x00-1"), ("2", "0", "12mm\x003in"), ("2", "0", "7\x000"),
    ("2", "0", "-9223372036854775808\x00-1"),
]


def memstream_seeds():
    # mode, chunk, payload length / 4, payload, then operations (see the fuzzer)
    payload = bytes(range(32, 96))
    ops_read_seek = bytes([1, 10, 2, 0, 3, 5, 1, 200, 5, 9, 7, 6, 8])
    ops_write = bytes([0, 5]) + b"hello" + bytes([3, 0, 3, 1, 0, 2]) + b"XY" + bytes([5, 9, 10, 200, 4, 2, 3, 0xF0])
    yield "empty-writes", bytes([0, 3, 0]) + ops_write
    yield "copy", bytes([1, 0, len(payload) // 4]) + payload + ops_read_seek + ops_write
    yield "source", bytes([2, 7, len(payload) // 4]) + payload + ops_read_seek + ops_write
    yield "custom", bytes([3, 2, len(payload) // 4]) + payload + bytes([3, 1, 5, 0, 0, 5]) + ops_read_seek
    yield "custom-failing", bytes([3, 2, len(payload) // 4]) + payload + bytes([2, 3, 9, 203, 4]) + ops_read_seek + bytes([9])
    yield "refused", bytes([4, 1, 0])


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    for name, data in XML.items():
        write(os.path.join(out, "fuzz_xml_document"), name, data)
        write(os.path.join(out, "fuzz_xml_pull"), name, data)
    for i, (t, u, text) in enumerate(VALUES):
        write(os.path.join(out, "fuzz_value_parse"), "value%02d" % i, (t + u + text).encode("utf-8"))
    for name, data in memstream_seeds():
        write(os.path.join(out, "fuzz_memstream"), name, data)


if __name__ == "__main__":
    main()
