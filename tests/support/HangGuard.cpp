#include "support/HangGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

QString commandLine(const QProcess& p)
{
    return (QStringList { QFileInfo(p.program()).fileName() } + p.arguments()).join(QLatin1Char(' '));
}

} // namespace

std::string hangGuardText(const QString& what)
{
    return (what + QStringLiteral(" within %1 min (hang guard)").arg(HangGuardMs / 60000)).toStdString();
}

bool started(QProcess& p)
{
    if (p.waitForStarted(HangGuardMs))
        return true;
    if (p.error() == QProcess::Timedout)
        ADD_FAILURE() << hangGuardText(commandLine(p) + QStringLiteral(" did not start"));
    else
        ADD_FAILURE() << commandLine(p).toStdString() << " failed to start: " << p.errorString().toStdString();
    return false;
}

bool finished(QProcess& p)
{
    if (p.state() != QProcess::NotRunning)
        p.waitForFinished(HangGuardMs);
    if (p.error() == QProcess::FailedToStart) {
        ADD_FAILURE() << commandLine(p).toStdString() << " failed to start: " << p.errorString().toStdString();
        return false;
    }
    if (p.state() == QProcess::NotRunning)
        return true;
    ADD_FAILURE() << hangGuardText(commandLine(p) + QStringLiteral(" did not finish"));
    p.kill();
    p.waitForFinished();
    return false;
}

bool waitUntil(const std::function<bool()>& condition, const QString& what)
{
    const bool mainThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    const QDeadlineTimer guard(HangGuardMs);
    while (!condition()) {
        if (guard.hasExpired()) {
            ADD_FAILURE() << hangGuardText(what + QStringLiteral(" did not happen"));
            return false;
        }
        if (mainThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool becameActive(QWidget* w)
{
    if (QTest::qWaitForWindowActive(w, HangGuardMs))
        return true;
    ADD_FAILURE() << hangGuardText(w->objectName() + QStringLiteral(" did not become the active window"));
    return false;
}
