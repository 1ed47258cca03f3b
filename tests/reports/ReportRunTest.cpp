// The report road and the three shipped templates, checked on the formatted
// rows (what a run prints) and on the PDF text.
#include "app/OfficeSettings.h"
#include "ReportFixture.h"

#include "app/Clock.h"
#include "reports/ReportEngine.h"
#include "reports/ReportError.h"
#include "reports/ReportRoad.h"
#include "ui/UiRecordExport.h"
#include "ui/UiReportPreview.h"
#include "statement/RecordCsv.h"
#include "common/WriteError.h"
#include "support/FullDisk.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace reportfixture;

namespace
{

struct ReportRunSeen {
    QString templateName;
    QString formula;
    ReportDocument doc;
};

// Everything a document prints, as one text.
QString allText(const ReportDocument& d)
{
    QStringList t = d.titleLines;
    for (const auto& l : d.header)
        t << l.label << l.value;
    for (const QStringList& r : d.rows)
        t << r;
    t << d.totals;
    for (const auto& l : d.summary)
        t << l.label << l.value;
    t << d.closing << d.running;
    for (const ReportBlock& b : d.blocks) {
        t << b.text;
        for (const QStringList& r : b.table.rows)
            t << r;
        t << b.table.totals;
    }
    return t.join(QLatin1Char('|'));
}

QString headerValue(const ReportDocument& d, const QString& label)
{
    for (const auto& l : d.header)
        if (l.label == label)
            return l.value;
    return QStringLiteral("<no %1>").arg(label);
}

QString summaryValue(const ReportDocument& d, const QString& label)
{
    for (const auto& l : d.summary)
        if (l.label == label)
            return l.value;
    return QStringLiteral("<no %1>").arg(label);
}

QStringList column(const ReportDocument& d, int c)
{
    QStringList out;
    for (const QStringList& r : d.rows)
        out << r.value(c);
    return out;
}

class Reports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addRecords(db.db());
        Clock::setToday(QDate(2024, 5, 17));
    }
    void TearDown() override { Clock::setToday(QDate()); }

    std::vector<ReportRunSeen> road(const QString& code)
    {
        std::vector<ReportRunSeen> runs;
        ReportEngine engine(db.path());
        RunRecordReports(engine, templatesDir(), kSsn, code, [&](ReportEngine& e) {
            runs.push_back({ QFileInfo(e.templateFile()).fileName(), e.selectionFormula(), e.document() });
        });
        return runs;
    }

    TestDb db;
};

TEST_F(Reports, RoadRunsTheFourTemplatesInOrderWithTheRecordFormulas)
{
    std::vector<ReportRunSeen> runs = road(QStringLiteral("A"));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].templateName.toStdString(), "Kest.rpt");
    EXPECT_EQ(runs[1].templateName.toStdString(), "Detailed.rpt");
    EXPECT_EQ(runs[2].templateName.toStdString(), "Summary.rpt");
    EXPECT_EQ(runs[3].templateName.toStdString(), "Statement.rpt");
    EXPECT_EQ(runs[0].formula.toStdString(), "{Back Pay.SSN} = '123-45-6789' and  {Back Pay.SSNId} = 'A'");
    EXPECT_EQ(runs[1].formula.toStdString(), "{Report.SSN} = '123-45-6789' and  {Report.SSNId} = 'A'");
    EXPECT_EQ(runs[2].formula, runs[1].formula);
    EXPECT_EQ(runs[3].formula, runs[0].formula);
}

