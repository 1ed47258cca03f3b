/*
 * Shows a report in Qt's print preview, rebuilt to hold a text view, menus, shortcuts and PDF
 * saving. RunReportWithPreview prepares the document and printer, connects the painting, passes
 * the dialog to SetUpReportPreview and then to the caller's extension, and runs it last. Qt's own
 * actions and widgets are looked up by type, object name or text, and the steps that need a
 * missing one are left out. The handlers hold the engine by reference, so it must outlive the
 * dialog.
 */
#include "ui/UiReportPreview.h"

#include "common/PrivateFiles.h"
#include "common/WriteError.h"
#include "reports/ReportEngine.h"
#include "reports/ReportError.h"
#include "reports/ReportRoad.h"
#include "reports/ReportText.h"
#include "ui/UiRecordExport.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

std::function<QString(QWidget*, const QString&)>& PdfFileChooser()
{
    // Shared by the whole program; while it is empty, savePdf opens the usual save dialog.
    static std::function<QString(QWidget*, const QString&)> chooser;
    return chooser;
}

namespace
{

// One of the print preview's own actions, found by its object name or, for
// those Qt leaves unnamed, by its text; it then takes `name`.
QAction* previewAction(QPrintPreviewDialog& d, const QString& name, const char* text)
{
    if (auto* a = d.findChild<QAction*>(name))
        return a;
    // Qt's English source text goes through Qt's own translation context, so the match also works
    // when the dialog is shown in another language.
    const QString t = QCoreApplication::translate("QPrintPreviewDialog", text);
    for (QAction* a : d.findChildren<QAction*>()) {
        if (a->text() == t) {
            // Later lookups find the action by this name, whatever its text.
            a->setObjectName(name);
            return a;
        }
    }
    return nullptr;
}

QString withoutMarks(QString text)
{
    // Marks for a menu have no place in a name that is read aloud: "Save as &PDF..." becomes "Save
    // as PDF".
    text.remove(QLatin1Char('&'));
    return text.remove(QStringLiteral("...")).trimmed();
}

// The tool bar's buttons take the focus by Tab and carry their action's
// name; the tab order runs through the tool bar, then the view tabs and the
// view shown. Run again when the window is shown, for actions added after
// the set-up (the export).
void orderControls(QPrintPreviewDialog& d)
{
    auto* bar = d.findChild<QToolBar*>();
    auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("reportViews"));
    // The tabs exist only once SetUpReportPreview has made them, so a call before that does
    // nothing.
    if (!bar || !tabs)
        return;
    QList<QWidget*> order;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (!w || a->isSeparator())
            continue;
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            b->setFocusPolicy(Qt::TabFocus);
            // Only blank names are filled in, so the second run, when the window is shown, keeps
            // what the first one set.
            if (b->accessibleName().isEmpty())
                b->setAccessibleName(withoutMarks(a->text()));
            // The export's action "exportCsv" gives a button named "exportCsvButton".
            if (b->objectName().isEmpty() && !a->objectName().isEmpty())
                b->setObjectName(a->objectName() + QStringLiteral("Button"));
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            box->setAccessibleName(QStringLiteral("Zoom"));
            box->setObjectName(QStringLiteral("zoomBox"));
        } else if (auto* edit = w->findChild<QLineEdit*>()) {
            // The page box and its "/ 3" as one control.
            edit->setAccessibleName(QStringLiteral("Page number"));
            edit->setObjectName(QStringLiteral("pageBox"));
            // The container gives up the focus so that Tab stops here once, at the edit itself.
            w->setFocusPolicy(Qt::NoFocus);
            w = edit;
        }
        // Tested after the policies above were set, so buttons just given TabFocus are included
        // and widgets that Tab cannot reach are left out.
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
    }
    // The button that shows the tools a narrow window has no room for.
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
        // A button made for an action has it as its default action; one without is taken for the
        // overflow button.
        if (b->defaultAction() == nullptr && b->accessibleName().isEmpty()) {
            b->setAccessibleName(QStringLiteral("More tools"));
            b->setFocusPolicy(Qt::TabFocus);
        }
    }
    order << tabs;
    auto* preview = d.findChild<QPrintPreviewWidget*>();
    // The preview itself stands in when none of its children takes the focus by Tab.
    QWidget* page = preview;
    if (preview) {
        for (QWidget* w : preview->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) {
                page = w;
                break;
            }
        page->setAccessibleName(QStringLiteral("Report page"));
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus && w->accessibleName().isEmpty())
                w->setAccessibleName(QStringLiteral("Report page"));
        order << page;
    }
    if (auto* text = d.findChild<QTextBrowser*>(QStringLiteral("reportText")))
        order << text;
    // Each call places one widget after the one before it, so the pairs must be linked from front
    // to back.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

class PreviewShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            // The cast relies on this filter being installed on the preview dialog alone.
            auto* d = static_cast<QPrintPreviewDialog*>(o);
            // Repeated here because the caller's extension adds its tool bar buttons after the
            // set-up.
            orderControls(*d);
            if (auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("reportViews")))
                if (tabs->currentWidget())
                    tabs->currentWidget()->setFocus(Qt::OtherFocusReason);
        }
        // The event is only observed; returning true would keep it from the dialog.
        return false;
    }
};

// One step of zoom on the page, as the tool bar's zoom buttons make it: the
// fit modes are left and the zoom box shows the new factor.
void zoomPage(QPrintPreviewDialog& dialog, QPrintPreviewWidget& preview, bool in)
{
    for (const char* name : { "fitWidthAction", "fitPageAction" }) {
        if (auto* fit = dialog.findChild<QAction*>(QLatin1String(name))) {
            QActionGroup* group = fit->actionGroup();
            // An exclusive group is meant to keep one action checked, so this is lifted while the
            // fit action is unchecked and then put back as it was.
            const bool exclusive = group && group->isExclusive();
            if (group)
                group->setExclusive(false);
            fit->setChecked(false);
            if (group)
                group->setExclusive(exclusive);
        }
    }
    if (in)
        preview.zoomIn();
    else
        preview.zoomOut();
    // The box has this name only after orderControls has run. A zoom factor of 1.254 is shown as
    // "125%".
    if (auto* box = dialog.findChild<QComboBox*>(QStringLiteral("zoomBox")))
        box->setEditText(QStringLiteral("%1%").arg(qRound(preview.zoomFactor() * 100)));
}

void savePdf(QPrintPreviewDialog& dialog, ReportEngine& engine)
{
    QString name = engine.document().title();
    // A slash would be read as a folder separator in the proposed path: the title "A/B" proposes
    // "A-B.pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("report");
    const QString start = QDir::home().filePath(name + QStringLiteral(".pdf"));
    const QString path = PdfFileChooser()
        ? PdfFileChooser()(&dialog, start)
        : QFileDialog::getSaveFileName(&dialog, QStringLiteral("Save as PDF"), start, QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    // Both kinds of failure end in a message box here, as this runs from a menu action and an
    // exception must not leave its handler. The preview stays open for another try.
    try {
        engine.renderToPdf(path);
    } catch (const WriteError& e) {
        QMessageBox::warning(&dialog, WriteErrorTitle, e.text());
    } catch (const ReportError& e) {
        QMessageBox::warning(&dialog, WriteErrorTitle, e.msg);
    }
}

} // namespace

