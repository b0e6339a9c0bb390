#!/usr/bin/env python3
"""Turns one benchmark run into the results table: each benchmark beside its floor, measured in
the same run, with the ratio and its goal.

    bench/report.py OUT-FOLDER [--results bench/RESULTS.md]

OUT-FOLDER holds bench.json (Google Benchmark, aggregates), startup-<platform>-<round>.json
(hyperfine) and rss-<platform>.txt (peak resident memory in KiB, one "side value" a line), as
scripts/bench.sh leaves them.
"""
import datetime
import glob
import json
import os
import platform
import statistics
import subprocess
import sys

# Google Benchmark names: (row title, benchmark, floor benchmark or None, goal or None).
MICRO = [
    ("Character file load (loadCharacterFile, 3488 rows)", "BM_CharacterFileLoad",
     "BM_CharacterFileLoad_Floor", 1.5),
    ("Notes page read (readRtf, 1 MB page)", "BM_NotesPageRead", "BM_NotesPageRead_Floor", 1.0),
    ("Shut-down save (grade selection + progress, atomic)", "BM_ShutdownSave",
     "BM_ShutdownSave_Floor", 1.2),
    ("Progress file load (loadProgress)", "BM_ProgressLoad", None, None),
    ("Progress file save (saveProgress, atomic)", "BM_ProgressSave", None, None),
    ("Grade box click, all eleven checked (Apply급수)", "BM_Apply급수_AllGrades", None, None),
    ("Grade box click, 8급 alone (Apply급수)", "BM_Apply급수_OneGrade", None, None),
    ("Memorised box click, 8급 listed (완료체크, Count완료)", "BM_완료체크_OneGrade", None, None),
    ("Next character, all memorised (Pick글자, 3500 attempts)", "BM_Pick글자_AllMemorised",
     None, None),
    ("Reading search over all rows (readingSearch)", "BM_ReadingSearch", None, None),
    ("Stroke search over all rows (strokeSearch)", "BM_StrokeSearch", None, None),
    ("Notes page write (writeRtf, 1 MB page)", "BM_NotesPageWrite", None, None),
    ("Notes page open to first paint, 64 KiB in one paragraph (Open메뉴얼)",
     "BM_NotesOpen/SingleParagraph64K/manual_time",
     "BM_NotesOpen_Floor/SingleParagraph64K/manual_time", 2.0),
    ("Notes page open to first paint, 1 MiB in 10,000 paragraphs (Open메뉴얼)",
     "BM_NotesOpen/Paragraphs1M/manual_time", "BM_NotesOpen_Floor/Paragraphs1M/manual_time", 2.0),
    ("Notes page open to first paint, 10 MiB in 100,000 paragraphs (Open메뉴얼)",
     "BM_NotesOpen/Paragraphs10M/manual_time", "BM_NotesOpen_Floor/Paragraphs10M/manual_time",
     2.0),
    ("Notes page open to first paint, 10 MiB against 1 MiB (linear: ≤ 12)",
     "BM_NotesOpen/Paragraphs10M/manual_time", "BM_NotesOpen/Paragraphs1M/manual_time", 12.0),
    ("Notes page open to first paint, a 500 KiB PNG picture and two lines (Open메뉴얼)",
     "BM_NotesOpen/Picture500K/manual_time", "BM_NotesOpen_Floor/Picture500K/manual_time", 2.0),
]

FLOOR_NAMES = {
    "BM_CharacterFileLoad_Floor": "readFile + decodeCp949",
    "BM_NotesPageRead_Floor": "QTextDocument::setHtml",
    "BM_ShutdownSave_Floor": "open/write/fsync/close ×2",
    "BM_NotesOpen_Floor/SingleParagraph64K/manual_time": "QTextEdit::setPlainText, same box",
    "BM_NotesOpen_Floor/Paragraphs1M/manual_time": "QTextEdit::setPlainText, same box",
    "BM_NotesOpen_Floor/Paragraphs10M/manual_time": "QTextEdit::setPlainText, same box",
    "BM_NotesOpen/Paragraphs1M/manual_time": "the 1 MiB page's open",
    "BM_NotesOpen_Floor/Picture500K/manual_time": "QTextEdit::setPlainText of the two lines",
}

