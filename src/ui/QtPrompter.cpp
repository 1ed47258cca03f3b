/*
 * Puts the application's messages, file and date questions, help documents and waits on screen
 * through Qt. The modal calls run an event loop of their own and return once the user has
 * answered, while showDocument returns at once and leaves a window that deletes itself. setBusy
 * counts nested calls, and message reads that count to choose the pointer for its box.
 * runWithProgress moves work to a second thread. waitingForDatabase stays on the calling thread
 * and keeps its dialog and timer between calls.
 */
#include "ui/QtPrompter.h"

#include "ui/CalendarDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>

namespace
{

QMessageBox::Icon toQt(MsgIcon i)
{
    switch (i) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    // None leaves the switch and shares the final return with a value outside the enum.
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window a dialog belongs to: the active one, or else the one window on
// show. Without a window manager a window just shown (the main menu at
// start-up) is not active yet when the first dialog opens.
QWidget* ownerWindow()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    // Dialogs, popups and tool tips come and go, so they are passed over as owners. When nothing
    // fits, the null result makes the new dialog a window without a parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && !qobject_cast<QDialog*>(w) && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip)
            return w;
    return nullptr;
}

// Once a dialog has gone, its window is active again, as a window manager
// would make it. Without one, nothing would: the next click on the window
// would activate it late, after the click's own work had begun.
void giveBackActivation(QWidget* owner)
{
    // The owner must still exist here: a plain pointer does not show that its widget was destroyed
    // while the dialog ran.
    if (owner && owner->isVisible())
        owner->activateWindow();
}

} // namespace

QtPrompter::QtPrompter() = default;
QtPrompter::~QtPrompter() = default;

MsgAnswer QtPrompter::message(const Message& m)
{
    const QString title = m.title.isEmpty() ? QStringLiteral("Quillmark") : m.title;
    QWidget* owner = ownerWindow();
    QMessageBox box(toQt(m.icon), title, m.text, QMessageBox::NoButton, owner);
    // Plain text keeps characters such as < and & in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    // Long findings stay behind "Show Details", in a scrolling field, so the
    // box keeps to a size that fits the screen.
    if (!m.details.isEmpty())
        box.setDetailedText(m.details);
    // The answer used when the box ends without a clicked button. It matches the escape button of
    // the chosen set: for YesNo both are No, so closing the box never counts as Yes.
    QMessageBox::StandardButton fallback = QMessageBox::Ok;
    switch (m.buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        fallback = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        fallback = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        fallback = QMessageBox::Cancel;
        break;
    }
    // A box asked while the busy pointer shows gets the normal pointer.
    const bool busy = m_busyDepth > 0;
    // Override cursors form a stack: at busy depth 2 the arrow is pushed as a third entry, and
    // popping it brings the wait pointer back. The flag is taken before exec, so push and pop stay
    // paired even if the depth changes while the box runs its event loop.
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    giveBackActivation(owner);
    if (busy)
        QApplication::restoreOverrideCursor();
    // With no clicked button the lookup gives NoButton, and the fallback takes its place.
    QMessageBox::StandardButton b = box.standardButton(box.clickedButton());
    if (b == QMessageBox::NoButton)
        b = fallback;
    switch (b) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Ok;
    }
}

QDate QtPrompter::pickDate(const QDate& date)
{
    // The picker works on this local copy, whose value after exec is the answer. The dialog's
    // result code is not consulted.
    QDate picked = date;
    CalendarDialog picker(picked, QApplication::activeWindow());
    picker.exec();
    return picked;
}

void QtPrompter::showRateScreen()
{
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    if (rateScreenHook)
        rateScreenHook();
}

QString QtPrompter::openFile(const QString& filter, const QString& title)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

