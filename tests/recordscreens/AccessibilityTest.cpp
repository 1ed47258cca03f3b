// Every screen through Qt's accessibility interface and by Tab: each control a
// reader meets has a name, and the tab order visits every enabled control of
// the screen once, in the order the screen shows them, both ways.

#include "RecordScreensFixture.h"

#include "ui/CalendarDialog.h"
#include "ui/MainMenuScreen.h"
#include "ui/PayPeriodScreen.h"
#include "ui/GroupSettlementScreen.h"
#include "ui/RateGridDialog.h"
#include "support/AccessCheck.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStyleOption>
#include <cmath>
#include <QStandardItemModel>
#include <algorithm>

namespace
{

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

QStringList reversedCycle(const QStringList& forward)
{
    // Shift+Tab from the first control goes to the last, then backwards.
    QStringList out { forward.first() };
    for (qsizetype i = forward.size() - 1; i > 0; --i)
        out << forward[i];
    return out;
}

// The contrast (1 to 21, as the web's accessibility guidelines count it) of
// the text painted in `area` of `w` against the ground there: the ground is
// the colour most pixels have, the text the pixel farthest from it.
double textContrast(QWidget* w, QRect area)
{
    const QImage img = w->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    const double g = luminance(ground);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double t = luminance(it.key());
        best = std::max(best, (std::max(g, t) + 0.05) / (std::min(g, t) + 0.05));
    }
    return best;
}


QRect groupTitle(QGroupBox* box)
{
    QStyleOptionGroupBox o;
    o.initFrom(box);
    o.text = box->title();
    o.subControls = QStyle::SC_GroupBoxLabel;
    o.lineWidth = 1;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, box);
}

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

class AccessibilityTest : public RecordScreensTest
{
protected:
    // The screen shown and active: every control named; Tab from the first
    // expected control visits exactly `order` and comes back; Shift+Tab walks
    // the same way back; no enabled control is left out of the way.
    void checkScreen(QWidget* w, const QStringList& order)
    {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        activate(w);
        snapshot(w, QStringLiteral("a11y-") + w->objectName());
        EXPECT_EQ(a11y::unnamed(w), QStringList());
        EXPECT_EQ(a11y::sharedAccessKeys(w), QStringList());
        EXPECT_EQ(a11y::withoutAccessKey(w), QStringList());
        QWidget* first = w->findChild<QWidget*>(order.first());
        ASSERT_NE(first, nullptr) << order.first().toStdString();
        EXPECT_EQ(a11y::walk(first, false), order);
        EXPECT_EQ(a11y::walk(first, true), reversedCycle(order));
        EXPECT_EQ(sorted(a11y::tabStops(w)), sorted(order));
    }
};

