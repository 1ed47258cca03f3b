// Tools > Import Group Settlement: file choice, faults, the summary table and
// its CSV.

#include "SettlementFixture.h"
#include "app/HelpMenu.h"
#include "ui/GroupSettlementScreen.h"
#include "support/FullDisk.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Drives the group settlement import through its windows with answers scripted in advance, then
// checks the messages, the summary table and the rows stored. ScriptedPrompter is filled with
// files and answers before the call and afterwards holds the messages shown and the programs
// started. RunImport gives back the summary screen, or null when the import ended without one. The
// windows block their caller, so clicks are queued on a timer before the window opens. Each test
// builds its own database, so rows of one cannot change the counts of another.
TEST(GroupSettlementScreen, ImportsAndShowsTheSummary)
{
    TestDb db(settlementRates());
    QTemporaryDir dir;
    const QString file = writeFile(dir, "class.csv", settlementCsv(employees()));
    AppState s = stateFor(db.path());
    ScriptedPrompter p;
    p.files.push_back(file);

    std::unique_ptr<GroupSettlementScreen> dlg = GroupSettlementScreen::RunImport(s, p, nullptr);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(p.messages.empty());
    // 15 rows in all for the four computed employees; the two refused ones add none, although they
    // stand in the same file.
    EXPECT_EQ(db.count("Back Pay"), 6 + 4 + 3 + 2);
    EXPECT_EQ(dlg->countsLabel->text(), "6 employees: 4 computed, 2 refused.");

    // The table holds the core's rows, cell for cell, under its header.
    const QStringList header = SettlementSummaryHeader();
    ASSERT_EQ(dlg->summaryGrid->columnCount(), header.size());
    // Six employees plus a totals row at index 6, whose text is checked further down.
    ASSERT_EQ(dlg->summaryGrid->rowCount(), 7);
    for (int c = 0; c < header.size(); ++c)
        EXPECT_EQ(dlg->summaryGrid->horizontalHeaderItem(c)->text(), header[c]);
    // The refused employees first (highlighted), then the others in file
    // order; amounts with thousands separators.
    EXPECT_EQ(dlg->summaryGrid->item(0, 0)->text(), "333-33-3333");
    // Column 9 gives the reason of a refusal with the line in the file and the pay period.
    EXPECT_EQ(dlg->summaryGrid->item(0, 9)->text(), "line 14, period 3: B is less than A, so D would be negative");
    EXPECT_EQ(dlg->summaryGrid->item(1, 0)->text(), "444-44-4444");
    EXPECT_EQ(dlg->summaryGrid->item(2, 0)->text(), "111-11-1111");
    // Rows 0 and 1 are refused, row 2 is computed. The next check compares different columns of
    // the two refused rows, so the highlight must reach across the row.
    EXPECT_NE(dlg->summaryGrid->item(1, 0)->background(), dlg->summaryGrid->item(2, 0)->background());
    EXPECT_EQ(dlg->summaryGrid->item(1, 9)->background(), dlg->summaryGrid->item(0, 0)->background());
    EXPECT_TRUE(dlg->summaryGrid->item(3, 4)->text().contains(',')) << dlg->summaryGrid->item(3, 4)->text().toStdString();
    // isVisible() would also be false for a child of a window that is not on screen; isVisibleTo()
    // asks whether the label itself is hidden.
    EXPECT_FALSE(dlg->noteLabel->isVisibleTo(dlg.get()));
    EXPECT_EQ(dlg->summaryGrid->item(6, 2)->text(), "4 computed, 2 refused");

    // Saved as CSV: the grid's texts, quoted where needed.
    const QString out = dir.filePath("summary.csv");
    ASSERT_TRUE(dlg->saveTo(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The header, seven rows and the empty piece that split() leaves after the final line break: 1
    // + 7 + 1 = 9.
    ASSERT_EQ(lines.size(), 9);
    for (int r = 0; r < 7; ++r) {
        QStringList cells;
        for (int c = 0; c < header.size(); ++c)
            cells << dlg->summaryGrid->item(r, c)->text();
        // r + 1 skips the header line. trimmed() drops a carriage return, which splitting at the
        // line feed alone would leave at the end.
        EXPECT_EQ(QString::fromUtf8(lines[r + 1]).trimmed(), CsvLine(cells)) << "row " << r;
    }
    QString why;
    EXPECT_FALSE(dlg->saveTo(dir.filePath("no/such/folder/summary.csv"), &why));
    EXPECT_FALSE(why.isEmpty());
    FullDisk disk;
    // Runs just where a full disk can be had; elsewhere this part is skipped without failing.
    if (disk.available()) {
        // The last buffered write fails: no short file under the name.
        why.clear();
        EXPECT_FALSE(dlg->saveTo(QDir(disk.folder()).filePath("summary.csv"), &why));
        EXPECT_EQ(why, "No space left on device");
        // Hidden files are listed too, so a temporary file left under a dotted name would also be
        // noticed.
        EXPECT_TRUE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    QTest::mouseClick(dlg->closeButton, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// Both endings give null, but choosing no file is silent while a faulty file brings one warning.
// They share a database, so the counts at the end cover both.
TEST(GroupSettlementScreen, NoFileOrAFaultyFileStoresNothing)
{
    TestDb db(settlementRates());
    QTemporaryDir dir;
    AppState s = stateFor(db.path());
    {
        SCOPED_TRACE("no file chosen");
        ScriptedPrompter p;
        EXPECT_FALSE(GroupSettlementScreen::RunImport(s, p, nullptr));
        EXPECT_TRUE(p.messages.empty());
    }
    {
        SCOPED_TRACE("a malformed file");
        QByteArray bytes = settlementCsv(employees());
        // June has 30 days, so 06/31 cannot be a date. The other bytes stay as they were, which
        // leaves the stop date as the one fault.
        bytes.replace("03/15/1998,06/30/1999", "03/15/1998,06/31/1999");
        ScriptedPrompter p;
        p.files.push_back(writeFile(dir, "bad.csv", bytes));
        EXPECT_FALSE(GroupSettlementScreen::RunImport(s, p, nullptr));
        ASSERT_EQ(p.messages.size(), 1u);
        EXPECT_EQ(p.messages[0].title, "Group Settlement");
        EXPECT_EQ(p.messages[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(p.messages[0].text.contains("line 2: InterestStopDate \"06/31/1999\" is not a date"))
            << p.messages[0].text.toStdString();
    }
    EXPECT_EQ(db.count("Back Pay"), 0);
    EXPECT_EQ(db.count("Report"), 0);
}

// The first box: the help document on the file layout, the check box that
// stores employees already imported again, Cancel.
TEST(GroupSettlementScreen, TheFirstBoxOffersHelpAndTheChoiceToRepeat)
{
    TestDb db(settlementRates());
    QTemporaryDir app;
    AppState s = stateFor(db.path());
    s.AppDirectory = app.path() + QLatin1Char('/');
    // This program exits at once and opens no window, so asking for help cannot bring up a real
    // browser.
    s.BrowserPath = QStringLiteral("/usr/bin/true");
    {
        // The inner block closes the document, so it is complete on disk before the help button
        // asks for it.
        QFile doc(app.filePath(HelpMenu::GroupSettlementDocument));
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write("<html></html>");
    }
    // Runs the box with `act` done on it once it shows.
    auto run = [&](ScriptedPrompter& p, const std::function<void(QDialog*)>& act, bool& allowRepeat) {
        // AskOptions does not return while the box is open. The timer is therefore queued first
        // and fires inside the box's own event loop. `act` must end with a click that closes the
        // box, or the call would wait on.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            act(box);
        });
        return GroupSettlementScreen::AskOptions(s, p, nullptr, allowRepeat);
    };
    auto click = [](QDialog* box, const char* name) {
        auto* b = box->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };

    ScriptedPrompter p;
    // Starts as true, so finding false afterwards proves that AskOptions wrote the unticked state
    // back.
    bool allowRepeat = true;
    EXPECT_TRUE(run(
        p, [&](QDialog* box) { click(box, "cmdChoose"); }, allowRepeat));
    EXPECT_FALSE(allowRepeat); // the box starts unticked

    EXPECT_TRUE(run(
        p,
        [&](QDialog* box) {
            // Help must leave the box open, since the two clicks after it work on the same box.
            click(box, "cmdHelp");
            click(box, "chkAllowRepeat");
            click(box, "cmdChoose");
        },
        allowRepeat));
    EXPECT_TRUE(allowRepeat);
    ASSERT_EQ(p.started.size(), 1u);
    EXPECT_EQ(p.started[0].value(1), QFileInfo(app.filePath(HelpMenu::GroupSettlementDocument)).absoluteFilePath());

    allowRepeat = false;
    EXPECT_FALSE(run(
        p,
        [&](QDialog* box) {
            // The box is ticked and then cancelled: the caller's value must stay false.
            click(box, "chkAllowRepeat");
            click(box, "cmdCancel");
        },
        allowRepeat));
    EXPECT_FALSE(allowRepeat);
}

// Cancel on the progress window asks first: No goes on to the end and stores
// every employee, Yes stores nothing of the file.
TEST(GroupSettlementScreen, CancelAsksBeforeDiscardingTheWorkDone)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, "class.csv", settlementCsv(employees()));
    // Presses Cancel once two employees are done.
    auto pressCancelLater = [](QTimer& timer) {
        // With interval 0 the timer fires whenever the event loop runs, so it gets its turn as the
        // import handles events between employees.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (progress && progress->objectName() == "dlgSettlementProgress" && progress->value() >= 2) {
                    // Stopped before cancelling so that Cancel is pressed once; the stopped timer
                    // also tells the test below that the press took place.
                    timer.stop();
                    progress->cancel();
                }
            }
        });
        timer.start();
    };
    for (const MsgAnswer answer : { MsgAnswer::No, MsgAnswer::Yes }) {
        SCOPED_TRACE(answer == MsgAnswer::No ? "No: go on" : "Yes: stop");
        // A new database for each answer: the employees stored after No must not be there when Yes
        // is counted.
        TestDb db(settlementRates());
        AppState s = stateFor(db.path());
        ScriptedPrompter p;
        p.files.push_back(file);
        p.answers.push_back(answer);
        QTimer timer;
        pressCancelLater(timer);
        std::unique_ptr<GroupSettlementScreen> dlg = GroupSettlementScreen::RunImport(s, p, nullptr);
        ASSERT_FALSE(timer.isActive()) << "Cancel was never pressed";
        ASSERT_GE(p.messages.size(), 1u);
        EXPECT_EQ(p.messages[0].title, SettlementMsg::StopTitle);
        EXPECT_EQ(p.messages[0].icon, MsgIcon::Warning);
        EXPECT_EQ(p.messages[0].buttons, MsgButtons::YesNo);
        // The press must come exactly after the second of six employees, although the timer
        // accepts any value from 2 up.
        EXPECT_EQ(p.messages[0].text, SettlementMsg::confirmStop(2, 6));
        if (answer == MsgAnswer::No) {
            ASSERT_TRUE(dlg);
            EXPECT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(dlg->countsLabel->text(), "6 employees: 4 computed, 2 refused.");
            EXPECT_EQ(db.count("Back Pay"), 6 + 4 + 3 + 2);
        } else {
            EXPECT_FALSE(dlg);
            ASSERT_EQ(p.messages.size(), 2u);
            EXPECT_EQ(p.messages[1].text, SettlementMsg::cancelled());
            // The two employees finished before the press are undone as well.
            EXPECT_EQ(db.count("Back Pay"), 0);
            EXPECT_EQ(db.count("Report"), 0);
        }
    }
}
