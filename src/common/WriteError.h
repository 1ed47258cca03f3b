#pragma once
// A file the program writes could not be written to its end (a full disk, a
// folder without write permission, a device error). The file is never left
// under its final name half-written: writers go through QSaveFile or a
// ".part" name, and the error says which file and why.

#include <QSaveFile>
#include <QSettings>
#include <QString>
#include <stdexcept>

inline const QString WriteErrorTitle = QStringLiteral("File Not Saved");

class WriteError : public std::runtime_error
{
public:
    WriteError(const QString& path, const QString& reason)
        : std::runtime_error(text(path, reason).toStdString())
        , path(path)
        , reason(reason)
    {
    }
    static QString text(const QString& path, const QString& reason)
    {
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    QString text() const { return text(path, reason); }
    QString path;
    QString reason;
};

// Writes pending settings to their file; throws WriteError when they could
// not be saved (QSettings writes through a temporary file, so the old file
// stays whole).
inline void syncSettings(QSettings& settings)
{
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw WriteError(settings.fileName(),
            QStringLiteral("the settings could not be saved (the disk may be full or the file read-only)"));
}

// Finishes a QSaveFile: everything buffered is written out first (QSaveFile's
// own commit() does not notice a failure of that last write and would put a
// short file in place), then the file takes its name. On any failure the
// temporary file is removed and WriteError thrown; the file under `path`, if
// any, stays as it was.
inline void commitChecked(QSaveFile& file)
{
    const QString path = file.fileName();
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        throw WriteError(path, why);
    }
    if (!file.commit())
        throw WriteError(path, file.errorString());
}
