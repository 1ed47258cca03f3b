// Amounts of a stored record edited on the pay period screen and written
// without a recalculation (by a move, by Save & Return answering No) leave an
// "amounts changed" entry in the record's history; a recalculation that
// writes them logs them itself.
#include "EngineFixture.h"
#include "statement/ComputationLog.h"

namespace
{

class AmountEditLog : public Engine
{
protected:
    void SetUp() override
    {
        compute(makeCase(
            "01/04/1998", "02/01/1998", "03/31/1998", { { "1000", "1500" }, { "1000", "1600" }, { "1000", "1700" } }));
        ASSERT_EQ(history().size(), 4u); // created, period added twice, final period
    }
    std::vector<LogEntry> history(const QString& code = QStringLiteral("A"))
    {
        return RecordHistory(db.db(), "123-45-6789", code);
    }
    // The record opened from the search in edit mode, on its first period.
    void open(BackPayCalc& calc)
    {
        s.NewRecordMode = false;
        calc.load();
        ASSERT_TRUE(calc.openRecord("123-45-6789", "A"));
        calc.activate();
    }
    static void type(BackPayCalc& calc, int box, const QString& text)
    {
        calc.keyTyped();
        calc.setField(box, text);
        calc.leaveAmount(box);
    }
    void saveAndReturn(BackPayCalc& calc, std::optional<MsgAnswer> answer)
    {
        if (answer)
            p.answers = { *answer };
        const size_t shown = p.messages.size();
        ASSERT_EQ(calc.returnToMainMenu(), BackPayCalc::Exit::Left);
        // The question is asked only after an edit.
        ASSERT_EQ(p.messages.size() > shown, answer.has_value());
        if (answer) {
            EXPECT_EQ(p.messages[shown].text,
                "You have made a change but have not recalculated.  Do you want to recalculate?");
        }
        ResetAppState(s, [&] { calc.unload(); });
    }
    static void expectChanges(const LogEntry& e, const std::vector<FieldChange>& expected)
    {
        ASSERT_EQ(e.changes.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(e.changes[i], expected[i])
                << e.changes[i].field.toStdString() << ": " << e.changes[i].before.toStdString() << " -> "
                << e.changes[i].after.toStdString();
    }
    // An entry of edits written without a recalculation: nothing computed,
    // Total Owed unchanged.
    static void expectUncomputed(const LogEntry& e)
    {
        EXPECT_EQ(e.action, "amounts changed");
        EXPECT_TRUE(e.ratesFingerprint.isEmpty());
        ASSERT_TRUE(e.totalOwedBefore.has_value());
        EXPECT_EQ(e.totalOwedBefore, e.totalOwedAfter);
    }
};

TEST_F(AmountEditLog, EditsWrittenByAMoveOrByTheReturnAreLogged)
{
    {
        BackPayCalc calc(s, p);
        open(calc);
        // Moves without an edit, and a text typed again as it was, change nothing.
        calc.moveLast();
        calc.moveFirst();
        calc.moveNext();
        type(calc, Box::B, "1600");
        calc.moveNext();
        calc.movePrevious();
        EXPECT_EQ(history().size(), 4u);

        // B of period 2, written by the move to the next row.
        ASSERT_EQ(calc.boxText[Box::PayPeriod], "2");
        type(calc, Box::B, "1650");
        calc.moveNext();
        std::vector<LogEntry> h = history();
        ASSERT_EQ(h.size(), 5u);
        expectUncomputed(h[4]);
        expectChanges(h[4], { { "Pay Period 2 B", "1,600.00", "1,650.00" }, { "Pay Period 2 D", "600.00", "650.00" } });
        EXPECT_EQ(db.count("Back Pay", "[Pay Period]=2 AND [Corrected Tot Gross]=1650"), 1);

        // A of period 3, written on the way out after No to the question.
        ASSERT_EQ(calc.boxText[Box::PayPeriod], "3");
        type(calc, Box::A, "900");
        saveAndReturn(calc, MsgAnswer::No);
    }
    std::vector<LogEntry> h = history();
    ASSERT_EQ(h.size(), 6u);
    expectUncomputed(h[5]);
    expectChanges(h[5], { { "Pay Period 3 A", "1,000.00", "900.00" }, { "Pay Period 3 D", "700.00", "800.00" } });
    EXPECT_EQ(h[5].totalOwedBefore, h[4].totalOwedAfter);

    // Opened, walked through and left without an edit: no question, no entry.
    {
        BackPayCalc calc(s, p);
        open(calc);
        calc.moveNext();
        calc.moveLast();
        saveAndReturn(calc, std::nullopt);
    }
    EXPECT_EQ(history().size(), 6u);
}

TEST_F(AmountEditLog, RecalculationOnTheWayOutLogsTheEditItself)
{
    {
        BackPayCalc calc(s, p);
        open(calc);
        calc.moveLast();
        type(calc, Box::A, "900");
        saveAndReturn(calc, MsgAnswer::Yes);
    }
    const std::vector<LogEntry> h = history();
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[4].action, "recalculated");
    EXPECT_FALSE(h[4].ratesFingerprint.isEmpty());
    expectChanges(h[4], { { "Pay Period 3 A", "1,000.00", "900.00" }, { "Pay Period 3 D", "700.00", "800.00" } });
    // A lower by 100: 100 more back pay owed, with its interest.
    EXPECT_GT(*h[4].totalOwedAfter, *h[4].totalOwedBefore + 100);
}

// A record entered on the screen and edited before it is left: the return
// writes the edits before it asks, unless the answer is to recalculate.
TEST_F(AmountEditLog, EditsAfterEnteringANewRecord)
{
    for (const auto& [answer, action] :
        { std::pair { MsgAnswer::No, "amounts changed" }, std::pair { MsgAnswer::Yes, "recalculated" } }) {
        SCOPED_TRACE(action);
        ResetAppState(s);
        s.NewRecordMode = true;
        ASSERT_TRUE(IdentificationForward(s, p, { "123-45-6789", "Pat", "", "Doe", "", "" }));
        ASSERT_TRUE(ValidateGeneralInput(s, p, { "14", "5", "01/04/1998", "01/18/1998", "02/14/1998" }));
        QString code;
        {
            BackPayCalc calc(s, p);
            calc.load();
            calc.activate();
            type(calc, Box::B, "500");
            ASSERT_TRUE(calc.addNewPayPeriod());
            ASSERT_TRUE(calc.finalPayPeriod());
            code = s.CurrentSSNId;
            ASSERT_EQ(calc.boxText[Box::PayPeriod], "1");
            type(calc, Box::B, "550");
            saveAndReturn(calc, answer);
        }
        const std::vector<LogEntry> h = history(code);
        ASSERT_EQ(h.size(), 4u); // created, period added, final period, the edit
        EXPECT_EQ(h[3].action.toStdString(), action);
        expectChanges(h[3], { { "Pay Period 1 B", "500.00", "550.00" }, { "Pay Period 1 D", "500.00", "550.00" } });
    }
}

} // namespace
