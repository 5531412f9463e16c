#!/usr/bin/env python3
"""Writes the commands' icons (one SVG per drawing, on a 16-unit grid) and icons.qrc.

The drawings are made of a few shared parts (page, folder, floppy, frame, magnifier, arrows,
digits) so that they keep one style. Lines are one unit wide on half units, which stays sharp
at 16 and 32 pixels. Run it after changing a drawing: python3 make-icons.py
"""
import math
import os

OUT = "#4A5560"      # outlines
PAPER = "#FFFFFF"
LINE = "#8A949E"     # lines of text
BLUE = "#2F6FC0"
BLUE_D = "#1F4E8C"
BLUE_L = "#DCE8F7"
GREEN = "#2E8B3E"
GREEN_L = "#DDF0DF"
RED = "#D0392B"
ORANGE = "#E8901C"
YELLOW = "#F5C342"
PURPLE = "#7B4FB0"
PURPLE_L = "#EDE4F7"
FOLDER = "#F0C65A"
FOLDER_D = "#B8892A"
SKY = "#BFDDF5"
HILL = "#4FA35A"


def svg(*parts):
    body = "\n".join("  " + p for p in parts if p)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">\n'
            f'{body}\n</svg>\n')


def path(d, stroke=OUT, fill="none", width=1, extra=""):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linejoin="round" stroke-linecap="round"{extra}/>')


def rect(x, y, w, h, stroke=OUT, fill="none", dash=None, width=1):
    d = f' stroke-dasharray="{dash}"' if dash else ""
    s = f'stroke="{stroke}" stroke-width="{width}"' if stroke != "none" else 'stroke="none"'
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}" {s}{d}/>'


def circle(cx, cy, r, stroke=OUT, fill="none", width=1):
    s = f'stroke="{stroke}" stroke-width="{width}"' if stroke != "none" else 'stroke="none"'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" {s}/>'


def page(x=2.5, y=1.5, w=11, h=13, fold=3, fill=PAPER):
    """A sheet with its top right corner folded."""
    return [path(f"M{x} {y}h{w - fold}l{fold} {fold}v{h - fold}h{-w}z", fill=fill),
            path(f"M{x + w - fold} {y}v{fold}h{fold}")]


def text_lines(x, y, widths, gap=2, color=LINE):
    """Lines of text, on whole pixels whatever the place asked."""
    x, y = round(x), math.floor(y) + 0.5
    return [f'<path d="M{x} {y + i * gap}h{round(w)}" stroke="{color}" stroke-width="1"/>' for i, w in enumerate(widths)]


def text_page(x=2.5, y=1.5, w=11, h=13):
    return page(x, y, w, h) + text_lines(x + 2, y + 4.5, [w - 4] * 4)


def folder(x=0.5, y=2.5, w=14, h=11):
    """An open folder."""
    return [path(f"M{x} {y + h}v{-h}h4l1.5 1.5h{w - 6.5}v2.5", stroke=FOLDER_D, fill=FOLDER_D),
            path(f"M{x} {y + h}l2.5-6h{w - 1}l-2.5 6z", stroke=FOLDER_D, fill=FOLDER)]


def floppy(x=1.5, y=1.5, s=13):
    """A diskette seen from the front."""
    k = s / 13
    return [path(f"M{x} {y}h{s - 2 * k}l{2 * k} {2 * k}v{s - 2 * k}h{-s}z", stroke=BLUE_D, fill=BLUE),
            rect(x + 3 * k, y, 6 * k, 4 * k, stroke=BLUE_D, fill=PAPER),
            rect(x + 7 * k, y + 1 * k, 1 * k, 2 * k, stroke="none", fill=BLUE_D),
            rect(x + 2 * k, y + 7 * k, 9 * k, 6 * k, stroke=BLUE_D, fill=PAPER)]


def picture(x=1.5, y=2.5, w=13, h=11, frame=OUT, sky=SKY):
    """A landscape: sky, sun and a hill."""
    return [rect(x, y, w, h, stroke=frame, fill=sky),
            circle(x + w * 0.7, y + h * 0.3, min(w, h) * 0.14, stroke="none", fill=YELLOW),
            path(f"M{x} {y + h}l{w * 0.35} {-h * 0.55}l{w * 0.25} {h * 0.3}l{w * 0.15} {-h * 0.15}"
                 f"l{w * 0.25} {h * 0.4}z", stroke="none", fill=HILL),
            rect(x, y, w, h, stroke=frame)]