void SetUpReportPreview(QPrintPreviewDialog& dialog, ReportEngine& engine)
{
    auto* window = dialog.findChild<QMainWindow*>();
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    // Goes on only while the preview is still the window's central widget. After a first run the
    // tabs have that place, so a second call changes nothing.
    if (!window || !preview || window->centralWidget() != preview)
        return;
    // The text view below is built from the document at once, before any page is painted.
    if (!engine.hasDocument())
        engine.prepare();

    // The page and, beside it, the same report as text.
    window->takeCentralWidget();
    auto* tabs = new QTabWidget(window);
    tabs->setObjectName(QStringLiteral("reportViews"));
    tabs->setAccessibleName(QStringLiteral("Report views"));
    tabs->setDocumentMode(true);
    preview->setParent(nullptr);
    tabs->addTab(preview, QStringLiteral("&Page"));
    auto* text = new QTextBrowser(tabs);
    text->setObjectName(QStringLiteral("reportText"));
    text->setAccessibleName(QStringLiteral("Report text"));
    text->setAccessibleDescription(engine.document().title());
    // A click on a link must not replace the report with another page.
    text->setOpenLinks(false);
    text->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    text->setHtml(reportHtml(engine.document()));
    tabs->addTab(text, QStringLiteral("&Text"));
    window->setCentralWidget(tabs);
    // Relies on the page having been added as the first tab; the View menu's loop counts on the
    // same order, page 0 and text 1.
    const auto pageShown = [tabs] { return tabs->currentIndex() == 0; };

    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("previewMenu"));
    bar->setAccessibleName(QStringLiteral("Menu"));
    window->setMenuBar(bar);

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    if (QAction* print = previewAction(dialog, QStringLiteral("printAction"), "Print")) {
        print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        file->addAction(print);
    }
    QAction* pdf = file->addAction(QStringLiteral("Save as &PDF..."));
    pdf->setObjectName(QStringLiteral("savePdfAction"));
    pdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &engine] { savePdf(dialog, engine); });
    if (QAction* setup = previewAction(dialog, QStringLiteral("pageSetupAction"), "Page setup"))
        file->addAction(setup);
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("closeAction"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(close, &QAction::triggered, &dialog, &QDialog::reject);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    // Exclusive by default, so checking one view unchecks the other.
    auto* views = new QActionGroup(view);
    const QString viewNames[] = { QStringLiteral("&Page"), QStringLiteral("&Text") };
    for (int i = 0; i < 2; ++i) {
        QAction* a = view->addAction(viewNames[i]);
        a->setObjectName(i == 0 ? QStringLiteral("pageViewAction") : QStringLiteral("textViewAction"));
        a->setCheckable(true);
        a->setChecked(i == 0);
        a->setShortcut(QKeySequence(Qt::CTRL | (i == 0 ? Qt::Key_1 : Qt::Key_2)));
        views->addAction(a);
        QObject::connect(a, &QAction::triggered, tabs, [tabs, i] {
            tabs->setCurrentIndex(i);
            tabs->currentWidget()->setFocus(Qt::ShortcutFocusReason);
        });
        // Keeps the menu in step when a tab is clicked. setChecked() does not emit triggered, so
        // this does not switch the tabs again.
        QObject::connect(tabs, &QTabWidget::currentChanged, a, [a, i](int now) { a->setChecked(now == i); });
    }
    view->addSeparator();

    // Zoom works on the view shown: the page's zoom, or the text's size.
    previewAction(dialog, QStringLiteral("zoomInAction"), "Zoom in");
    previewAction(dialog, QStringLiteral("zoomOutAction"), "Zoom out");
    QAction* zoomIn = view->addAction(QStringLiteral("Zoom &In"));
    zoomIn->setObjectName(QStringLiteral("zoomInKey"));
    // Ctrl with the equals key is added because on many keyboards plus is the shifted character of
    // that key.
    zoomIn->setShortcuts({ QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal) });
    // The pointers are copied into the handler, since the local variables are gone when it runs;
    // only the dialog is held by reference.
    QObject::connect(zoomIn, &QAction::triggered, tabs, [=, &dialog] {
        if (pageShown())
            zoomPage(dialog, *preview, true);
        else
            text->zoomIn(2);
    });
    QAction* zoomOut = view->addAction(QStringLiteral("Zoom &Out"));
    zoomOut->setObjectName(QStringLiteral("zoomOutKey"));
    zoomOut->setShortcuts(QKeySequence::keyBindings(QKeySequence::ZoomOut));
    QObject::connect(zoomOut, &QAction::triggered, tabs, [=, &dialog] {
        if (pageShown())
            zoomPage(dialog, *preview, false);
        else
            text->zoomOut(2);
    });
    if (QAction* fit = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        view->addAction(fit);
    view->addSeparator();

    // The page keys move through the pages while the page is shown; in the
    // text they scroll it, as they do in any text.
    struct Page {
        const char* qtText;
        const char* name;
        const char* caption;
        Qt::Key key;
    };
    const Page pages[] = { { "First page", "firstPageKey", "&First Page", Qt::Key_Home },
        { "Previous page", "previousPageKey", "P&revious Page", Qt::Key_PageUp },
        { "Next page", "nextPageKey", "&Next Page", Qt::Key_PageDown },
        { "Last page", "lastPageKey", "&Last Page", Qt::Key_End } };
    for (const Page& p : pages) {
        // "firstPageKey" becomes "firstPageAction", the name Qt's action is looked up by and
        // given, so the two never share a name.
        QAction* source = previewAction(dialog, QString::fromLatin1(p.name).replace(QStringLiteral("Key"),
                                                    QStringLiteral("Action")), p.qtText);
        if (!source)
            continue;
        QAction* a = view->addAction(QString::fromLatin1(p.caption));
        a->setObjectName(QString::fromLatin1(p.name));
        a->setShortcut(QKeySequence(p.key));
        // The entry only passes the press on, so the page change itself stays with Qt's action.
        QObject::connect(a, &QAction::triggered, source, [source] {
            if (source->isEnabled())
                source->trigger();
        });
        // A disabled action's shortcut does not fire, which leaves Home, End and the page keys to
        // the text view. On the page, the entry follows Qt's action, such as when there is no next
        // page.
        const auto update = [a, source, pageShown] { a->setEnabled(source->isEnabled() && pageShown()); };
        QObject::connect(source, &QAction::changed, a, update);
        QObject::connect(tabs, &QTabWidget::currentChanged, a, update);
        // Run once by hand, since neither signal has told the entry its first state.
        update();
    }

    orderControls(dialog);
    dialog.installEventFilter(new PreviewShow(&dialog));
}

