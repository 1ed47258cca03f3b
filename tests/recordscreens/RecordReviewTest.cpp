// What the record screens tell before a record's figures are signed: a record
// saved without recalculating is offered its recalculation when it is opened,
// the payment date is taken on the general input and edit screens and the
// stop date checked against it, and the special notes read as typed.
#include "RecordScreensFixture.h"

#include "ui/PayPeriodScreen.h"
#include "statement/ComputationLog.h"

#include <QComboBox>
#include <QLabel>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

class RecordReviewTest : public RecordScreensTest
{
protected:
    explicit RecordReviewTest(SqlEngine engine = SqlEngine::SQLite)
        : RecordScreensTest(engine)
    {
    }
    std::vector<LogEntry> history(const QString& code = QStringLiteral("A"))
    {
        return RecordHistory(db.db(), kSsn, code);
    }
    QStringList actions(const QString& code = QStringLiteral("A"))
    {
        QStringList out;
        for (const LogEntry& e : history(code))
            out << e.action;
        return out;
    }
    QString stopDate(const QString& code = QStringLiteral("A"))
    {
        const auto r = db.db().rows(
            QStringLiteral("SELECT DISTINCT [Day Back Pay Stops] FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"),
            { kSsn, code });
        return r.size() == 1 ? r[0][0].toString() : QStringLiteral("(%1 stop dates)").arg(r.size());
    }
    // A stored record of two periods, stop date 04/10/1998.
    void storeTwoPeriods()
    {
        storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/01/1998"), QStringLiteral("04/10/1998"),
            { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1600") } });
    }
    // B of the first period changed and saved, answering No to the
    // recalculation: the record is then not recalculated.
    void changeWithoutRecalculating()
    {
        PayPeriodScreen* pay = openFound(QStringLiteral("A"));
        ASSERT_NE(pay, nullptr);
        typeInto(box(5), QStringLiteral("1700"));
        QTest::keyClick(box(5), Qt::Key_Tab);
        prompter.answers = { MsgAnswer::No };
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        ASSERT_TRUE(NotRecalculatedSince(history()).has_value());
        prompter.messages.clear();
        activate(screen(ScreenName::MainPage));
    }
    // View or Edit, search by SSN: the SSN typed, the code chosen, OK.
    void openBySearch(const QString& code)
    {
        click(screen(ScreenName::MainPage), QStringLiteral("cmdEditView"));
        activate(screen(ScreenName::SearchMain));
        click(screen(ScreenName::SearchMain), QStringLiteral("cmdSearchbySSN"));
        QWidget* w = screen(ScreenName::SearchBySSN);
        activate(w);
        QLineEdit* ssn = field(w, QStringLiteral("cboSSN"));
        QTest::keyClicks(ssn, QStringLiteral("123456789"));
        QTest::keyClick(ssn, Qt::Key_Tab); // leaving the box chooses the SSN
        settle();
        auto* codes = child<QComboBox>(w, QStringLiteral("cboCode"));
        ASSERT_NE(codes, nullptr);
        codes->setFocus(Qt::TabFocusReason);
        for (int guard = 0; codes->currentData().toString() != code && guard < 30; ++guard)
            QTest::keyClick(codes, Qt::Key_Down);
        ASSERT_EQ(codes->currentData().toString(), code);
        shownCode = codes->currentText();
        snapshot(w, QStringLiteral("review-search-marked"));
        click(w, QStringLiteral("cmdSearchbySSN"));
    }
    QString shownCode; // the code entry as the search list showed it

    // A record saved without recalculating, found through the search: marked
    // in the code list, then the question; Yes recalculates, No opens it as
    // stored.
    void offerOnOpening()
    {
        for (const MsgAnswer answer : { MsgAnswer::No, MsgAnswer::Yes }) {
            SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
            db.db().exec(QStringLiteral("DELETE FROM [Back Pay]"));
            db.db().exec(QStringLiteral("DELETE FROM [Report]"));
            db.db().exec(QStringLiteral("DELETE FROM [Computation Log]"));
            storeTwoPeriods();
            changeWithoutRecalculating();
            const QStringList before = actions();
            const std::optional<QDate> since = NotRecalculatedSince(history());
            ASSERT_TRUE(since.has_value());

            prompter.answers = { answer };
            openBySearch(QStringLiteral("A"));
            EXPECT_EQ(shownCode,
                QStringLiteral("A (not recalculated since %1)").arg(since->toString(QStringLiteral("MM/dd/yyyy"))));
            PayPeriodScreen* pay = payScreen();
            ASSERT_NE(pay, nullptr);
            EXPECT_TRUE(pay->isVisible());
            ASSERT_FALSE(prompter.messages.empty());
            const Message& asked = prompter.messages.front();
            EXPECT_EQ(asked.title, QStringLiteral("Not Recalculated"));
            EXPECT_EQ(asked.buttons, MsgButtons::YesNo); // a Yes/No box has Yes as its default button
            EXPECT_EQ(asked.icon, MsgIcon::Warning);
            if (answer == MsgAnswer::Yes) {
                // Recalculate Interest, with its reminder: the state is cleared.
                EXPECT_EQ(
                    prompter.titles(), QStringList({ QStringLiteral("Not Recalculated"), QStringLiteral("Reminder") }));
                EXPECT_EQ(actions(), before + QStringList { QStringLiteral("recalculated") });
                EXPECT_FALSE(NotRecalculatedSince(history()).has_value());
            } else {
                EXPECT_EQ(prompter.titles(), QStringList({ QStringLiteral("Not Recalculated") }));
                EXPECT_EQ(actions(), before);
                EXPECT_TRUE(NotRecalculatedSince(history()).has_value());
            }
            prompter.answers.clear();
            prompter.messages.clear();
            click(pay, QStringLiteral("cmdRtnMainMenu"));
            EXPECT_TRUE(prompter.messages.empty());
            activate(screen(ScreenName::MainPage));
        }
    }
    QLabel* checkLabel() { return child<QLabel>(payScreen(), QStringLiteral("lblPaymentDateCheck")); }
    // The payment date typed into the edit screen's box and taken with Enter.
    void enterPaymentDate(const QString& text)
    {
        QLineEdit* e = field(payScreen(), QStringLiteral("txtPaymentDate"));
        ASSERT_NE(e, nullptr);
        typeInto(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
    }
};

TEST_F(RecordReviewTest, OpeningARecordNotRecalculatedOffersItsRecalculationYesTheDefault)
{
    offerOnOpening();
}

// The same on a server database: the list's one statement and the history.
class RecordReviewOnServer : public RecordReviewTest
{
protected:
    RecordReviewOnServer()
        : RecordReviewTest(SqlEngine::PostgreSQL)
    {
    }
    void SetUp() override
    {
        if (db.unavailable())
            GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
        RecordReviewTest::SetUp();
    }
};

TEST_F(RecordReviewOnServer, OpeningARecordNotRecalculatedOffersItsRecalculation)
{
    offerOnOpening();
}

struct GeneralPaymentCase {
    const char* what;
    const char* payment;
    MsgAnswer answer; // to the warning, when there is one
    QStringList titles; // of the messages of No (or Yes)
    bool goesOn;
    const char* focused; // the box that has the focus when the screen stays
    const char* stored; // the payment date in the record's history ("": none)
};

TEST_F(RecordReviewTest, TheGeneralInputScreenTakesAnOptionalPaymentDateAndChecksTheStopDateAgainstIt)
{
    const QString warn = QStringLiteral("Payment Date");
    const QString invalid = QStringLiteral("Invalid Entry");
    const GeneralPaymentCase cases[] = {
        { "none", "", MsgAnswer::Yes, {}, true, nullptr, "" },
        { "within the 30 days", "05/10/1998", MsgAnswer::Yes, {}, true, nullptr, "05/10/1998" },
        { "not a date", "13/45/1998", MsgAnswer::Yes, { invalid }, false, "txtPaymentDate", "" },
        { "no digits", "soon", MsgAnswer::Yes, { invalid }, false, "txtPaymentDate", "" },
        { "31 days after the stop date, go on", "05/11/1998", MsgAnswer::Yes, { warn }, true, nullptr, "05/11/1998" },
        { "31 days after the stop date, No", "05/11/1998", MsgAnswer::No, { warn }, false, "txtCalendar3", "" },
        { "before the stop date, go on", "04/09/1998", MsgAnswer::Yes, { warn }, true, nullptr, "04/09/1998" },
    };
    for (const GeneralPaymentCase& c : cases) {
        SCOPED_TRACE(c.what);
        db.db().exec(QStringLiteral("DELETE FROM [Back Pay]"));
        db.db().exec(QStringLiteral("DELETE FROM [Computation Log]"));
        prompter.messages.clear();
        prompter.answers = { c.answer };
        NewRecordEntries r;
        r.payment = QString::fromUtf8(c.payment);
        PayPeriodScreen* pay = openNewRecord(r);
        EXPECT_EQ(prompter.titles(), c.titles);
        snapshot(screen(ScreenName::GeneralInputData), QStringLiteral("review-general-") + QString::number(&c - cases));
        if (!c.goesOn) {
            EXPECT_TRUE(visible(ScreenName::GeneralInputData));
            EXPECT_FALSE(pay && pay->isVisible());
            QWidget* g = screen(ScreenName::GeneralInputData);
            ASSERT_NE(g->focusWidget(), nullptr);
            EXPECT_EQ(g->focusWidget()->objectName(), QString::fromUtf8(c.focused));
            if (QString::fromUtf8(c.focused) == QLatin1String("txtPaymentDate"))
                EXPECT_EQ(prompter.messages.at(0).text,
                    QString::fromUtf8(c.payment)
                        + QStringLiteral(" is not a valid date. Please enter it as MM/DD/YYYY."));
            else
                EXPECT_EQ(prompter.messages.at(0).text,
                    QStringLiteral("The interest stop date, 04/10/1998, is 31 days before the payment date, "
                                   "05/11/1998: the interest accrual ending date may not be more than 30 days before "
                                   "the date of the back pay interest payment.  Go on with this stop date?"));
            ResetAppState(ctx);
            screens.show(ScreenName::MainPage);
            activate(screen(ScreenName::MainPage));
            continue;
        }
        ASSERT_NE(pay, nullptr);
        ASSERT_TRUE(pay->isVisible());
        // The box of the pay period screen shows it; it is stored with the
        // final period.
        EXPECT_EQ(field(pay, QStringLiteral("txtPaymentDate"))->text(), QString::fromUtf8(c.payment));
        enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
        click(pay, QStringLiteral("cmdNextPayPeriod"));
        enterAmounts(QStringLiteral("1000"), QStringLiteral("1600"));
        click(pay, QStringLiteral("cmdFinalPayPeriod"));
        const std::optional<QDate> stored = PaymentDateOf(history());
        EXPECT_EQ(stored ? stored->toString(QStringLiteral("MM/dd/yyyy")) : QString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(actions().contains(QStringLiteral("payment date set")), *c.stored != 0);
        // Beside the box: the check in words.
        ASSERT_NE(checkLabel(), nullptr);
        EXPECT_EQ(checkLabel()->isVisible(), *c.stored != 0);
        prompter.answers.clear();
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        activate(screen(ScreenName::MainPage));
    }
}

struct EditPaymentCase {
    const char* what;
    const char* typed;
    MsgAnswer answer; // to the offer
    QStringList titles;
    const char* stored; // payment date in the history afterwards ("": none)
    const char* stop; // the record's stop date afterwards (ISO)
    bool recalculated; // a recalculation was logged
};

TEST_F(RecordReviewTest, TheEditScreenStoresThePaymentDateAndOffersToMoveTheStopDate)
{
    const QString warn = QStringLiteral("Payment Date");
    const EditPaymentCase cases[] = {
        { "within", "05/01/1998", MsgAnswer::Yes, {}, "05/01/1998", "1998-04-10", false },
        { "not a date", "02/30/1998", MsgAnswer::Yes, { QStringLiteral("Invalid Entry") }, "", "1998-04-10", false },
        { "too early, moved", "06/01/1998", MsgAnswer::Yes, { warn, QStringLiteral("Reminder") }, "06/01/1998",
            "1998-05-02", true },
        { "too early, kept", "06/01/1998", MsgAnswer::No, { warn }, "06/01/1998", "1998-04-10", false },
        { "stop after the payment, moved", "04/05/1998", MsgAnswer::Yes, { warn, QStringLiteral("Reminder") },
            "04/05/1998", "1998-04-05", true },
    };
    for (const EditPaymentCase& c : cases) {
        SCOPED_TRACE(c.what);
        db.db().exec(QStringLiteral("DELETE FROM [Back Pay]"));
        db.db().exec(QStringLiteral("DELETE FROM [Report]"));
        db.db().exec(QStringLiteral("DELETE FROM [Computation Log]"));
        storeTwoPeriods();
        const int entriesBefore = int(history().size());
        PayPeriodScreen* pay = openFound(QStringLiteral("A"));
        ASSERT_NE(pay, nullptr);
        const int heightBefore = pay->height();
        prompter.messages.clear();
        prompter.answers = { c.answer };
        enterPaymentDate(QString::fromUtf8(c.typed));
        EXPECT_EQ(prompter.titles(), c.titles);
        const std::optional<QDate> stored = PaymentDateOf(history());
        EXPECT_EQ(stored ? stored->toString(QStringLiteral("MM/dd/yyyy")) : QString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(stopDate(), QString::fromUtf8(c.stop));
        const QStringList logged = actions().mid(entriesBefore);
        EXPECT_EQ(logged.contains(QStringLiteral("recalculated")), c.recalculated) << logged.join(',').toStdString();
        if (c.recalculated) {
            EXPECT_EQ(logged,
                QStringList({ QStringLiteral("payment date set"), QStringLiteral("stop date changed"),
                    QStringLiteral("recalculated") }));
            EXPECT_TRUE(checkLabel()->text().endsWith(QStringLiteral("within the 30 days allowed.")))
                << checkLabel()->text().toStdString();
            EXPECT_FALSE(NotRecalculatedSince(history()).has_value());
        }
        if (QString::fromUtf8(c.typed) == QLatin1String("02/30/1998")) {
            // Refused: the text stays for correcting, with the focus.
            QLineEdit* e = field(pay, QStringLiteral("txtPaymentDate"));
            EXPECT_EQ(e->text(), QStringLiteral("02/30/1998"));
            EXPECT_TRUE(e->hasFocus());
            EXPECT_EQ(prompter.messages.at(0).text,
                QStringLiteral("02/30/1998 is not a valid date. Please enter it as MM/DD/YYYY."));
            // Emptied, it is taken: no payment date.
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClick(e, Qt::Key_Return);
            settle();
            EXPECT_EQ(prompter.titles(), c.titles);
        }
        if (c.answer == MsgAnswer::No) {
            snapshot(pay, QStringLiteral("review-edit-payment-finding"));
            // The finding's lines come out of the grid: the window keeps its
            // height, so that it still fits a display it fitted without one.
            settle();
            EXPECT_EQ(pay->height(), heightBefore);
            // Kept: the finding stays beside the box.
            EXPECT_EQ(checkLabel()->text(),
                QStringLiteral("The interest stop date, 04/10/1998, is 52 days before the payment date, 06/01/1998: "
                               "the interest accrual ending date may not be more than 30 days before the date of the "
                               "back pay interest payment."));
            EXPECT_EQ(prompter.messages.at(0).text,
                checkLabel()->text()
                    + QStringLiteral("  Move the stop date to 05/02/1998 (the payment date less 30 days) and "
                                     "recalculate the interest?"));
        }
        prompter.answers.clear();
        prompter.messages.clear();
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        activate(screen(ScreenName::MainPage));
    }
}

TEST_F(RecordReviewTest, NotesAreShownAsTypedAndStoredAsBefore)
{
    NewRecordEntries r;
    r.notes = QStringLiteral("Employee's award, O'Neil's case");
    PayPeriodScreen* pay = openNewRecord(r);
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(field(pay, QStringLiteral("txtNotes"))->text(), r.notes);
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1600"));
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    activate(screen(ScreenName::MainPage));
    // Stored with the apostrophes doubled, as before.
    const auto stored = db.db().rows(QStringLiteral("SELECT DISTINCT [Note] FROM [Back Pay]"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].toString(), QStringLiteral("Employee''s award, O''Neil''s case"));
    // Opened again: as typed.
    pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(field(pay, QStringLiteral("txtNotes"))->text(), r.notes);
    snapshot(pay, QStringLiteral("review-notes"));
}

} // namespace