def area(x=1.5, y=2.5, w=13, h=11, color=BLUE, light=BLUE_L):
    """An area frame as the page view draws it."""
    return [rect(x, y, w, h, stroke=color, fill=light)]


def magnifier(cx=6.5, cy=6.5, r=4.5, handle=4.5, fill=BLUE_L):
    d = r * math.sqrt(0.5)
    return [circle(cx, cy, r, fill=fill),
            path(f"M{cx + d + 0.5} {cy + d + 0.5}l{handle - 1} {handle - 1}", width=2.5)]


def arrow_right(x, y, length, color=BLUE, width=1.5, head=3):
    return [path(f"M{x} {y}h{length - 1}", stroke=color, width=width),
            path(f"M{x + length - head} {y - head}l{head} {head}l{-head} {head}", stroke=color, width=width)]


# Digits on a 3 x 6 grid (segments a to g of a seven-segment display), and the letter H.
SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
    "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def digit(ch, x, y, color=OUT, w=3, h=6, width=1):
    if ch == "1":
        return [path(f"M{x + w - 2} {y + 1}l1.5 -1v{h}", stroke=color, width=width)]
    half = h / 2
    seg = {
        "a": f"M{x} {y}h{w}", "b": f"M{x + w} {y}v{half}", "c": f"M{x + w} {y + half}v{half}",
        "d": f"M{x} {y + h}h{w}", "e": f"M{x} {y + half}v{half}", "f": f"M{x} {y}v{half}",
        "g": f"M{x} {y + half}h{w}",
    }
    return [path("".join(seg[s] for s in SEGMENTS[ch]), stroke=color, width=width)]


def letter_h(x, y, color=OUT, w=3, h=6, width=1):
    return [path(f"M{x} {y}v{h}M{x + w} {y}v{h}M{x} {y + h / 2}h{w}", stroke=color, width=width)]


def badge(cx, cy, r, fill):
    return [circle(cx, cy, r, stroke=PAPER, fill=fill)]


def cross(cx, cy, s, color=RED, width=2):
    return [path(f"M{cx - s} {cy - s}l{2 * s} {2 * s}M{cx + s} {cy - s}l{-2 * s} {2 * s}", stroke=color, width=width)]


def check(x, y, color=GREEN, width=2):
    return [path(f"M{x} {y}l2 2l4-4", stroke=color, width=width)]


def gear(cx, cy, r, teeth=8, fill="#8A949E"):
    pts = []
    for i in range(teeth * 2):
        a0 = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.72
        for da in (-0.28, 0.28):
            a = a0 + da * math.pi / teeth * 2
            pts.append(f"{cx + rr * math.cos(a):.2f} {cy + rr * math.sin(a):.2f}")
    return [path("M" + "L".join(pts) + "z", fill=fill), circle(cx, cy, r * 0.32, fill=PAPER)]


def clock(cx, cy, r):
    return [circle(cx, cy, r, stroke=BLUE_D, fill=PAPER), path(f"M{cx} {cy - r + 1.5}v{r - 1.5}h{r - 1.5}", stroke=BLUE_D)]


def window(x=0.5, y=1.5, w=15, h=13):
    return [rect(x, y, w, h, fill=PAPER), rect(x, y, w, 2, fill=BLUE_L)]


def template_page(x, y, w, h):
    """A page laid out with area frames: a template."""
    return page(x, y, w, h, fold=2.5) + [
        rect(x + 1.5, y + 3, w - 4.5, 2, stroke=PURPLE, fill=PURPLE_L),
        rect(x + 1.5, y + 6.5, w - 3, h - 8, stroke=BLUE, fill=BLUE_L)]


def order_diagram():
    """Area 1, then area 2."""
    return [rect(0.5, 0.5, 7, 7, stroke=BLUE, fill=BLUE_L), *digit("1", 3, 1.5, BLUE_D, 3, 4),
            rect(8.5, 8.5, 7, 7, stroke=BLUE, fill=BLUE_L), *digit("2", 10.5, 10, BLUE_D, 3, 4),
            path("M4 9.5v3h2", stroke=ORANGE, width=1.5), path("M5.5 10.5l2 2-2 2", stroke=ORANGE, width=1.5)]


