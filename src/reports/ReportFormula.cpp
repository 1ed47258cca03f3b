#include "reports/ReportFormula.h"

#include "reports/ReportError.h"

namespace
{

class Parser
{
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
    }

    SelectionFormula parse()
    {
        SelectionFormula f;
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("the formula is empty"));
        f.terms.push_back(term());
        for (;;) {
            skipBlanks();
            if (atEnd())
                break;
            if (!keywordAnd())
                fail(QStringLiteral("expected \"and\" or the end of the formula"));
            skipBlanks();
            f.terms.push_back(term());
        }
        return f;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Invalid selection formula at position %1: %2. The formula must be "
                                         "{Table.Field} = 'text' terms joined by \"and\": %3")
                              .arg(m_pos + 1)
                              .arg(what, m_text));
    }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == QLatin1Char(' ') || peek() == QLatin1Char('\t')))
            ++m_pos;
    }

    void expect(QChar c, const char* what)
    {
        if (peek() != c)
            fail(QLatin1String(what));
        ++m_pos;
    }

    bool keywordAnd()
    {
        if (m_text.mid(m_pos, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) != 0)
            return false;
        // "and" must not run on into a name ("android" is not "and").
        QChar after = m_pos + 3 < m_text.size() ? m_text.at(m_pos + 3) : QChar();
        if (after.isLetterOrNumber() || after == QLatin1Char('_'))
            return false;
        m_pos += 3;
        return true;
    }

    static bool nameChar(QChar c)
    {
        return c != QLatin1Char('{') && c != QLatin1Char('}') && c != QLatin1Char('\'') && c != QLatin1Char('.')
            && c != QLatin1Char('\n') && c != QLatin1Char('\r');
    }

    QString name(const char* what)
    {
        int start = m_pos;
        while (!atEnd() && nameChar(peek()))
            ++m_pos;
        if (m_pos == start)
            fail(QLatin1String(what));
        return m_text.mid(start, m_pos - start);
    }

    FormulaTerm term()
    {
        FormulaTerm t;
        expect(QLatin1Char('{'), "expected \"{\" to begin a field");
        t.table = name("expected a table name after \"{\"");
        expect(QLatin1Char('.'), "expected \".\" between the table and the field");
        t.field = name("expected a field name after \".\"");
        expect(QLatin1Char('}'), "expected \"}\" to end the field");
        skipBlanks();
        expect(QLatin1Char('='), "expected \"=\" after the field");
        skipBlanks();
        t.value = literal();
        return t;
    }

    QString literal()
    {
        expect(QLatin1Char('\''), "expected a text in apostrophes after \"=\"");
        int start = m_pos - 1;
        QString v;
        for (;;) {
            if (atEnd()) {
                m_pos = start;
                fail(QStringLiteral("the text beginning here has no closing apostrophe"));
            }
            QChar c = m_text.at(m_pos++);
            if (c != QLatin1Char('\'')) {
                v += c;
                continue;
            }
            if (peek() == QLatin1Char('\'')) {
                v += c;
                ++m_pos;
                continue;
            }
            return v;
        }
    }

    const QString& m_text;
    int m_pos = 0;
};

} // namespace

SelectionFormula parseSelectionFormula(const QString& text)
{
    return Parser(text).parse();
}

SelectionFilter buildFilter(const SelectionFormula& f, const QString& table, const QStringList& columns)
{
    SelectionFilter out;
    QStringList parts;
    for (const FormulaTerm& t : f.terms) {
        if (t.table.compare(table, Qt::CaseInsensitive) != 0)
            throw ReportError(
                QStringLiteral("The selection formula names table \"%1\", but the report reads table \"%2\"")
                    .arg(t.table, table));
        int i = -1;
        for (int k = 0; k < columns.size(); ++k)
            if (columns[k].compare(t.field, Qt::CaseInsensitive) == 0) {
                i = k;
                break;
            }
        if (i < 0)
            throw ReportError(
                QStringLiteral("The selection formula names field \"%1\", which table \"%2\" does not have")
                    .arg(t.field, table));
        parts << QLatin1Char('[') + columns[i] + QStringLiteral("] = ?");
        out.params << t.value;
    }
    out.where = parts.join(QStringLiteral(" AND "));
    return out;
}