TEST_F(AccessibilityTest, EveryScreenOfANewRecordIsNamedAndWalkedInScreenOrder)
{
    QWidget* menu = screen(ScreenName::MainPage);
    // The status line names the database, as start-up has it do.
    qobject_cast<MainMenuScreen*>(menu)->showDatabaseStatus();
    checkScreen(menu, { "cmdAddRecord", "cmdEditView", "cmdPreviewPrint", "cmdHelp", "cmdInterestUpdate", "cmdExit" });

    NewRecordEntries r;
    r.outsideEarnings = true;
    r.gross = QStringLiteral("10000");
    r.outside = QStringLiteral("2500");
    fillIdentification(r);
    QWidget* id = screen(ScreenName::IdInfo);
    checkScreen(id,
        { "txtSSN", "txtFName", "txtMName", "txtLName", "txtAgency", "txtSpecialNotes", "cmdBack1", "cmdHelp",
            "cmdForward1" });
    EXPECT_EQ(accessibleName(field(id, QStringLiteral("txtSSN"))),
        QStringLiteral("Social Security Number (or other Identification Code)"));
    EXPECT_EQ(accessibleName(field(id, QStringLiteral("txtFName"))), QStringLiteral("First Name"));
    EXPECT_FALSE(accessibleName(field(id, QStringLiteral("lblIdentification"))).isEmpty());
    click(id, QStringLiteral("cmdForward1"));

    fillGeneralInput(r);
    QWidget* g = screen(ScreenName::GeneralInputData);
    checkScreen(g,
        { "txtDaysInPayPeriod", "txtDaysBetween", "txtCalendar1", "cmdCalendar", "txtCalendar2", "cmdCalendar2",
            "txtCalendar3", "cmdCalendar3", "txtPaymentDate", "cmdCalendar4", "cmdYes", "cmdNo", "cmdBack2",
            "cmdHelp" });
    // A calendar button says which date it picks.
    EXPECT_NE(accessibleName(button(g, QStringLiteral("cmdCalendar2"))), accessibleName(button(g, "cmdCalendar")));
    click(g, QStringLiteral("cmdYes"));

    QWidget* oe = screen(ScreenName::OutsideEarnings);
    checkScreen(oe, { "txtTotalGrossBackPayOwed", "txtTotalOutsideEarnings", "cmdBack", "cmdHelp", "cmdForward" });
    typeInto(field(oe, QStringLiteral("txtTotalGrossBackPayOwed")), r.gross);
    typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), r.outside);
    // The factor, which Tab passes by, is told by the box typed in.
    const QString factor = field(oe, QStringLiteral("txtOutsideEarningsFactor"))->text();
    EXPECT_FALSE(factor.isEmpty());
    QAccessibleInterface* outside = QAccessible::queryAccessibleInterface(field(oe, QStringLiteral("txtTotalOutsideEarnings")));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->text(QAccessible::Description), QStringLiteral("Outside earnings factor ") + factor);
    click(oe, QStringLiteral("cmdForward"));

    PayPeriodScreen* pay = payScreen();
    ASSERT_NE(pay, nullptr);
    // New record: Back and the accrual date wait; the navigator is hidden.
    checkScreen(pay,
        { "txtBackPayCalc_4", "txtBackPayCalc_5", "txtPaymentDate", "cmdNextPayPeriod", "cmdFinalPayPeriod",
            "cmdDelete", "cmdHistory", "cmdRtnMainMenu", "cmdHelp", "DBGrid1" });
    // A's name tells the period, its description what A is.
    EXPECT_TRUE(accessibleName(box(4)).startsWith(QStringLiteral("Pay period 1, "))) << accessibleName(box(4)).toStdString();
    EXPECT_EQ(box(4)->accessibleDescription(), QStringLiteral("A, total gross actually paid"));
    EXPECT_EQ(accessibleName(box(5)), QStringLiteral("B, corrected total gross"));
    EXPECT_FALSE(accessibleName(pay->findChild<QWidget*>(QStringLiteral("DBGrid1"))).isEmpty());

    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1600"));
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    ASSERT_EQ(prompter.titles(), QStringList { QStringLiteral("Reminder") });
    // Edit screen: Back and the navigator join in.
    checkScreen(pay,
        { "txtBackPayCalc_4", "txtBackPayCalc_5", "txtPaymentDate", "cmdBack", "cmdFinalPayPeriod", "cmdDelete",
            "cmdHistory", "cmdRtnMainMenu", "cmdHelp", "cmdFirstRecord", "cmdPreviousRecord", "cmdNextRecord",
            "cmdLastRecord", "DBGrid1" });
    EXPECT_EQ(accessibleName(pay->findChild<QWidget*>(QStringLiteral("cmdFirstRecord"))), QStringLiteral("First"));
}

TEST_F(AccessibilityTest, SearchHelpAboutAndRateScreensAreNamedAndWalkedInScreenOrder)
{
    click(screen(ScreenName::MainPage), QStringLiteral("cmdEditView"));
    checkScreen(screen(ScreenName::SearchMain), { "cmdSearchbyName", "cmdSearchbySSN", "BacktoMain", "cmdHelp" });
    click(screen(ScreenName::SearchMain), QStringLiteral("cmdSearchbyName"));
    QWidget* byName = screen(ScreenName::SearchByName);
    // Its OK and Back buttons carry the names "cmdSearchbyName" and "cmdSBYBack".
    checkScreen(byName, { "cboName", "cboSSN", "cboCode", "cmdSearchbyName", "cmdSBYBack", "cmdHelp" });
    EXPECT_EQ(
        accessibleName(byName->findChild<QWidget*>(QStringLiteral("cboCode"))), QStringLiteral("Additional Code"));
    click(byName, QStringLiteral("cmdHelp"));

    QWidget* help = screen(ScreenName::Help);
    ASSERT_NE(help, nullptr);
    activate(help);
    EXPECT_EQ(a11y::unnamed(help), QStringList());
    QStringList helpStops = a11y::tabStops(help);
    EXPECT_GE(helpStops.size(), 7);
    EXPECT_EQ(a11y::sharedAccessKeys(help), QStringList());
    EXPECT_EQ(a11y::withoutAccessKey(help), QStringList());
    EXPECT_EQ(a11y::walk(help->findChild<QWidget*>(helpStops.first()), false).size(), helpStops.size());
    click(help, QStringLiteral("cmdClose"));

    screens.show(ScreenName::About);
    QWidget* about = screen(ScreenName::About);
    ASSERT_NE(about, nullptr);
    activate(about);
    EXPECT_EQ(a11y::unnamed(about), QStringList());

    // The rate screens: named, and Tab goes round every control.
    screens.show(ScreenName::InterestRate);
    QWidget* rates = screen(ScreenName::InterestRate);
    ASSERT_NE(rates, nullptr);
    activate(rates);
    EXPECT_EQ(a11y::unnamed(rates), QStringList());
    EXPECT_EQ(a11y::sharedAccessKeys(rates), QStringList());
    EXPECT_EQ(a11y::withoutAccessKey(rates), QStringList());
    const QStringList rateStops = a11y::tabStops(rates);
    ASSERT_FALSE(rateStops.isEmpty());
    EXPECT_EQ(sorted(a11y::walk(rates->findChild<QWidget*>(rateStops.first()), false)), sorted(rateStops));
    rates->close();

    QStandardItemModel rows(2, 3);
    RateGridDialog grid(&rows);
    EXPECT_EQ(a11y::unnamed(&grid), QStringList());
}