def small_frame():
    """The outline of an area type's colour icon: content sits above the colour bar."""
    return [rect(1.5, 0.5, 13, 10, fill=PAPER)]


def wand(x, y):
    """A magic wand from (x, y) up to the right, with sparkles."""
    return [path(f"M{x} {y}l6-6", stroke=OUT, width=2),
            path(f"M{x + 5.5} {y - 6.5}l1-1", stroke=YELLOW, width=2),
            path(f"M{x + 7.5} {y - 12.5}v4M{x + 5.5} {y - 10.5}h4", stroke=ORANGE),
            path(f"M{x + 8.5} {y - 6.5}v2M{x + 7.5} {y - 5.5}h2", stroke=ORANGE)]


ICONS = {}

# File
ICONS["open"] = svg(*folder())
ICONS["save"] = svg(*floppy())
ICONS["save-as"] = svg(*floppy(0.5, 0.5, 11), path("M8.5 14.5l1-3 5-5 2 2-5 5z", stroke="#8A5A1A", fill=ORANGE),
                       path("M8.5 14.5l1-3 2 2z", stroke="#8A5A1A", fill="#F6D5B0"))
ICONS["close"] = svg(*page(1.5, 0.5, 10, 12), *text_lines(3.5, 5, [6, 6, 4]), *badge(11.5, 11.5, 4, RED),
                     *cross(11.5, 11.5, 1.8, PAPER, 1.5))
ICONS["file-menu"] = svg(*page(4.5, 0.5, 10, 12), *page(1.5, 3.5, 10, 12), *text_lines(3.5, 8, [6, 6, 4]))
ICONS["options"] = svg(*gear(8, 8, 7))
ICONS["help"] = svg(circle(8, 8, 7, stroke=BLUE_D, fill=BLUE),
                    path("M5.8 6.2a2.2 2.2 0 1 1 3.3 1.9c-.7.4-1.1.8-1.1 1.6v.6", stroke=PAPER, width=1.6),
                    circle(8, 12.2, 1, stroke="none", fill=PAPER))
ICONS["version"] = svg(circle(8, 8, 7, stroke=BLUE_D, fill=BLUE), circle(8, 4.6, 1.1, stroke="none", fill=PAPER),
                       path("M8 7.2v5", stroke=PAPER, width=2))
ICONS["exit"] = svg(path("M9.5 4.5v-3h-8v13h8v-3", fill="none"), path("M1.5 1.5l4 2v11l-4-1z", fill="#B88A5A"),
                    *arrow_right(7, 8, 8.5, GREEN, 2, 3))
ICONS["recent"] = svg(*page(1.5, 0.5, 10, 12), *text_lines(3.5, 5, [6, 6, 4]), *clock(11.5, 11.5, 4))
for n in range(1, 10):
    ICONS[f"recent-{n}"] = svg(*page(2.5, 1.5, 11, 13), *digit(str(n), 6.5, 5.5, BLUE_D, 3, 6, 1.5))
ICONS["recent-clear"] = svg(*clock(7, 7, 6), *badge(12, 12, 3.8, RED), *cross(12, 12, 1.6, PAPER, 1.5))

# Tools and editing
ICONS["select"] = svg(path("M4.5 1.5v11.5l3-2.8 2 4.5 2-.9-2-4.4h4z", fill=PAPER))
ICONS["hand"] = svg(path("M4.5 9V4.5a1 1 0 0 1 2 0V8V2.5a1 1 0 0 1 2 0V8V3.5a1 1 0 0 1 2 0V8.5V5.5a1 1 0 0 1 2 0"
                         "v4.5c0 2.8-1.6 4.5-4.3 4.5H7.8c-1.5 0-2.4-.6-3.2-1.8L2.2 9.3a1.1 1.1 0 0 1 1.8-1.2z",
                         fill="#F6D5B0"))
ICONS["zoom"] = svg(*magnifier())
ICONS["zoom-in"] = svg(*magnifier(), path("M4 6.5h5M6.5 4v5", stroke=BLUE_D, width=1.5))
ICONS["zoom-out"] = svg(*magnifier(), path("M4 6.5h5", stroke=BLUE_D, width=1.5))
ICONS["zoom-fit-page"] = svg(*page(4.5, 3.5, 7, 9, fold=2),
                             path("M1.5 4.5v-3h3M11.5 1.5h3v3M14.5 11.5v3h-3M4.5 14.5h-3v-3", stroke=BLUE, width=1))
