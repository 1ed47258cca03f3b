#!/usr/bin/env python3
"""How the program grows with the size of an office's database.

    bench/scale_bench.py BUILD_DIR [--sizes 1000,10000,50000] [--periods 100]
                         [--cache DIR] [--skip exit,report] [--repeat 3]

Builds (once, then reused from the cache folder) databases of 1,000, 10,000
and 50,000 records of 100 pay periods each, and times at each size:

    search-name, search-ssn  the search screen until it is ready, and the
                             memory it adds (BUILD_DIR/bench/scale_probe)
    show, recalc, report     quillmark-cli show / recalc / report --pdf of one
                             record, start-up of the program included
    exit                     the main menu's Exit (run once per size: it may
                             compact the file)

and prints each figure with its growth as a ratio to the smallest size: the
wall time and the CPU time (for the screens and exit, the probe's own clocks
around the action; for the commands, the whole process), each the median of
--repeat runs. On a machine shared with other work the CPU times are the
steadier figures.

The databases are kept in $XDG_CACHE_HOME/quillmark-bench (default
~/.cache/quillmark-bench), outside the source tree: about 40 MB per 1,000
records. Each is made from one real record: `quillmark-cli compute` stores a
record of PERIODS pay periods, whose [Back Pay] and [Report] rows are then
copied for every record under another name and SSN (every tenth record is a
second record, code B, of the person before), in one transaction with one
prepared statement per table and the indexes made afterwards.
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

VERSION = 1  # bump when the generated content or the schema changes

SYLLABLES = ["An", "Bel", "Car", "Dor", "El", "Fen", "Gar", "Hol", "Ish", "Jor", "Kel", "Lor", "Mar", "Nor",
             "Or", "Pel", "Quin", "Ros", "Sal", "Tor", "Ul", "Ver", "Wal", "Xan", "Yor", "Zel", "Ash", "Bran",
             "Cor", "Dal", "Est", "Fal", "Gil", "Har", "Ing", "Jas", "Kor", "Lin", "Mor", "Nes"]
FIRST = ["Mary", "John", "Ana", "Wei", "Fatima", "Olu", "Pat", "Jose", "Ingrid", "Sam", "Lena", "Raj"]


def person(p):
    """A distinct name and SSN for person number p (up to 64,000 names)."""
    n = len(SYLLABLES)
    last = SYLLABLES[p % n] + SYLLABLES[(p // n) % n].lower() + SYLLABLES[(p // n // n) % n].lower()
    ssn = "%09d" % (200000000 + p * 37)
    return last + ", " + FIRST[p % len(FIRST)], ssn[:3] + "-" + ssn[3:5] + "-" + ssn[5:]


def records(count):
    """(name, ssn, code) of each record."""
    p = -1
    for i in range(count):
        if i % 10 == 9:
            yield name, ssn, "B"
        else:
            p += 1
            name, ssn = person(p)
            yield name, ssn, "A"


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def template(cli, cache, periods):
    """A database holding one computed record of `periods` pay periods."""
    path = os.path.join(cache, "template-%dp-v%d.mdb" % (periods, VERSION))
    if os.path.exists(path):
        return path
    work = tempfile.mkdtemp(prefix="scale-template-")
    db = os.path.join(work, "t.mdb")
    start = datetime.date(2019, 1, 6)
    last = start + datetime.timedelta(days=14 * (periods - 1))
    case = {"ssn": "100-00-0001", "first": "Tem", "last": "Plate", "agency": "Agency 1",
            "daysPerPayPeriod": "14", "payDateLag": "5",
            "firstPeriodStart": start.strftime("%m/%d/%Y"), "lastPeriodStart": last.strftime("%m/%d/%Y"),
            "interestStopDate": (last + datetime.timedelta(days=60)).strftime("%m/%d/%Y"),
            "periods": [{"A": "%d.%02d" % (1800 + p % 7, p % 100), "B": "%d.00" % (2300 + 10 * (p // 26))}
                        for p in range(periods)]}
    with open(os.path.join(work, "case.json"), "w") as f:
        json.dump(case, f)
    run([cli, "--db", db, "init"])
    run([cli, "--db", db, "compute", os.path.join(work, "case.json")])
    shutil.move(db, path)
    shutil.rmtree(work)
    return path


def build(cli, cache, size, periods):
    path = os.path.join(cache, "scale-%dx%d-v%d.mdb" % (size, periods, VERSION))
    if os.path.exists(path):
        return path, 0.0
    t0 = time.perf_counter()
    src = sqlite3.connect(template(cli, cache, periods))
    tables = {}
    for table, keys in (("Back Pay", ("LastFirstName", "SSN", "SSNId")), ("Report", ("lastfirstname", "SSN", "SSNId"))):
        cur = src.execute("SELECT * FROM [%s] ORDER BY rowid" % table)
        cols = [d[0].lower() for d in cur.description]
        tables[table] = (cur.fetchall(), [cols.index(k.lower()) for k in keys], len(cols))
    src.close()

    part = path + ".part"
    if os.path.exists(part):
        os.remove(part)
    run([cli, "--db", part, "init"])
    con = sqlite3.connect(part, isolation_level=None)
    con.execute("PRAGMA journal_mode=OFF")
    con.execute("PRAGMA synchronous=OFF")
    con.execute("PRAGMA cache_size=-262144")
    indexes = con.execute("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                          "AND tbl_name IN ('Back Pay', 'Report')").fetchall()
    for name, _ in indexes:
        con.execute('DROP INDEX "%s"' % name.replace('"', '""'))
    con.execute("BEGIN")
    for table, (rows, (iname, issn, icode), ncols) in tables.items():
        def rows_of_all():
            for name, ssn, code in records(size):
                for r in rows:
                    r = list(r)
                    r[iname], r[issn], r[icode] = name, ssn, code
                    yield r
        con.executemany("INSERT INTO [%s] VALUES (%s)" % (table, ",".join("?" * ncols)), rows_of_all())
    con.execute("COMMIT")
    for _, sql in indexes:
        con.execute(sql)
    con.close()
    os.replace(part, path)
    return path, time.perf_counter() - t0


def timed(args, env, cwd=None):
    """Wall seconds, CPU seconds (user + system) and stdout of one run."""
    r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    p = subprocess.run(args, capture_output=True, text=True, env=env, cwd=cwd)
    wall = time.perf_counter() - t0
    r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0:
        sys.exit("%s ended with status %d:\n%s%s" % (" ".join(args), p.returncode, p.stdout, p.stderr))
    return wall, (r1.ru_utime - r0.ru_utime) + (r1.ru_stime - r0.ru_stime), p.stdout


def probe(binary, db, action, env, cwd):
    """The probe's own wall and CPU time of the action, and the memory it added."""
    _, _, out = timed([binary, db, action], env, cwd)
    fields = dict(kv.split("=") for kv in out.split())
    return float(fields["seconds"]), float(fields["cpu"]), int(fields["rss_kb"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--sizes", default="1000,10000,50000")
    ap.add_argument("--periods", type=int, default=100)
    ap.add_argument("--cache", default=os.path.join(os.environ.get("XDG_CACHE_HOME") or
                                                    os.path.expanduser("~/.cache"), "quillmark-bench"))
    ap.add_argument("--skip", default="", help="measures to leave out, e.g. exit,report")
    ap.add_argument("--repeat", type=int, default=3, help="runs of each measure but exit (median)")
    a = ap.parse_args()
    build_dir = os.path.abspath(a.build)
    cli = os.path.join(build_dir, "bin", "quillmark-cli")
    prober = os.path.join(build_dir, "bench", "scale_probe")
    for f in (cli, prober):
        if not os.access(f, os.X_OK):
            sys.exit("not built: " + f)
    os.makedirs(a.cache, exist_ok=True)
    sizes = [int(s) for s in a.sizes.split(",")]
    skip = set(filter(None, a.skip.split(",")))
    work = tempfile.mkdtemp(prefix="scale-bench-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(work, "config"))

    measures = ["search-name", "search-ssn", "show", "recalc", "report", "exit"]
    measures = [m for m in measures if m not in skip]
    seconds = {m: {} for m in measures}
    cpus = {m: {} for m in measures}
    memory = {m: {} for m in ("search-name", "search-ssn")}
    for size in sizes:
        db, made = build(cli, a.cache, size, a.periods)
        mb = os.path.getsize(db) / 2 ** 20
        print("%d records: %s (%.0f MB%s)" % (size, db, mb, ", made in %.1f s" % made if made else ", cached"),
              flush=True)
        name, ssn, code = list(records(size // 2 + 1))[-1]
        pdf = os.path.join(work, "pdf")
        for m in measures:
            runs, cpu_runs = [], []
            for _ in range(1 if m == "exit" else a.repeat):
                if m in memory:
                    s, cpu, kb = probe(prober, db, m, env, work)
                    memory[m].setdefault(size, []).append(kb)
                elif m == "exit":
                    s, cpu, _ = probe(prober, db, m, env, work)
                elif m == "report":
                    s, cpu, _ = timed([cli, "--db", db, "report", ssn, code, "--pdf", pdf], env)
                else:
                    s, cpu, _ = timed([cli, "--db", db, m, ssn, code], env)
                runs.append(s)
                cpu_runs.append(cpu)
            seconds[m][size] = statistics.median(runs)
            cpus[m][size] = statistics.median(cpu_runs)

    base = sizes[0]

    def label(n):
        return "%dk" % (n // 1000) if n % 1000 == 0 else str(n)

    for title, table in (("wall s", seconds), ("CPU s", cpus)):
        head = "%-14s" % title + "".join("%10s" % label(s) for s in sizes)
        print(head + "".join("%10s" % (label(s) + "/" + label(base)) for s in sizes[1:]))
        for m in measures:
            v = table[m]
            print("%-14s" % m + "".join("%10.3f" % v[s] for s in sizes) +
                  "".join("%10.2f" % (v[s] / v[base]) if v[base] > 0 else "%10s" % "-" for s in sizes[1:]))
    for m, per in memory.items():
        if m in measures:
            print("%-14s" % (m + " MB") + "".join("%10.1f" % (statistics.median(per[s]) / 1024) for s in sizes))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
