/*
 * Drives the record screens as a user would, with mouse clicks and key presses, and gives tests
 * ways to store, reopen and check records. SetUp fills the shared state and brings up the main
 * page; from there openNewRecord walks through identification and general input to the pay period
 * screen, where enterAmounts types each period. storeRecord goes around the screens and writes
 * through RunNewRecord, and openFound then shows such a record. The helpers find widgets by object
 * name and use settle to let queued events run. An ASSERT that fails in a helper ends only that
 * helper, so the calling test runs on.
 */
#include "RecordScreensFixture.h"

#include "app/ScreenHost.h"
#include "payperiods/RecordRoads.h"
#include "ui/PayPeriodScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

QStringList ProbePrompter::texts() const
{
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

QStringList ProbePrompter::titles() const
{
    QStringList out;
    for (const Message& m : messages)
        out << m.title;
    return out;
}

// The SSN and the 14 days are constants here: r.ssnDigits is not read, nor is r.payment. The
// outside earnings object is written whatever r.outsideEarnings says.
QByteArray NewRecordCaseJson(const NewRecordEntries& r, const PeriodEntries& periods)
{
    QJsonObject o;
    o[QStringLiteral("ssn")] = QStringLiteral("123-45-6789");
    o[QStringLiteral("first")] = r.first;
    o[QStringLiteral("middle")] = r.middle;
    o[QStringLiteral("last")] = r.last;
    o[QStringLiteral("agency")] = r.agency;
    o[QStringLiteral("notes")] = r.notes;
    o[QStringLiteral("daysPerPayPeriod")] = QStringLiteral("14");
    o[QStringLiteral("payDateLag")] = r.daysBetween;
    o[QStringLiteral("firstPeriodStart")] = r.firstStart;
    o[QStringLiteral("lastPeriodStart")] = r.lastStart;
    o[QStringLiteral("interestStopDate")] = r.stop;
    o[QStringLiteral("outsideEarnings")] = QJsonObject { { QStringLiteral("totalGrossBackPayOwed"), r.gross },
        { QStringLiteral("totalOutsideEarnings"), r.outside } };
    QJsonArray list;
    for (const auto& [a, b] : periods)
        list.append(QJsonObject { { QStringLiteral("A"), a }, { QStringLiteral("B"), b } });
    o[QStringLiteral("periods")] = list;
    return QJsonDocument(o).toJson();
}

namespace
{

// One line of JSON for a failure message; a value that is not an object prints as {}.
std::string rowText(const QJsonValue& v)
{
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

void ExpectSameRows(const QJsonArray& screens, const QJsonArray& cli, const char* table)
{
    // Sizes first, so that one index is valid in both arrays. Rows are compared by position, so
    // the same rows in another order count as different.
    ASSERT_EQ(screens.size(), cli.size()) << table;
    for (int i = 0; i < screens.size(); ++i)
        EXPECT_EQ(screens[i], cli[i]) << table << " row " << i << "\n screens: " << rowText(screens[i])
                                      << "\n cli:     " << rowText(cli[i]);
}

RecordScreensTest::RecordScreensTest(SqlEngine engine)
    : db(ratesEightSeven(), engine)
{
}

void RecordScreensTest::SetUp()
{
    ASSERT_TRUE(settingsDir.isValid());
    // Must come before any screen opens its settings: QSettings objects that already exist keep
    // their old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    state.FirstEffectiveDate = QDate(1987, 12, 22);
    state.AppDirectory = db.dir() + QLatin1Char('/');
    state.DatabasePath = db.path();
    // The loader is handed nothing but the state, so the effective date and the database path are
    // filled in before it, here and in storeRecord.
    LoadRateTableInto(state);
    RegisterScreens(ctx);
    screens.show(ScreenName::MainPage);
    activate(screen(ScreenName::MainPage));
}

void RecordScreensTest::TearDown()
{
    // Runs the deletions still queued while the fixture's members exist.
    settle();
}

// Null until the screen has been loaded, so callers check the result before using it.
PayPeriodScreen* RecordScreensTest::payScreen() const
{
    return qobject_cast<PayPeriodScreen*>(screens.widget(ScreenName::CalculationBackPay));
}

bool RecordScreensTest::visible(const QString& name) const
{
    QWidget* w = screens.widget(name);
    return w && w->isVisible();
}

// Box 4 takes A and box 5 takes B of the period shown.
QLineEdit* RecordScreensTest::box(int i)
{
    return field(payScreen(), QStringLiteral("txtBackPayCalc_%1").arg(i));
}

void RecordScreensTest::settle()
{
    QCoreApplication::processEvents();
    // processEvents leaves deleteLater requests alone when no event loop is running, so they are
    // sent explicitly; the second pass handles what those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void RecordScreensTest::activate(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    // A widget reports hasFocus only in the active window, so typeInto and enterAmounts depend on
    // this having succeeded.
    w->activateWindow();
    ASSERT_TRUE(becameActive(w)) << w->objectName().toStdString();
    settle();
}

void RecordScreensTest::click(QWidget* w, const QString& buttonName)
{
    QPushButton* b = button(w, buttonName);
    ASSERT_NE(b, nullptr);
    // A mouse click on a hidden or disabled button would do nothing, and the test would fail
    // later, far from the cause.
    ASSERT_TRUE(b->isVisible()) << buttonName.toStdString();
    ASSERT_TRUE(b->isEnabled()) << buttonName.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

void RecordScreensTest::typeInto(QLineEdit* e, const QString& text)
{
    ASSERT_NE(e, nullptr);
    // Read before the click, since afterwards the field has the focus in either case.
    const bool hadFocus = e->hasFocus();
    QTest::mouseClick(e, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(3, e->height() / 2));
    settle();
    ASSERT_TRUE(e->hasFocus()) << e->objectName().toStdString();
    // A field that had the focus already gets no new focus: the user selects
    // its text by hand.
    if (hadFocus)
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    // The field is not left: a caller that needs the entry taken sends Tab or Enter, or clicks
    // elsewhere. An empty text types nothing, so the old content stays.
    QTest::keyClicks(e, text);
}

void RecordScreensTest::fillIdentification(const NewRecordEntries& r)
{
    click(screen(ScreenName::MainPage), QStringLiteral("cmdAddRecord"));
    QWidget* id = screen(ScreenName::IdInfo);
    activate(id);
    typeInto(field(id, QStringLiteral("txtSSN")), r.ssnDigits);
    typeInto(field(id, QStringLiteral("txtFName")), r.first);
    typeInto(field(id, QStringLiteral("txtMName")), r.middle);
    typeInto(field(id, QStringLiteral("txtLName")), r.last);
    typeInto(field(id, QStringLiteral("txtAgency")), r.agency);
    QWidget* notes = child<QWidget>(id, QStringLiteral("txtSpecialNotes"));
    // A compound widget may hand its focus to an inner one, and then the click has to land there.
    QTest::mouseClick(notes->focusProxy() ? notes->focusProxy() : notes, Qt::LeftButton);
    QTest::keyClicks(notes, r.notes);
}

void RecordScreensTest::fillGeneralInput(const NewRecordEntries& r)
{
    QWidget* g = screen(ScreenName::GeneralInputData);
    activate(g);
    typeInto(field(g, QStringLiteral("txtDaysBetween")), r.daysBetween);
    typeInto(field(g, QStringLiteral("txtCalendar1")), r.firstStart);
    typeInto(field(g, QStringLiteral("txtCalendar2")), r.lastStart);
    typeInto(field(g, QStringLiteral("txtCalendar3")), r.stop);
    // Without a payment date the box is not even clicked, so it never gets the focus.
    if (!r.payment.isEmpty())
        typeInto(field(g, QStringLiteral("txtPaymentDate")), r.payment);
}

void RecordScreensTest::reachGeneralInput(const NewRecordEntries& r)
{
    fillIdentification(r);
    click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
    fillGeneralInput(r);
}

// Returns the page neither activated nor filled in; openNewRecord does both.
QWidget* RecordScreensTest::openOutsideEarnings(const NewRecordEntries& r)
{
    reachGeneralInput(r);
    click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdYes"));
    return screen(ScreenName::OutsideEarnings);
}

PayPeriodScreen* RecordScreensTest::openNewRecord(const NewRecordEntries& r)
{
    if (r.outsideEarnings) {
        QWidget* oe = openOutsideEarnings(r);
        activate(oe);
        typeInto(field(oe, QStringLiteral("txtTotalGrossBackPayOwed")), r.gross);
        typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), r.outside);
        click(oe, QStringLiteral("cmdForward"));
    } else {
        reachGeneralInput(r);
        click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdNo"));
    }
    PayPeriodScreen* pay = payScreen();
    if (pay)
        activate(pay);
    return pay;
}

void RecordScreensTest::enterAmounts(const QString& a, const QString& b)
{
    typeInto(box(4), a);
    QTest::keyClick(box(4), Qt::Key_Tab);
    // B is typed without a click, so this also proves that Tab leads from A to B.
    ASSERT_TRUE(box(5)->hasFocus());
    QTest::keyClicks(box(5), b);
    QTest::keyClick(box(5), Qt::Key_Tab);
    settle();
}

QString RecordScreensTest::storeRecord(
    const QString& first, const QString& last, const QString& stop, std::vector<std::pair<QString, QString>> periods)
{
    // A state and prompter of its own, so the test's screens state and recorded messages stay
    // untouched. One pair of amounts goes with each period: first start 02/15/1998 and last start
    // 03/01/1998 lie 14 days apart, which makes two.
    AppState s;
    s.FirstEffectiveDate = state.FirstEffectiveDate;
    s.DatabasePath = db.path();
    LoadRateTableInto(s);
    ScriptedPrompter p;
    NewRecordCase c;
    c.id = { QStringLiteral("123-45-6789"), QStringLiteral("Ada"), QStringLiteral("B"), QStringLiteral("O'Neil"),
        QStringLiteral("Treasury"), QString() };
    c.general.daysBetween = QStringLiteral("5");
    c.general.firstPeriodStart = first;
    c.general.lastPeriodStart = last;
    c.general.interestStopDate = stop;
    c.periods = std::move(periods);
    return RunNewRecord(s, p, c);
}

PayPeriodScreen* RecordScreensTest::openFound(const QString& code)
{
    state.PrintMode = false;
    state.NewRecordMode = false;
    screens.hide(ScreenName::MainPage);
    auto* pay = qobject_cast<PayPeriodScreen*>(screens.load(ScreenName::CalculationBackPay));
    EXPECT_NE(pay, nullptr);
    // The record is read before the screen is shown. If that fails the main page is already
    // hidden, and the caller gets null.
    if (!pay || !pay->logic().openRecord(QStringLiteral("123-45-6789"), code))
        return nullptr;
    screens.show(ScreenName::CalculationBackPay);
    activate(pay);
    return pay;
}

void RecordScreensTest::snapshot(QWidget* w, const QString& name)
{
    // Pictures are taken only when the variable names a directory; a name used twice overwrites
    // the earlier picture.
    const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

int RecordScreensTest::backPayRows(const QString& code)
{
    return db.count(
        QStringLiteral("Back Pay"), QStringLiteral("[SSN]=? AND [SSNId]=?"), { QStringLiteral("123-45-6789"), code });
}

int RecordScreensTest::reportRows(const QString& code)
{
    return db.count(
        QStringLiteral("Report"), QStringLiteral("[SSN]=? AND [SSNId]=?"), { QStringLiteral("123-45-6789"), code });
}

// Each period's figures follow from its A, B and factor, and the running sum
// of D from the periods before: a record is never stored with figures read
// under one lock and a record changed under another.
void ExpectWholeRecord(const QString& location, const QString& code)
{
    Database db(location, Database::Connection::Own);
    // Sorted by period because the running sum below is built row by row.
    const auto rows = db.rows(QStringLiteral("SELECT [Pay Period], [Tot Gross Paid], [Corrected Tot Gross], "
                                             "[Gross Back Pay Owed], [Pay Factor], [Adj Gross Back Pay], "
                                             "[Cum Adj Gross] FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? "
                                             "ORDER BY [Pay Period]"),
        { QStringLiteral("123-45-6789"), code });
    // With no rows the loop would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    double sumOfD = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE("pay period " + r[0].toString().toStdString());
        const double a = r[1].toDouble(), b = r[2].toDouble(), c = r[3].toDouble(), factor = r[4].toDouble(),
                     d = r[5].toDouble();
        // With A 1000, B 1500 and factor 0.2, C is 500 and D is 500 - 100 = 400. A next period
        // with C 600 and the same factor has D 480, and its running sum must be 880.
        EXPECT_NEAR(c, b - a, 1e-6);
        EXPECT_NEAR(d, c - factor * c, 1e-6);
        // Added before the comparison, as the stored sum includes the row's own D.
        sumOfD += d;
        EXPECT_NEAR(r[6].toDouble(), sumOfD, 1e-6);
    }
}
