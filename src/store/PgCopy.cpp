#include "store/PgCopy.h"

#include "store/BoundNull.h"

#include <QDate>
#include <QSqlDriver>
#include <charconv>
#include <cmath>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <type_traits>

namespace
{

// libpq, reached through the library Qt's PostgreSQL driver has loaded: the
// program is not linked with it, so that a command on a database file does
// not load libpq and the libraries it needs (TLS, Kerberos, LDAP) at start.
struct LibPq {
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQisnonblocking) isnonblocking = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
};

// Null when libpq cannot be had (then no connection is a libpq one here).
const LibPq* libpq()
{
    static const LibPq* const lib = []() -> const LibPq* {
        // The soname of libpq, which Qt's driver is linked with.
        void* h = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            h = dlopen("libpq.so.5", RTLD_NOW);
        if (!h)
            return nullptr;
        static LibPq l;
        bool all = true;
        auto find = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name));
            all = all && f != nullptr;
        };
        find(l.status, "PQstatus");
        find(l.isnonblocking, "PQisnonblocking");
        find(l.transactionStatus, "PQtransactionStatus");
        find(l.exec, "PQexec");
        find(l.getResult, "PQgetResult");
        find(l.resultStatus, "PQresultStatus");
        find(l.clear, "PQclear");
        find(l.putCopyData, "PQputCopyData");
        find(l.putCopyEnd, "PQputCopyEnd");
        find(l.errorMessage, "PQerrorMessage");
        find(l.resultErrorMessage, "PQresultErrorMessage");
        find(l.resultErrorField, "PQresultErrorField");
        return all ? &l : nullptr;
    }();
    return lib;
}

// Only called with a connection connectionOf() gave, so libpq is there.
const LibPq& pq()
{
    return *libpq();
}

PGconn* connectionOf(const QSqlDatabase& db)
{
    const QSqlDriver* d = db.driver();
    if (!d || d->dbmsType() != QSqlDriver::PostgreSQL || !libpq())
        return nullptr;
    const QVariant h = d->handle();
    // libpq's PGconn is a typedef of struct pg_conn: the driver's QVariant
    // may be named either way.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

template <typename T> void appendNumber(QByteArray& out, T n)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr - buf);
}

// Text in COPY's text form: a backslash, and the tab, newline and carriage
// return that would end a value or a row, are escaped.
void appendText(QByteArray& out, const QString& s)
{
    // Most texts are plain ASCII without those: copied as they are.
    const qsizetype n = s.size();
    const QChar* c = s.constData();
    qsizetype plain = 0;
    while (plain < n) {
        const char16_t u = c[plain].unicode();
        if (u >= 0x80 || u == '\\' || u == '\t' || u == '\n' || u == '\r')
            break;
        ++plain;
    }
    if (plain == n) {
        const qsizetype at = out.size();
        out.resize(at + n);
        char* d = out.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            d[i] = char(c[i].unicode());
        return;
    }
    for (const char ch : s.toUtf8()) {
        switch (ch) {
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        default:
            out.append(ch);
        }
    }
}

QSqlError serverError(PGconn* conn, const PGresult* r)
{
    // As Qt's driver words it: libpq's message, then the SQLSTATE code.
    const char* m = r ? pq().resultErrorMessage(r) : nullptr;
    QString msg = QString::fromUtf8(m && *m ? m : pq().errorMessage(conn));
    const char* code = r ? pq().resultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString state = code ? QString::fromLatin1(code) : QString();
    if (!state.isEmpty())
        msg += QStringLiteral("(%1)").arg(state);
    return QSqlError(QStringLiteral("QPSQL: Unable to copy rows"), msg, QSqlError::StatementError, state);
}

// Reads every result of a COPY, so that the connection is ready for the next
// statement; the first failure (or `failed`, from before) is the outcome.
PgCopyOutcome endOfCopy(PGconn* conn, bool failed, QSqlError failure, QSqlError* error)
{
    PGresult* r;
    while ((r = pq().getResult(conn)) != nullptr) {
        const ExecStatusType st = pq().resultStatus(r);
        if (st != PGRES_COPY_IN && st != PGRES_COMMAND_OK && !failed) {
            failure = serverError(conn, r);
            failed = true;
        }
        pq().clear(r);
        if (st == PGRES_COPY_IN) {
            // Still taking rows: ended here, or given up with a connection
            // that can take nothing more.
            if (pq().putCopyEnd(conn, "the rows could not be sent") != 1) {
                if (!failed)
                    failure = serverError(conn, nullptr);
                failed = true;
                break;
            }
        }
    }
    if (failed && error)
        *error = failure;
    return failed ? PgCopyOutcome::Failed : PgCopyOutcome::Done;
}

