#include "store/RecordCodes.h"

#include "store/Database.h"

#include <QSqlQuery>

QString NextSSNId(Database& db, const QString& ssn)
{
    QChar candidate = QLatin1Char('A');
    db.forEach(QStringLiteral("SELECT [SSN],[SSNId] FROM [Back Pay] WHERE [SSN]=? ORDER BY [SSN],[SSNId]"), {ssn},
               [&](const QSqlQuery& q) {
                   if (q.value(0).toString() == ssn && q.value(1).toString() == QString(candidate))
                       candidate = QChar(candidate.unicode() + 1);
               });
    return QString(candidate);
}

void LockSSN(Database& db, const QString& ssn)
{
    const QString lock = db.dialect().lockSsnSql();
    if (!lock.isEmpty())
        db.rows(lock, {ssn});
}

QString ClaimSSNId(Database& db, const QString& ssn)
{
    LockSSN(db, ssn);
    const QString code = NextSSNId(db, ssn);
    if (code > QLatin1String("Z"))
        throw DbError(NoCodeLeftText);
    return code;
}
