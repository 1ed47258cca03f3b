#include "reports/ReportRoad.h"

#include "common/QuoteSql.h"
#include "reports/ReportEngine.h"

#include <QDir>

std::vector<ReportRun> RecordReportRuns(const QString& ssn, const QString& code)
{
    auto formula = [&](const QString& table) {
        return QStringLiteral("{") + table + QStringLiteral(".SSN} = '") + QuoteSql(ssn) + QStringLiteral("' and  {")
            + table + QStringLiteral(".SSNId} = '") + QuoteSql(code) + QStringLiteral("'");
    };
    return {
        { QStringLiteral("Kest.rpt"), formula(QStringLiteral("Back Pay")) },
        { QStringLiteral("Detailed.rpt"), formula(QStringLiteral("Report")) },
        { QStringLiteral("Summary.rpt"), formula(QStringLiteral("Report")) },
        { QStringLiteral("Statement.rpt"), formula(QStringLiteral("Back Pay")) },
    };
}

void RunRecordReports(ReportEngine& engine, const QString& appDirectory, const QString& ssn, const QString& code,
    const std::function<void(ReportEngine&)>& destination)
{
    const std::vector<ReportRun> runs = RecordReportRuns(ssn, code);
    const int n = int(runs.size());
    for (int i = 0; i < n; ++i) {
        engine.setTemplateFile(QDir(appDirectory).filePath(runs[size_t(i)].templateName));
        engine.setSelectionFormula(runs[size_t(i)].formula);
        engine.setRunPlace(i + 1, n);
        engine.run(destination);
    }
    engine.setRunPlace(0, 0);
}
