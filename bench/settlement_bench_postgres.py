#!/usr/bin/env python3
"""Times `quillmark-cli batch` on a generated group settlement.

    bench/settlement_bench_postgres.py CLI [--employees 5000] [--periods 104] [--keep DIR] [--postgres]

Makes a fresh database (`CLI --db ... init`), writes the settlement file with
make_settlement.py, runs the import under /usr/bin/time -v (all database
writes, no PDFs) and prints the wall and CPU time, the cost per employee and
per pay period, and the peak memory. The goal for 5,000 employees of 104
periods is under 60 s wall on the 2-core build machine and under 200 MB.

--postgres imports the same file a second time into a PostgreSQL database
of a throwaway local server (scripts/test-postgres.sh, Unix socket only,
with the server's durable settings) and prints the ratio of the two wall
times (goal: within 2x of SQLite).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def timed_batch(cli, db, csv_path, summary):
    """Runs the import under /usr/bin/time; returns its output and figures."""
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
    return {
        "out": p.stdout.strip(),
        "wall": sum(v * 60 ** i for i, v in enumerate(reversed(parts))),
        "cpu": float(field("User time (seconds)")) + float(field("System time (seconds)")),
        "peak_mb": int(field("Maximum resident set size (kbytes)")) / 1024.0,
    }


def postgres_run(cli, csv_path, work):
    """The same import into a fresh database of a throwaway local server."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "test-postgres.sh")
    folder = tempfile.mkdtemp(prefix="qm-pgb-", dir="/tmp")
    env = dict(os.environ, QM_PG_DURABLE="1")
    run([script, "start", folder], env=env)
    try:
        uri = "postgresql://quillmark@/settlement?host=" + folder
        run(["psql", "postgresql://quillmark@/postgres?host=" + folder, "-qc", "CREATE DATABASE settlement"])
        run([cli, "--db", uri, "init"], stdout=subprocess.DEVNULL)
        return timed_batch(cli, uri, csv_path, os.path.join(work, "summary-pg.csv"))
    finally:
        run([script, "stop", folder])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--employees", type=int, default=5000)
    ap.add_argument("--periods", type=int, default=104)
    ap.add_argument("--keep", help="work in this folder and keep its files")
    ap.add_argument("--postgres", action="store_true", help="also import into a local PostgreSQL server")
    a = ap.parse_args()

    work = a.keep or tempfile.mkdtemp(prefix="settlement-bench-")
    os.makedirs(work, exist_ok=True)
    db = os.path.join(work, "bench.mdb")
    csv_path = os.path.join(work, "settlement.csv")
    summary = os.path.join(work, "summary.csv")
    for f in (db, summary):
        if os.path.exists(f):
            os.remove(f)
    here = os.path.dirname(os.path.abspath(__file__))
    run([sys.executable, os.path.join(here, "make_settlement.py"), csv_path,
         "--employees", str(a.employees), "--periods", str(a.periods)])
    run([a.cli, "--db", db, "init"])
    r = timed_batch(a.cli, db, csv_path, summary)
    seconds, cpu, peak_mb = r["wall"], r["cpu"], r["peak_mb"]
    periods = a.employees * a.periods
    with open(summary) as f:
        lines = f.read().splitlines()
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print(r["out"])
    print("employees %d, periods %d, summary lines %d" % (a.employees, periods, len(lines)))
    print("wall %.1f s, cpu %.1f s (load average before the end: %s)" % (seconds, cpu, " ".join(load)))
    print("per employee %.2f ms wall, per pay period %.1f us wall / %.1f us cpu"
          % (seconds / a.employees * 1e3, seconds / periods * 1e6, cpu / periods * 1e6))
    print("peak memory %.1f MB, database %.0f MB" % (peak_mb, os.path.getsize(db) / 2 ** 20))

    if a.postgres:
        pg = postgres_run(a.cli, csv_path, work)
        print("PostgreSQL: wall %.1f s, cpu %.1f s, peak memory %.1f MB; wall ratio to SQLite %.2f, cpu ratio %.2f"
              % (pg["wall"], pg["cpu"], pg["peak_mb"], pg["wall"] / seconds, pg["cpu"] / cpu))


if __name__ == "__main__":
    main()