TEST_F(Reports, EachRunSelectsOnlyTheChosenCode)
{
    std::vector<ReportRunSeen> a = road(QStringLiteral("A"));
    EXPECT_EQ(a[0].doc.rows.size(), 3u);
    EXPECT_EQ(a[1].doc.rows.size(), 5u);
    for (const ReportRunSeen& r : a) {
        SCOPED_TRACE(r.templateName.toStdString());
        QString text = allText(r.doc);
        EXPECT_FALSE(text.contains(QStringLiteral("7,777.77"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Other Bureau")));
        EXPECT_EQ(headerValue(r.doc, QStringLiteral("Additional Code:")).toStdString(), "A");
    }
    std::vector<ReportRunSeen> b = road(QStringLiteral("B"));
    EXPECT_EQ(b[0].doc.rows.size(), 1u);
    EXPECT_EQ(b[1].doc.rows.size(), 1u);
    for (const ReportRunSeen& r : b) {
        SCOPED_TRACE(r.templateName.toStdString());
        QString text = allText(r.doc);
        EXPECT_TRUE(text.contains(QStringLiteral("7,777.77")));
        EXPECT_FALSE(text.contains(QStringLiteral("1,003.07")));
        EXPECT_FALSE(text.contains(QStringLiteral("Office of Field Operations")));
    }
}

TEST_F(Reports, KestListsThePayPeriodsWithTotals)
{
    const ReportDocument d = road(QStringLiteral("A"))[0].doc;
    // No office's name set: the heading begins with the program's name.
    EXPECT_EQ(d.titleLines, QStringList({ QStringLiteral("Quillmark"), QStringLiteral("Back Pay Interest Computation") }));
    EXPECT_TRUE(d.landscape);
    EXPECT_EQ(headerValue(d, QStringLiteral("Employee Name:")).toStdString(), "O'Brien, Patrick J");
    EXPECT_EQ(headerValue(d, QStringLiteral("SSN:")).toStdString(), "123-45-6789");
    EXPECT_EQ(headerValue(d, QStringLiteral("Agency:")).toStdString(), "Office of Field Operations");
    EXPECT_EQ(headerValue(d, QStringLiteral("Interest Stop Date:")).toStdString(), "03/31/1999");
    EXPECT_EQ(headerValue(d, QStringLiteral("Outside Earnings Factor:")).toStdString(), "0.00");
    // The notes are held with doubled apostrophes and printed with single ones.
    EXPECT_EQ(headerValue(d, QStringLiteral("Notes:")).toStdString(), "Employee's award of 03/02/1999");

    // Period, begins, ends, pay date, A, B, C, D, cum adj, cum interest, owed.
    ASSERT_EQ(d.columns.size(), 11u);
    EXPECT_EQ(d.rows[0],
        QStringList({ "1", "03/08/1998", "03/21/1998", "03/27/1998", "1,000.00", "1,500.00", "500.00", "500.00",
            "500.00", "1.22", "501.22" }));
    EXPECT_EQ(d.rows[2].last().toStdString(), "1,003.07");
    EXPECT_EQ(d.rows[2][9].toStdString(), "3.07");
    // Amounts are summed; cumulative columns close on their last value.
    EXPECT_EQ(d.totals,
        QStringList(
            { "", "", "", "", "3,234.50", "4,234.50", "1,000.00", "1,000.00", "1,000.00", "3.07", "1,003.07" }));
}

TEST_F(Reports, DetailedListsEveryAccrualStepInTheOrderWritten)
{
    const ReportDocument d = road(QStringLiteral("A"))[1].doc;
    ASSERT_EQ(d.columns.size(), 8u);
    // Period, step start, days, daily rate, D, cum adj, cum interest, owed.
    EXPECT_EQ(column(d, 0), QStringList({ "1", "1", "2", "3", "3" }));
    EXPECT_EQ(column(d, 1), QStringList({ "03/27/1998", "04/01/1998", "04/10/1998", "04/24/1998", "05/08/1998" }));
    EXPECT_EQ(column(d, 2), QStringList({ "5", "9", "14", "14", "327" }));
    EXPECT_EQ(column(d, 3).first().toStdString(), "0.000219178");
    EXPECT_EQ(column(d, 4), QStringList({ "500.00", "0.00", "500.00", "0.00", "0.00" }));
    EXPECT_EQ(d.rows[3].last().toStdString(), "1,003.07");
    EXPECT_EQ(d.totals, QStringList({ "", "", "369", "", "1,000.00", "1,000.00", "70.51", "1,070.51" }));
}

TEST_F(Reports, DetailedFollowsInsertionOrderNotThePeriodNumber)
{
    // A row written later for an earlier period still prints last.
    db.db().exec(QStringLiteral("INSERT INTO [Report] ([SSN],[SSNId],[Pay Period],[Pay Date],[Total Owed]) "
                                "VALUES (?,?,?,?,?)"),
        { kSsn, QStringLiteral("A"), 1, QStringLiteral("1999-03-01"), 1.5 });
    const ReportDocument d = road(QStringLiteral("A"))[1].doc;
    EXPECT_EQ(column(d, 0), QStringList({ "1", "1", "2", "3", "3", "1" }));
    EXPECT_EQ(d.rows.back().last().toStdString(), "1.50");
}

TEST_F(Reports, SummaryTakesTheTotalsOfTheLastStep)
{
    const ReportDocument d = road(QStringLiteral("A"))[2].doc;
    EXPECT_EQ(summaryValue(d, QStringLiteral("Gross Back Pay")).toStdString(), "1,000.00");
    EXPECT_EQ(summaryValue(d, QStringLiteral("Adjusted Gross Back Pay")).toStdString(), "1,000.00");
    EXPECT_EQ(summaryValue(d, QStringLiteral("Interest")).toStdString(), "70.51");
    EXPECT_EQ(summaryValue(d, QStringLiteral("Total Owed")).toStdString(), "1,070.51");
    EXPECT_EQ(summaryValue(d, QStringLiteral("Interest Accrual Period")).toStdString(), "03/27/1998 to 03/31/1999");
    EXPECT_EQ(summaryValue(d, QStringLiteral("Interest Stop Date")).toStdString(), "03/31/1999");
    ASSERT_EQ(d.closing.size(), 1);
    EXPECT_TRUE(d.closing[0].contains(
        QStringLiteral("must be issued within 30 days after the interest accrual ending date (03/31/1999)")));
}

TEST_F(Reports, ARecordWithoutReportRowsStillRuns)
{
    std::vector<ReportRunSeen> c = road(QStringLiteral("C"));
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].doc.rows.size(), 1u);
    EXPECT_TRUE(c[1].doc.rows.empty());
    EXPECT_TRUE(c[2].doc.summary.empty());
    QTemporaryDir out;
    ReportEngine engine(db.path());
    RunRecordReports(engine, templatesDir(), kSsn, QStringLiteral("C"), [&](ReportEngine& e) {
        e.renderToPdf(out.filePath(QFileInfo(e.templateFile()).completeBaseName() + QStringLiteral(".pdf")));
    });
    EXPECT_TRUE(pdfText(out.filePath(QStringLiteral("Summary.pdf")))
                    .contains(QStringLiteral("No accrual steps were found for this record")));
}

TEST_F(Reports, PdfsCarryTheFiguresAndThePrintDate)
{
    QTemporaryDir out;
    ReportEngine engine(db.path());
    // The office's name heads every report once it is set.
    OfficeSettings::SetOfficeName(QStringLiteral("Office of Payroll Operations"));
    RunRecordReports(engine, templatesDir(), kSsn, QStringLiteral("A"), [&](ReportEngine& e) {
        e.renderToPdf(out.filePath(QFileInfo(e.templateFile()).completeBaseName() + QStringLiteral(".pdf")));
    });
    OfficeSettings::SetOfficeName(QString());
    const QString kest = pdfText(out.filePath(QStringLiteral("Kest.pdf")));
    const QString detailed = pdfText(out.filePath(QStringLiteral("Detailed.pdf")));
    const QString summary = pdfText(out.filePath(QStringLiteral("Summary.pdf")));
    for (const QString& t : { kest, detailed, summary }) {
        EXPECT_TRUE(t.contains(QStringLiteral("Office of Payroll Operations"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Quillmark")));
        EXPECT_TRUE(t.contains(QStringLiteral("O'Brien, Patrick J")));
        EXPECT_TRUE(t.contains(QStringLiteral("Printed 05/17/2024")));
        EXPECT_TRUE(t.contains(QStringLiteral("Page 1 of 1")));
        EXPECT_FALSE(t.contains(QStringLiteral("7,777.77")));
    }
    EXPECT_TRUE(kest.contains(QStringLiteral("1,003.07")));
    EXPECT_TRUE(kest.contains(QStringLiteral("3,234.50")));
    EXPECT_TRUE(kest.contains(QStringLiteral("Employee's award of 03/02/1999")));
    EXPECT_TRUE(detailed.contains(QStringLiteral("0.000219178")));
    EXPECT_TRUE(detailed.contains(QStringLiteral("1,070.51")));
    EXPECT_TRUE(summary.contains(QStringLiteral("03/27/1998 to 03/31/1999")));
    EXPECT_TRUE(summary.contains(QStringLiteral("within 30 days after the interest accrual ending date")));
}

TEST_F(Reports, LongRecordsRunOverPagesWithHeadingsAndFooters)
{
    // 80 periods of record D: three landscape pages.
    for (int p = 1; p <= 80; ++p) {
        QDate start = QDate(1990, 1, 7).addDays(14 * (p - 1));
        QByteArray s = start.toString(Qt::ISODate).toLatin1(), e = start.addDays(13).toString(Qt::ISODate).toLatin1(),
                   pd = start.addDays(19).toString(Qt::ISODate).toLatin1();
        addBackPay(db.db(), QStringLiteral("D"), QStringLiteral("Far Office"), QString(), "2024-06-30",
            { p, s.constData(), e.constData(), pd.constData(), 123456.78, 234567.89, 111111.11, 111111.11, 0,
                1000.0 * p, 14, 111111.11 * p, 111111.11 * p + 1000.0 * p });
    }
    QTemporaryDir out;
    ReportEngine engine(db.path());
    engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Kest.rpt")));
    engine.setSelectionFormula(QStringLiteral("{Back Pay.SSN} = '123-45-6789' and  {Back Pay.SSNId} = 'D'"));
    const QString pdf = out.filePath(QStringLiteral("Kest.pdf"));
    engine.renderToPdf(pdf);
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString& p = pages[i];
        EXPECT_TRUE(p.contains(QStringLiteral("Back Pay Interest Computation")));
        EXPECT_TRUE(p.contains(QStringLiteral("Printed 05/17/2024")));
        EXPECT_TRUE(p.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("Cumulative"))) << "captions repeat";
        if (i > 0) {
            // The running line names the record on later pages.
            EXPECT_TRUE(p.contains(
                QRegularExpression(QStringLiteral("O'Brien, Patrick J +SSN 123-45-6789 +Code D +\\(continued\\)"))))
                << p.toStdString();
        }
    }
    // Every period printed once, the totals on the last page.
    QString all = pages.join(QLatin1Char('\n'));
    EXPECT_EQ(all.count(QStringLiteral("123,456.78")), 80);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("9,876,542.40"))); // 80 x 123,456.78
    EXPECT_TRUE(pages.last().contains(QStringLiteral("8,968,888.80"))); // 80 x 111,111.11 + 80,000
}

