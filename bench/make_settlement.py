#!/usr/bin/env python3
"""Writes a group settlement file for `quillmark-cli batch`.

    bench/make_settlement.py OUT.csv [--employees 5000] [--periods 104] [--seed 1]

Every employee has the given number of 14-day pay periods (biweekly), a pay
date lag of 5 days and an interest stop date 30 days after the last pay date.
Start dates are spread over one year from 01/06/2019, so that the periods
cross quarterly rate changes at different points; every tenth employee has
outside earnings; some names carry commas and quotes (RFC 4180 quoting).
All employees are valid: the run measures computing and storing.

The benchmark (see bench/README.md):

    quillmark-cli --db bench.mdb init
    /usr/bin/time -v quillmark-cli --db bench.mdb batch OUT.csv --summary sum.csv
"""

import argparse
import csv
import datetime
import random

HEADER = ["SSN", "First", "Middle", "Last", "Agency", "Notes", "DaysPerPayPeriod", "PayDateLag",
          "FirstPeriodStart", "LastPeriodStart", "InterestStopDate", "TotalGrossBackPayOwed",
          "TotalOutsideEarnings", "PayPeriod", "A", "B"]

FIRST = ["Mary", "John", "Ana", "Wei", "Fatima", "Olu", "Pat", "Jose", "Ingrid", "Sam"]
LAST = ["Smith", "O'Brien", "Nguyen", "Garcia", "Okafor", "Kowalski", "Smith, Jr.", "Lee", "Haddad", 'Doe "DJ"']


def mdy(d):
    return d.strftime("%m/%d/%Y")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--employees", type=int, default=5000)
    ap.add_argument("--periods", type=int, default=104)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    base = datetime.date(2019, 1, 6)
    with open(a.out, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(HEADER)
        for e in range(a.employees):
            ssn = "%09d" % (100000000 + e)
            if e % 2:
                ssn = ssn[:3] + "-" + ssn[3:5] + "-" + ssn[5:]
            start = base + datetime.timedelta(days=14 * (e % 26))
            last = start + datetime.timedelta(days=14 * (a.periods - 1))
            stop = last + datetime.timedelta(days=13 + 5 + 30)
            outside = ("%d" % (a.periods * 900), "%d" % (a.periods * 90)) if e % 10 == 0 else ("", "")
            paid = rnd.randrange(1500, 3000)
            owed = paid + rnd.randrange(50, 900)
            fixed = [ssn, FIRST[e % len(FIRST)], "Q" if e % 3 == 0 else "", LAST[(e // 10) % len(LAST)],
                     "Agency %d" % (e % 7), "Grievance %d, class member" % e if e % 5 == 0 else "",
                     "14", "5", mdy(start), mdy(last), mdy(stop)] + list(outside)
            for p in range(1, a.periods + 1):
                if p % 26 == 0:  # a step increase once a year
                    owed += rnd.randrange(20, 80)
                w.writerow(fixed + [str(p), "%d.%02d" % (paid, rnd.randrange(100)), "%d.00" % owed])


if __name__ == "__main__":
    main()
