#!/usr/bin/env python3
"""Times `quillmark-cli compute` on a long record against a plain `sqlite3`
write of the rows it stores.

    bench/compute_bench.py CLI [--periods 780] [--runs 9] [--against OTHER_CLI] [--keep DIR]

The record is the one of bench_record.cpp: 780 fourteen-day pay periods
(30 years) from 01/07/1990, a pay date lag of 5 days, A 1000 and B 1500 to
1506 in turn, the interest stopped 30 days after the last period; the shipped
rate table (`init`).

Each run works on a fresh copy of one database made by `init` (the copy is not
timed) and is timed as a whole process: its CPU time (user + system, from the
operating system's account of the finished process) and its wall time. The
runs of the commands compared take turns (A B A B ...), and each figure is the
median of the runs; the ratio is the median of the ratios of each turn, so
that it holds when the machine's speed drifts.

The baseline is the `sqlite3` program (the command-line shell of SQLite)
reading a script that inserts, in one transaction, every row the computation
stored: its [Back Pay], [Report] and [Computation Log] rows, as they were
stored, into the same fresh copy. Its own start is part of its time, as the
program's is of the computation's.

`recalc` of the stored record and the start of the program (`--version`)
are timed the same way. With --against, the same runs are made with another
build (say, one of an earlier commit in a folder of its own), with the ratios
of this build to that one; the rows the two builds stored must agree value
for value (except the log's time, user and version), or the run ends with
status 1.
"""

import argparse
import datetime
import json
import os
import resource
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

import settlement_bench  # beside this file: the stored rows and their script

FIRST = datetime.date(1990, 1, 7)


def mdy(d):
    return d.strftime("%m/%d/%Y")


def write_case(path, periods):
    case = {
        "ssn": "123-45-6789", "first": "Pat", "last": "Long", "agency": "Agency",
        "daysPerPayPeriod": "14", "payDateLag": "5",
        "firstPeriodStart": mdy(FIRST),
        "lastPeriodStart": mdy(FIRST + datetime.timedelta(days=14 * (periods - 1))),
        "interestStopDate": mdy(FIRST + datetime.timedelta(days=14 * periods + 30)),
        "periods": [{"A": "1000", "B": str(1500 + i % 7)} for i in range(periods)],
    }
    with open(path, "w") as f:
        json.dump(case, f)


def run_timed(args, stdin=None):
    """Runs a command to its end; returns its wall seconds and its output."""
    with open(stdin or os.devnull, "rb") as inp:
        start = time.perf_counter()
        p = subprocess.run(args, stdin=inp, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.stderr.write(p.stdout.decode() + p.stderr.decode())
        sys.exit("%s ended with status %d" % (" ".join(args), p.returncode))
    return wall, p.stdout


class Timer:
    """CPU time of the children run since the last call (RUSAGE_CHILDREN)."""

    def __init__(self):
        self.last = self.now()

    @staticmethod
    def now():
        r = resource.getrusage(resource.RUSAGE_CHILDREN)
        return r.ru_utime + r.ru_stime

    def lap(self):
        n = self.now()
        d, self.last = n - self.last, n
        return d


def timed(args, timer, stdin=None):
    timer.lap()
    wall, out = run_timed(args, stdin)
    return {"cpu": timer.lap(), "wall": wall, "out": out}


def stored_rows(db):
    """The stored rows, less the history's time, user and version."""
    out = {}
    for table, names, _, rows in settlement_bench.record_rows(db):
        cols = [c.strip("[]") for c in names.split(",")]
        keep = [i for i, c in enumerate(cols) if c not in ("Logged At", "OS User", "Program Version")]
        out[table] = [tuple(r[i] for i in keep) for r in rows]
    return out


def fresh(template, path):
    settlement_bench.remove_db(path)
    shutil.copyfile(template, path)


def median(xs):
    return statistics.median(xs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--periods", type=int, default=780)
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--against", help="another build's quillmark-cli to compare with")
    ap.add_argument("--keep", help="work in this folder and keep its files")
    a = ap.parse_args()
    sqlite = shutil.which("sqlite3")
    if not sqlite:
        sys.exit("the sqlite3 program is needed (Debian package sqlite3)")

    work = a.keep or tempfile.mkdtemp(prefix="compute-bench-")
    os.makedirs(work, exist_ok=True)
    case = os.path.join(work, "case.json")
    write_case(case, a.periods)
    clis = {"this": a.cli}
    if a.against:
        clis["other"] = a.against
    templates = {}
    for tag, cli in clis.items():
        t = os.path.join(work, tag + "-template.mdb")
        if os.path.exists(t):
            os.remove(t)
        subprocess.run([cli, "--db", t, "init"], check=True, stdout=subprocess.DEVNULL)
        # Opened once, as every later run finds it (journal mode set).
        subprocess.run([cli, "--db", t, "rates", "list"], check=True, stdout=subprocess.DEVNULL)
        templates[tag] = t

    # What each build stores, and the baseline's script from this build's rows.
    stored = {}
    for tag, cli in clis.items():
        db = os.path.join(work, tag + "-stored.mdb")
        fresh(templates[tag], db)
        subprocess.run([cli, "--db", db, "compute", case], check=True, stdout=subprocess.DEVNULL)
        stored[tag] = db
    tables = settlement_bench.record_rows(stored["this"])
    n_rows = sum(len(t[3]) for t in tables)
    script = settlement_bench.baseline_script(work, stored["this"], tables)
    if a.against and stored_rows(stored["this"]) != stored_rows(stored["other"]):
        sys.exit("the two builds stored different rows")

    timer = Timer()
    runs = {k: [] for k in ("sqlite3", "this compute", "this recalc", "this start",
                            "other compute", "other recalc", "other start")}
    db = os.path.join(work, "run.mdb")
    for _ in range(a.runs):
        fresh(templates["this"], db)
        runs["sqlite3"].append(timed([sqlite, db], timer, stdin=script))
        for tag, cli in clis.items():
            fresh(templates[tag], db)
            runs[tag + " compute"].append(timed([cli, "--db", db, "compute", case], timer))
            runs[tag + " recalc"].append(timed([cli, "--db", db, "recalc", "123-45-6789", "A"], timer))
            runs[tag + " start"].append(timed([cli, "--version"], timer))

    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("%d periods, %d rows stored; %d runs each, medians (load average %s)" % (a.periods, n_rows, a.runs, load))
    for k, v in runs.items():
        if v:
            print("  %-14s cpu %7.1f ms  wall %7.1f ms" % (k, median([r["cpu"] for r in v]) * 1e3,
                                                        median([r["wall"] for r in v]) * 1e3))

    def ratio(x, y, what="cpu"):
        return median([p[what] / q[what] for p, q in zip(runs[x], runs[y]) if q[what] > 0])

    print("compute / sqlite3 write of its rows: cpu %.2f, wall %.2f"
          % (ratio("this compute", "sqlite3"), ratio("this compute", "sqlite3", "wall")))
    if a.against:
        print("other compute / sqlite3: cpu %.2f, wall %.2f"
              % (ratio("other compute", "sqlite3"), ratio("other compute", "sqlite3", "wall")))
        for k in ("compute", "recalc", "start"):
            print("this / other %-8s cpu %.3f, wall %.3f"
                  % (k, ratio("this " + k, "other " + k), ratio("this " + k, "other " + k, "wall")))
        print("stored rows identical ([Back Pay], [Report], [Computation Log] but its time, user, version)")


if __name__ == "__main__":
    main()
