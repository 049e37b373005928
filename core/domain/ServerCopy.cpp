/*
 * Sends rows to the server through libpq's COPY FROM STDIN on the connection the Database holds.
 * begin() sends the statement and expects the copy state, put() streams bytes, and end() closes
 * the copy and reads the server's results, so the calls must come in that order. Failures come
 * back as text, not exceptions.
 */
#include "ServerCopy.h"

#include "Database.h"

#include <libpq-fe.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
QString trimmedText(const char *text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}
} // namespace

ServerCopy::ServerCopy(Database &db) : m_conn(db.serverConnection()) { }

QString ServerCopy::connectionError() const
{
    if (!m_conn)
        return u"没有数据库服务器的连接"_s;
    const QString text = trimmedText(PQerrorMessage(m_conn));
    return text.isEmpty() ? u"与数据库服务器的连接中断"_s : text;
}

QString ServerCopy::begin(const QString &statement)
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return connectionError();
    PGresult *result = PQexec(m_conn, statement.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // Read before PQclear, which frees the message with the result.
    const QString why = status == PGRES_COPY_IN ? QString() : trimmedText(PQresultErrorMessage(result));
    PQclear(result);
    if (status == PGRES_COPY_IN)
        return {};
    // Whatever came after the refusal is read, so that the connection is ready for the next statement.
    while (PGresult *more = PQgetResult(m_conn))
        PQclear(more);
    return why.isEmpty() ? connectionError() : why;
}

QString ServerCopy::put(const char *data, qsizetype size)
{
    // PQputCopyData takes an int length: 3 GiB goes out as chunks of at most 2,147,483,647 bytes.
    constexpr qsizetype Most = std::numeric_limits<int>::max();
    while (size > 0) {
        const qsizetype n = std::min(size, Most);
        if (PQputCopyData(m_conn, data, int(n)) != 1)
            return connectionError();
        data += n;
        size -= n;
    }
    return {};
}

QString ServerCopy::end()
{
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        return connectionError();
    QString why;
    // Every result is read until none is left, and the first error is kept.
    while (PGresult *result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && why.isEmpty())
            why = trimmedText(PQresultErrorMessage(result));
        PQclear(result);
    }
    return why;
}
