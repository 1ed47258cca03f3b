#include "search/RecordSearch.h"

#include "app/AppState.h"
#include "app/Prompter.h"
#include "store/Database.h"
#include "store/DbDamaged.h"

#include <QRegularExpression>
#include <QSet>

namespace
{

// The lists read one row per record: its first pay period. Two partial
// indexes hold just those rows, so that a list costs one row per record and
// not one per pay period. A file made before they existed gets them the first
// time a list is read from it; a file that cannot take them (read-only) is
// still searched, only more slowly. A server database has them from its
// schema, and a server could not take them as prepared statements anyway:
// nothing is sent there.
const char* const kSearchIndexes[] = {
    "CREATE INDEX IF NOT EXISTS [Back Pay Search Name] ON [Back Pay] "
    "([LastFirstName],[SSN],[SSNId],[Pay Period]) WHERE [Pay Period] = 1",
    "CREATE INDEX IF NOT EXISTS [Back Pay Search SSN] ON [Back Pay] "
    "([SSN],[SSNId],[Pay Period]) WHERE [Pay Period] = 1",
    // The changes stored without a recalculation, which the lists mark: a
    // few entries among the many of the records' computations.
    "CREATE INDEX IF NOT EXISTS [Computation Log Changes] ON [Computation Log] "
    "([SSN],[SSNId],[Entry]) WHERE [Action] IN ('amounts changed', 'stop date changed', 'factor changed')",
};

void ensureSearchIndexes(Database& db)
{
    static QSet<QString> done;
    if (done.contains(db.path()) || db.dialect().isServer())
        return;
    try {
        for (const char* sql : kSearchIndexes)
            db.exec(QString::fromLatin1(sql));
        done.insert(db.path());
    } catch (const DbDamaged&) {
        throw;
    } catch (const DbError&) {
        // Not fatal: the same lists come from the table itself.
    }
}

// The first column of every row, in the order returned, as a QStringList or
// a TextList; empty and blank values are left out.
template <class List> List firstColumn(const QString& databasePath, const QString& sql, const QVariantList& params = {})
{
    Database db(databasePath);
    ensureSearchIndexes(db);
    List out;
    db.forEach(sql, params, [&out](const QSqlQuery& q) {
        const QVariant v = q.value(0);
        if (v.isNull())
            return;
        const QString text = v.toString();
        if (!text.trimmed().isEmpty())
            out.append(text);
    });
    return out;
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

namespace SearchList
{

TextList Names(const QString& databasePath)
{
    TextList names = firstColumn<TextList>(databasePath,
        QStringLiteral(
            "Select distinct [LastFirstName] from [Back Pay] where [Pay Period] = 1 Order By [LastFirstName]"));
    names.squeeze();
    return names;
}

QStringList SSNsOfName(const QString& databasePath, const QString& name)
{
    return firstColumn<QStringList>(databasePath,
        QStringLiteral(
            "Select distinct [SSN] from [Back Pay] where [LastFirstName] = ? and [Pay Period] = 1 Order By [SSN]"),
        { name });
}

QStringList CodesOfSSNAndName(const QString& databasePath, const QString& ssn, const QString& name)
{
    return firstColumn<QStringList>(databasePath,
        QStringLiteral(
            "Select distinct [SSNId] from [Back Pay] where [SSN] = ? and [LastFirstName] = ? and [Pay Period] = 1 "
            "Order By [SSNId]"),
        { ssn, name });
}

TextList SSNs(const QString& databasePath)
{
    TextList ssns = firstColumn<TextList>(
        databasePath, QStringLiteral("Select distinct [SSN] from [Back Pay] where [Pay Period] = 1 Order By [SSN]"));
    ssns.squeeze();
    return ssns;
}

QStringList CodesOfSSN(const QString& databasePath, const QString& ssn)
{
    return firstColumn<QStringList>(databasePath,
        QStringLiteral("Select distinct [SSNId] from [Back Pay] where [SSN] = ? and [Pay Period] = 1 Order By [SSNId]"),
        { ssn });
}

std::vector<NotRecalculatedRecord> NotRecalculated(const QString& databasePath)
{
    Database db(databasePath);
    ensureSearchIndexes(db);
    return RecordsNotRecalculated(db);
}

QString EntryFor(const TextList& entries, const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    if (entries.indexOf(t) >= 0)
        return t;
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.view(i).compare(t, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return QString(); // several entries differ only in case
        found = i;
    }
    if (found >= 0)
        return entries.at(found);
    // Nine digits typed without the hyphens of the SSN mask.
    static const QRegularExpression nine(QStringLiteral("^\\d{9}$"));
    if (nine.match(t).hasMatch()) {
        const QString masked = t.left(3) + QLatin1Char('-') + t.mid(3, 2) + QLatin1Char('-') + t.mid(5);
        if (entries.indexOf(masked) >= 0)
            return masked;
    }
    return QString();
}

} // namespace SearchList

RecordSearch::RecordSearch(AppState& state, Prompter& prompter, Kind kind)
    : s(state)
    , m_prompter(prompter)
    , m_kind(kind)
{
}

void RecordSearch::load()
{
    s.CurrentName.clear();
    s.CurrentSSNId.clear();
    s.CurrentSSN.clear();
    m_first.clear();
    m_ssns.clear();
    m_codes.clear();
    m_first = m_kind == Kind::ByName ? SearchList::Names(s.DatabasePath) : SearchList::SSNs(s.DatabasePath);
    m_staleFirst.clear();
    m_staleNameSSN.clear();
    m_staleRecord.clear();
    auto keep = [](QHash<QString, QDate>& days, const QString& key, const QDate& since) {
        auto it = days.find(key);
        if (it == days.end())
            days.insert(key, since);
        else if (since < *it)
            *it = since;
    };
    for (const NotRecalculatedRecord& r : SearchList::NotRecalculated(s.DatabasePath)) {
        keep(m_staleFirst, m_kind == Kind::ByName ? r.name : r.ssn, r.since);
        keep(m_staleNameSSN, r.name + QLatin1Char('\n') + r.ssn, r.since);
        keep(m_staleRecord, r.ssn + QLatin1Char('\n') + r.code, r.since);
    }
}

namespace
{

QString markOf(const QHash<QString, QDate>& days, const QString& key)
{
    const auto it = days.constFind(key);
    return it == days.constEnd() ? QString() : NotRecalculatedMark(*it);
}

} // namespace

QString RecordSearch::firstMark(const QString& entry) const
{
    return markOf(m_staleFirst, entry);
}

QString RecordSearch::ssnMark(const QString& ssn) const
{
    return markOf(m_staleNameSSN, s.CurrentName + QLatin1Char('\n') + ssn);
}

QString RecordSearch::codeMark(const QString& code) const
{
    return markOf(m_staleRecord, s.CurrentSSN + QLatin1Char('\n') + code);
}

void RecordSearch::nameChosen(const QString& name)
{
    s.CurrentName = name;
    m_codes.clear();
    m_ssns.clear();
    m_ssns = SearchList::SSNsOfName(s.DatabasePath, name);
}

void RecordSearch::ssnChosen(const QString& ssn)
{
    s.CurrentSSN = ssn;
    m_codes.clear();
    m_codes = m_kind == Kind::ByName ? SearchList::CodesOfSSNAndName(s.DatabasePath, ssn, s.CurrentName)
                                     : SearchList::CodesOfSSN(s.DatabasePath, ssn);
}

void RecordSearch::codeChosen(const QString& code)
{
    s.CurrentSSNId = code;
}

bool RecordSearch::firstTextEdited(const QString& text)
{
    QString& chosen = m_kind == Kind::ByName ? s.CurrentName : s.CurrentSSN;
    if (chosen.isEmpty() || text == chosen)
        return false;
    chosen.clear();
    s.CurrentSSNId.clear();
    if (m_kind == Kind::ByName) {
        s.CurrentSSN.clear();
        m_ssns.clear();
    }
    m_codes.clear();
    return true;
}

QString RecordSearch::firstTextConfirmed(const QString& text)
{
    const bool byName = m_kind == Kind::ByName;
    const QString entry = SearchList::EntryFor(m_first, text);
    if (entry.isEmpty()) {
        firstTextEdited(QString());
        return entry;
    }
    if (entry != (byName ? s.CurrentName : s.CurrentSSN)) {
        if (byName)
            nameChosen(entry);
        else
            ssnChosen(entry);
    }
    return entry;
}

RecordSearch::Road RecordSearch::ok(
    const QString& chosenName, const QString& chosenSSN, const QString& chosenCode, const QString& typedFirst)
{
    s.CurrentSSN = chosenSSN;
    s.CurrentSSNId = chosenCode;
    if (m_kind == Kind::ByName)
        s.CurrentName = chosenName;

    auto refuse = [this](const QString& text) {
        m_prompter.message(text, SearchMsg::InvalidEntryTitle, MsgIcon::Warning, MsgButtons::Ok);
        return Road::Stay;
    };
    if (m_kind == Kind::ByName && blank(s.CurrentName))
        return refuse(SearchMsg::EnterName);
    if (blank(s.CurrentSSN)) {
        // A whole SSN typed on the SSN screen that no record has.
        QString digits;
        for (const QChar c : typedFirst)
            if (c.isDigit())
                digits += c;
        if (m_kind == Kind::BySSN && digits.size() == 9)
            return refuse(QStringLiteral("No record for %1-%2-%3").arg(digits.left(3), digits.mid(3, 2), digits.right(4)));
        return refuse(SearchMsg::EnterSSN);
    }
    if (blank(s.CurrentSSNId))
        return refuse(SearchMsg::EnterCode);
    return s.PrintMode ? Road::Report : Road::Edit;
}

void RecordSearch::reportFailed(Prompter& prompter, const QString& message)
{
    prompter.message(message, SearchMsg::ReportErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
}
