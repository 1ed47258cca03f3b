#include "support/FullDisk.h"

#include "support/HangGuard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

bool run(const QString& program, const QStringList& args, QString* err)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(HangGuardMs) || !p.waitForFinished(HangGuardMs)) {
        if (p.state() != QProcess::NotRunning) { // a hang is a test failure, not a reason to skip
            ADD_FAILURE() << hangGuardText(program + QStringLiteral(" did not finish"));
            p.kill();
            p.waitForFinished();
        }
        if (err)
            *err = p.errorString();
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

} // namespace

FullDisk::FullDisk()
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    if (!run(QStringLiteral("mount"), { "-t", "tmpfs", "-o", "size=256k,mode=0777", "tmpfs", m_dir.path() }, &m_why))
        return;
    m_mounted = true;
    QDir(m_dir.path()).mkdir(QStringLiteral("out"));
    // Fill it to the last block.
    const QByteArray filler = QFile::encodeName(m_dir.filePath(QStringLiteral("filler")));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
        while (::write(fd, block.constData(), 1) > 0) { }
        ::close(fd);
    }
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        run(QStringLiteral("umount"), { "-l", m_dir.path() }, nullptr);
}

QString FullDisk::folder() const
{
    return m_dir.filePath(QStringLiteral("out"));
}
