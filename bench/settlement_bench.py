#!/usr/bin/env python3
"""Times `quillmark-cli batch` on a generated group settlement.

    bench/settlement_bench.py CLI [--employees 5000] [--periods 104] [--keep DIR]
                              [--against OTHER_CLI] [--postgres [--cold-server]]

Makes a fresh database (`CLI --db ... init`), writes the settlement file with
make_settlement.py, runs the import under /usr/bin/time -v (all database
writes, no PDFs) and prints the wall and CPU time, the cost per employee and
per pay period, and the peak memory. The goal for 5,000 employees of 104
periods is under 60 s wall on the 2-core build machine and under 200 MB.

The baseline: the rows the import stored ([Back Pay], [Report] and the
history, [Computation Log]) loaded into a fresh database of the same schema
(made by `CLI init`) in one transaction, two ways: with Python's sqlite3 module
(one prepared INSERT per table, executemany; the CPU time of the load alone,
the rows read beforehand) and with the `sqlite3` program reading a script of
INSERT statements (the CPU time of the whole process, its start included, as
the import's includes the program's). The import's CPU time is printed
against each (goal: at most 1). --repeat N times the import, the two loads
(and the other build's import, with --against) N times in turn and prints
the medians, and the median of the run-by-run ratios: on a shared machine
one run's CPU time varies by a third.

--against OTHER_CLI imports the same file with another build (say, of an
earlier commit) into its own fresh database in the same run, prints the
ratio of the CPU times, and compares the two databases' [Back Pay] and
[Report] tables value for value (every stored digit); any difference is
reported and ends the run with status 1.

--postgres imports the same file a second time into a PostgreSQL database
of a throwaway local server (scripts/test-postgres.sh, Unix socket only,
with the server's durable settings) and prints the ratio of the two wall
times (goal: within 2x of SQLite). The new server is first warmed by an
untimed import into a scratch database, since a new cluster makes and
zero-fills every WAL file on first use where a server in service recycles
them (--cold-server times the first import instead). What the server stored is then copied
into a file (`CLI copy`) and compared with the SQLite import value for
value, and so are the two summary files; a difference ends the run with
status 1.
"""

import argparse
import os
import re
import resource
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def timed_batch(cli, db, csv_path, summary):
    """Runs the import into `db` under /usr/bin/time; returns its figures."""
    p = subprocess.run(["/usr/bin/time", "-v", cli, "--db", db, "batch", csv_path, "--summary", summary],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.stderr.write(p.stdout + p.stderr)
        sys.exit("batch ended with status %d" % p.returncode)

    def field(name):
        m = re.search(re.escape(name) + r": (.*)", p.stderr)
        return m.group(1).strip() if m else ""

    wall = field("Elapsed (wall clock) time (h:mm:ss or m:ss)")
    parts = [float(x) for x in wall.split(":")]
    with open(summary) as f:
        lines = len(f.read().splitlines())
    return {
        "db": db,
        "out": p.stdout.strip(),
        "wall": sum(v * 60 ** i for i, v in enumerate(reversed(parts))),
        "cpu": float(field("User time (seconds)")) + float(field("System time (seconds)")),
        "peak_mb": int(field("Maximum resident set size (kbytes)")) / 1024.0,
        "summary_lines": lines,
    }


def timed_import(cli, work, tag, csv_path):
    """Imports the file with `cli` into a fresh database file; returns its figures."""
    db = os.path.join(work, tag + ".mdb")
    summary = os.path.join(work, tag + "-summary.csv")
    for f in (db, summary):
        if os.path.exists(f):
            os.remove(f)
    run([cli, "--db", db, "init"], stdout=subprocess.DEVNULL)
    return timed_batch(cli, db, csv_path, summary)


def record_rows(db):
    """Every row of the record tables, with their column lists, in stored order."""
    con = sqlite3.connect(db)
    out = []
    for table in ("Back Pay", "Report", "Computation Log"):
        cols = [r[1] for r in con.execute("PRAGMA table_info([%s])" % table)]
        names = ",".join("[%s]" % c for c in cols)
        rows = con.execute("SELECT %s FROM [%s] ORDER BY rowid" % (names, table)).fetchall()
        out.append((table, names, len(cols), rows))
    con.close()
    return out


def remove_db(path):
    """Removes a database file with its journal files."""
    for suffix in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)


