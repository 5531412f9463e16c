#!/usr/bin/env python3
"""Writes content-stream seeds for fuzz_pdf_content and fuzz_quillet_content into OUT/<target>:
text objects, paths, colours, marked content, inline images, forms and the odd tokens of the
syntax. The edit fuzzer reads a first byte that chooses the elements it removes.

    fuzz/pdf/make_seeds.py OUT
"""
import os
import sys

STREAMS = {
    "text": b"BT /F1 12 Tf 14 TL 72 700 Td (Hello) Tj T* [(W) 120 (orld) -250 (!)] TJ "
            b"0 -14 Td 2 Tc 1 Tw 90 Tz 3 Ts 1 Tr (a\\(b\\)c\\\\d\\101\\n) ' 1 2 (e) \" ET",
    "matrices": b"q 1 0 0 1 50 50 cm BT 0.5 0 0 2 10 10 Tm /F2 9 Tf <48656c6c6f> Tj ET Q "
                b"q 0 1 -1 0 300 0 cm BT 3 7 Td (turned) Tj ET Q",
    "paths": b"q 2 w 1 J 1 j 4 M [3 2] 0 d 10 10 m 100 10 l 100 100 50 150 10 100 c 20 20 v 30 30 y h S "
             b"50 50 200 100 re f* 0 0 10 10 re W n 5 5 m 6 6 l B b* Q",
    "colours": b"0.5 g 1 0 0 rg 0 0 1 0 k 0.2 G 0 1 0 RG 1 1 0 0 K /CS0 cs 0.3 scn /CS1 CS /P0 SCN "
               b"/GS0 gs 0 0 10 10 re f",
    "marked": b"/Artifact BMC 0 0 10 10 re f EMC /P <</MCID 0>> BDC BT (tagged) Tj ET EMC "
              b"/Span <</ActualText (x) /Lang (ja)>> BDC /Figure /Props0 BDC EMC EMC /Tag MP /Tag <<>> DP",
    "inline-image": b"q 20 0 0 20 10 10 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\xff\x80\x40 EI Q "
                    b"q BI /W 4 /H 1 /BPC 1 /IM true /D [1 0] ID \xa0 EI Q",
    "inline-filtered": b"BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID 00ff00ff00ff> EI "
                       b"BI /W 1 /H 1 /BPC 8 /CS /G /F [/AHx] /DP [null] ID 7f> EI",
    "xobjects": b"q 100 0 0 100 0 0 cm /Im0 Do Q /Fm0 Do /Sh0 sh BX /Unknown 1 2 op EX d0 d1",
    "type3": b"500 0 d0 500 0 0 0 400 700 d1 0 0 m 400 700 l S",
    "nesting": b"q q q 1 0 0 1 1 1 cm Q Q BT ET Q Q Q BT BT ET",
    "tokens": b"% comment\r\n1.5 -.5 +3 0.000001 123456789012345678901234567890 1e5 --2 "
              b"/Name#20with#23hex /  [1 [2 [3]]] <<>> << /K [ ] /S (s) >> <ab c> (\\\r\n) true false null Do",
    "unbalanced": b"Q Q ET EMC ) ] >> BT q /P << /MCID 1 >> BDC",
}


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    content = os.path.join(base, "fuzz_pdf_content")
    edit = os.path.join(base, "fuzz_quillet_content")
    os.makedirs(content, exist_ok=True)
    os.makedirs(edit, exist_ok=True)
    # First byte for the edit fuzzer: no removal, one from the front, three from further on
    # removing a container's children.
    removals = (0x00, 0x01, 0x9b)
    for i, (name, data) in enumerate(STREAMS.items()):
        with open(os.path.join(content, name), "wb") as f:
            f.write(data)
        with open(os.path.join(edit, name), "wb") as f:
            f.write(bytes([removals[i % len(removals)]]) + data)


if __name__ == "__main__":
    main()
