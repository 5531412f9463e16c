#!/usr/bin/env python3
"""The batch text export beside pdftotext -layout: wall time and peak memory per file.

    bench/batch/run.py [--corvane build/release/program/corvane] [--corpus ../shared/corpus]
                       [--long 10,100,350,1000] [--stress] [--only NAME,...] [--format @TEXT]

Default: every file of the corpus manifest through `corvane /D f.pdf /O f.txt /P @TEXT` and
`pdftotext -layout f.pdf -`, one after the other, with per-file lines (seconds and peak resident
MB of both, and the ratio), then the totals: the wall-time ratio over the files both read, the
two largest files' times and the highest peak memory.
--long: a corpus book repeated with qpdf into documents of the given page counts, to see that
memory stays flat as the page count grows.
--stress: generated pages that load single passes (bench/batch/stress_pdfs.py).
--keep DIR: every output stays in DIR (diff -r two such folders to see that a change of speed
changed nothing the batch writes).
--no-pictures: the batch with picture areas off (its settings' create_imagearea 0), to see what
the export costs beside its picture files, which pdftotext does not write.
Goals: the batch within 3 times pdftotext -layout over the corpus, the 117- and 101-page files
under 5 s each, peak memory under 150 MB whatever the page count.
Run it on a quiet machine; it runs one process at a time.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def measure(argv, env=None, timeout=1800, stderr=None):
    """(seconds, peak resident MB, exit status, CPU seconds) of one process; its standard error
    goes to the file stderr, else nowhere."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, stdout=null, stderr=stderr or null, stdin=subprocess.DEVNULL, env=env)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > deadline:
                proc.kill()
                pid, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.005)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss / 1024.0, proc.returncode, usage.ru_utime + usage.ru_stime


def manifest_rows(corpus):
    lines = open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8").read().splitlines()
    head = lines[0].split("\t")
    for line in lines[1:]:
        cols = dict(zip(head, line.split("\t")))
        user = ""
        for part in cols.get("password", "-").split(";"):
            if part.startswith("user="):
                user = part[5:]
        if user == "(empty)":
            user = ""
        pages = cols.get("pages", "")
        yield cols["file"], int(pages) if pages.isdigit() else 0, user


class Runner:
    def __init__(self, corvane, fmt, work, keep="", pictures=True):
        self.corvane = corvane
        self.fmt = fmt
        self.work = work
        self.keep = keep
        # A private settings folder and lock: the run neither reads nor changes the user's.
        self.env = dict(os.environ, XDG_CONFIG_HOME=work, XDG_RUNTIME_DIR=work)
        if not pictures:
            os.makedirs(os.path.join(work, "Quorrel"), exist_ok=True)
            with open(os.path.join(work, "Quorrel", "Corvane.ini"), "w", encoding="utf-8") as settings:
                settings.write("[%General]\ncreate_imagearea=0\n")

    def ours(self, pdf, password=""):
        folder = self.keep or self.work
        stem = os.path.splitext(os.path.basename(pdf))[0] if self.keep else "out"
        out = os.path.join(folder, stem + (".txt" if self.fmt == "@TEXT" else ".html"))
        argv = [self.corvane, "/D", pdf, "/O", out, "/P", self.fmt]
        if password:
            argv += ["/PASSWORD", password]
        result = measure(argv, self.env)
        if self.keep:
            return result
        for leftover in (out, out[:-4] + "_csv", out[:-4] + "_image", out[:-5] + "_csv", out[:-5] + "_image"):
            if os.path.isdir(leftover):
                shutil.rmtree(leftover, ignore_errors=True)
            elif os.path.exists(leftover):
                os.remove(leftover)
        return result

    @staticmethod
    def pdftotext(pdf, password=""):
        argv = ["pdftotext", "-layout", "-enc", "UTF-8"] + (["-upw", password] if password else []) + [pdf, "-"]
        return measure(argv)


def line(name, pages, ours, ref):
    ratio = ours[0] / ref[0] if ref[0] > 0 else float("inf")
    print("%-36s %4s  ours %7.2fs (cpu %6.2fs) %6.1fMB exit %-3d  pdftotext %6.2fs (cpu %5.2fs) %5.1fMB  ratio %6.1f" %
          (name[:36], pages, ours[0], ours[3], ours[1], ours[2], ref[0], ref[3], ref[1], ratio), flush=True)


