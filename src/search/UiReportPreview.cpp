#include "search/UiReportPreview.h"

#include "common/WriteError.h"
#include "search/ReportEngine.h"
#include "search/ReportError.h"
#include "search/ReportRoad.h"

#include <QFile>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

void RunReportWithPreview(ReportEngine& engine, QWidget* parent)
{
    if (!engine.hasDocument())
        engine.prepare();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(engine.document().title());
    printer.setCreator(QStringLiteral("Quillmark"));
    engine.setupDevice(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Quillmark"));
    dialog.setObjectName(QStringLiteral("reportPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&engine, &dialog](QPrinter* p) {
        // The rows were read before the window opened; only the painter can
        // fail here, and an exception must not cross the event loop.
        try {
            engine.render(*p);
        } catch (const ReportError& e) {
            qWarning("%s", qPrintable(e.msg));
        }
        // Printed to a PDF file: Qt's PDF writer does not report a failed
        // write, so the file is checked, and a short one does not stay.
        if (p->outputFormat() == QPrinter::PdfFormat && !p->outputFileName().isEmpty()) {
            try {
                ReportEngine::checkPdfFile(p->outputFileName());
            } catch (const WriteError& e) {
                QFile::remove(e.path);
                QMessageBox::warning(&dialog, WriteErrorTitle, e.text());
            }
        }
    });
    dialog.exec();
}

void PreviewRecordReports(
    const QString& appDirectory, const QString& databasePath, const QString& ssn, const QString& code, QWidget* parent)
{
    ReportEngine engine(databasePath);
    RunRecordReports(engine, appDirectory, ssn, code, [parent](ReportEngine& e) { RunReportWithPreview(e, parent); });
}
