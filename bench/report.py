#!/usr/bin/env python3
"""Turns one benchmark run into the results table: each benchmark beside its floor, measured in
the same run, with the spread of both, the ratio and its goal.

    bench/report.py OUT-FOLDER [--results bench/RESULTS.md]

OUT-FOLDER holds what scripts/bench.sh leaves there: bench.json (Google Benchmark, every
repetition), startup-<platform>-<round>.json and firststart-<platform>.json (hyperfine),
practice.json (hyperfine: the cards PDF, then the practice sheets), rss-<platform>.txt (peak
resident memory in KiB, one "side value" a line) and
instructions-<platform>.txt (callgrind's instruction count of one start, one "side value" a
line).

A new Google Benchmark row is one more Micro(...) line in MICRO; a new start-up side is a new
name in bench/startup.sh and a row in startup_rows().
"""
import datetime
import glob
import json
import os
import platform
import statistics
import subprocess
import sys
from dataclasses import dataclass
from typing import Optional


@dataclass
class Micro:
    title: str
    benchmark: str                    # Google Benchmark run name
    floor: Optional[str] = None       # the floor's run name
    floor_name: str = ""              # what the floor is, for the table
    goal: Optional[float] = None      # the ratio to stay at or below


ATOMIC_SAVE = "temp file, write, fsync, rename, fsync folder ×2"
SAME_DOCUMENT = "the file read, the same document by QTextCursor, same box"
PICTURE_FLOOR = "the file read, the picture data decoded and painted, same box"

# Google Benchmark rows, in the table's order.
MICRO = [
    Micro("Character file load (loadCharacterFile, 3488 rows)", "BM_CharacterFileLoad",
          "BM_CharacterFileLoad_Floor", "read + iconv"),
    Micro("Notes page read (readRtf, 1 MB page)", "BM_NotesPageRead", "BM_NotesPageRead_Floor",
          "QTextDocument::setHtml", 1.0),
    Micro("Shut-down save (grade selection + progress, atomic)", "BM_ShutdownSave/0",
          "BM_ShutdownSave_Floor/0", ATOMIC_SAVE, 1.1),
    Micro("Shut-down save, 3,500 notes pages in Data/", "BM_ShutdownSave/3500",
          "BM_ShutdownSave_Floor/3500", ATOMIC_SAVE, 1.1),
    Micro("Notes page save (writeFileAtomically, small page)", "BM_NotesPageSave/0"),
    Micro("Notes page save, 3,488 other pages in Data/", "BM_NotesPageSave/3488"),
    Micro("Progress file load (loadProgress)", "BM_ProgressLoad"),
    Micro("Progress file save (saveProgress, atomic)", "BM_ProgressSave"),
    Micro("Grade box click, all eleven checked (Apply급수)", "BM_Apply급수_AllGrades"),
    Micro("Grade box click, 8급 alone (Apply급수)", "BM_Apply급수_OneGrade"),
    Micro("Memorised box click, 8급 listed (완료체크, Count완료)", "BM_완료체크_OneGrade"),
    Micro("Next character, all memorised (Pick글자, 3500 attempts)", "BM_Pick글자_AllMemorised"),
    Micro("Reading search over all rows (readingSearch)", "BM_ReadingSearch"),
    Micro("Stroke search over all rows (strokeSearch)", "BM_StrokeSearch"),
    Micro("Notes page write (writeRtf, 1 MB page)", "BM_NotesPageWrite"),
    *[row for name, title, floor in (
        ("SingleParagraph64K", "64 KiB in one paragraph", SAME_DOCUMENT),
        ("Paragraphs1M", "1 MiB in 10,000 paragraphs", SAME_DOCUMENT),
        ("Paragraphs10M", "10 MiB in 100,000 paragraphs", SAME_DOCUMENT),
        ("List1K", "a list of 1,000 items in three levels", SAME_DOCUMENT),
        ("List10K", "a list of 10,000 items in three levels", SAME_DOCUMENT),
        ("Runs10K", "10,000 runs of two colours in one paragraph", SAME_DOCUMENT),
        ("Runs100K", "100,000 runs of two colours in one paragraph", SAME_DOCUMENT),
        ("Picture500K", "a 500 KiB PNG picture and two lines", PICTURE_FLOOR),
        ("Pictures100", "100 small pictures, each in a line", PICTURE_FLOOR),
        ("Pictures1K", "1,000 small pictures, each in a line", PICTURE_FLOOR),
    ) for row in [Micro(f"Notes page open to first paint, {title} (tarvik-rtf --open)",
                        f"BM_NotesOpen/{name}/manual_time",
                        f"BM_NotesOpen_Floor/{name}/manual_time", floor, 2.0)]],
    *[Micro(f"Notes page open to first paint, {what} (linear: ≤ 12)",
            f"BM_NotesOpen/{big}/manual_time", f"BM_NotesOpen/{small}/manual_time",
            f"the open of {smaller}", 12.0)
      for what, big, small, smaller in (
          ("10 MiB against 1 MiB", "Paragraphs10M", "Paragraphs1M", "the 1 MiB page"),
          ("10,000 list items against 1,000", "List10K", "List1K", "1,000 items"),
          ("100,000 runs against 10,000", "Runs100K", "Runs10K", "10,000 runs"),
          ("1,000 pictures against 100", "Pictures1K", "Pictures100", "100 pictures"))],
]