def fresh_schema(cli, path):
    """A new database of the program's schema, opened once as every later run finds it."""
    remove_db(path)
    run([cli, "--db", path, "init"], stdout=subprocess.DEVNULL)
    run([cli, "--db", path, "rates", "list"], stdout=subprocess.DEVNULL)


def module_load(cli, work, tables):
    """CPU seconds of the sqlite3 module's load of `tables` (record_rows) into a
    fresh copy of the schema in one transaction: the load alone."""
    target = os.path.join(work, "baseline-module.mdb")
    fresh_schema(cli, target)
    con = sqlite3.connect(target, isolation_level=None)
    start = time.process_time()
    con.execute("BEGIN")
    for table, names, width, rows in tables:
        con.executemany("INSERT INTO [%s] (%s) VALUES (%s)" % (table, names, ",".join("?" * width)), rows)
    con.execute("COMMIT")
    cpu = time.process_time() - start
    con.close()
    return cpu


def baseline_script(work, stored_db, tables):
    """A script of INSERT statements of every stored row, in one transaction."""
    script = os.path.join(work, "baseline.sql")
    src = sqlite3.connect(stored_db)
    with open(script, "w") as f:
        f.write("BEGIN;\n")
        for table, names, width, _ in tables:
            cols = [c.strip("[]") for c in names.split(",")]
            quoted = "||','||".join("quote([%s])" % c for c in cols)
            for (values,) in src.execute("SELECT %s FROM [%s] ORDER BY rowid" % (quoted, table)):
                f.write("INSERT INTO [%s] (%s) VALUES (%s);\n" % (table, names, values))
        f.write("COMMIT;\n")
    src.close()
    return script


