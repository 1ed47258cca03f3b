// The search lists, the OK checks and the road that OK takes, without screens.
#include "SearchFixture.h"

#include "app/AppState.h"
#include "app/Prompter.h"
#include "search/RecordSearch.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace searchfixture;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "[\"" << l.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}

namespace
{

const QString kA = QStringLiteral("A");

class SearchLists : public ::testing::Test
{
protected:
    void SetUp() override { addRecords(db.db()); }
    TestDb db;
};

TEST_F(SearchLists, ListsComeFromBackPayAsStoredAndInOrder)
{
    const QString p = db.path();
    // Names: distinct, ordered; the row without a name is left out.
    EXPECT_EQ(SearchList::Names(p).toList(),
        QStringList({ QStringLiteral("Adams, Zed"), kObrien, QStringLiteral("Smith, Jane") }));
    // The name with its apostrophe is found: both of its SSNs, ascending.
    EXPECT_EQ(SearchList::SSNsOfName(p, kObrien), QStringList({ kSsn, QStringLiteral("999-99-9999") }));
    // By name: only the codes of both the SSN and the name; several codes of
    // one person are separate entries.
    EXPECT_EQ(SearchList::CodesOfSSNAndName(p, kSsn, kObrien), QStringList({ kA, QStringLiteral("B") }));
    EXPECT_EQ(
        SearchList::CodesOfSSNAndName(p, kSsn, QStringLiteral("Smith, Jane")), QStringList({ QStringLiteral("C") }));
    EXPECT_EQ(SearchList::CodesOfSSNAndName(p, QStringLiteral("222-22-2222"), kObrien), QStringList());
    // By SSN: every SSN (also the record without a name), every code of one.
    EXPECT_EQ(SearchList::SSNs(p).toList(),
        QStringList(
            { kSsn, QStringLiteral("222-22-2222"), QStringLiteral("333-33-3333"), QStringLiteral("999-99-9999") }));
    EXPECT_EQ(SearchList::CodesOfSSN(p, kSsn), QStringList({ kA, QStringLiteral("B"), QStringLiteral("C") }));
}

TEST_F(SearchLists, ChosenTextsAreValuesNotStatementText)
{
    const QString p = db.path();
    EXPECT_EQ(SearchList::SSNsOfName(p, QStringLiteral("x' OR '1'='1")), QStringList());
    EXPECT_EQ(SearchList::CodesOfSSN(p, QStringLiteral("' OR SSN <> '")), QStringList());
    EXPECT_EQ(SearchList::CodesOfSSNAndName(p, kSsn, QStringLiteral("O''Brien, John")), QStringList());
}

// The lists read each record's first pay period: a person's later periods
// add nothing, and a file made before the search indexes gets them.
TEST_F(SearchLists, ListsReadTheFirstPeriodOfEachRecordThroughIndexesMadeOnFirstUse)
{
    const QString p = db.path();
    const QString indexCount
        = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN (?, ?)");
    const QVariantList names { QStringLiteral("Back Pay Search Name"), QStringLiteral("Back Pay Search SSN") };
    db.db().exec(QStringLiteral("DROP INDEX [Back Pay Search Name]"));
    db.db().exec(QStringLiteral("DROP INDEX [Back Pay Search SSN]"));
    ASSERT_EQ(db.db().rows(indexCount, names).at(0).at(0).toInt(), 0);

    EXPECT_EQ(SearchList::SSNs(p).size(), 4);
    EXPECT_EQ(db.db().rows(indexCount, names).at(0).at(0).toInt(), 2);
    for (const QString& sql : { QStringLiteral("Select distinct LastFirstName from [Back Pay] where [Pay Period] = 1 "
                                               "Order By LastFirstName"),
             QStringLiteral("Select distinct SSN from [Back Pay] where [Pay Period] = 1 Order By SSN") }) {
        const auto plan = db.db().rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        ASSERT_FALSE(plan.empty());
        EXPECT_TRUE(plan.at(0).last().toString().contains(QStringLiteral("Back Pay Search")))
            << plan.at(0).last().toString().toStdString();
    }
}

TEST(SearchListEntry, TypedTextStandsForAnEntry)
{
    TextList entries;
    for (const QString& e :
        { QStringLiteral("Adams, Zed"), kObrien, QStringLiteral("Lee, Ann"), QStringLiteral("LEE, ANN"), kSsn })
        entries.append(e);
    const struct {
        const char* typed;
        QString entry;
    } cases[] = {
        { "O'Brien, John", kObrien },
        { "  o'brien, JOHN ", kObrien }, // case and surrounding blanks
        { "Lee, Ann", QStringLiteral("Lee, Ann") }, // exact wins over the other case
        { "lee, ann", QString() }, // two entries differ only in case: neither
        { "Brien", QString() }, // part of an entry is no entry
        { "111111111", kSsn }, // nine digits without hyphens
        { "11111111", QString() },
        { "", QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchList::EntryFor(entries, QString::fromUtf8(c.typed)), c.entry) << c.typed;
}

TEST(SearchListsEmpty, AnEmptyTableGivesEmptyLists)
{
    TestDb db;
    EXPECT_TRUE(SearchList::Names(db.path()).isEmpty());
    EXPECT_TRUE(SearchList::SSNs(db.path()).isEmpty());
    EXPECT_EQ(SearchList::SSNsOfName(db.path(), kObrien), QStringList());
    EXPECT_EQ(SearchList::CodesOfSSN(db.path(), kSsn), QStringList());
}

TEST(SearchListsMissingFile, AMissingDatabaseIsAnError)
{
    EXPECT_THROW(SearchList::Names(QStringLiteral("/nonexistent/kest.mdb")), DbError);
}

class Search : public SearchLists
{
protected:
    Search() { state.DatabasePath = db.path(); }
    void stale()
    {
        state.CurrentName = QStringLiteral("Old, Name");
        state.CurrentSSN = QStringLiteral("555-55-5555");
        state.CurrentSSNId = QStringLiteral("Z");
    }
    AppState state;
    ScriptedPrompter prompter;
};

TEST_F(Search, LoadEmptiesTheChoicesOfEarlierWorkAndFillsTheFirstList)
{
    for (RecordSearch::Kind kind : { RecordSearch::Kind::ByName, RecordSearch::Kind::BySSN }) {
        stale();
        RecordSearch search(state, prompter, kind);
        search.load();
        EXPECT_EQ(state.CurrentName, QString());
        EXPECT_EQ(state.CurrentSSN, QString());
        EXPECT_EQ(state.CurrentSSNId, QString());
        EXPECT_EQ(search.firstList().size(), kind == RecordSearch::Kind::ByName ? 3 : 4);
        EXPECT_TRUE(search.ssns().isEmpty());
        EXPECT_TRUE(search.codes().isEmpty());
    }
}

TEST_F(Search, ByNameEachChoiceFillsTheNextListAndEmptiesTheLaterOnes)
{
    RecordSearch search(state, prompter, RecordSearch::Kind::ByName);
    search.load();
    search.nameChosen(kObrien);
    EXPECT_EQ(state.CurrentName, kObrien);
    EXPECT_EQ(search.ssns(), QStringList({ kSsn, QStringLiteral("999-99-9999") }));
    search.ssnChosen(kSsn);
    EXPECT_EQ(state.CurrentSSN, kSsn);
    EXPECT_EQ(search.codes(), QStringList({ kA, QStringLiteral("B") }));
    search.codeChosen(QStringLiteral("B"));
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("B"));

    // Another name: its SSNs, and no codes until an SSN is chosen again.
    search.nameChosen(QStringLiteral("Smith, Jane"));
    EXPECT_EQ(search.ssns(), QStringList({ kSsn }));
    EXPECT_TRUE(search.codes().isEmpty());
    search.ssnChosen(kSsn);
    EXPECT_EQ(search.codes(), QStringList({ QStringLiteral("C") }));
}

TEST_F(Search, BySSNTheCodeListHoldsEveryCodeOfTheSSN)
{
    RecordSearch search(state, prompter, RecordSearch::Kind::BySSN);
    search.load();
    search.ssnChosen(kSsn);
    EXPECT_EQ(search.codes(), QStringList({ kA, QStringLiteral("B"), QStringLiteral("C") }));
    search.ssnChosen(QStringLiteral("222-22-2222"));
    EXPECT_EQ(search.codes(), QStringList({ kA }));
}

struct OkCase {
    const char* what;
    RecordSearch::Kind kind;
    const char *name, *ssn, *code;
    bool printMode;
    const char* message; // nullptr: no box
    RecordSearch::Road road;
};

TEST_F(Search, OkChecksInOrderThenTheRoadOfPrintMode)
{
    using K = RecordSearch::Kind;
    using R = RecordSearch::Road;
    const char* name = "Enter Name prior to performing search!";
    const char* ssn = "Enter SSN prior to performing search!";
    const char* code = "Enter Identification Code prior to performing search!";
    const OkCase cases[] = {
        { "nothing chosen, by name", K::ByName, "", "", "", false, name, R::Stay },
        { "nothing chosen, by SSN", K::BySSN, "", "", "", false, ssn, R::Stay },
        { "blank name", K::ByName, "  ", "111-11-1111", "A", false, name, R::Stay },
        { "no SSN", K::ByName, "O'Brien, John", "", "A", false, ssn, R::Stay },
        { "no code", K::ByName, "O'Brien, John", "111-11-1111", "", false, code, R::Stay },
        { "blank code", K::BySSN, "", "111-11-1111", " ", true, code, R::Stay },
        { "all chosen, edit", K::ByName, "O'Brien, John", "111-11-1111", "B", false, nullptr, R::Edit },
        { "all chosen, print", K::ByName, "O'Brien, John", "111-11-1111", "B", true, nullptr, R::Report },
        { "by SSN needs no name", K::BySSN, "", "111-11-1111", "C", false, nullptr, R::Edit },
        { "by SSN, print", K::BySSN, "", "111-11-1111", "C", true, nullptr, R::Report },
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        AppState s;
        s.DatabasePath = db.path();
        s.PrintMode = c.printMode;
        s.CurrentName = QStringLiteral("Kept, Name");
        RecordSearch search(s, p, c.kind);
        EXPECT_EQ(search.ok(QString::fromUtf8(c.name), QString::fromUtf8(c.ssn), QString::fromUtf8(c.code)), c.road);
        if (c.message) {
            ASSERT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(p.messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(p.messages[0].title, QStringLiteral("Invalid Entry"));
            EXPECT_EQ(p.messages[0].icon, MsgIcon::Warning);
            EXPECT_EQ(p.messages[0].buttons, MsgButtons::Ok);
        } else {
            EXPECT_TRUE(p.messages.empty());
        }
        // The choices are taken before the checks; the SSN screen has no name.
        EXPECT_EQ(s.CurrentSSN, QString::fromUtf8(c.ssn));
        EXPECT_EQ(s.CurrentSSNId, QString::fromUtf8(c.code));
        EXPECT_EQ(s.CurrentName, c.kind == K::ByName ? QString::fromUtf8(c.name) : QStringLiteral("Kept, Name"));
        EXPECT_EQ(s.PrintMode, c.printMode);
    }
}

// The records changed after their last computation are read for a whole
// list at once, and are exactly those whose own history says so.
TEST_F(SearchLists, RecordsNotRecalculatedAreThoseTheirHistoriesName)
{
    addHistories(db.db());
    const std::vector<NotRecalculatedRecord> found = SearchList::NotRecalculated(db.path());
    QStringList seen;
    for (const NotRecalculatedRecord& r : found)
        seen << QStringLiteral("%1|%2|%3|%4").arg(r.name, r.ssn, r.code, r.since.toString(Qt::ISODate));
    EXPECT_EQ(seen,
        QStringList({ QStringLiteral("O'Brien, John|111-11-1111|A|2026-12-03"),
            QStringLiteral("Adams, Zed|222-22-2222|A|2026-12-08"), QStringLiteral("|333-33-3333|A|2026-12-09"),
            QStringLiteral("O'Brien, John|999-99-9999|A|2026-12-07") }));
    // The same as each record's whole history gives, record by record.
    const struct {
        QString ssn, code;
    } records[] = { { kSsn, kA }, { kSsn, QStringLiteral("B") }, { kSsn, QStringLiteral("C") },
        { QStringLiteral("999-99-9999"), kA }, { QStringLiteral("222-22-2222"), kA },
        { QStringLiteral("333-33-3333"), kA } };
    for (const auto& r : records) {
        SCOPED_TRACE((r.ssn + QLatin1Char(' ') + r.code).toStdString());
        const std::optional<QDate> own = NotRecalculatedSince(RecordHistory(db.db(), r.ssn, r.code));
        const auto it = std::find_if(found.begin(), found.end(),
            [&](const NotRecalculatedRecord& f) { return f.ssn == r.ssn && f.code == r.code; });
        EXPECT_EQ(it != found.end(), own.has_value());
        if (it != found.end() && own)
            EXPECT_EQ(it->since, *own);
    }

    // The statement reads only the change entries, through their own index.
    const auto plan = db.db().rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT l.[SSN] FROM [Computation Log] l "
                                                  "WHERE l.[Action] IN ('amounts changed', 'stop date changed', "
                                                  "'factor changed')"));
    ASSERT_FALSE(plan.empty());
    EXPECT_TRUE(plan.at(0).last().toString().contains(QStringLiteral("Computation Log Changes")))
        << plan.at(0).last().toString().toStdString();
}

