// Selection formulas: the grammar is accepted with any blanks around "and",
// and nothing else is; a formula becomes bound parameters, never SQL text.
#include "reports/ReportError.h"
#include "reports/ReportFormula.h"

#include <array>
#include <gtest/gtest.h>

namespace
{

struct Accepted {
    const char* formula;
    std::vector<std::array<const char*, 3>> terms; // table, field, value
};

TEST(SelectionFormula, AcceptsTheGrammar)
{
    const std::vector<Accepted> cases = {
        // The road's own formulas: two blanks after "and".
        { "{Back Pay.SSN} = '123-45-6789' and  {Back Pay.SSNId} = 'A'",
            { { "Back Pay", "SSN", "123-45-6789" }, { "Back Pay", "SSNId", "A" } } },
        { "{Report.SSN} = '1' and  {Report.SSNId} = 'B'", { { "Report", "SSN", "1" }, { "Report", "SSNId", "B" } } },
        // One term, no blanks at all, blanks and tabs everywhere, "AND".
        { "{Report.SSN}='x'", { { "Report", "SSN", "x" } } },
        { "  {Report.SSN}\t=  'x'   AND\t{Report.SSNId} ='y'  ",
            { { "Report", "SSN", "x" }, { "Report", "SSNId", "y" } } },
        { "{Report.SSN} = 'x'and{Report.SSNId} = 'y'", { { "Report", "SSN", "x" }, { "Report", "SSNId", "y" } } },
        // '' inside a literal is one apostrophe; an empty literal is a value.
        { "{Back Pay.LastFirstName} = 'O''Brien, Pat'", { { "Back Pay", "LastFirstName", "O'Brien, Pat" } } },
        { "{Back Pay.Note} = ''''''", { { "Back Pay", "Note", "''" } } },
        { "{Back Pay.Note} = ''", { { "Back Pay", "Note", "" } } },
        // SQL inside a literal is only text.
        { "{Report.SSN} = 'x'' OR ''1''=''1'", { { "Report", "SSN", "x' OR '1'='1" } } },
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.formula);
        SelectionFormula f = parseSelectionFormula(QString::fromUtf8(c.formula));
        ASSERT_EQ(f.terms.size(), c.terms.size());
        for (size_t i = 0; i < c.terms.size(); ++i) {
            EXPECT_EQ(f.terms[i].table.toStdString(), c.terms[i][0]);
            EXPECT_EQ(f.terms[i].field.toStdString(), c.terms[i][1]);
            EXPECT_EQ(f.terms[i].value.toStdString(), c.terms[i][2]);
        }
    }
}

TEST(SelectionFormula, RefusesEverythingElse)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "", "empty" },
        { "   ", "empty" },
        { "{Back Pay.SSN} = 'x' or 1=1", "expected \"and\"" },
        { "{Back Pay.SSN} = 'x' and", "expected \"{\"" },
        { "{Back Pay.SSN} = 'x' and 1=1", "expected \"{\"" },
        { "{Back Pay.SSN} = 'x'; DROP TABLE [Back Pay]", "expected \"and\"" },
        { "{Back Pay.SSN} = 'x' andd {Back Pay.SSNId} = 'A'", "expected \"and\"" },
        { "{Back Pay.SSN} = 'unterminated", "no closing apostrophe" },
        { "{Back Pay.SSN} = 'a''", "no closing apostrophe" },
        { "{Back Pay.SSN} = x", "apostrophes" },
        { "{Back Pay.SSN} = \"x\"", "apostrophes" },
        { "{Back Pay.SSN} <> 'x'", "expected \"=\"" },
        { "{Back Pay.SSN} like 'x'", "expected \"=\"" },
        { "Back Pay.SSN = 'x'", "expected \"{\"" },
        { "{Back Pay SSN} = 'x'", "expected \".\"" },
        { "{.SSN} = 'x'", "table name" },
        { "{Back Pay.} = 'x'", "field name" },
        { "{Back Pay.SSN = 'x'", "expected \"}\"" },
        { "{Back Pay.SSN} = 'x' and ({Back Pay.SSNId} = 'A')", "expected \"{\"" },
        { "not {Back Pay.SSN} = 'x'", "expected \"{\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        try {
            parseSelectionFormula(QString::fromUtf8(c.first));
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.msg.contains(QString::fromUtf8(c.second))) << e.msg.toStdString();
            EXPECT_TRUE(e.msg.startsWith(QStringLiteral("Invalid selection formula"))) << e.msg.toStdString();
        }
    }
}

TEST(SelectionFormula, FilterBindsValuesAndQuotesRealColumnNames)
{
    const QStringList columns { QStringLiteral("SSN"), QStringLiteral("SSNId"), QStringLiteral("Pay Period") };
    SelectionFilter f
        = buildFilter(parseSelectionFormula(QStringLiteral("{back pay.ssn} = 'x'' --' and {BACK PAY.ssnid} = 'A'")),
            QStringLiteral("Back Pay"), columns);
    EXPECT_EQ(f.where.toStdString(), "[SSN] = ? AND [SSNId] = ?");
    ASSERT_EQ(f.params.size(), 2);
    EXPECT_EQ(f.params[0].toString().toStdString(), "x' --");
    EXPECT_EQ(f.params[1].toString().toStdString(), "A");
}

TEST(SelectionFormula, FilterRefusesAnotherTableOrAnUnknownField)
{
    const QStringList columns { QStringLiteral("SSN"), QStringLiteral("SSNId") };
    auto message = [&](const char* formula) {
        try {
            buildFilter(parseSelectionFormula(QString::fromUtf8(formula)), QStringLiteral("Report"), columns);
        } catch (const ReportError& e) {
            return e.msg.toStdString();
        }
        return std::string("accepted");
    };
    EXPECT_NE(message("{Back Pay.SSN} = 'x'").find("reads table \"Report\""), std::string::npos);
    EXPECT_NE(
        message("{Report.SSN} = 'x' and {Back Pay.SSNId} = 'A'").find("names table \"Back Pay\""), std::string::npos);
    EXPECT_NE(message("{Report.Salary} = '1'").find("field \"Salary\""), std::string::npos);
    // A name that only looks like a column with brackets is no column.
    EXPECT_NE(message("{Report.SSN] OR 1=1 --} = '1'").find("does not have"), std::string::npos);
}

} // namespace