ICONS["zoom-fit-width"] = svg(*page(2.5, 1.5, 11, 13), path("M1.5 8.5h13", stroke=BLUE, width=1.5),
                              path("M4 6l-2.5 2.5L4 11M12 6l2.5 2.5L12 11", stroke=BLUE, width=1.5))
ICONS["back"] = svg(circle(8, 8, 7, stroke=BLUE_D, fill=BLUE), path("M12 8H4.5M7.5 4.5L4 8l3.5 3.5", stroke=PAPER, width=2))
ICONS["forward"] = svg(circle(8, 8, 7, stroke=BLUE_D, fill=BLUE), path("M4 8h7.5M8.5 4.5L12 8l-3.5 3.5", stroke=PAPER, width=2))
ICONS["paste"] = svg(rect(1.5, 2.5, 10, 12, stroke="#8A5A1A", fill="#C8965A"), rect(4.5, 1.5, 4, 2.5, fill="#D8DDE2"),
                     *page(6.5, 5.5, 8, 10, fold=2.5), *text_lines(8.5, 10, [4, 4, 3]))
ICONS["cut"] = svg(path("M5 1.5l6.5 10M11 1.5l-6.5 10", stroke=OUT, width=1.2),
                   circle(4, 12.5, 2.2, stroke=RED, fill=PAPER, width=1.5), circle(12, 12.5, 2.2, stroke=RED, fill=PAPER, width=1.5))
ICONS["copy"] = svg(*page(1.5, 0.5, 9, 11, fold=2.5), *text_lines(3.5, 5, [4, 4]),
                    *page(5.5, 4.5, 9, 11, fold=2.5), *text_lines(7.5, 9, [5, 5, 3]))
ICONS["delete"] = svg(*cross(8, 8, 5, RED, 2.5))
ICONS["select-all"] = svg(rect(1.5, 1.5, 13, 13, stroke=BLUE, fill=BLUE_L, dash="2 1"), *text_lines(4, 5, [8, 8, 8, 5]))
ICONS["undo"] = svg(path("M5 5.5h5a3.5 3.5 0 0 1 0 7H6", stroke=BLUE, width=1.8), path("M1.5 5.5l4-3.5v7z", stroke=BLUE, fill=BLUE))
ICONS["redo"] = svg(path("M11 5.5H6a3.5 3.5 0 0 0 0 7h4", stroke=BLUE, width=1.8), path("M14.5 5.5l-4-3.5v7z", stroke=BLUE, fill=BLUE))

# Recognition
ICONS["recognize-auto"] = svg(*page(1.5, 1.5, 10, 13), *text_lines(3.5, 6, [6, 6, 6, 3]), *wand(6, 15))
ICONS["recognize-analyze"] = svg(*page(1.5, 1.5, 10, 13), *text_lines(3.5, 6, [6, 6, 6, 3]),
                                 *magnifier(10, 10, 3.5, 3.5, PAPER))
ICONS["recognize-ocr"] = svg(*picture(0.5, 0.5, 9, 7), path("M8.5 15.5l3-8 3 8M9.6 12.8h3.8", stroke=BLUE_D, width=1.5),
                             path("M3.5 9.5v3h3", stroke=OUT), path("M5 11l1.5 1.5L5 14", stroke=OUT))
ICONS["recognize-range"] = svg(rect(1.5, 3.5, 10, 9, stroke=BLUE, fill=BLUE_L, dash="2 1"), *text_lines(3.5, 6.5, [6, 6, 4]),
                               *wand(7, 15))

# Areas
ICONS["area-body"] = svg(*area(), *text_lines(3.5, 5.5, [9, 9, 9, 6]))
ICONS["area-heading"] = svg(*area(color=PURPLE, light=PURPLE_L), path("M5 4.5v7M11 4.5v7M5 8h6", stroke=PURPLE, width=2))
for n in range(1, 7):
    ICONS[f"heading-{n}"] = svg(*letter_h(2.5, 4.5, PURPLE, 4, 7, 1.6), *digit(str(n), 9.5, 4.5, PURPLE, 4, 7, 1.6))
