#!/usr/bin/env python3
"""The OCR set through the plug-in's tool, through the program's batch and through the program's
recognition by OCR, side by side: quality against the set's truth and seconds per page.

    bench/ocr/run.py [--build build/release] [--set ../shared/ocr] [--dpi 300] [--keep DIR]

The plug-in: `vistrel-ocr IN OUT` on every page, its text layer read back by the set's score.py
(pdftotext -raw). The program: a template with one page-sized OCR text area (`text_ocr`) made at
--dpi, applied with `corvane /D IN /T T.tvor /TO /O OUT.txt /P @TEXT`; its text is scored the
same way (white space removed, NFKC; CER order-sensitive, character-bag F1, word-bag F1 on the
Latin pages). Recognition by OCR: `ocr_recognise IN OUT.txt --dpi D` (bench/ocr/ocr_recognise.cpp)
recognises each page as the window's 自動認識 › ページを画像化して認識 does, areas in reading order,
and exports their text; scored the same way. Per file: CER, F1, word F1 and the CPU seconds of
each process (start-up and rendering included), then the means. Goal: the program within 0.02 of the plug-in's mean CER and
word F1. bench/ocr/ocr_bench gives the engine's own time per page beside bare Tesseract.
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def cpu_run(argv, env=None):
    """(CPU seconds of the process and its children, wall seconds, exit status)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode("utf-8", "replace")
    proc.stderr.close()
    if err.strip():
        sys.stderr.write(err)
    return usage.ru_utime + usage.ru_stime, wall, os.waitstatus_to_exitcode(status)


def squeeze(text):
    return "".join(c for c in unicodedata.normalize("NFKC", text) if not c.isspace())


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        diagonal, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (x != y))
    return row[-1]


def bag_f1(got, want):
    if not got and not want:
        return 1.0
    common = sum((collections.Counter(got) & collections.Counter(want)).values())
    if common == 0:
        return 0.0
    precision, recall = common / len(got), common / len(want)
    return 2 * precision * recall / (precision + recall)


def mostly_latin(text):
    letters = [c for c in text if c.isalpha()]
    return bool(letters) and sum(c < "\u0250" for c in letters) > 0.8 * len(letters)


def scores(got, truth):
    """CER, character F1, word F1 (None on pages that are not mostly Latin)."""
    g, t = squeeze(got), squeeze(truth)
    cer = min(1.0, edit_distance(g, t) / max(len(t), 1)) if g else 1.0
    words = None
    if mostly_latin(truth):
        words = bag_f1(unicodedata.normalize("NFKC", got).split(), unicodedata.normalize("NFKC", truth).split())
    return cer, bag_f1(g, t), words


def page_points(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Page size:"):
            parts = line.split()
            return float(parts[2]), float(parts[4])
    raise SystemExit(f"no page size for {pdf}")


def write_template(path, width_pt, height_pt, dpi):
    """One page with one OCR text area over all of it, in display units at dpi."""
    mm_w, mm_h = int(width_pt / 72 * 25.4 + 0.5), int(height_pt / 72 * 25.4 + 0.5)
    w, h = int(mm_w / 25.4 * dpi), int(mm_h / 25.4 * dpi)
    xml = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<template_option file_version="1.1">'
        f'<ext_option text_dpi="{dpi}" language="47"/><ext_color/>'
        '<pages page_count="1">'
        f'<page page_width_mm="{mm_w}" page_height_mm="{mm_h}" page_width="{w}" page_height="{h}" '
        'page_org_rotate="0" page_rotate="0" tate="0" page_offset_x="0" page_offset_y="0"><areas>'
        f'<area id="1" output_order="1" area_type="normal" text_ocr="1" left="0" top="0" right="{w}" bottom="{h}"/>'
        "</areas></page></pages></template_option>\n"
    )
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml)


def mean(values):
    values = [v for v in values if v is not None]
    return sum(values) / len(values) if values else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--set", default=os.path.join(ROOT, "..", "shared", "ocr"))
    ap.add_argument("--dpi", type=int, default=300, help="the template's text_dpi (taken with /TO)")
    ap.add_argument("--keep", help="keep the outputs in this folder")
    ap.add_argument("--only", help="comma-separated file names")
    args = ap.parse_args()

    corvane = os.path.join(args.build, "program", "corvane")
    vistrel = os.path.join(args.build, "tools", "vistrel-ocr", "vistrel-ocr")
    recognise = os.path.join(args.build, "bench", "ocr", "ocr_recognise")
    rows = [l.split("\t") for l in open(os.path.join(args.set, "MANIFEST.tsv"), encoding="utf-8").read().splitlines()[1:]]
    if args.only:
        wanted = set(args.only.split(","))
        rows = [r for r in rows if r[0] in wanted]
    work = args.keep or tempfile.mkdtemp(prefix="ocr-bench-")
    os.makedirs(work, exist_ok=True)
    home = os.path.join(work, "home")
    env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home, LC_ALL="C.UTF-8", OMP_THREAD_LIMIT="1")
    os.makedirs(home, mode=0o700, exist_ok=True)

    table = []
    for row in rows:
        name = row[0]
        pdf = os.path.join(args.set, "pdf", name)
        truth = open(os.path.join(args.set, "truth", name[:-4] + ".txt"), encoding="utf-8").read()
        stem = os.path.join(work, name[:-4])

        plugin_pdf = stem + ".vistrel.pdf"
        p_cpu, _, p_status = cpu_run([vistrel, pdf, plugin_pdf], env)
        layer = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", plugin_pdf, "-"], capture_output=True)
        plugin = scores(layer.stdout.decode("utf-8", "replace") if p_status == 0 else "", truth)

        tvor = stem + ".tvor"
        write_template(tvor, *page_points(pdf), args.dpi)
        text = stem + ".txt"
        b_cpu, _, b_status = cpu_run([corvane, "/D", pdf, "/T", tvor, "/TO", "/O", text, "/P", "@TEXT"], env)
        got = open(text, encoding="utf-8", errors="replace").read() if b_status == 0 and os.path.exists(text) else ""
        batch = scores(got, truth)
        areas_text = stem + ".areas.txt"
        r_cpu, _, r_status = cpu_run([recognise, pdf, areas_text, "--dpi", str(args.dpi)], env)
        got = open(areas_text, encoding="utf-8", errors="replace").read() if r_status == 0 and os.path.exists(areas_text) else ""
        areas = scores(got, truth)
        table.append((name, plugin, p_cpu, batch, b_cpu, areas, r_cpu))

        def cell(s):
            return f"CER {s[0]:.3f} F1 {s[1]:.3f}" + (f" wordF1 {s[2]:.3f}" if s[2] is not None else "")
        print(f"{name}\n  plug-in {cell(plugin)} {p_cpu:.2f} s\n  program {cell(batch)} {b_cpu:.2f} s"
              f"\n  areas   {cell(areas)} {r_cpu:.2f} s", flush=True)

    for label, k, t in (("plug-in", 1, 2), ("program", 3, 4), ("areas", 5, 6)):
        print(f"mean {label}\tCER {mean(r[k][0] for r in table):.3f}\tF1 {mean(r[k][1] for r in table):.3f}"
              f"\twordF1 {mean(r[k][2] for r in table):.3f}\tCPU {mean(r[t] for r in table):.2f} s/page")
    if not args.keep:
        print(f"(outputs in {work})")


if __name__ == "__main__":
    main()
