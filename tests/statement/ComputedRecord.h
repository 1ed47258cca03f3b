#pragma once
// A record computed by the program itself: the case written to a file and
// run through quillmark-cli, the way a clerk's road stores it.

#include "support/HangGuard.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace computed
{

struct Run {
    int exitCode = -1;
    QString err;
};

inline Run cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QM_CLI_PATH), args);
    finished(p);
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardError()) };
}

// `compute` of the case (JSON) into the database at `dbPath`.
inline Run compute(const QString& dbPath, const QByteArray& caseJson)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("case.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(caseJson) != caseJson.size())
        return { -1, QStringLiteral("cannot write ") + file };
    f.close();
    return cli({ QStringLiteral("--db"), dbPath, QStringLiteral("compute"), file });
}

} // namespace computed
