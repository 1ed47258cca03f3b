#include "AppTestSupport.h"

#include "ui/AboutBox.h"
#include "ui/HelpMenuScreen.h"
#include "ui/MainMenuScreen.h"
#include "store/Database.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

void makeDatabase(const QString& path, int rows)
{
    Database::createFile(path, Database::shippedSchema(), ratesEightSeven());
    Database db(path);
    Transaction t(db);
    for (int i = 1; i <= rows; ++i)
        db.exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[LastFirstName],[Agency],[Pay Period],"
                               "[Tot Gross Paid],[Note]) VALUES (?,?,?,?,?,?,?)"),
            { QStringLiteral("123-45-6789"), QStringLiteral("A"), QStringLiteral("Doe, Jane %1").arg(i),
                QStringLiteral("Agency %1").arg(i % 7), i, 1000.0 + i, QString(200, QLatin1Char('x')) });
    t.commit();
}

void rawExec(const QString& path, const QStringList& statements)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString integrity(const QString& path)
{
    Database db(path);
    auto r = db.rows(QStringLiteral("PRAGMA integrity_check"));
    QStringList out;
    for (auto& row : r)
        out << row[0].toString();
    return out.join(QLatin1Char('\n'));
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

int backPayRows(const QString& path)
{
    Database db(path);
    auto r = db.rows(QStringLiteral("SELECT count(*) FROM [Back Pay]"));
    return r.empty() ? -1 : r[0][0].toInt();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void addFakeScreens(Screens& screens, const QStringList& names, const AppState& s, std::vector<QString>& log)
{
    for (const QString& name : names)
        screens.add(name, [name, &s, &log] { return new FakeScreen(name, s, log); });
}

void addShellScreens(UiContext& ctx)
{
    ctx.screens.add(ScreenName::MainPage, [&ctx] { return new MainMenuScreen(ctx); });
    ctx.screens.add(ScreenName::Help, [&ctx] { return new HelpMenuScreen(ctx); });
    ctx.screens.add(ScreenName::About, [] { return new AboutBox; });
}
