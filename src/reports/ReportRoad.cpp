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
    for (const ReportRun& r : RecordReportRuns(ssn, code)) {
        engine.setTemplateFile(QDir(appDirectory).filePath(r.templateName));
        engine.setSelectionFormula(r.formula);
        engine.run(destination);
    }
}