def shell_load(cli, work, script):
    """CPU seconds of the sqlite3 program reading `script` into a fresh copy of
    the schema: the whole process, its start included."""
    target = os.path.join(work, "baseline-shell.mdb")
    fresh_schema(cli, target)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(script, "rb") as inp:
        subprocess.run([shutil.which("sqlite3"), target], stdin=inp, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def timed_copy(cli, source, target):
    """Runs `copy --from source --to target` under /usr/bin/time; returns wall and CPU seconds."""
    p = subprocess.run(["/usr/bin/time", "-v", cli, "copy", "--from", source, "--to", target],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.stderr.write(p.stdout + p.stderr)
        sys.exit("copy ended with status %d" % p.returncode)

    def field(name):
        m = re.search(re.escape(name) + r": (.*)", p.stderr)
        return m.group(1).strip() if m else ""

    parts = [float(x) for x in field("Elapsed (wall clock) time (h:mm:ss or m:ss)").split(":")]
    wall = 0.0
    for x in parts:
        wall = wall * 60 + x
    cpu = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    return {"wall": wall, "cpu": cpu, "peak_mb": int(field("Maximum resident set size (kbytes)")) / 1024.0}


def postgres_import(cli, work, csv_path, cold=False, sqlite_db=None):
    """The same import into a fresh database of a throwaway local server.

    With `sqlite_db` (the SQLite import of the same file), that file is also
    copied with `copy --to` into an empty server database (made by CREATE
    DATABASE, no tables) and timed, for the ratio of copy to import; what the
    copy stored comes back into a file of its own for comparing."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "test-postgres.sh")
    folder = tempfile.mkdtemp(prefix="qm-pgb-", dir="/tmp")
    env = dict(os.environ, QM_PG_DURABLE="1")
    run([script, "start", folder], env=env)
    try:
        admin = "postgresql://quillmark@/postgres?host=" + folder
        # A new cluster makes and zero-fills each of its WAL files on first
        # use, which a server in service recycles: one untimed import first.
        if not cold:
            warm = "postgresql://quillmark@/warmup?host=" + folder
            run(["psql", admin, "-qc", "CREATE DATABASE warmup"])
            run([cli, "--db", warm, "init"], stdout=subprocess.DEVNULL)
            run([cli, "--db", warm, "batch", csv_path, "--summary", os.path.join(work, "warmup-summary.csv")],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            run(["psql", admin, "-qc", "DROP DATABASE warmup", "-c", "CHECKPOINT"])
        uri = "postgresql://quillmark@/settlement?host=" + folder
        run(["psql", admin, "-qc", "CREATE DATABASE settlement"])
        run([cli, "--db", uri, "init"], stdout=subprocess.DEVNULL)
        r = timed_batch(cli, uri, csv_path, os.path.join(work, "postgres-summary.csv"))
        # What the server stored, copied into a file of its own for comparing.
        r["copy_db"] = os.path.join(work, "postgres-copy.mdb")
        if os.path.exists(r["copy_db"]):
            os.remove(r["copy_db"])
        run([cli, "--db", r["copy_db"], "init"], stdout=subprocess.DEVNULL)
        run([cli, "copy", "--from", uri, "--to", r["copy_db"]], stdout=subprocess.DEVNULL)
        if sqlite_db:
            copied = "postgresql://quillmark@/copied?host=" + folder
            run(["psql", admin, "-qc", "CREATE DATABASE copied"])
            r["copy_to_server"] = timed_copy(cli, sqlite_db, copied)
            r["copied_back"] = os.path.join(work, "copied-back.mdb")
            if os.path.exists(r["copied_back"]):
                os.remove(r["copied_back"])
            run([cli, "--db", r["copied_back"], "init"], stdout=subprocess.DEVNULL)
            run([cli, "copy", "--from", copied, "--to", r["copied_back"]], stdout=subprocess.DEVNULL)
        return r
    finally:
        run([script, "stop", folder])


def report(r, employees, periods, label=""):
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print(r["out"])
    print("%semployees %d, periods %d, summary lines %d" % (label, employees, periods, r["summary_lines"]))
    print("%swall %.1f s, cpu %.1f s (load average before the end: %s)" % (label, r["wall"], r["cpu"], " ".join(load)))
    print("%sper employee %.2f ms wall, per pay period %.1f us wall / %.1f us cpu"
          % (label, r["wall"] / employees * 1e3, r["wall"] / periods * 1e6, r["cpu"] / periods * 1e6))
    print("%speak memory %.1f MB, database %.0f MB" % (label, r["peak_mb"], os.path.getsize(r["db"]) / 2 ** 20))


def differences(db_a, db_b):
    """Rows of [Back Pay] and [Report] that differ between the two files."""
    out = []
    a = sqlite3.connect(db_a)
    a.execute("ATTACH DATABASE ? AS other", (db_b,))
    for table, key in (("Back Pay", "[SSN],[SSNId],[Pay Period]"), ("Report", "[SSN],[SSNId],rowid")):
        cols = [r[1] for r in a.execute("PRAGMA table_info([%s])" % table)]
        names = ",".join("[%s]" % c for c in cols)
        for first, second in (("main", "other"), ("other", "main")):
            q = ("SELECT %s FROM %s.[%s] EXCEPT SELECT %s FROM %s.[%s]"
                 % (names, first, table, names, second, table))
            rows = a.execute(q).fetchmany(5)
            for r in rows:
                out.append("%s only in %s: %s" % (table, "this build" if first == "main" else "the other", r))
        n1 = a.execute("SELECT count(*) FROM main.[%s]" % table).fetchone()[0]
        n2 = a.execute("SELECT count(*) FROM other.[%s]" % table).fetchone()[0]
        if n1 != n2:
            out.append("%s: %d rows against %d" % (table, n1, n2))
    a.close()
    return out


def stop_if_different(diff, heading):
    """Prints the first differences under `heading` and ends the run with status 1."""
    if diff:
        print(heading)
        for d in diff[:20]:
            print("  " + d)
        sys.exit(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--employees", type=int, default=5000)
    ap.add_argument("--periods", type=int, default=104)
    ap.add_argument("--keep", help="work in this folder and keep its files")
    ap.add_argument("--against", help="another build's quillmark-cli to compare with")
    ap.add_argument("--repeat", type=int, default=1,
                    help="time the import, the sqlite3 loads (and the other build's import) this many times in turn")
    ap.add_argument("--postgres", action="store_true", help="also import into a local PostgreSQL server")
    ap.add_argument("--cold-server", action="store_true",
                    help="with --postgres: time the import on the new server without warming it first")
    a = ap.parse_args()

    work = a.keep or tempfile.mkdtemp(prefix="settlement-bench-")
    os.makedirs(work, exist_ok=True)
    csv_path = os.path.join(work, "settlement.csv")
    here = os.path.dirname(os.path.abspath(__file__))
    run([sys.executable, os.path.join(here, "make_settlement.py"), csv_path,
         "--employees", str(a.employees), "--periods", str(a.periods)])
    periods = a.employees * a.periods
    this = timed_import(a.cli, work, "bench", csv_path)
    report(this, a.employees, periods)
    # The baseline: the rows this import stored, loaded by sqlite3 itself.
    tables = record_rows(this["db"])
    n_rows = sum(len(t[3]) for t in tables)
    script = baseline_script(work, this["db"], tables) if shutil.which("sqlite3") else None
    runs = []  # (import cpu, module cpu, shell cpu or None, other import cpu or None), in turn
    other = None
    for r in range(a.repeat):
        if r > 0:
            this = timed_import(a.cli, work, "bench", csv_path)
        module = module_load(a.cli, work, tables)
        shell = shell_load(a.cli, work, script) if script else None
        if a.against:
            other = timed_import(a.against, work, "other", csv_path)
        runs.append((this["cpu"], module, shell, other["cpu"] if other else None))

    def med(i):
        return statistics.median(r[i] for r in runs)

    def ratio(i, j):
        return statistics.median(r[i] / r[j] for r in runs)

    print("%d run%s in turn, medians of the CPU seconds and of the run-by-run ratios:"
          % (a.repeat, "" if a.repeat == 1 else "s"))
    print("  import %.2f s; sqlite3 module load of its %d rows %.2f s (import / load %.2f)"
          % (med(0), n_rows, med(1), ratio(0, 1)))
    if script:
        print("  sqlite3 program load %.2f s (import / load %.2f)" % (med(2), ratio(0, 2)))
    if a.against:
        print("  other build's import %.2f s (this / other %.3f; other / sqlite3 module load %.2f, "
              "/ sqlite3 program load %.2f)"
              % (med(3), ratio(0, 3), ratio(3, 1), ratio(3, 2) if script else float("nan")))
    if a.postgres:
        pg = postgres_import(a.cli, work, csv_path, a.cold_server, this["db"])
        print("PostgreSQL: wall %.1f s, cpu %.1f s, peak memory %.1f MB; wall ratio to SQLite %.2f, cpu ratio %.2f"
              % (pg["wall"], pg["cpu"], pg["peak_mb"], pg["wall"] / this["wall"], pg["cpu"] / this["cpu"]))
        diff = differences(this["db"], pg["copy_db"])
        with open(os.path.join(work, "bench-summary.csv")) as f1, \
                open(os.path.join(work, "postgres-summary.csv")) as f2:
            if f1.read() != f2.read():
                diff.append("the two summary files differ")
        stop_if_different(diff, "the server stored other results than SQLite:")
        print("server: every [Back Pay] and [Report] value, and the summary, as SQLite stored them")
        c = pg["copy_to_server"]
        print("copy --to an empty server database: wall %.1f s, cpu %.1f s, peak memory %.1f MB; ratio to the "
              "server import: wall %.2f, cpu %.2f (goal: wall at most 1)"
              % (c["wall"], c["cpu"], c["peak_mb"], c["wall"] / pg["wall"], c["cpu"] / pg["cpu"]))
        stop_if_different(differences(this["db"], pg["copied_back"]), "the copy to the server stored other values:")
        print("copy: every [Back Pay] and [Report] value as SQLite stored them")
    if not a.against:
        return
    report(other, a.employees, periods, "other build: ")
    print("CPU time of this build / the other: %.3f (median of %d run%s in turn; the last run's wall %.3f); "
          "peak memory %.1f MB / %.1f MB"
          % (ratio(0, 3), a.repeat, "" if a.repeat == 1 else "s", this["wall"] / other["wall"], this["peak_mb"],
             other["peak_mb"]))
    stop_if_different(differences(this["db"], other["db"]), "the stored results differ:")
    print("stored results identical: every [Back Pay] and [Report] value")


if __name__ == "__main__":
    main()
