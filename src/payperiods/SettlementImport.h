#pragma once
// Group settlement import: every employee of a settlement file (see
// SettlementFile.h) becomes one new record through the record service
// (services/RecordService.h), with the set-up screens' checks and messages,
// the record engine's figures and refusals, and its own code letter. The
// import computes with the rate table as it is when the import starts.
//
// Storing rules:
// - The file is checked from end to end first (CheckSettlementFile); a fault
//   stops the import before anything is stored.
// - The import runs in one transaction; each employee is a savepoint inside
//   it. An employee whose road is refused (its checks, or a missing interest
//   rate) is undone alone and reported; the others go on.
// - Anything else (a database error, a file that changed in between, a
//   cancel) rolls back the whole import: the file is stored completely or not
//   at all, and running it again after a failure creates no second records.
// - An employee whose SSN has a stored record with the same entries
//   (SettlementRepeat.h) is not stored again but reported "already imported
//   as code X", unless the import is told to allow repeats.
// - A refusal is worded for the file where its cause is known: "line 89,
//   period 10: B is less than A, so D would be negative".

#include "core/text/SpreadsheetCell.h"
#include "app/Prompter.h"
#include "payperiods/SettlementFile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;

struct SettlementOutcome {
    enum class Status { Computed, Refused, MissingRate, AlreadyImported };
    Status status = Status::Computed;
    int line = 0; // first line of the employee in the file
    QString ssn; // 123-45-6789
    QString code; // the record's code letter (the stored one when already imported); empty when refused
    QString name; // "Last, First Middle"
    int periods = 0; // pay periods in the file
    // From the stored record (computed employees): the sum of Gross Back Pay
    // Owed, and the last row's Cum Adj Gross, Cum Int Owed and Total Owed.
    double grossBackPay = 0, adjustedBackPay = 0, interest = 0, totalOwed = 0;
    QDate interestStopDate; // stored (computed) or as the file gives it
    std::vector<Message> messages; // why the road was refused

    bool computed() const { return status == Status::Computed; }
    bool refused() const { return status == Status::Refused || status == Status::MissingRate; }
    QString fileReason; // a refusal worded for the file ("line L, period P: ..."), when known
    // "ok", "already imported as code X", the file reason, or the refusal
    // messages "TITLE: TEXT" joined by " | ".
    QString statusText() const;
};

struct SettlementSummary {
    std::vector<SettlementOutcome> employees; // in file order
    bool cancelled = false; // nothing was stored
    QString note; // on how the file was read (its encoding), when worth saying
    int computedCount() const;
    int refusedCount() const;
    int repeatedCount() const; // already imported
};

// Reads the whole file and checks it; returns the number of employees.
// Throws SettlementFileError (line 0: the file cannot be read).
int CheckSettlementFile(const QString& path);

// Called after each employee (and once before the first) with the employees
// done and the total; returning false cancels the import.
using SettlementProgress = std::function<bool(int done, int total)>;

// Imports the file into the database at `databasePath` (a file or a server
// URI), with the rate table it holds when the import starts. `total` is
// CheckSettlementFile's count (only for the progress). Throws
// SettlementFileError or DbError with everything rolled back.
// `allowRepeat`: employees already imported are stored again (a new code).
SettlementSummary ImportSettlement(const QString& databasePath, const QString& path, int total,
    const SettlementProgress& progress = {}, bool allowRepeat = false);

// The summary as a table of texts: the header, one row per employee (the
// refused ones first, refusedCount() of them, then the others, each group in
// file order), and a final totals row. Amounts are shown to the cent with
// thousands separators ("#,##0.00", as on the reports); the totals are the
// sums of the cents shown, over the computed employees.
QStringList SettlementSummaryHeader();
std::vector<QStringList> SettlementSummaryRows(const SettlementSummary& summary);
// The same rows, one at a time.
void ForEachSettlementSummaryRow(const SettlementSummary& summary, const std::function<void(const QStringList&)>& f);
// Header, rows and totals as CSV with CRLF line breaks.
void WriteSettlementSummaryCsv(QIODevice& out, const SettlementSummary& summary);

// A short account for the end of a run: one line per employee not computed
// ("line N, SSN S: status") and the counts.
QStringList SettlementSummaryLines(const SettlementSummary& summary);

// Titles and texts shown by the screens of the import.
namespace SettlementMsg
{
extern const QString Title; // "Group Settlement"
QString fileFault(const SettlementFileError& e);
QString cancelled();
QString counts(const SettlementSummary& s); // "N employees: C computed, R refused[, K already imported]."
extern const QString StopTitle; // "Stop the Import?"
QString confirmStop(int done, int total); // Cancel pressed: asks before discarding
QString progress(int done, int total); // "Employee D of T computed..."
QString cannotSave(const QString& path, const QString& why);
} // namespace SettlementMsg