ICONS["area-break"] = svg(*text_lines(2.5, 2.5, [11, 8]), path("M0.5 8.5h15", stroke=RED, width=1.5, extra=' stroke-dasharray="2.5 1.5"'),
                          *text_lines(2.5, 12.5, [11, 11]))
ICONS["area-image"] = svg(rect(0.5, 1.5, 15, 13, stroke=BLUE, fill=BLUE_L), *picture(2.5, 3.5, 11, 9))
ICONS["image-format"] = svg(rect(4.5, 0.5, 11, 9, fill=PAPER), rect(2.5, 2.5, 11, 9, fill=PAPER), *picture(0.5, 4.5, 11, 9))
ICONS["image-png"] = svg(rect(1.5, 2.5, 13, 11, fill=PAPER),
                         *[rect(2 + 2 * i, 3 + 2 * j, 2, 2, stroke="none", fill="#C9CED3")
                           for j in range(5) for i in range(6) if (i + j) % 2 == 0],
                         path("M1.5 13.5l4.5-6 3 3.5 2-2 3.5 4.5z", stroke="none", fill=HILL), rect(1.5, 2.5, 13, 11))
ICONS["image-jpeg"] = svg(*picture(1.5, 2.5, 13, 11), path("M3.5 11.5l2-2 2 2", stroke=PAPER, width=0.8))
ICONS["image-svg"] = svg(rect(1.5, 2.5, 13, 11, fill=PAPER), path("M3.5 11.5C5 3 11 13 12.5 4.5", stroke=BLUE, width=1.5),
                         path("M3.5 11.5L6.5 5M12.5 4.5l-3 6", stroke=LINE), rect(2, 10, 3, 3, stroke=OUT, fill=PAPER),
                         rect(11, 3, 3, 3, stroke=OUT, fill=PAPER))
ICONS["image-text"] = svg(*picture(0.5, 0.5, 8, 7), *text_lines(10.5, 2.5, [4, 4, 4]), *text_lines(1.5, 10.5, [13, 13, 9]))
ICONS["output-order"] = svg(*order_diagram())
# The two ways of setting the output order: the order's drawing with a mark of each way.
ICONS["output-order-auto"] = svg(*order_diagram(),
                                 path("M12 0.5v6M9 3.5h6", stroke=ORANGE, width=1.2), path("M10 1.5l4 4M14 1.5l-4 4", stroke=YELLOW))
ICONS["output-order-manual"] = svg(*order_diagram(),
                                   path("M9.5 0.5v7l1.8-1.6 1.2 2.4 1.2-.6-1.2-2.3h2.3z", fill=PAPER))
ICONS["omission-check"] = svg(*page(0.5, 0.5, 11, 14), rect(2.5, 4.5, 6, 3, stroke=BLUE, fill=BLUE_L),
                              rect(2.5, 9.5, 3, 3, stroke=LINE, dash="1 1"),
                              path("M11.5 8.5l4 7h-8z", stroke="#A0600A", fill=YELLOW), path("M11.5 10.5v2.5", stroke=OUT, width=1.2),
                              circle(11.5, 14.3, 0.4, stroke=OUT))
ICONS["check-result"] = svg(*page(1.5, 0.5, 10, 13), *text_lines(3.5, 5, [6, 6, 4]), *badge(11.5, 11.5, 4, GREEN),
                            path("M9.3 11.6l1.5 1.5 2.7-2.9", stroke=PAPER, width=1.5))

# Text export
ICONS["save-text-menu"] = svg(*page(1.5, 0.5, 10, 13), *text_lines(3.5, 5, [6, 6, 6, 4]), *badge(11.5, 11.5, 4, BLUE),
                              path("M11.5 9v4.5M9.8 11.8l1.7 1.7 1.7-1.7", stroke=PAPER, width=1.3))
ICONS["save-html"] = svg(*page(), path("M6.5 6.5l-2.5 2.5 2.5 2.5M9.5 6.5l2.5 2.5-2.5 2.5", stroke=ORANGE, width=1.5))
ICONS["save-text"] = svg(*page(), *text_lines(4.5, 6, [7, 5, 7, 6, 3]))
ICONS["page-range"] = svg(*page(0.5, 1.5, 5, 7, fold=1.5), *page(5.5, 1.5, 5, 7, fold=1.5, fill=BLUE_L),
                          *page(10.5, 1.5, 5, 7, fold=1.5, fill=BLUE_L), path("M5.5 11.5v2h10v-2", stroke=BLUE, width=1.5))
