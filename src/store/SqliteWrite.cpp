#include "store/SqliteWrite.h"

#include "store/BoundNull.h"
#include "store/Database.h"
#include "store/DbDamaged.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlResult>
#include <QTime>
#include <sqlite3.h>
#include <deque>
#include <string>

namespace
{

sqlite3_stmt* statementOf(const QSqlQuery& q)
{
    const QSqlResult* r = q.result();
    if (!r || !q.driver() || q.driver()->dbmsType() != QSqlDriver::SQLite)
        return nullptr;
    const QVariant h = r->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.constData());
}

int bindText(sqlite3_stmt* st, int i, const QString& s)
{
    return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

// The UTF-8 texts of one statement's values, kept until it has run: SQLite
// stores text in UTF-8, and its own translation of UTF-16 costs more than
// the statement. A text with a surrogate is left to SQLite's translation,
// so that an unpaired one is stored as it always was.
class Utf8Texts
{
public:
    // The text in UTF-8 (`len` bytes), or null when it has a surrogate.
    const char* add(const QString& s, int& len)
    {
        const qsizetype n = s.size();
        const char16_t* u = reinterpret_cast<const char16_t*>(s.utf16());
        qsizetype need = 0;
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t c = u[k];
            if (c >= 0xD800 && c <= 0xDFFF)
                return nullptr;
            need += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        std::string& buf = next();
        buf.resize(size_t(need));
        char* out = buf.data();
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t c = u[k];
            if (c < 0x80) {
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        len = int(need);
        return buf.data();
    }
    // Every buffer may be used again (after the statement has run and its
    // bindings are cleared).
    void reset() { m_used = 0; }

private:
    std::string& next()
    {
        if (m_used == m_buffers.size())
            m_buffers.emplace_back();
        return m_buffers[m_used++];
    }
    // Kept from call to call (no allocation once grown); a deque, so that a
    // buffer handed out stays where it is while more are added (a short
    // text lives inside its std::string).
    std::deque<std::string> m_buffers;
    size_t m_used = 0;
};

// One value, as the Qt SQLite driver binds it: the same types, texts and
// NULLs.
int bind(sqlite3_stmt* st, int i, const QVariant& v, Utf8Texts& texts)
{
    if (IsBoundNull(v))
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
        return sqlite3_bind_int(st, i, *static_cast<const int*>(v.constData()));
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, *static_cast<const double*>(v.constData()));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, i, *static_cast<const qlonglong*>(v.constData()));
    case QMetaType::UInt:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(st, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(st, i, v.toTime().toString(u"hh:mm:ss.zzz"));
    case QMetaType::QString: {
        const QString* s = static_cast<const QString*>(v.constData());
        int len = 0;
        if (const char* utf8 = texts.add(*s, len))
            return sqlite3_bind_text(st, i, utf8, len, SQLITE_STATIC);
        return sqlite3_bind_text16(st, i, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    default:
        return bindText(st, i, v.toString());
    }
}

[[noreturn]] void fail(sqlite3_stmt* st)
{
    sqlite3* db = sqlite3_db_handle(st);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_errcode(db);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        throw DbDamaged(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    throw DbError(msg);
}

} // namespace

std::optional<int> RunSqliteWrite(QSqlQuery& q, const QVariantList& params)
{
    sqlite3_stmt* st = statementOf(q);
    if (!st || sqlite3_bind_parameter_count(st) != params.size())
        return std::nullopt;
    sqlite3_reset(st);
    thread_local Utf8Texts texts;
    texts.reset();
    for (int i = 0; i < params.size(); ++i)
        if (bind(st, i + 1, params[i], texts) != SQLITE_OK)
            fail(st);
    int rc = sqlite3_step(st);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        fail(st);
    const int changed = sqlite3_changes(sqlite3_db_handle(st));
    sqlite3_reset(st);
    // The values bound as SQLITE_STATIC belong to `params` and to `texts`:
    // none may outlive this call.
    sqlite3_clear_bindings(st);
    return changed;
}

std::optional<qint64> SqliteLastInsertRowId(const QSqlDatabase& db)
{
    const QSqlDriver* d = db.driver();
    if (!d || d->dbmsType() != QSqlDriver::SQLite)
        return std::nullopt;
    const QVariant h = d->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return std::nullopt;
    return qint64(sqlite3_last_insert_rowid(handle));
}
