// The usage of quillmark-cli (--help) and each command's own help
// (COMMAND --help).

#include "cli/Cli.h"

#include <QRegularExpression>

namespace cli
{

namespace
{

// Each command's usage lines as the command list shows them.
struct CommandUsage {
    const char* name;
    const char* lines;
};

const CommandUsage kCommands[] = {
    { "init",
        "  init [--rates CSV [--force]]       create a new database file (or the tables in a server database)\n" },
    { "rates list", "  rates list                         list the interest rate table\n" },
    { "rates set",
        "  rates set DATE RATE [--leap 0|1] [--force]\n"
        "                                     set (or add) the rate of an effective date\n" },
    { "rates add",
        "  rates add [--through DATE]         add the next quarter (or each quarter through DATE), rate 0\n" },
    { "rates import",
        "  rates import FILE.csv [--force] [--dry-run]\n"
        "                                     add or change the rates a rate file gives\n" },
    { "rate-lookup", "  rate-lookup DATE                   daily rate, leap flag and days to the next change\n" },
    { "compute",
        "  compute CASE.json [--payment-date DATE] [--print]\n"
        "                                     compute a new record (compute --help: the case file)\n" },
    { "show", "  show SSN CODE [--years]            print a record (--years: its calendar-year totals)\n" },
    { "recalc",
        "  recalc SSN CODE [--stop-date DATE] [--payment-date DATE] [--print]\n"
        "                                     recalculate a record\n" },
    { "factor",
        "  factor SSN CODE GROSS OUTSIDE [--print]\n"
        "                                     change a record's outside earnings factor\n" },
    { "delete", "  delete SSN CODE                    delete a record\n" },
    { "payment-date",
        "  payment-date SSN CODE DATE|--clear\n"
        "                                     the date the interest is paid (checked against the stop date)\n" },
    { "report", "  report SSN CODE --pdf DIR          write the record's reports as PDF files\n" },
    { "history", "  history SSN CODE                   list every action that changed a record\n" },
    { "export", "  export SSN CODE --csv FILE         write a record's periods, steps and year totals as CSV\n" },
    { "batch",
        "  batch FILE.csv [--pdf DIR] [--summary OUT.csv] [--allow-repeat]\n"
        "                                     compute a group settlement\n" },
    { "backup", "  backup                             back the database up into the backups folder beside it\n" },
    { "restore", "  restore [BACKUP]                   restore a backup (default: the newest sound one)\n" },
    { "copy",
        "  copy --from DB --to DB [--append]  copy all records (with their history) and the rate table into\n"
        "                                     another database\n" },
    { "config", "  config get|set|unset KEY [VALUE]   read or change a setting (config --help: the keys)\n" },
};

const char* kHead = "usage: quillmark-cli [--db PATH|URI] COMMAND [ARGS]\n"
                    "       quillmark-cli COMMAND --help\n"
                    "       quillmark-cli --help | --version\n"
                    "  PATH: an SQLite database file; URI: a PostgreSQL database, "
                    "postgresql://[user@][host][:port]/dbname\n"
                    "  (?host=/socket/folder for a Unix socket; passwords come from ~/.pgpass or the service file)\n"
                    "commands:\n";

const char* kTail = "Without --db the command works on the database the desktop program opened\n"
                    "last, else on a writable kest.mdb beside the program, else on\n"
                    "$XDG_DATA_HOME/Quillmark/kest.mdb (~/.local/share/Quillmark/kest.mdb), made\n"
                    "on first use from the starter database (init creates that file itself).\n"
                    "The commands that write print a one-line summary; --print prints the whole\n"
                    "record as show does. An error is one line on stderr.\n"
                    "CSV files (export --csv, batch --summary) are safe to open in a spreadsheet:\n"
                    "a text cell that begins with =, +, -, @, a tab or a carriage return gets an\n"
                    "apostrophe in front, so that it shows as text and is never run as a formula;\n"
                    "numbers (negative ones too) stay numbers. Files that hold SSNs (databases,\n"
                    "backups, CSV and PDF files) are made readable by their owner only.\n"
                    "Exit status:\n"
                    "  0  done\n"
                    "  1  a database or file error: the database or an input file is missing or\n"
                    "     unreadable, not a Quillmark database, read-only for a command that writes,\n"
                    "     or a file could not be written; or the record was deleted on another\n"
                    "     workstation while the command waited to change it\n"
                    "  2  bad usage (wrong arguments, a case file that breaks its rules) or an entry\n"
                    "     the screens would refuse (an SSN, date, amount or rate)\n"
                    "  3  an interest rate is missing for a date the computation needs\n"
                    "  4  the record is being edited on another workstation (shared database), or\n"
                    "     the command's edit lock was lost before its change was stored\n"
                    "See quillmark-cli(1).\n";

// What compute --help adds: every key of the case file and its format.
const char* kCaseFile = "\n"
                        "CASE.json is one JSON object with these keys (the file data/example-case.json,\n"
                        "installed as /usr/share/quillmark/example-case.json, is one; the JSON Schema\n"
                        "case-file.schema.json beside it says the same):\n"
                        "  ssn               required  text: the Social Security Number (or other\n"
                        "                              identification code) as nine digits,\n"
                        "                              \"123-45-6789\" or \"123456789\"\n"
                        "  first, last       required  text: the employee's first and last name\n"
                        "  middle            optional  text: the middle name or initial\n"
                        "  agency            optional  text: the employee's agency\n"
                        "  notes             optional  text: special notes, printed on the reports\n"
                        "  daysPerPayPeriod  required  whole number (text or number): days in one pay\n"
                        "                              period, 14 for a biweekly period\n"
                        "  payDateLag        required  whole number (text or number): days from the end\n"
                        "                              of a pay period to its normal pay date\n"
                        "  firstPeriodStart  required  date: the first day of the first pay period\n"
                        "  lastPeriodStart   required  date: the first day of the last pay period; a\n"
                        "                              whole number of periods after firstPeriodStart\n"
                        "  interestStopDate  required  date: the day interest stops accruing (counted)\n"
                        "  outsideEarnings   optional  object, for an erroneous separation with outside\n"
                        "                              earnings; both keys required:\n"
                        "      totalGrossBackPayOwed   amount: the total gross back pay owed\n"
                        "      totalOutsideEarnings    amount: the outside earnings in that time\n"
                        "                              (the factor is outside / gross; D = C - factor x C)\n"
                        "  periods           required  array with one object per pay period, in order,\n"
                        "                              as many as the dates give; each has both keys:\n"
                        "      A                       amount: the pay actually paid for the period\n"
                        "      B                       amount: the corrected pay (what should have been paid)\n"
                        "Formats: a date is text, MM/DD/YYYY (\"01/04/1998\"; M/D/YYYY and M/D/YY are\n"
                        "read too); an amount is a number (1500.25) or a text (\"1,500.25\"), dollars\n"
                        "and cents, from 0 to 999,999,999.99. No other key is allowed.\n"
                        "The record gets the next free code (A, B, ...) of its SSN. A key that is\n"
                        "missing, unknown or of the wrong kind, or an SSN that is not nine digits,\n"
                        "is refused with one line naming the key and the rule (exit 2); entries the\n"
                        "screens would refuse are refused with the screens' message (exit 2).\n";

const char* kConfig = "\n"
                      "Settings (kept per user in ~/.config/Quillmark/Quillmark.conf, shared with\n"
                      "the desktop program's Tools > Options...):\n"
                      "  office-name   the office's name, the first line of the heading of the\n"
                      "                main menu and of every report; until it is set the\n"
                      "                heading is the program's name, Quillmark\n"
                      "config get KEY prints the value (an empty line when not set); config set\n"
                      "KEY VALUE stores it (one line, at most 80 characters); config unset KEY\n"
                      "removes it.\n";

} // namespace

QString usageText()
{
    QString s = QString::fromUtf8(kHead);
    for (const CommandUsage& c : kCommands)
        s += QString::fromUtf8(c.lines);
    return s + QString::fromUtf8(kTail);
}

QString commandHelp(const QString& command)
{
    for (const CommandUsage& c : kCommands) {
        if (command != QLatin1String(c.name))
            continue;
        QString s = QStringLiteral("usage: quillmark-cli [--db PATH|URI] ") + QString::fromUtf8(c.lines).trimmed()
            + QLatin1Char('\n');
        s.replace(QRegularExpression(QStringLiteral("\\s{2,}")), QStringLiteral("\n  "));
        if (command == QLatin1String("compute"))
            s += QString::fromUtf8(kCaseFile);
        if (command == QLatin1String("config"))
            s += QString::fromUtf8(kConfig);
        return s;
    }
    return QString();
}

} // namespace cli
