#include "reports/UiReportPreview.h"

#include "reports/ReportEngine.h"
#include "reports/ReportError.h"
#include "reports/ReportRoad.h"
#include "reports/UiRecordExport.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

void RunReportWithPreview(ReportEngine& engine, QWidget* parent, const std::function<void(QPrintPreviewDialog&)>& extend)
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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&engine](QPrinter* p) {
        // The rows were read before the window opened; only the painter can
        // fail here, and an exception must not cross the event loop.
        try {
            engine.render(*p);
        } catch (const ReportError& e) {
            qWarning("%s", qPrintable(e.msg));
        }
    });
    if (extend)
        extend(dialog);
    dialog.exec();
}

void PreviewRecordReports(
    const QString& appDirectory, const QString& databasePath, const QString& ssn, const QString& code, QWidget* parent)
{
    ReportEngine engine(databasePath);
    RunRecordReports(engine, appDirectory, ssn, code, [&](ReportEngine& e) {
        RunReportWithPreview(
            e, parent, [&](QPrintPreviewDialog& d) { AddExportAction(d, databasePath, ssn, code); });
    });
}
