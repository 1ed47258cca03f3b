// A report preview by keyboard and by screen reader: every control takes the
// focus and has a name, the keys print, save, export, page, zoom and close,
// and the "Text" view holds every figure of the page.
#include "ReportFixture.h"

#include "app/Clock.h"
#include "reports/ReportEngine.h"
#include "ui/UiRecordExport.h"
#include "ui/UiReportPreview.h"
#include "support/AccessCheck.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reportfixture;

namespace
{

class PreviewKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addRecords(db.db());
        // Record D: 80 periods, three landscape pages.
        for (int p = 1; p <= 80; ++p) {
            QDate start = QDate(1990, 1, 7).addDays(14 * (p - 1));
            QByteArray s = start.toString(Qt::ISODate).toLatin1(),
                       e = start.addDays(13).toString(Qt::ISODate).toLatin1(),
                       pd = start.addDays(19).toString(Qt::ISODate).toLatin1();
            addBackPay(db.db(), QStringLiteral("D"), QStringLiteral("Far Office"), QString(), "2024-06-30",
                { p, s.constData(), e.constData(), pd.constData(), 123456.78, 234567.89, 111111.11, 111111.11, 0,
                    1000.0 * p, 14, 111111.11 * p, 111111.11 * p + 1000.0 * p });
        }
        Clock::setToday(QDate(2024, 5, 17));
        engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Kest.rpt")));
        engine.setSelectionFormula(QStringLiteral("{Back Pay.SSN} = '123-45-6789' and  {Back Pay.SSNId} = 'D'"));
        engine.prepare();
        engine.setupDevice(printer);
        dialog = std::make_unique<QPrintPreviewDialog>(&printer);
        dialog->resize(1000, 700);
        QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
            [this](QPrinter* p) { engine.render(*p); });
        SetUpReportPreview(*dialog, engine);
        AddExportAction(*dialog, db.path(), kSsn, QStringLiteral("D"));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        preview = dialog->findChild<QPrintPreviewWidget*>();
        tabs = dialog->findChild<QTabWidget*>(QStringLiteral("reportViews"));
        text = dialog->findChild<QTextBrowser*>(QStringLiteral("reportText"));
    }
    void TearDown() override
    {
        dialog.reset();
        PdfFileChooser() = nullptr;
        ExportFileChooser() = nullptr;
        Clock::setToday(QDate());
    }

    // QM_SCREENSHOT_DIR set: the window as it looks now, for a look by eye.
    void snapshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        dialog->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    void press(QKeySequence keys)
    {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
        QTest::keySequence(w, keys);
        QCoreApplication::processEvents();
    }

    TestDb db;
    ReportEngine engine { db.path() };
    QPrinter printer { QPrinter::HighResolution };
    std::unique_ptr<QPrintPreviewDialog> dialog;
    QPrintPreviewWidget* preview = nullptr;
    QTabWidget* tabs = nullptr;
    QTextBrowser* text = nullptr;
};

