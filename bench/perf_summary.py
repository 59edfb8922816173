#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where a benchmark's CPU went, from `perf script -F pid,tid,comm,ip,sym,dso`
of a `perf record --call-graph dwarf` run: the shares of its threads, of the
libraries it ran in (self time), of the functions that ran most (self), and of
the program's own paths (with what they called). Only the process with the
most samples counts: the stream's writer is a child of its own.

  perf script -i perf.data -F pid,tid,comm,ip,sym,dso | bench/perf_summary.py
"""
import collections
import re
import sys

# What a library's self time stands for.
GROUPS = [
    ("kernel", re.compile(r"kernel\.kallsyms|\[vdso\]")),
    ("Qt Gui (painting, fonts, the backing store)", re.compile(r"libQt6Gui")),
    ("Qt Widgets", re.compile(r"libQt6Widgets")),
    ("Qt Core (events, timers, strings)", re.compile(r"libQt6Core")),
    ("Qt xcb platform, xcb, X11", re.compile(r"libQt6XcbQpa|libxcb|libX11")),
    ("libc, libstdc++, the loader", re.compile(r"libc\.so|libstdc\+\+|ld-linux|libm\.so")),
    ("glib (the event loop's poll)", re.compile(r"libglib")),
    ("fonts (freetype, harfbuzz, fontconfig)", re.compile(r"freetype|harfbuzz|fontconfig")),
]

# Paths worth reading inclusively: a sample counts once for each that is on its stack.
PATHS = [
    ("the terminal view's paint (TerminalView::paintEvent)", r"velko::TerminalView::paintEvent"),
    ("  glyphs drawn (QPainter::drawGlyphRun)", r"QPainter::drawGlyphRun"),
    ("  glyphs blended (QRasterPaintEngine::alphaPenBlt)", r"QRasterPaintEngine::alphaPenBlt"),
    ("  rectangles filled (QPainter::fillRect)", r"QPainter::fillRect"),
    ("the window's update: paint and flush", r"QWidgetRepaintManager::paintAndFlush"),
    ("  the backing store begun (QBackingStore::beginPaint)", r"QBackingStore::beginPaint"),
    ("  the backing store flushed (QBackingStore::flush)", r"QBackingStore::flush"),
    ("the receive tick (PollReceive)", r"velko::PollReceive"),
    ("  the text handed to the view (TerminalView::ShowText)", r"velko::TerminalView::ShowText"),
    ("the reader thread (PortReader::run)", r"velko::PortReader::run"),
    ("timers fired (QTimerInfoList::activateTimers)", r"QTimerInfoList::activateTimers"),
    ("waits in poll (the kernel's poll)", r"do_sys_poll"),
    ("futex (thread hand-overs)", r"do_futex"),
    ("scheduler (context switches)", r"__schedule"),
    ("page faults", r"exc_page_fault"),
    ("X connection writes (writev)", r"do_writev|__GI___writev"),
]

SAMPLE_HEAD = re.compile(r"^\s*(\S.*?)\s+(\d+)/(\d+)\s*$")
FRAME = re.compile(r"^\s+[0-9a-f]+\s+(.*?)\s+\((.*)\)\s*$")


def read_samples(lines):
    sample = None
    for line in lines:
        if not line.strip():
            if sample:
                yield sample
            sample = None
            continue
        head = SAMPLE_HEAD.match(line)
        if head and not line.startswith("\t"):
            if sample:
                yield sample
            sample = {"comm": head.group(1), "pid": int(head.group(2)),
                      "tid": int(head.group(3)), "frames": []}
            continue
        frame = FRAME.match(line)
        if frame and sample is not None:
            sample["frames"].append((frame.group(1), frame.group(2)))
    if sample:
        yield sample


LIBC_INLINED = re.compile(r"^_*(GI_|pthread|libc_|mem|str|poll|read|write|clock|futex|lll_)")


def leaf_dso(frames):
    """The library the sample ran in. perf names no library for an inlined frame: libc's
    own (its __GI_ and pthread internals, the mem and str functions) are libc's, others
    are in the library of the frame they were inlined into."""
    sym, dso = frames[0]
    if dso != "inlined":
        return dso
    if LIBC_INLINED.match(sym):
        return "libc.so.6"
    return next((d for _, d in frames if d != "inlined"), dso)


def group_of(dso):
    if dso.rsplit("/", 1)[-1].endswith("_bench"):
        return "Velko's own code (and the benchmark's)"
    for name, pattern in GROUPS:
        if pattern.search(dso):
            return name
    return "other: " + dso.rsplit("/", 1)[-1]


def main():
    samples = [s for s in read_samples(sys.stdin) if s["frames"]]
    if not samples:
        sys.exit("no samples: was perf script given -F pid,tid,comm,ip,sym,dso?")
    pid = collections.Counter(s["pid"] for s in samples).most_common(1)[0][0]
    mine = [s for s in samples if s["pid"] == pid]
    n = len(mine)

    def pct(k):
        return f"{100.0 * k / n:5.1f} %"

    print(f"{n} samples of process {pid} ({len(samples) - n} of others left out)")
    print("\nthreads:")
    for comm, k in collections.Counter(s["comm"] for s in mine).most_common():
        print(f"  {pct(k)}  {comm}")
    print("\nself time by library:")
    for name, k in collections.Counter(group_of(leaf_dso(s["frames"])) for s in mine).most_common():
        print(f"  {pct(k)}  {name}")
    print("\nself time by function (top 25):")
    for (sym, dso), k in collections.Counter(
            (s["frames"][0][0], leaf_dso(s["frames"]).rsplit("/", 1)[-1]) for s in mine
    ).most_common(25):
        print(f"  {pct(k)}  {sym}  [{dso}]")
    print("\ncode without a symbol (a library's own internals), by the nearest named caller:")
    for (dso, caller), k in collections.Counter(
            (leaf_dso(s["frames"]).rsplit("/", 1)[-1],
             next((sym for sym, _ in s["frames"] if sym != "[unknown]"), "?"))
            for s in mine if s["frames"][0][0] == "[unknown]").most_common(10):
        print(f"  {pct(k)}  {caller}  [{dso}]")
    print("\nthe program's paths, with what they called:")
    for name, pattern in PATHS:
        rx = re.compile(pattern)
        k = sum(1 for s in mine if any(rx.search(sym) for sym, _ in s["frames"]))
        print(f"  {pct(k)}  {name}")
    print("\nkernel self time by thread:")
    kernel = [s for s in mine if "kernel" in s["frames"][0][1]]
    for comm, k in collections.Counter(s["comm"] for s in kernel).most_common():
        print(f"  {pct(k)}  {comm}")


if __name__ == "__main__":
    main()
