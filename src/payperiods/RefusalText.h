#pragma once
// The one table of texts for typed refusals: the pay period screen's message
// boxes (which the command line prints as "TITLE: TEXT"), and the wording of
// a group settlement's summary, which names the file's line and pay period.

#include "app/Prompter.h"
#include "core/engine/Refusal.h"

#include <QString>
#include <vector>

// The message box the pay period screen shows for the refusal.
Message RefusalMessage(const Refusal& r);
// The message box of a missing rate ("Incomplete Interest Rate Table").
Message MissingRateMessage(const MissingRate& m);

// The refusal of one pay period worded for the command line: "pay period 3:
// B is less than A, so D would be negative" (`period` names the period: "pay
// period" for a stored record, "period" for a case file's). Empty for a
// refusal of the record as a whole.
QString RefusalPeriodText(const Refusal& r, const QString& period = QStringLiteral("pay period"));

// The refusal worded for a settlement file: "line 89, period 10: B is less
// than A, so D would be negative". `periodLine(p)` is the file line of pay
// period p (from 1), `firstLine` the employee's first line, `periodsInFile`
// their number. Empty when the file has no words for it.
QString RefusalFileText(const Refusal& r, int firstLine, const std::vector<int>& periodLines, int periodsInFile);