STARTUP_GOAL = 1.10  # against the window alone, in wall time and in peak memory
PLATFORMS = (("xcb", "Xvfb"), ("offscreen", "offscreen"))


@dataclass
class Figure:
    """A median with its interquartile range, from the values measured."""
    median: float
    low: float
    high: float
    count: int

    @staticmethod
    def of(values):
        values = sorted(values)
        if not values:
            return None
        if len(values) < 2:
            return Figure(values[0], values[0], values[0], 1)
        q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
        return Figure(q2, q1, q3, len(values))


def fmt_time(seconds):
    if seconds < 0:
        return "−" + fmt_time(-seconds)
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds * 1e6:.0f} µs"


def fmt_memory(kib):
    return f"{kib / 1024:.1f} MiB"


def fmt_instructions(count):
    return f"{count / 1e6:.1f} M"


def shown(figure, unit):
    """'median (first quartile–third quartile)', in the unit of the row."""
    if unit == "memory":
        value, bare = fmt_memory, lambda v: f"{v / 1024:.1f}"
    elif unit == "instructions":
        value, bare = fmt_instructions, lambda v: f"{v / 1e6:.1f}"
    else:
        value = fmt_time
        # The quartiles in the median's own unit, without repeating it.
        scale, _ = ((1, "s") if figure.median >= 1 else
                    (1e3, "ms") if figure.median >= 1e-3 else (1e6, "µs"))
        digits = 2 if scale == 1 else 1 if scale == 1e3 else 0
        bare = lambda v: f"{v * scale:.{digits}f}"  # noqa: E731
    if figure.count < 2:
        return value(figure.median)
    return f"{value(figure.median)} ({bare(figure.low)}–{bare(figure.high)})"


@dataclass
class Row:
    title: str
    value: Optional[Figure]
    floor: Optional[Figure] = None
    floor_name: str = ""
    goal: Optional[float] = None
    unit: str = "time"

    @property
    def ratio(self):
        if self.value is None or self.floor is None or not self.floor.median:
            return None
        return self.value.median / self.floor.median

    @property
    def met(self):
        if self.ratio is None or self.goal is None:
            return None
        return self.ratio <= self.goal


def micro_results(path):
    """Per benchmark, the wall time of every repetition, in seconds."""
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    times = {}
    if not os.path.exists(path):
        return times
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        times.setdefault(b["run_name"], []).append(b["real_time"] * scale[b["time_unit"]])
    return times


