#pragma once
// Shared pieces of the command-line tests that run on both engines: the
// program run with an argument list, and a database's rows as text.

#include "store/Database.h"
#include "support/HangGuard.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// The periods of a case file: `n` of them, each with A 1000 and B `b(i)`.
inline QJsonArray CasePeriods(int n, const std::function<QString(int)>& b)
{
    QJsonArray ps;
    for (int i = 0; i < n; ++i)
        ps.append(QJsonObject { { QStringLiteral("A"), QStringLiteral("1000") }, { QStringLiteral("B"), b(i) } });
    return ps;
}

// A case file of Kate Lane with four 14-day periods from 01/04/1998 (the
// last begins 02/15/1998), paid 5 days after they end, stopped `stop`.
inline QJsonObject FourPeriodCase(const QString& ssn, const QString& stop, const std::function<QString(int)>& b)
{
    QJsonObject o;
    o[QStringLiteral("ssn")] = ssn;
    o[QStringLiteral("first")] = QStringLiteral("Kate");
    o[QStringLiteral("last")] = QStringLiteral("Lane");
    o[QStringLiteral("daysPerPayPeriod")] = QStringLiteral("14");
    o[QStringLiteral("payDateLag")] = QStringLiteral("5");
    o[QStringLiteral("firstPeriodStart")] = QStringLiteral("01/04/1998");
    o[QStringLiteral("lastPeriodStart")] = QStringLiteral("02/15/1998");
    o[QStringLiteral("interestStopDate")] = stop;
    o[QStringLiteral("periods")] = CasePeriods(4, b);
    return o;
}

// Writes `o` to `path` (replacing what was there); returns the path.
inline QString WriteJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(QJsonDocument(o).toJson());
    return path;
}

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QM_CLI_PATH), args);
    CliRun r;
    if (!finished(p))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every row of the three tables, in row order, as text (dates ISO, numbers
// with all their digits, NULL for null).
inline QStringList dumpTables(const QString& location)
{
    Database db(location, Database::Connection::Own);
    QStringList out;
    for (const QString& table :
        { QStringLiteral("Back Pay"), QStringLiteral("Interest Rate"), QStringLiteral("Report") }) {
        QStringList cols;
        for (const QString& c : db.columnNames(table))
            cols << QLatin1Char('[') + c + QLatin1Char(']');
        const QString sql = QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM [") + table
            + QStringLiteral("] ORDER BY rowid");
        for (const auto& row : db.rows(sql)) {
            QStringList vals;
            for (const QVariant& v : row)
                vals << (v.isNull()                       ? QStringLiteral("NULL")
                        : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                          : v.toString());
            out << table + QStringLiteral(": ") + vals.join(QLatin1Char('|'));
        }
    }
    return out;
}