ICONS["tagged-pdf"] = svg(*page(1.5, 0.5, 10, 13), *text_lines(3.5, 5, [6, 6, 3]),
                          path("M8.5 9.5h4l3 3-3 3h-4z", stroke="#A0600A", fill=YELLOW), circle(10, 12.5, 0.7, stroke="#A0600A"))

# View and pages
ICONS["thumbnails"] = svg(*window(), rect(1, 4, 5, 10, stroke="none", fill="#EEF1F4"), rect(2.5, 4.5, 2, 2.5, fill=PAPER),
                          rect(2.5, 8.5, 2, 2.5, fill=PAPER), path("M6.5 4v10.5", stroke=OUT))
ICONS["status-bar"] = svg(*window(), rect(1, 11.5, 14, 2.5, stroke="none", fill=BLUE), path("M1 11.5h14", stroke=OUT))
ICONS["page-first"] = svg(path("M3.5 3v10", stroke=BLUE_D, width=2), path("M13 3v10L5.5 8z", stroke=BLUE_D, fill=BLUE))
ICONS["page-prev"] = svg(path("M11.5 3v10L4 8z", stroke=BLUE_D, fill=BLUE))
ICONS["page-next"] = svg(path("M4.5 3v10L12 8z", stroke=BLUE_D, fill=BLUE))
ICONS["page-last"] = svg(path("M12.5 3v10", stroke=BLUE_D, width=2), path("M3 3v10L10.5 8z", stroke=BLUE_D, fill=BLUE))
ICONS["page-number"] = svg(*page(), path("M6.5 5.5l-1 7M9.5 5.5l-1 7M4.5 7.5h7M4 10.5h7", stroke=BLUE_D))
ICONS["zoom-factor"] = svg(circle(4.5, 4.5, 2.5, stroke=BLUE_D, width=1.5), circle(11.5, 11.5, 2.5, stroke=BLUE_D, width=1.5),
                           path("M13 2.5L3 13.5", stroke=BLUE_D, width=1.5))

# Colours of the area types (drawn above a bar of the colour)
ICONS["color-body"] = svg(*small_frame(), *text_lines(3.5, 3, [9, 9, 6]))
ICONS["color-image"] = svg(*small_frame(), circle(10.5, 3.5, 1.3, stroke="none", fill=YELLOW),
                           path("M2 10l4-5 3 3 2-1.5 3.5 3.5z", stroke="none", fill=HILL), rect(1.5, 0.5, 13, 10))
for n in range(1, 7):
    ICONS[f"color-heading-{n}"] = svg(*small_frame(), *letter_h(4.5, 2.5, OUT, 3, 6), *digit(str(n), 9.5, 2.5, OUT, 3, 6))
ICONS["color-number"] = svg(*small_frame(), rect(4.5, 1.5, 7, 8, stroke=OUT, fill=OUT), *digit("1", 6.5, 2.5, PAPER, 3, 6))
ICONS["color-extract"] = svg(*small_frame(), rect(3.5, 2.5, 9, 6, stroke=GREEN, dash="2 1"))
ICONS["color-exclude"] = svg(*small_frame(), rect(3.5, 2.5, 9, 6, stroke=RED, dash="2 1"), path("M3.5 2.5l9 6M12.5 2.5l-9 6", stroke=RED))
ICONS["color-highlight"] = svg(*small_frame(), rect(3, 4, 10, 3, stroke="none", fill=YELLOW), *text_lines(3.5, 2.5, [9, 9, 9], 3, OUT))
ICONS["color-order"] = svg(*small_frame(), *digit("1", 2.5, 2.5, OUT, 3, 5), *arrow_right(6.5, 5, 4, ORANGE, 1.2, 2),
                           *digit("2", 11, 2.5, OUT, 2.5, 5))
ICONS["color-table"] = svg(*small_frame(), path("M1.5 4h13M1.5 7.5h13M6 0.5v10M10.5 0.5v10", stroke=OUT))