def run_corpus(runner, corpus, only):
    total_ours = total_ref = cpu_ours = cpu_ref = 0.0
    peak = 0.0
    largest = []
    for name, pages, password in manifest_rows(corpus):
        if only and name not in only:
            continue
        pdf = os.path.join(corpus, "pdf", name)
        ref = runner.pdftotext(pdf, password)
        ours = runner.ours(pdf, password)
        line(name, pages, ours, ref)
        peak = max(peak, ours[1])
        if ref[2] == 0 and ours[2] in (0, 4):
            total_ours += ours[0]
            total_ref += ref[0]
            cpu_ours += ours[3]
            cpu_ref += ref[3]
        if pages >= 100:
            largest.append((name, pages, ours[0], ref[0]))
    print()
    print("corpus: ours %.1fs, pdftotext -layout %.1fs, ratio %.2f (goal 3)" %
          (total_ours, total_ref, total_ours / max(total_ref, 1e-9)))
    print("        cpu: ours %.1fs, pdftotext -layout %.1fs, ratio %.2f" % (cpu_ours, cpu_ref, cpu_ours / max(cpu_ref, 1e-9)))
    for name, pages, ours, ref in largest:
        print("  %s (%d pages): ours %.2fs, pdftotext %.2fs (goal 5 s)" % (name, pages, ours, ref))
    print("  highest peak memory: %.1f MB (goal 150 MB)" % peak)


def run_long(runner, corpus, counts, book):
    source = os.path.join(corpus, "pdf", book)
    pages = int(subprocess.run(["qpdf", "--show-npages", source], capture_output=True, text=True).stdout.strip())
    print("%s: %d pages, repeated" % (book, pages))
    for count in counts:
        target = os.path.join(runner.work, "long-%d.pdf" % count)
        page_ranges = []
        left = count
        while left > 0:
            take = min(left, pages)
            page_ranges += [source, "1-%d" % take]
            left -= take
        subprocess.run(["qpdf", "--empty", "--pages"] + page_ranges + ["--", target], check=True)
        ref = runner.pdftotext(target)
        ours = runner.ours(target)
        line("long %d pages" % count, count, ours, ref)
        os.remove(target)


def run_stress(runner):
    folder = os.path.join(runner.work, "stress")
    subprocess.run([sys.executable, os.path.join(HERE, "stress_pdfs.py"), folder], check=True)
    for name in sorted(os.listdir(folder)):
        pdf = os.path.join(folder, name)
        ref = runner.pdftotext(pdf)
        ours = runner.ours(pdf)
        line(name, 1, ours, ref)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corvane", default=os.path.join(ROOT, "build/release/program/corvane"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "../shared/corpus"))
    parser.add_argument("--format", default="@TEXT", choices=["@TEXT", "@HTML"])
    parser.add_argument("--only", default="", help="comma-separated corpus file names")
    parser.add_argument("--long", default="", help="comma-separated page counts, e.g. 10,100,350,1000")
    parser.add_argument("--book", default="ja-jlshort-book.pdf", help="the corpus file --long repeats")
    parser.add_argument("--stress", action="store_true")
    parser.add_argument("--no-corpus", action="store_true")
    parser.add_argument("--keep", default="", help="a folder that keeps every output, to compare two builds")
    parser.add_argument("--no-pictures", action="store_true", help="picture areas off")
    args = parser.parse_args()
    if not os.access(args.corvane, os.X_OK):
        sys.exit("no program at %s (cmake --preset release && cmake --build --preset release)" % args.corvane)
    work = tempfile.mkdtemp(prefix="corvane-bench-")
    try:
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
        runner = Runner(args.corvane, args.format, work, os.path.abspath(args.keep) if args.keep else "",
                        not args.no_pictures)
        if args.no_pictures:
            print("picture areas off")
        if not args.no_corpus:
            run_corpus(runner, args.corpus, set(filter(None, args.only.split(","))))
        if args.long:
            print()
            run_long(runner, args.corpus, [int(n) for n in args.long.split(",")], args.book)
        if args.stress:
            print()
            run_stress(runner)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
