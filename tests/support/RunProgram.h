#pragma once
// Runs a program (the command-line companion, mostly) to its end with an
// argument list, and collects its exit code and output.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int exitCode = -1; // -1 when it did not finish or crashed
    QString out;
    QString err;
};

// Runs `program` in `workDir`; a run that crashes, or that does not end
// before the hang guard, is a test failure. `env` empty: the test's own
// environment.
ProgramRun runProgram(const QString& program, const QStringList& args, const QString& workDir,
    const QProcessEnvironment& env = QProcessEnvironment());