QString QtPrompter::saveFile(const QString& filter, const QString& title)
{
    // The dialog returns the path of an existing file without asking about it, so a question about
    // overwriting is left to the caller.
    return QFileDialog::getSaveFileName(
        QApplication::activeWindow(), title, QString(), filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool QtPrompter::startProgram(const QString& program, const QStringList& args)
{
    // True means only that the program was started; how it ends is not reported.
    return QProcess::startDetached(program, args);
}

bool QtPrompter::showDocument(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    // Without a parent the viewer does not close with another window, and it outlives this call.
    auto* viewer = new QDialog(nullptr, Qt::Window);
    viewer->setObjectName(QStringLiteral("frmHelpDocument"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QTextBrowser(viewer);
    text->setObjectName(QStringLiteral("txtDocument"));
    text->setAccessibleName(QStringLiteral("Help document"));
    text->setOpenExternalLinks(true);
    // Relative names of images and linked documents are looked up in the document's own folder.
    text->setSearchPaths({ file.absolutePath() });
    text->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    auto* close = new QPushButton(QStringLiteral("&Close"), viewer);
    close->setObjectName(QStringLiteral("cmdClose"));
    QObject::connect(close, &QPushButton::clicked, viewer, &QDialog::reject);
    // A second way to deletion beside WA_DeleteOnClose. Both may ask for it, since Qt deletes an
    // object once however often deleteLater is called.
    QObject::connect(viewer, &QDialog::finished, viewer, &QObject::deleteLater);
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(text, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The captures are copies because the lambda runs again for links followed long after this
    // function has returned.
    const auto title = [viewer, text, file] {
        const QString t = text->documentTitle().trimmed();
        viewer->setWindowTitle(t.isEmpty() ? file.fileName() : t);
    };
    // Called by hand once, as the first source was set before the signal was connected.
    title();
    QObject::connect(text, &QTextBrowser::sourceChanged, viewer, title);
    // As large as the display allows, up to a page's width.
    QRect room(0, 0, 800, 600);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        room = s->availableGeometry();
    // The margins leave room for the window frame. An available area of 640 x 480 gives 600 x 420,
    // a large screen gives 800 x 640, and with no screen reported the default room gives 760 x
    // 540.
    viewer->resize(qMin(800, room.width() - 40), qMin(640, room.height() - 60));
    viewer->show();
    viewer->activateWindow();
    text->setFocus();
    return true;
}

void QtPrompter::setBusy(bool busy)
{
    if (busy) {
        ++m_busyDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        // A false without a matching true is ignored, so it cannot pop an override cursor set
        // elsewhere.
        --m_busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

void QtPrompter::runWithProgress(const QString& label, const std::function<void()>& work)
{
    QWidget* owner = ownerWindow();
    // The range 0 to 0 makes the bar show activity instead of a percentage, as the length of the
    // work is unknown.
    QProgressDialog dialog(label, QString(), 0, 0, owner);
    dialog.setWindowTitle(QStringLiteral("Quillmark"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowCloseButtonHint);
    dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    QEventLoop loop;
    // Written by the worker and read only after join, so it needs no lock.
    std::exception_ptr failure;
    // The work must not touch widgets, which belong to the GUI thread. An exception may not leave
    // the thread function, as that would end the program, so it is carried back in `failure`.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // The quit is posted to the thread that owns the loop. If the work ends before exec has
        // begun, the event waits in the queue; a direct quit at that moment would be lost and the
        // loop would never end.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    dialog.show();
    // Painting and timers go on, while clicks and keys are held back until the loop has ended.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread must be joined before it is destroyed, and its lambda refers to locals of this
    // function.
    worker.join();
    dialog.hide();
    giveBackActivation(owner);
    // Thrown on only after the dialog is hidden, so the caller can report the failure without the
    // progress window in the way.
    if (failure)
        std::rethrow_exception(failure);
}

// Meant to be called again and again during a wait; false tells the caller to give up. The dialog
// and timer are made on the first call and reused.
bool QtPrompter::waitingForDatabase(const QString& text)
{
    if (!m_waitDialog) {
        m_waitDialog = std::make_unique<QProgressDialog>(text, QStringLiteral("Stop Waiting"), 0, 0);
        m_waitDialog->setWindowTitle(QStringLiteral("Quillmark"));
        m_waitDialog->setWindowModality(Qt::ApplicationModal);
        m_waitDialog->setMinimumDuration(0);
        m_waitDialog->setAutoReset(false);
        // The wait has ended once nobody has called for a moment: the
        // statement went on and the event loop runs again.
        m_waitEnd = std::make_unique<QTimer>();
        m_waitEnd->setSingleShot(true);
        m_waitEnd->setInterval(300);
        QObject::connect(m_waitEnd.get(), &QTimer::timeout, m_waitDialog.get(), [this] {
            m_waitDialog->hide();
            m_waitDialog->reset();
        });
    }
    m_waitDialog->setLabelText(text);
    if (!m_waitDialog->isVisible())
        m_waitDialog->show();
    // Each call moves the end on by 300 ms: calls at 0, 200 and 400 ms let the dialog hide at
    // about 700 ms, if events are processed then.
    m_waitEnd->start();
    QCoreApplication::processEvents();
    // Read before reset, which clears the cancelled state so that the next wait starts afresh.
    const bool goOn = !m_waitDialog->wasCanceled();
    if (!goOn) {
        m_waitDialog->hide();
        m_waitDialog->reset();
    }
    return goOn;
}

void QtPrompter::beep()
{
    QApplication::beep();
}
