#pragma once
// A small group settlement shared by the import and screen tests: six
// employees over a quarterly rate table, with a refusal, a missing rate, outside
// earnings and a second record for one SSN.

#include "app/AppState.h"
#include "payperiods/RecordRoads.h"
#include "payperiods/SettlementImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace settlement_fixture
{

// Quarterly rates: a zero rate in the first quarter of 1997 (a period paid
// then has no rate), a change every few quarters after.
inline QString settlementRates()
{
    return QStringLiteral("01/01/1997,0,0\n04/01/1997,0,9\n07/01/1997,0,9\n10/01/1997,0,9\n"
                          "01/01/1998,0,8\n04/01/1998,0,7\n07/01/1998,0,7\n10/01/1998,0,8\n"
                          "01/01/1999,0,8\n04/01/1999,0,7\n07/01/1999,0,8\n10/01/1999,0,8\n");
}

struct Employee {
    const char* ssnInFile;
    const char* ssn;
    const char* first;
    const char* middle;
    const char* last;
    const char* notes;
    const char* lag;
    const char* firstStart;
    const char* lastStart;
    const char* stop;
    const char* gross; // outside earnings: both empty for none
    const char* outside;
    std::vector<std::pair<const char*, const char*>> periods;
};

// 1: periods across the rate change of 04/01/1998; 2: outside earnings;
// 3: refused in its third period (A above B); 4: paid in the zero-rate
// quarter; 5: an SSN that has a record already (code B); 6: nine digits.
inline const std::vector<Employee>& employees()
{
    static const std::vector<Employee> e {
        { "111-11-1111", "111-11-1111", "John", "Q", "O'Brien", "grievance 12, \"class\" member", "5", "01/04/1998",
            "03/15/1998", "06/30/1999", "", "",
            { { "1000", "1500" }, { "1000", "1500.55" }, { "1,200.00", "1800" }, { "0", "2000" }, { "1000", "1000" },
                { "900.10", "1900.20" } } },
        { "222-22-2222", "222-22-2222", "Ann", "", "Lee, Jr.", "", "4", "02/15/1998", "03/29/1998", "12/15/1998",
            "10000", "2500", { { "500", "2500" }, { "500", "2500" }, { "0", "1234.56" }, { "100", "300" } } },
        { "333-33-3333", "333-33-3333", "Refused", "", "Middle", "", "5", "01/04/1998", "03/01/1998", "06/30/1999", "",
            "",
            { { "1000", "1500" }, { "1000", "1500" }, { "2000", "1500" }, { "1000", "1500" }, { "1000", "1500" } } },
        { "444-44-4444", "444-44-4444", "No", "", "Rate", "", "5", "01/05/1997", "01/19/1997", "06/30/1998", "", "",
            { { "1000", "1500" }, { "1000", "1500" } } },
        { "555-55-5555", "555-55-5555", "Second", "", "Record", "", "5", "07/05/1998", "08/02/1998", "03/31/1999", "",
            "", { { "100", "600" }, { "100", "600" }, { "100", "700" } } },
        { "666666666", "666-66-6666", "Nine", "D", "Digits", "", "7", "09/06/1998", "09/20/1998", "12/31/1999", "", "",
            { { "10", "20" }, { "20", "40.5" } } },
    };
    return e;
}

inline NewRecordCase caseOf(const Employee& e)
{
    NewRecordCase k;
    k.id = { QString::fromUtf8(e.ssn), QString::fromUtf8(e.first), QString::fromUtf8(e.middle),
        QString::fromUtf8(e.last), QStringLiteral("Corvane"), QString::fromUtf8(e.notes) };
    k.general.daysInPayPeriod = QStringLiteral("14");
    k.general.daysBetween = QString::fromUtf8(e.lag);
    k.general.firstPeriodStart = QString::fromUtf8(e.firstStart);
    k.general.lastPeriodStart = QString::fromUtf8(e.lastStart);
    k.general.interestStopDate = QString::fromUtf8(e.stop);
    k.hasOutsideEarnings = *e.gross != 0;
    k.totalGrossBackPayOwed = QString::fromUtf8(e.gross);
    k.totalOutsideEarnings = QString::fromUtf8(e.outside);
    for (const auto& p : e.periods)
        k.periods.emplace_back(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
    return k;
}

inline QByteArray settlementCsv(const std::vector<Employee>& list)
{
    QByteArray out
        = CsvLine(QStringList(SettlementReader::columnNames().begin(), SettlementReader::columnNames().end())).toUtf8()
        + "\r\n";
    for (const Employee& e : list) {
        int n = 0;
        for (const auto& p : e.periods) {
            QStringList f { e.ssnInFile, e.first, e.middle, e.last, "Corvane", e.notes, "14", e.lag, e.firstStart,
                e.lastStart, e.stop, e.gross, e.outside, QString::number(++n), p.first, p.second };
            out += CsvLine(f).toUtf8() + "\r\n";
        }
    }
    return out;
}

inline AppState stateFor(const QString& dbPath)
{
    AppState s;
    s.FirstEffectiveDate = QDate(1987, 12, 22);
    s.DatabasePath = dbPath;
    LoadRateTableInto(s);
    return s;
}

inline QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace settlement_fixture
using namespace settlement_fixture;