TEST_F(Reports, TemplateAndFormulaErrorsAreClear)
{
    ReportEngine engine(db.path());
    auto message = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const ReportError& e) {
            return e.msg.toStdString();
        }
        return "no error";
    };
    EXPECT_NE(message([&] {
        engine.setTemplateFile(QStringLiteral("/nonexistent/Kest.rpt"));
    }).find("Cannot open report template /nonexistent/Kest.rpt"),
        std::string::npos);
    EXPECT_NE(message([&] { engine.prepare(); }).find("No report template"), std::string::npos);

    // Kest reads [Back Pay]; a formula on [Report] does not fit it.
    engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Kest.rpt")));
    engine.setSelectionFormula(QStringLiteral("{Report.SSN} = '123-45-6789'"));
    EXPECT_NE(message([&] { engine.prepare(); }).find("reads table \"Back Pay\""), std::string::npos);

    QTemporaryDir dir;
    auto writeTemplate = [&](const char* json) {
        QString path = dir.filePath(QStringLiteral("T.rpt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json);
        return path;
    };
    EXPECT_NE(message([&] { engine.setTemplateFile(writeTemplate("{ \"table\": ")); }).find("T.rpt: not a valid"),
        std::string::npos);
    EXPECT_NE(message([&] {
        engine.setTemplateFile(writeTemplate(R"({"table": "Back Pay", "columns": [{"field": "Salary"}]})"));
        engine.setSelectionFormula(QStringLiteral("{Back Pay.SSN} = '1'"));
        engine.prepare();
    }).find("T.rpt names field \"Salary\""),
        std::string::npos);
    EXPECT_NE(message([&] {
        engine.setTemplateFile(writeTemplate(R"({"table": "Payroll", "columns": [{"field": "SSN"}]})"));
        engine.prepare();
    }).find("no table \"Payroll\""),
        std::string::npos);
}

TEST_F(Reports, PreviewsTheFourReportsInOrderLargeFittedAndTitledWithTheirPlace)
{
    struct Seen {
        QString title, document;
        int pages;
        QSize size;
        QPrintPreviewWidget::ZoomMode zoom;
    };
    std::vector<Seen> seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        auto* w = dlg->findChild<QPrintPreviewWidget*>();
        seen.push_back({ dlg->windowTitle(), dlg->printer()->docName(), w ? w->pageCount() : -1, dlg->size(),
            w ? w->zoomMode() : QPrintPreviewWidget::CustomZoom });
        dlg->reject();
    });
    closer.start(10);
    PreviewRecordReports(templatesDir(), db.path(), kSsn, QStringLiteral("A"), nullptr);
    closer.stop();
    ASSERT_EQ(seen.size(), 4u);
    const char* documents[] = { "Back Pay Interest Computation", "Detailed Interest Accrual",
        "Back Pay Interest Summary", "Statement of the Back Pay Interest Computation" };
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].title.toStdString(), std::string(documents[i]) + " (" + std::to_string(i + 1) + " of 4)");
        EXPECT_EQ(seen[i].document.toStdString(), documents[i]);
        // The statement explains every period and runs over more pages.
        if (i < 3)
            EXPECT_EQ(seen[i].pages, 1);
        else
            EXPECT_GE(seen[i].pages, 1);
        EXPECT_GE(seen[i].size.width(), screen.width() * 8 / 10) << screen.width();
        EXPECT_GE(seen[i].size.height(), screen.height() * 8 / 10) << screen.height();
        EXPECT_EQ(seen[i].zoom, QPrintPreviewWidget::FitToWidth);
    }
}