STARTUP_GOAL = 1.15
RSS_GOAL = 1.3


def fmt_time(seconds):
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds * 1e6:.0f} µs"


def micro_medians(path):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    medians = {}
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
            medians[b["run_name"]] = b["real_time"] * scale[b["time_unit"]]
    return medians, data.get("context", {})


def startup_times(out, plat):
    times = {"program": [], "floor": []}
    round_ratios = []
    for path in sorted(glob.glob(os.path.join(out, f"startup-{plat}-*.json"))):
        with open(path, encoding="utf-8") as f:
            results = {r["command"]: r["times"] for r in json.load(f)["results"]}
        for side in times:
            times[side].extend(results[side])
        round_ratios.append(statistics.median(results["program"]) /
                            statistics.median(results["floor"]))
    return times, round_ratios


def rss_values(out, plat):
    values = {"program": [], "floor": []}
    path = os.path.join(out, f"rss-{plat}.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                side, kib = line.split()
                values[side].append(int(kib))
    return values


def row(title, time, floor, floor_name, goal):
    ratio = time / floor if (time is not None and floor) else None
    return {
        "title": title,
        "time": time,
        "floor": floor,
        "floor_name": floor_name,
        "ratio": ratio,
        "goal": goal,
        "met": None if (ratio is None or goal is None) else ratio <= goal,
    }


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
    lines = ["| benchmark | time | floor | ratio | goal | met? |",
             "| --- | ---: | ---: | ---: | ---: | :---: |"]
    for r in rows:
        unit = r.get("unit", "time")
        show = (lambda v: f"{v / 1024:.1f} MiB") if unit == "memory" else fmt_time
        time = show(r["time"]) if r["time"] is not None else "—"
        floor = f"{show(r['floor'])} ({r['floor_name']})" if r["floor"] else "—"
        ratio = f"{r['ratio']:.2f}" if r["ratio"] is not None else "—"
        goal = f"≤ {r['goal']:.2f}" if r["goal"] is not None else "—"
        met = "—" if r["met"] is None else ("yes" if r["met"] else "**no**")
        lines.append(f"| {r['title']} | {time} | {floor} | {ratio} | {goal} | {met} |")
    return "\n".join(lines)


def main():
    out = sys.argv[1]
    results_path = None
    if "--results" in sys.argv:
        results_path = sys.argv[sys.argv.index("--results") + 1]

    rows = []
    notes = []
    for plat, name in (("xcb", "Xvfb"), ("offscreen", "offscreen")):
        times, ratios = startup_times(out, plat)
        if times["program"] and times["floor"]:
            r = row(f"Start-up to the first character, {name} (wall)",
                    statistics.median(times["program"]), statistics.median(times["floor"]),
                    "one label", STARTUP_GOAL)
            rows.append(r)
            notes.append(f"Start-up, {name}: {len(times['program'])} runs a side in "
                         f"{len(ratios)} alternating rounds; ratio per round "
                         f"{min(ratios):.2f} to {max(ratios):.2f}.")
    for plat, name in (("xcb", "Xvfb"), ("offscreen", "offscreen")):
        rss = rss_values(out, plat)
        if rss["program"] and rss["floor"]:
            r = row(f"Start-up peak memory, {name} (max RSS)", statistics.median(rss["program"]),
                    statistics.median(rss["floor"]), "one label", RSS_GOAL)
            r["unit"] = "memory"
            rows.append(r)
            notes.append(f"Peak memory, {name}: median of {len(rss['program'])} runs a side.")

    medians, _ = micro_medians(os.path.join(out, "bench.json"))
    for title, name, floor, goal in MICRO:
        if name not in medians:
            continue
        floor_time = medians.get(floor) if floor else None
        rows.append(row(title, medians[name], floor_time, FLOOR_NAMES.get(floor, ""),
                        goal if floor_time else None))
    notes.append("Google Benchmark rows: median wall time of the repetitions, repetitions of all "
                 "benchmarks randomly interleaved; a ratio divides two medians of the same run.")

    char_file = ""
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
            f.write("The latest run of `scripts/bench.sh`, each benchmark beside the floor that "
                    "the toolkit and the disk set, both measured in the same run.\n\n")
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