void RunReportWithPreview(ReportEngine& engine, QWidget* parent, const std::function<void(QPrintPreviewDialog&)>& extend)
{
    if (!engine.hasDocument())
        engine.prepare();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(engine.document().title());
    printer.setCreator(QStringLiteral("Quillmark"));
    // The dialog previews through this printer, so the printer is set up first. Being declared
    // first, it also outlives the dialog.
    engine.setupDevice(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(engine.previewTitle());
    dialog.setObjectName(QStringLiteral("reportPreview"));
    // Nine tenths of the screen each way, centred, the page fitted to the
    // window's width so that the report reads at its size.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // Multiplied before dividing, since 9 / 10 alone is 0 in whole numbers. A free area of
        // 1920 by 1040 at the origin gives a window of 1728 by 936 at (96, 52).
        QRect r(0, 0, avail.width() * 9 / 10, avail.height() * 9 / 10);
        r.moveCenter(avail.center());
        dialog.setGeometry(r);
    }
    // The action is preferred to the direct call because it also marks the fit mode as chosen on
    // the tool bar.
    if (auto* fitWidth = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    else if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
        preview->fitToWidth();
    // Connected before exec(), as the preview draws its pages through this signal, and printing
    // uses it too.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&engine, &dialog](QPrinter* p) {
        // The rows were read before the window opened; only the painter can
        // fail here, and an exception must not cross the event loop.
        // A PDF file holds SSNs: made for its owner alone before the
        // writer fills it (the writer keeps the mode of the file it opens).
        if (p->outputFormat() == QPrinter::PdfFormat && !p->outputFileName().isEmpty()) {
            // Tries to create the file first; when that returns false, restrict() is applied to
            // the same path. Either way this comes before render() writes.
            if (!PrivateFiles::createEmpty(p->outputFileName()))
                PrivateFiles::restrict(p->outputFileName());
        }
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
    SetUpReportPreview(dialog, engine);
    // Comes after the set-up because AddExportAction looks for the File menu and the page setup
    // entry by the names given there.
    if (extend)
        extend(dialog);
    // Blocks until the window is closed, which keeps the local printer and dialog alive for all
    // the handlers that refer to them.
    dialog.exec();
}

void PreviewRecordReports(
    const QString& appDirectory, const QString& databasePath, const QString& ssn, const QString& code, QWidget* parent)
{
    ReportEngine engine(databasePath);
    // Each call of the outer callback opens a preview and returns once it is closed. The lambdas
    // hold the parameters by reference, so they may run only while this function does;
    // AddExportAction copies what its action needs later.
    RunRecordReports(engine, appDirectory, ssn, code, [&](ReportEngine& e) {
        RunReportWithPreview(
            e, parent, [&](QPrintPreviewDialog& d) { AddExportAction(d, databasePath, ssn, code); });
    });
}
