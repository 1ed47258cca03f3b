#include "search/RecordSearch.h"

#include "app/AppState.h"
#include "app/Prompter.h"
#include "store/Database.h"

namespace
{

// The first column of every row, in the order returned; empty and blank
// values are left out.
QStringList firstColumn(const QString& databasePath, const QString& sql, const QVariantList& params = {})
{
    Database db(databasePath);
    QStringList out;
    db.forEach(sql, params, [&out](const QSqlQuery& q) {
        const QVariant v = q.value(0);
        if (v.isNull())
            return;
        const QString text = v.toString();
        if (!text.trimmed().isEmpty())
            out << text;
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

QStringList Names(const QString& databasePath)
{
    return firstColumn(
        databasePath, QStringLiteral("Select distinct LastFirstName from [Back Pay] Order By LastFirstName"));
}

QStringList SSNsOfName(const QString& databasePath, const QString& name)
{
    return firstColumn(databasePath,
        QStringLiteral("Select distinct SSN from [Back Pay] where LastFirstName = ? Order By SSN"), { name });
}

QStringList CodesOfSSNAndName(const QString& databasePath, const QString& ssn, const QString& name)
{
    return firstColumn(databasePath,
        QStringLiteral("Select distinct SSNId from [Back Pay] where SSN = ? and LastFirstName = ? Order By SSNId"),
        { ssn, name });
}

QStringList SSNs(const QString& databasePath)
{
    return firstColumn(databasePath, QStringLiteral("Select distinct SSN from [Back Pay] Order By SSN"));
}

QStringList CodesOfSSN(const QString& databasePath, const QString& ssn)
{
    return firstColumn(
        databasePath, QStringLiteral("Select distinct SSNId from [Back Pay] where SSN = ? Order By SSNId"), { ssn });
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
    m_names.clear();
    m_ssns.clear();
    m_codes.clear();
    if (m_kind == Kind::ByName)
        m_names = SearchList::Names(s.DatabasePath);
    else
        m_ssns = SearchList::SSNs(s.DatabasePath);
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

RecordSearch::Road RecordSearch::ok(const QString& chosenName, const QString& chosenSSN, const QString& chosenCode)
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
    if (blank(s.CurrentSSN))
        return refuse(SearchMsg::EnterSSN);
    if (blank(s.CurrentSSNId))
        return refuse(SearchMsg::EnterCode);
    return s.PrintMode ? Road::Report : Road::Edit;
}

void RecordSearch::reportFailed(Prompter& prompter, const QString& message)
{
    prompter.message(message, SearchMsg::ReportErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
}
