// Test main: a QApplication on the offscreen platform, a throwaway settings
// store, the program's keyboard rules, then GoogleTest.
#include "ui/UiFocusFrame.h"
#include "ui/UiKeyboard.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The program's keyboard rules, installed as the program installs them.
    UiKeys::install();
    // The focus shown on every window from its first moment.
    UiFocus::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