def startup_times(out, plat):
    """Per side, every run's wall time; per round, the ratio of two sides' medians."""
    times = {}
    rounds = []
    for path in sorted(glob.glob(os.path.join(out, f"startup-{plat}-*.json"))):
        with open(path, encoding="utf-8") as f:
            results = {r["command"]: r["times"] for r in json.load(f)["results"]}
        for side, values in results.items():
            times.setdefault(side, []).extend(values)
        rounds.append({side: statistics.median(values) for side, values in results.items()})
    return times, rounds


def first_start_times(out, plat):
    path = os.path.join(out, f"firststart-{plat}.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return {r["command"]: r["times"] for r in json.load(f)["results"]}


def side_values(out, name):
    """Per side, the values of a "side value" file (peak memory, instructions)."""
    values = {}
    path = os.path.join(out, name)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                side, kib = line.split()
                values.setdefault(side, []).append(int(kib))
    return values


def startup_rows(out, notes):
    rows = []
    for plat, name in PLATFORMS:
        times, rounds = startup_times(out, plat)
        if "program" not in times:
            continue
        program = Figure.of(times["program"])
        for side, floor_name, goal in (("window", "the window alone", STARTUP_GOAL),
                                       ("label", "one label", None)):
            if side not in times:
                continue
            rows.append(Row(f"Start-up to the first character, {name} (wall)", program,
                            Figure.of(times[side]), floor_name, goal))
            ratios = [r["program"] / r[side] for r in rounds if side in r and r[side]]
            notes.append(f"Start-up, {name}, against {floor_name}: {len(times[side])} runs a "
                         f"side in {len(rounds)} rounds of rotating order; ratio per round "
                         f"{min(ratios):.2f} to {max(ratios):.2f}.")
            # The same start counted in instructions, beside it.
            counts = side_values(out, f"instructions-{plat}.txt")
            if "program" in counts and side in counts:
                rows.append(Row(f"Start-up to the first character, {name} (instructions)",
                                Figure.of(counts["program"]), Figure.of(counts[side]),
                                floor_name, goal, unit="instructions"))
                if side == "window":
                    notes.append(f"Start-up instructions, {name}: callgrind's count of "
                                 f"{len(counts['program'])} starts a side.")
    for plat, name in PLATFORMS:
        rss = side_values(out, f"rss-{plat}.txt")
        if "program" not in rss:
            continue
        for side, floor_name, goal in (("window", "the window alone", STARTUP_GOAL),
                                       ("label", "one label", None)):
            if side in rss:
                rows.append(Row(f"Start-up peak memory, {name} (max RSS)",
                                Figure.of(rss["program"]), Figure.of(rss[side]), floor_name,
                                goal, unit="memory"))
        notes.append(f"Peak memory, {name}: {len(rss['program'])} runs a side.")
    for plat, name in PLATFORMS:
        first = first_start_times(out, plat)
        if "program-warm" not in first:
            continue
        for case, title in (("cold", "empty font cache of the user"),
                            ("nocache", "no font cache at all")):
            if f"program-{case}" not in first:
                continue
            rows.append(Row(f"First start, {title}, {name} (wall)",
                            Figure.of(first[f"program-{case}"]), Figure.of(first["program-warm"]),
                            "warm start"))
            if f"window-{case}" in first and "window-warm" in first:
                program_extra = (statistics.median(first[f"program-{case}"]) -
                                 statistics.median(first["program-warm"]))
                window_extra = (statistics.median(first[f"window-{case}"]) -
                                statistics.median(first["window-warm"]))
                sign = lambda t: ("+" if t >= 0 else "") + fmt_time(t)  # noqa: E731
                notes.append(f"First start, {title}, {name}: against a warm start, "
                             f"{sign(program_extra)} for the program and "
                             f"{sign(window_extra)} for the window alone "
                             f"({len(first[f'program-{case}'])} runs each).")
    return rows


def micro_rows(out, notes):
    times = micro_results(os.path.join(out, "bench.json"))
    rows = []
    for m in MICRO:
        if m.benchmark not in times:
            continue
        floor = Figure.of(times[m.floor]) if m.floor in times else None
        rows.append(Row(m.title, Figure.of(times[m.benchmark]), floor,
                        m.floor_name if floor else "", m.goal if floor else None))
    if rows:
        reps = max(r.value.count for r in rows)
        notes.append(f"Google Benchmark rows: median wall time of {reps} repetitions (all "
                     "benchmarks' repetitions randomly interleaved), with the first and third "
                     "quartile; a ratio divides two medians of the same run.")
    return rows


PRACTICE_GOAL = 3.0


def practice_rows(out, notes):
    """The writing-practice sheets of the full deck against its cards PDF (bench/practice.sh:
    hyperfine, the cards command first)."""
    path = os.path.join(out, "practice.json")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        results = json.load(f)["results"]
    if len(results) != 2:
        return []
    cards, practice = (r["times"] for r in results)
    notes.append(f"Writing-practice sheets: hyperfine, {len(practice)} runs a side (all of one "
                 "side, then the other), the shipped character and stroke-order files.")
    return [Row("Writing-practice sheets, full deck (tarvik-cards practice)",
                Figure.of(practice), Figure.of(cards), "the cards PDF of the full deck",
                PRACTICE_GOAL)]


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    mem_kib = 0
    with open("/proc/meminfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                mem_kib = int(line.split()[1])
    try:
        qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"],
                            capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        qt = ""
    return {
        "nproc": os.cpu_count(),
        "cpu": cpu,
        "memory": f"{mem_kib / 1024 / 1024:.1f} GiB",
        "kernel": platform.release(),
        "qt": qt or "unknown",
        "load": " ".join(f"{x:.2f}" for x in os.getloadavg()),
    }


def table(rows):
    lines = ["| benchmark | median (IQR) | floor: median (IQR) | ratio | goal | met? |",
             "| --- | ---: | ---: | ---: | ---: | :---: |"]
    for r in rows:
        value = shown(r.value, r.unit) if r.value else "—"
        floor = f"{shown(r.floor, r.unit)} {r.floor_name}" if r.floor else "—"
        ratio = f"{r.ratio:.2f}" if r.ratio is not None else "—"
        goal = f"≤ {r.goal:.2f}" if r.goal is not None else "—"
        met = "—" if r.met is None else ("yes" if r.met else "**no**")
        lines.append(f"| {r.title} | {value} | {floor} | {ratio} | {goal} | {met} |")
    return "\n".join(lines)


def main():
    out = sys.argv[1]
    results_path = None
    if "--results" in sys.argv:
        results_path = sys.argv[sys.argv.index("--results") + 1]

    notes = []
    rows = startup_rows(out, notes) + micro_rows(out, notes) + practice_rows(out, notes)

    path = os.path.join(out, "character-file.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            char_file = f.read().strip()
        if char_file:
            notes.append(f"Character file: the {char_file} one.")

    m = machine()
    text = table(rows)
    print(text)
    print()
    for n in notes:
        print(n)
    print(f"Machine: {m['nproc']} cores, {m['cpu']}, {m['memory']}; load average at the end "
          f"{m['load']}.")

    if results_path:
        now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        with open(results_path, "w", encoding="utf-8") as f:
            f.write("# Benchmark results\n\n")
            f.write("The latest run of `scripts/bench.sh`, each benchmark beside its floor, "
                    "both measured in the same run: the median with the first and third "
                    "quartile of the runs in brackets.\n\n")
            f.write(text + "\n\n")
            for n in notes:
                f.write(f"- {n}\n")
            f.write("\n## Machine\n\n")
            f.write(f"- `nproc`: {m['nproc']}\n")
            f.write(f"- CPU: {m['cpu']}\n")
            f.write(f"- Memory: {m['memory']}\n")
            f.write(f"- Kernel: {m['kernel']}; Qt {m['qt']}\n")
            f.write(f"- Load average when the run ended: {m['load']} (other builds and fuzzing "
                    "share the machine, so single figures are noisy; the ratios compare sides "
                    "measured side by side)\n")
            f.write(f"- Run: {now}\n")


if __name__ == "__main__":
    main()