# Page tools
ICONS["extract-range"] = svg(*page(), rect(4.5, 5.5, 7, 6, stroke=GREEN, fill=GREEN_L, dash="2 1"))
ICONS["exclude-range"] = svg(*page(), rect(4.5, 5.5, 7, 6, stroke=RED, fill="#F8DEDB", dash="2 1"),
                             path("M5.5 6.5l5 4M10.5 6.5l-5 4", stroke=RED))
ICONS["rotate"] = svg(*page(4.5, 3.5, 7, 9, fold=2), path("M2.5 6A6 6 0 0 1 12 2.5", stroke=BLUE, width=1.5),
                      path("M9.5 1.5l3 1-1.5 3", stroke=BLUE, width=1.5), path("M13.5 10A6 6 0 0 1 4 13.5", stroke=BLUE, width=1.5),
                      path("M6.5 14.5l-3-1 1.5-3", stroke=BLUE, width=1.5))
ICONS["rotate-0"] = svg(*page(3.5, 1.5, 9, 13), path("M8 12.5v-7M5.5 8L8 5.5 10.5 8", stroke=BLUE, width=1.5))
ICONS["rotate-right"] = svg(*page(0.5, 6.5, 11, 8, fold=2), path("M6 4.5A5 5 0 0 1 14 8.5", stroke=BLUE, width=1.5),
                            path("M11.5 7l2.5 2 2-2.5", stroke=BLUE, width=1.5))
ICONS["rotate-left"] = svg(*page(4.5, 6.5, 11, 8, fold=2), path("M10 4.5A5 5 0 0 0 2 8.5", stroke=BLUE, width=1.5),
                           path("M4.5 7L2 9 0 6.5", stroke=BLUE, width=1.5))
ICONS["rotate-180"] = svg(*page(6.5, 3.5, 8, 11, fold=2), path("M4.5 13.5V6a3 3 0 0 1 6 0", stroke=BLUE, width=1.5),
                          path("M2 11l2.5 2.5L7 11", stroke=BLUE, width=1.5))
ICONS["apply-pages"] = svg(*page(0.5, 0.5, 6, 8, fold=2), rect(1.5, 3.5, 3, 3, stroke=BLUE, fill=BLUE_L),
                           rect(11.5, 2.5, 4, 8, fill=PAPER), rect(9.5, 4.5, 4, 8, fill=PAPER),
                           rect(7.5, 6.5, 4, 8, fill=PAPER), rect(8.5, 9.5, 2, 2, stroke=BLUE, fill=BLUE_L),
                           path("M3.5 9.5v3.5h2", stroke=ORANGE, width=1.5), path("M4.5 11.5l1.5 1.5-1.5 1.5", stroke=ORANGE, width=1.5))
ICONS["offset-x"] = svg(rect(4.5, 2.5, 7, 11, stroke=LINE, fill=PAPER, dash="1 1"), path("M1.5 8h13", stroke=BLUE, width=1.5),
                        path("M4 5.5L1.5 8 4 10.5M12 5.5l2.5 2.5L12 10.5", stroke=BLUE, width=1.5))
ICONS["offset-y"] = svg(rect(2.5, 4.5, 11, 7, stroke=LINE, fill=PAPER, dash="1 1"), path("M8 1.5v13", stroke=BLUE, width=1.5),
                        path("M5.5 4L8 1.5 10.5 4M5.5 12L8 14.5 10.5 12", stroke=BLUE, width=1.5))

# Templates
ICONS["template-open"] = svg(*template_page(5.5, 0.5, 10, 12), *folder(0.5, 8.5, 8, 7))
ICONS["template-save"] = svg(*template_page(5.5, 0.5, 10, 12), *floppy(0.5, 7.5, 8))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder_path = os.path.join(here, "commands")
    os.makedirs(folder_path, exist_ok=True)
    for name in os.listdir(folder_path):
        if name.endswith(".svg"):
            os.remove(os.path.join(folder_path, name))
    for name, text in sorted(ICONS.items()):
        with open(os.path.join(folder_path, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    with open(os.path.join(here, "icons.qrc"), "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/corvane/icons">\n')
        for name in sorted(ICONS):
            f.write(f'    <file alias="{name}.svg">commands/{name}.svg</file>\n')
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
