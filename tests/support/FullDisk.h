#pragma once
// A small file system that is full: a tmpfs mounted on a temporary folder and
// filled to its last block, so that every write there fails with "No space
// left on device" as on a real full disk. Mounting needs the right to mount
// (root in CI); without it, available() is false and the test skips.

#include <QString>
#include <QTemporaryDir>

class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool available() const { return m_mounted; }
    // A folder on the full file system (made before it was filled).
    QString folder() const;
    QString why() const { return m_why; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

#define SKIP_WITHOUT_FULL_DISK(disk)                                                                                   \
    if (!(disk).available())                                                                                           \
    GTEST_SKIP() << "no full file system for this test: " << (disk).why().toStdString()
