#pragma once
// Shared pieces of the command-line tests that run on both engines: the
// program run with an argument list, and a database's rows as text.

#include "store/Database.h"
#include "support/HangGuard.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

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
