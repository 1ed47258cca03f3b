#include "app/AppState.h"

#include "app/DataLocations.h"
#include "store/Database.h"
#include "store/RateRows.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

void ClearWorkState(AppState& s)
{
    s.PayScreenOpened = false;
    s.OutsideEarningsFactor = 0;
    s.OutsideEarningsTotals.reset();
    s.PaymentDate.reset();
    s.CurrentName.clear();
    s.ExpectedPeriodCount = 0;
    s.PayDateLag = 0;
    s.DaysPerPayPeriod = 0;
    s.CurrentSSN.clear();
    s.CurrentPayPeriod = 0;
    s.RecordUnsaved = false;
    s.NewRecordMode = false;
    s.PayScreenInitialised = false;
}

void ResetAppState(AppState& s, const std::function<void()>& unloadWorkScreens)
{
    s.ResetInProgress = true;
    if (unloadWorkScreens)
        unloadWorkScreens();
    ClearWorkState(s);
    s.ResetInProgress = false;
}

void InitStartUpState(AppState& s, const QString& appDir)
{
    s.FirstEffectiveDate = QDate(1987, 12, 22);
    s.AppDirectory = DataLocations::ApplicationFilesFolder(appDir);
    s.DatabasePath = QDir(appDir).filePath(DataLocations::DatabaseFileName);
    QSettings settings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    QString stored = settings.value(QStringLiteral("StartUP/IEPath")).toString();
    if (!stored.isEmpty()) {
        s.BrowserPath = stored;
    } else {
        QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        s.BrowserPath = opener.isEmpty() ? s.AppDirectory + QStringLiteral("Iexplore.exe") : opener;
    }
}

void LoadRateTableInto(AppState& s)
{
    Database db(s.DatabasePath);
    s.RateTable = LoadRateTable(db);
}
