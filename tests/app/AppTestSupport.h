#pragma once
// Shared pieces of the shell's tests: a throwaway settings store and folder
// per test, a database file with rows, and stand-in screens that record how
// they were unloaded.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "ui/UiScreens.h"

#include <QCloseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Each test gets its own settings file and folder.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        state.AppDirectory = dir.path() + QLatin1Char('/');
        state.DatabasePath = state.AppDirectory + QStringLiteral("kest.mdb");
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    AppState state;
    ScriptedPrompter prompter;
    Screens screens;
    UiContext ctx { state, prompter, screens };
};

// Makes a database file from the shipped schema with the two-rate table and
// `rows` rows of [Back Pay]; no handle on it stays open.
void makeDatabase(const QString& path, int rows);
// Rows of [Back Pay], read through a handle that is closed again.
int backPayRows(const QString& path);
// Statements on a connection of the test's own, outside the program's rules.
void rawExec(const QString& path, const QStringList& statements);
// PRAGMA integrity_check's findings, one a line ("ok" for a sound file).
QString integrity(const QString& path);
// Writes `bytes` into the file at `offset`.
void overwrite(const QString& path, qint64 offset, const QByteArray& bytes);
// The whole file's bytes.
QByteArray fileBytes(const QString& path);

// A stand-in for a work screen: records its unloads in `log` as
// "name" (or "name*" when ResetInProgress was set at that moment).
class FakeScreen : public QWidget
{
public:
    FakeScreen(const QString& name, const AppState& s, std::vector<QString>& log)
        : m_state(s)
        , m_log(log)
    {
        setObjectName(name);
        resize(200, 100);
    }
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose) {
            e->ignore();
            return;
        }
        m_log.push_back(objectName() + (m_state.ResetInProgress ? QStringLiteral("*") : QString()));
        e->accept();
    }

private:
    const AppState& m_state;
    std::vector<QString>& m_log;
};

// Registers the shell's own screens (main menu, help menu, About box) and no
// other, whatever the program registers besides.
void addShellScreens(UiContext& ctx);

// Registers a FakeScreen under each name.
void addFakeScreens(Screens& screens, const QStringList& names, const AppState& s, std::vector<QString>& log);