TEST_F(AccessibilityTest, DialogsOutsideTheRegistryAreNamed)
{
    QDate d(2001, 7, 16);
    CalendarDialog picker(d);
    picker.show();
    EXPECT_EQ(a11y::unnamed(&picker), QStringList());
    picker.reject();

    GroupSettlementScreen summary(SettlementSummary {}, QStringLiteral("/tmp/settlement.csv"), prompter);
    EXPECT_EQ(a11y::unnamed(&summary), QStringList());
}

TEST_F(AccessibilityTest, ThePeriodShownAndTheRateCounterReadAsTheyChange)
{
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/15/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1600") },
            { QStringLiteral("0"), QStringLiteral("400") } });
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(accessibleName(box(4)), QStringLiteral("Pay period 1, 02/15/1998 to 02/28/1998, pay date 03/05/1998"));
    // (Qt sends the change on to a running screen reader; the offscreen
    // platform has none, so the test reads what a reader would read.)
    QTest::mouseClick(pay->findChild<QWidget*>(QStringLiteral("cmdNextRecord")), Qt::LeftButton);
    settle();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box(4));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Pay period 2, 03/01/1998 to 03/14/1998, pay date 03/19/1998"));
    // The move puts the focus into A, where the reader says its new name.
    EXPECT_EQ(QApplication::focusWidget(), box(4));

    screens.show(ScreenName::InterestRate);
    QWidget* rates = screen(ScreenName::InterestRate);
    ASSERT_NE(rates, nullptr);
    activate(rates);
    auto* counter = rates->findChild<QWidget*>(QStringLiteral("Data1Caption"));
    ASSERT_NE(counter, nullptr);
    const QString before = accessibleName(counter);
    QWidget* next = rates->findChild<QWidget*>(QStringLiteral("cmdNext"));
    QTest::mouseClick(next, Qt::LeftButton);
    settle();
    EXPECT_NE(accessibleName(counter), before);
    // The button pressed tells the record moved to and its fields.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(next);
    ASSERT_NE(told, nullptr);
    const QString description = told->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith(accessibleName(counter) + QStringLiteral(", Effective Date ")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral(", Interest Rate "))) << description.toStdString();
    rates->close();
}

// On a dark desktop palette the headings and group titles stay legible: on
// the screens' own window colour, and on the parchment of the main menu and
// the help menu.
TEST_F(AccessibilityTest, HeadingsAndGroupTitlesReadOnADarkPalette)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(a11y::darkPalette());
    struct Restore {
        QPalette p;
        ~Restore() { QApplication::setPalette(p); }
    } restore { before };

    QWidget* menu = screen(ScreenName::MainPage);
    auto* menuGroup = menu->findChild<QGroupBox*>(QStringLiteral("framMenu"));
    ASSERT_NE(menuGroup, nullptr);
    EXPECT_GE(textContrast(menuGroup, groupTitle(menuGroup)), 4.5) << "main menu: Select One Option";

    NewRecordEntries r;
    fillIdentification(r);
    QWidget* id = screen(ScreenName::IdInfo);
    auto* heading = id->findChild<QLabel*>(QStringLiteral("lblHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_GE(textContrast(heading, heading->rect()), 4.5) << "ID Information: its heading";
    auto* names = id->findChild<QGroupBox*>(QStringLiteral("framName"));
    ASSERT_NE(names, nullptr);
    EXPECT_GE(textContrast(names, groupTitle(names)), 4.5) << "ID Information: Name of Back Pay Recipient";
    snapshot(id, QStringLiteral("dark-frmIDINFO"));

    click(id, QStringLiteral("cmdHelp"));
    QWidget* help = screen(ScreenName::Help);
    ASSERT_NE(help, nullptr);
    activate(help);
    auto* helpHeading = help->findChild<QLabel*>(QStringLiteral("lblHelpMenu"));
    auto* helpGroup = help->findChild<QGroupBox*>(QStringLiteral("framHelpMenu"));
    ASSERT_TRUE(helpHeading && helpGroup);
    EXPECT_GE(textContrast(helpHeading, helpHeading->rect()), 4.5) << "Help Menu: its heading";
    EXPECT_GE(textContrast(helpGroup, groupTitle(helpGroup)), 4.5) << "Help Menu: Select One Option";
    snapshot(help, QStringLiteral("dark-frmHelp"));
    snapshot(menu, QStringLiteral("dark-frmMainPage"));
    help->close();
}