TEST_F(Reports, APreviewTitleNamesTheReportAndItsPlaceOnlyInARoad)
{
    ReportEngine engine(db.path());
    EXPECT_EQ(engine.previewTitle(), QStringLiteral("Quillmark")); // no template yet
    engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Summary.rpt")));
    EXPECT_EQ(engine.previewTitle(), QStringLiteral("Back Pay Interest Summary"));
    engine.setRunPlace(3, 3);
    EXPECT_EQ(engine.previewTitle(), QStringLiteral("Back Pay Interest Summary (3 of 3)"));
}

TEST_F(Reports, EachPreviewOfTheRoadExportsTheRecordToCsv)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("record.csv"));
    int previews = 0, actions = 0;
    QString proposed;
    ExportFileChooser() = [&](QWidget*, const QString& start) {
        proposed = start;
        return path;
    };
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        ++previews;
        auto* export_ = dlg->findChild<QAction*>(QStringLiteral("exportCsv"));
        if (export_) {
            ++actions;
            EXPECT_EQ(export_->text().toStdString(), "Export to CSV...");
            if (actions == 1)
                export_->trigger();
        }
        dlg->reject();
    });
    closer.start(10);
    PreviewRecordReports(templatesDir(), db.path(), kSsn, QStringLiteral("A"), nullptr);
    closer.stop();
    ExportFileChooser() = nullptr;
    EXPECT_EQ(previews, 4);
    EXPECT_EQ(actions, 4);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/123-45-6789-A.csv"))) << proposed.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), RecordCsv(db.db(), kSsn, QStringLiteral("A")));
}

} // namespace