// Each list marks the entries that lead to such a record, with the earliest
// day among them; the entries themselves stay the stored values.
TEST_F(Search, ListsMarkTheRecordsNotRecalculated)
{
    addHistories(db.db());
    const auto mark = [](int day) {
        return QStringLiteral("(not recalculated since 12/%1/2026)").arg(day, 2, 10, QLatin1Char('0'));
    };
    RecordSearch byName(state, prompter, RecordSearch::Kind::ByName);
    byName.load();
    EXPECT_EQ(byName.firstMark(kObrien), mark(3)); // A of 111-11-1111 (12/03) and A of 999-99-9999 (12/07)
    EXPECT_EQ(byName.firstMark(QStringLiteral("Adams, Zed")), mark(8));
    EXPECT_EQ(byName.firstMark(QStringLiteral("Smith, Jane")), QString());
    byName.nameChosen(kObrien);
    EXPECT_EQ(byName.ssnMark(kSsn), mark(3));
    EXPECT_EQ(byName.ssnMark(QStringLiteral("999-99-9999")), mark(7));
    byName.ssnChosen(kSsn);
    EXPECT_EQ(byName.codes(), QStringList({ kA, QStringLiteral("B") }));
    EXPECT_EQ(byName.codeMark(kA), mark(3));
    EXPECT_EQ(byName.codeMark(QStringLiteral("B")), QString());

    RecordSearch bySsn(state, prompter, RecordSearch::Kind::BySSN);
    bySsn.load();
    EXPECT_EQ(bySsn.firstMark(kSsn), mark(3));
    EXPECT_EQ(bySsn.firstMark(QStringLiteral("333-33-3333")), mark(9));
    EXPECT_EQ(bySsn.firstMark(QStringLiteral("999-99-9999")), mark(7));
    bySsn.ssnChosen(kSsn);
    EXPECT_EQ(bySsn.codeMark(kA), mark(3));
    EXPECT_EQ(bySsn.codeMark(QStringLiteral("C")), QString());
}

} // namespace