TEST_F(PreviewKeys, EveryControlTakesTheFocusByTabAndHasAName)
{
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(a11y::unnamed(dialog.get()), QStringList());
    const QStringList stops = a11y::tabStops(dialog.get());
    // The tool bar's print, page set-up, page and export buttons are stops.
    for (const char* name : { "printActionButton", "pageSetupActionButton", "nextPageActionButton",
             "lastPageActionButton", "exportCsvButton", "zoomBox", "pageBox" })
        EXPECT_TRUE(stops.contains(QLatin1String(name))) << name << " in " << stops.join(' ').toStdString();
    // Tab goes round every stop and comes back.
    QWidget* first = dialog->findChild<QWidget*>(stops.first());
    QStringList walked = a11y::walk(first, false);
    walked.sort();
    QStringList all = stops;
    all.sort();
    EXPECT_EQ(walked, all);
    auto* print = dialog->findChild<QToolButton*>(QStringLiteral("printActionButton"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(print)->text(QAccessible::Name), QStringLiteral("Print"));
}

TEST_F(PreviewKeys, PageAndZoomKeysMoveThroughThePagesOfThePageView)
{
    ASSERT_NE(preview, nullptr);
    ASSERT_GE(preview->pageCount(), 3);
    const int last = preview->pageCount();
    preview->setFocus();
    struct Case {
        const char* what;
        QKeySequence key;
        int page;
    };
    const Case cases[] = {
        { "PgDn", QKeySequence(Qt::Key_PageDown), 2 },
        { "PgDn again", QKeySequence(Qt::Key_PageDown), 3 },
        { "PgUp", QKeySequence(Qt::Key_PageUp), 2 },
        { "End", QKeySequence(Qt::Key_End), last },
        { "Home", QKeySequence(Qt::Key_Home), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.key);
        EXPECT_EQ(preview->currentPage(), c.page);
    }
    const qreal zoom = preview->zoomFactor();
    press(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    EXPECT_GT(preview->zoomFactor(), zoom);
    press(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    press(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_LT(preview->zoomFactor(), zoom);
}

TEST_F(PreviewKeys, TheTextViewHoldsEveryFigureAndReadsToAScreenReader)
{
    ASSERT_NE(text, nullptr);
    snapshot(QStringLiteral("preview-page"));
    press(QKeySequence(Qt::ALT | Qt::Key_T));
    EXPECT_EQ(tabs->currentWidget(), text);
    snapshot(QStringLiteral("preview-text"));
    EXPECT_EQ(QApplication::focusWidget(), text);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Report text"));
    ASSERT_NE(a->textInterface(), nullptr);
    const QString read = a->textInterface()->text(0, a->textInterface()->characterCount());
    const ReportDocument& doc = engine.document();
    // Titles, header values, every cell, totals and the print date, as the
    // page prints them.
    QStringList missing;
    QStringList expected = doc.titleLines;
    for (const auto& l : doc.header)
        expected << l.label << l.value;
    for (const QStringList& r : doc.rows)
        expected << r;
    expected << doc.totalsLabel << doc.totals;
    for (const auto& l : doc.summary)
        expected << l.label << l.value;
    expected << QStringLiteral("Printed 05/17/2024");
    for (const QString& t : expected)
        if (!t.isEmpty() && !read.contains(t))
            missing << t;
    EXPECT_EQ(missing, QStringList());
    EXPECT_TRUE(read.contains(QStringLiteral("234,567.89"))) << read.left(400).toStdString();

    // In the text the page keys scroll the text and leave the page alone;
    // Ctrl++ makes the text larger.
    const int page = preview->currentPage();
    press(QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(preview->currentPage(), page);
    const qreal size = text->font().pointSizeF();
    press(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    EXPECT_GT(text->font().pointSizeF(), size);
    // Select all and copy, as from any text.
    press(QKeySequence::SelectAll);
    EXPECT_TRUE(text->textCursor().selectedText().contains(doc.rows.front().value(1)));
    press(QKeySequence(Qt::ALT | Qt::Key_P));
    EXPECT_EQ(tabs->currentWidget(), preview);
}

TEST_F(PreviewKeys, CtrlSSavesAPdfCtrlEExportsCtrlPPrintsAndEscapeCloses)
{
    QTemporaryDir out;
    QString proposed;
    PdfFileChooser() = [&](QWidget*, const QString& start) {
        proposed = start;
        return out.filePath(QStringLiteral("saved.pdf"));
    };
    ExportFileChooser() = [&](QWidget*, const QString&) { return out.filePath(QStringLiteral("record.csv")); };
    struct Case {
        const char* what;
        QKeySequence key;
        const char* file;
    };
    const Case cases[] = {
        { "Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S), "saved.pdf" },
        { "Ctrl+E", QKeySequence(Qt::CTRL | Qt::Key_E), "record.csv" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.key);
        EXPECT_TRUE(QFile::exists(out.filePath(QLatin1String(c.file))));
    }
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Back Pay Interest Computation.pdf"))) << proposed.toStdString();
    QFile pdf(out.filePath(QStringLiteral("saved.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // Ctrl+P is the preview's own Print (its dialog is not opened here).
    auto* print = dialog->findChild<QAction*>(QStringLiteral("printAction"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The File menu lists every one of them with its key.
    auto* file = dialog->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction* a : file->actions())
        if (!a->isSeparator())
            items << a->objectName();
    EXPECT_EQ(items,
        QStringList({ "printAction", "savePdfAction", "exportCsv", "pageSetupAction", "closeAction" }));

    text->setFocus();
    press(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

} // namespace
