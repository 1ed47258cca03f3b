#pragma once
// Shared pieces of the record screens' tests: a fresh database with the
// two-rate table (8 % from 01/01/1998, 7 % from 04/01/1998), the program's
// real screen registry on the offscreen platform, a scripted prompter, and
// helpers that drive the screens by clicks and key presses.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "ui/UiScreens.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class PayPeriodScreen;

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    for (int i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << ']';
}

// The scripted prompter, with a look at the program while a box is shown.
class ProbePrompter : public ScriptedPrompter
{
public:
    std::function<void(const Message&)> onMessage;
    MsgAnswer message(const Message& m) override
    {
        if (onMessage)
            onMessage(m);
        return ScriptedPrompter::message(m);
    }
    using Prompter::message;
    QStringList texts() const;
    QStringList titles() const;
};

struct NewRecordEntries {
    QString ssnDigits = QStringLiteral("123456789");
    QString first = QStringLiteral("Ada");
    QString middle = QStringLiteral("B");
    QString last = QStringLiteral("O'Neil");
    QString agency = QStringLiteral("Treasury");
    QString notes = QStringLiteral("It's noted");
    QString daysBetween = QStringLiteral("5");
    QString firstStart = QStringLiteral("02/15/1998");
    QString lastStart = QStringLiteral("03/01/1998");
    QString stop = QStringLiteral("04/10/1998");
    QString payment; // the payment date, typed when not empty
    bool outsideEarnings = false;
    QString gross, outside;
};

// The pay periods of a case: A and B as typed.
using PeriodEntries = std::vector<std::pair<QString, QString>>;

// The case as the command-line companion's compute reads it (SSN
// 123-45-6789, 14-day periods, outside earnings from `r.gross` and
// `r.outside`).
QByteArray NewRecordCaseJson(const NewRecordEntries& r, const PeriodEntries& periods);

// Each stored period of the record (SSN 123-45-6789) has C = B - A, D = C -
// factor x C and Cum Adj Gross the running sum of D: a record is never stored
// with figures read under one lock and a record changed under another.
void ExpectWholeRecord(const QString& location, const QString& code);

// Row by row, so that a difference names its row and shows both.
void ExpectSameRows(const QJsonArray& screens, const QJsonArray& cli, const char* table);

class RecordScreensTest : public ::testing::Test
{
protected:
    // The database: an SQLite file, or one on the test run's PostgreSQL server.
    explicit RecordScreensTest(SqlEngine engine = SqlEngine::SQLite);
    void SetUp() override;
    void TearDown() override;

    QWidget* screen(const QString& name) const { return screens.widget(name); }
    PayPeriodScreen* payScreen() const;
    bool visible(const QString& name) const;

    template <class T = QWidget> T* child(QWidget* w, const QString& name)
    {
        T* c = w ? w->findChild<T*>(name) : nullptr;
        EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
        return c;
    }
    QLineEdit* field(QWidget* w, const QString& name) { return child<QLineEdit>(w, name); }
    QPushButton* button(QWidget* w, const QString& name) { return child<QPushButton>(w, name); }
    QLineEdit* box(int i); // txtBackPayCalc(i) of the pay period screen

    // A mouse click on a button of a screen (the button must be enabled).
    void click(QWidget* w, const QString& buttonName);
    // A click into a field, then the text typed; the field's text is
    // replaced (selected on focus, or by Ctrl+A when it had the focus) except
    // in a field that keeps the click's cursor (the SSN).
    void typeInto(QLineEdit* e, const QString& text);
    // Waits until the screen is the active window.
    static void activate(QWidget* w);
    static void settle();

    // The roads, by clicks and keys: main menu -> identification (Forward)
    // -> general input data (Yes or No) -> outside earnings (Forward).
    void fillIdentification(const NewRecordEntries& r);
    void fillGeneralInput(const NewRecordEntries& r);
    PayPeriodScreen* openNewRecord(const NewRecordEntries& r);
    // Identification filled and Forward, general input data filled.
    void reachGeneralInput(const NewRecordEntries& r);
    // The same road as far as the outside earnings screen (Yes on the
    // general input data screen); returns that screen, not yet activated.
    QWidget* openOutsideEarnings(const NewRecordEntries& r);
    // A and B of the period shown, typed and left with Tab.
    void enterAmounts(const QString& a, const QString& b);

    // A record of SSN 123-45-6789 stored as the command-line companion
    // stores it; returns its code.
    QString storeRecord(const QString& first, const QString& last, const QString& stop,
        std::vector<std::pair<QString, QString>> periods);
    // The search's edit road, as the search screens take it: load the pay
    // period screen, open the record, show it.
    PayPeriodScreen* openFound(const QString& code);

    // Screenshots for a look by eye, when QM_SCREENSHOT_DIR is set.
    static void snapshot(QWidget* w, const QString& name);

    int backPayRows(const QString& code = QStringLiteral("A"));
    int reportRows(const QString& code = QStringLiteral("A"));

    TestDb db;
    QTemporaryDir settingsDir;
    AppState state;
    ProbePrompter prompter;
    Screens screens;
    UiContext ctx { state, prompter, screens };
};
