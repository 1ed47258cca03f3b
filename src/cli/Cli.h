#pragma once
// Shared pieces of the command-line companion.


#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace cli {

enum Exit { Ok = 0, DbFailure = 1, BadInput = 2, MissingRate = 3, RecordInUse = 4 };

// Bad usage or bad input: exit 2 with the message on stderr.
struct UsageError : std::runtime_error {
    explicit UsageError(const QString& m) : std::runtime_error(m.toStdString()), msg(m) {}
    QString msg;
};

// Arguments that do not fit the command (too few, too many, an unknown
// option): exit 2 with one line, the problem and where the usage is.
struct ArgumentError : UsageError {
    using UsageError::UsageError;
};

// An input file that cannot be read (a case file, a rate file): exit 1, a
// file error like the database's.
struct InputFileError : std::runtime_error {
    explicit InputFileError(const QString& m)
        : std::runtime_error(m.toStdString())
        , msg(m)
    {
    }
    QString msg;
};

// The one line that follows a wrong argument list.
inline const char* const kSeeHelp = "see quillmark-cli --help";

// The usage of every command (--help), and the help of one command
// (COMMAND --help): its usage lines, and for compute the case file.
QString usageText();
QString commandHelp(const QString& command);

struct Context {
    QString dbPath;   // --db, else the one DataLocations chooses
    QString appDir;   // folder of the help documents and report templates
    QStringList args; // the command's arguments (after the command word)
};

void printOut(const QString& s);
void printErr(const QString& s);
// "123-45-6789" from that or nine bare digits; UsageError otherwise.
QString needSsn(const QString& text);
// One letter, upper-cased; UsageError otherwise.
QString needCode(const QString& text);

// An SSN as 123-45-6789 (nine bare digits accepted) and a one-letter code, or
// UsageError; a record that exists, or UsageError.
QString needSsn(const QString& text);
QString needCode(const QString& text);
void needRecord(const Context& c, const QString& ssn, const QString& code);
// The record's calendar-year totals as a text table (show --years).
void printYears(const Context& c, const QString& ssn, const QString& code);

int cmdInit(Context& c);
int cmdRatesList(Context& c);
int cmdRatesSet(Context& c);
int cmdRatesAdd(Context& c);
int cmdRatesImport(Context& c);
int cmdRateLookup(Context& c);
int cmdCompute(Context& c);
int cmdShow(Context& c);
int cmdRecalc(Context& c);
int cmdFactor(Context& c);
int cmdDelete(Context& c);
int cmdPaymentDate(Context& c);

// A date the rate table does not cover: "no interest rate for MM/DD/YYYY"
// on stderr; returns exit 3.
int noRateFor(const QDate& d);
int cmdReport(Context& c);
int cmdHistory(Context& c);
int cmdExport(Context& c);
int cmdBatch(Context& c);
int cmdBackup(Context& c);
int cmdRestore(Context& c);
int cmdCopy(Context& c);
int cmdConfig(Context& c);

}  // namespace cli
