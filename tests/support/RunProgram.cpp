#include "support/RunProgram.h"

#include "support/HangGuard.h"

#include <QProcess>
#include <gtest/gtest.h>

ProgramRun runProgram(
    const QString& program, const QStringList& args, const QString& workDir, const QProcessEnvironment& env)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    ProgramRun r;
    if (!finished(p))
        return r;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