// A PDF that the print dialog writes is checked afterwards: a whole file
// passes, a cut one and one written to a full disk do not.
TEST_F(Reports, APrintedPdfIsCheckedToItsEnd)
{
    QTemporaryDir out;
    ReportEngine engine(db.path());
    engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Kest.rpt")));
    engine.setSelectionFormula(QStringLiteral("{Back Pay.SSN} = '123-45-6789' and {Back Pay.SSNId} = 'A'"));
    const QString whole = out.filePath(QStringLiteral("whole.pdf"));
    engine.renderToPdf(whole);
    EXPECT_NO_THROW(ReportEngine::checkPdfFile(whole));

    const QString cut = out.filePath(QStringLiteral("cut.pdf"));
    {
        QFile in(whole), f(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && f.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        f.write(bytes.left(bytes.size() * 2 / 3));
    }
    EXPECT_THROW(ReportEngine::checkPdfFile(cut), WriteError);
    EXPECT_THROW(ReportEngine::checkPdfFile(out.filePath(QStringLiteral("none.pdf"))), WriteError);

    FullDisk disk;
    if (disk.available()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(disk.folder()).filePath(QStringLiteral("printed.pdf")));
        engine.setupDevice(printer);
        engine.render(printer);
        EXPECT_THROW(ReportEngine::checkPdfFile(printer.outputFileName()), WriteError);
    }
}