// The driver reads a statement's results only as far as it needs (the
// end-of-results mark stays unread); it discards what is left before sending
// its next statement, and so does this file. A COPY in progress is not the
// driver's and is left for its owner.
void discardLeftResults(PGconn* conn)
{
    while (PGresult* left = pq().getResult(conn)) {
        const bool copying = pq().resultStatus(left) == PGRES_COPY_IN || pq().resultStatus(left) == PGRES_COPY_OUT;
        pq().clear(left);
        if (copying)
            break;
    }
}

} // namespace

bool PgCopyAppendValue(QByteArray& out, const QVariant& v)
{
    if (IsBoundNull(v)) {
        out.append("\\N", 2);
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        appendText(out, *static_cast<const QString*>(v.constData()));
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out.append("NaN");
        else if (std::isinf(d))
            out.append(d > 0 ? "Infinity" : "-Infinity");
        else if (d == 0)
            out.append('0'); // a negative zero too, as the driver sends it
        else
            appendNumber(out, d); // the shortest text that reads back to d
        return true;
    }
    case QMetaType::Bool:
        out.append(v.toBool() ? '1' : '0');
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        appendNumber(out, v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        appendNumber(out, v.toULongLong());
        return true;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (d.year() < 1 || d.year() > 9999)
            return false;
        out.append(d.toString(Qt::ISODate).toLatin1());
        return true;
    }
    default:
        return false;
    }
}

PgCopyOutcome PgCopyRows(const QSqlDatabase& db, const QString& target, const std::vector<QVariantList>& rows,
    QSqlError* error, const std::function<void()>& beforeSend, bool wait)
{
    PGconn* conn = connectionOf(db);
    if (!conn || pq().status(conn) != CONNECTION_OK || pq().isnonblocking(conn))
        return PgCopyOutcome::NotApplicable;

    QByteArray data;
    data.reserve(qsizetype(rows.size()) * 256);
    for (const QVariantList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                data.append('\t');
            if (!PgCopyAppendValue(data, row[i]))
                return PgCopyOutcome::NotApplicable;
        }
        data.append('\n');
    }

    if (beforeSend)
        beforeSend();
    discardLeftResults(conn);
    const QByteArray sql = (QStringLiteral("COPY ") + target + QStringLiteral(" FROM STDIN")).toUtf8();
    PGresult* r = pq().exec(conn, sql.constData());
    QSqlError failure;
    bool failed = false;
    if (pq().resultStatus(r) != PGRES_COPY_IN) {
        failure = serverError(conn, r);
        failed = true;
        pq().clear(r);
    } else {
        pq().clear(r);
        // Blocking mode: each call returns once libpq has taken the data.
        constexpr qsizetype piece = 1 << 20;
        for (qsizetype at = 0; at < data.size() && !failed; at += piece) {
            if (pq().putCopyData(conn, data.constData() + at, int(qMin(piece, data.size() - at))) != 1) {
                failure = serverError(conn, nullptr);
                failed = true;
            }
        }
        if (pq().putCopyEnd(conn, failed ? "the rows could not be sent" : nullptr) != 1 && !failed) {
            failure = serverError(conn, nullptr);
            failed = true;
        }
    }
    if (!failed && !wait)
        return PgCopyOutcome::Done;
    return endOfCopy(conn, failed, failure, error);
}

PgCopyOutcome PgCopyFinish(const QSqlDatabase& db, QSqlError* error)
{
    PGconn* conn = connectionOf(db);
    if (!conn)
        return PgCopyOutcome::NotApplicable;
    return endOfCopy(conn, false, QSqlError(), error);
}

bool PgTransactionAborted(const QSqlDatabase& db)
{
    PGconn* conn = connectionOf(db);
    if (!conn)
        return false;
    // The end of the driver's last statement may be unread: the state is
    // known once it is.
    discardLeftResults(conn);
    return pq().transactionStatus(conn) == PQTRANS_INERROR;
}
