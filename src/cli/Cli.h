#pragma once
// Shared pieces of the command-line companion.

#include "app/AppState.h"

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

struct Context {
    QString dbPath;   // --db, else the one DataLocations chooses
    QString appDir;   // folder of the help documents and report templates
    QStringList args; // the command's arguments (after the command word)
};

void printOut(const QString& s);
// The application state a command starts from: the database of the context
// and its rate table loaded.
AppState commandState(const Context& c);
void printErr(const QString& s);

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
int cmdReport(Context& c);
int cmdBatch(Context& c);
int cmdCopy(Context& c);

}  // namespace cli
