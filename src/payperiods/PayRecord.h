#pragma once
// The record: the pay periods of one employee's back pay computation (table
// [Back Pay], one row per period) and its report steps (table [Report], one
// row per accrual step). Periods are read from the screen's row set as typed
// values with named fields; report steps are written and cleared here and
// nowhere else.

#include "app/PayPeriodRows.h"
#include "store/BackPayRows.h"
#include "core/rates/RateTable.h"
#include "store/Database.h"
#include "store/RowSet.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

// The grid's formatted snapshot of row `r`.
PayPeriodRow FormatPeriodRow(const RowSet& rows, int r);

// Box text of a stored value, and the stored value of a box text (throws
// DbError when the text cannot be stored in the column).
QString DisplayText(const QVariant& v, ColType type);
QVariant StoredValue(const QString& text, const ColumnSpec& col);
