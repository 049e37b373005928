#include "Database.h"

#include "SchemaUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <atomic>

#include <fcntl.h>
#include <libpq-fe.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
std::atomic<int> connectionCounter{0};

// The first line of a driver's text without the server's severity word.
QString firstLine(const QString &text)
{
    QString t = text.trimmed();
    const int nl = int(t.indexOf(u'\n'));
    if (nl >= 0)
        t = t.left(nl).trimmed();
    for (const QString &severity : {u"ERROR:"_s, u"FATAL:"_s})
        if (t.startsWith(severity))
            t = t.mid(severity.size()).trimmed();
    return t;
}
} // namespace

Database::Database() : m_name(u"lunet-%1"_s.arg(++connectionCounter)) { }

Database::~Database()
{
    close();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && connection().isOpen();
}

const QString DiskFullText = u"磁盘空间不足，数据没有写入。请腾出磁盘空间后重试。"_s;

int keepAliveIdle(int linkSeconds)
{
    return std::max(1, linkSeconds / 3);
}

int keepAliveInterval(int linkSeconds)
{
    return std::max(1, (linkSeconds - keepAliveIdle(linkSeconds)) / (KeepAliveCount + 1));
}

QStringList serverLinkOptions(const ConnectionParams &params)
{
    // Keep-alives find a link that went silent while the connection waits; the user timeout finds one
    // that went silent while data was on its way.
    const int link = std::max(1, params.linkTimeoutSeconds);
    return {u"connect_timeout=%1"_s.arg(std::max(1, params.connectTimeoutSeconds)),
            u"keepalives=1"_s,
            u"keepalives_idle=%1"_s.arg(keepAliveIdle(link)),
            u"keepalives_interval=%1"_s.arg(keepAliveInterval(link)),
            u"keepalives_count=%1"_s.arg(KeepAliveCount),
            u"tcp_user_timeout=%1"_s.arg(link * 1000)};
}

void Database::release()
{
    // Prepared statements belong to the connection and go with it.
    m_prepared.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void Database::close()
{
    m_tablesAtOpen.reset();
    release();
    m_opened = false;
    m_lost = false;
    m_depth = 0;
    m_readSnapshot = false;
}

void Database::open(const ConnectionParams &params)
{
    close();
    m_params = params;
    connectNow();
    m_opened = true;
}

void Database::connectNow()
{
    const ConnectionParams &params = m_params;
    QSqlDatabase db;
    if (params.engine == Engine::SQLite) {
        // A new database file is the owner's alone, as the settings file is; SQLite gives its journal
        // files the same permissions.
        const QByteArray path = QFile::encodeName(params.sqlitePath);
        if (params.createIfMissing && !path.isEmpty() && !QFileInfo::exists(params.sqlitePath)) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        // hotel and velmar write the same file: wait for the other writer instead of failing at once.
        QString options = u"QSQLITE_BUSY_TIMEOUT=5000"_s;
        if (params.createIfMissing) {
            db.setDatabaseName(params.sqlitePath);
        } else {
            // The driver always lets SQLite create a missing file; a URI's "mode=rw" forbids it.
            const QUrl url = QUrl::fromLocalFile(QFileInfo(params.sqlitePath).absoluteFilePath());
            db.setDatabaseName(url.toString(QUrl::FullyEncoded) + u"?mode=rw"_s);
            options += u";QSQLITE_OPEN_URI"_s;
        }
        db.setConnectOptions(options);
    } else {
        db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
        db.setHostName(params.host);
        if (params.port > 0)
            db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setConnectOptions(serverLinkOptions(params).join(u';'));
    }
    // Exact decimals for money: numeric columns come back as text, never as double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        release();
        throw DbError(u"无法连接数据库。"_s, e.text(), QString());
    }
    db = QSqlDatabase();
    try {
        if (m_params.engine == Engine::SQLite) {
            // Reading the schema proves that the file is an SQLite database at all. The journal mode is
            // written into the file, so only a new database or one of ours is switched to WAL, and only
            // by its owner: without createIfMissing (velmar) the file keeps the mode it has.
            const QStringList tables = tableNames();
            if (m_params.createIfMissing && SchemaUpgrade::mayChange(tables))
                exec(u"PRAGMA journal_mode=WAL"_s);
            exec(u"PRAGMA synchronous=NORMAL"_s);
            m_tablesAtOpen = tables;
            m_statementsAtOpen = m_statements;
        } else {
            // The server's side of the bounds, in the same round trip as the messages' level.
            const int link = std::max(1, m_params.linkTimeoutSeconds);
            const auto setting = [](const char *name, qint64 value) {
                return u"set_config('%1', '%2', false)"_s.arg(QLatin1StringView(name)).arg(value);
            };
            exec(u"select set_config('client_min_messages', 'warning', false), "_s
                 + QStringList{setting("idle_in_transaction_session_timeout", link * 1000LL),
                               setting("lock_timeout", std::max(1, m_params.lockWaitSeconds) * 1000LL),
                               setting("tcp_keepalives_idle", keepAliveIdle(link)),
                               setting("tcp_keepalives_interval", keepAliveInterval(link)),
                               setting("tcp_keepalives_count", KeepAliveCount),
                               setting("tcp_user_timeout", link * 1000LL)}
                       .join(u", "_s));
        }
    } catch (const DbError &) {
        release();
        throw;
    }
}

bool Database::connectionBroken(const QSqlError &error) const
{
    if (!isOpen())
        return true;
    if (m_params.engine != Engine::PostgreSQL)
        return false;
    // The server ends sessions with these when it shuts down or an administrator ends them; the
    // client library reports a connection that vanished without a code.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(u"08"_s) || code == u"57P01"_s || code == u"57P02"_s || code == u"57P03"_s)
        return true;
    const QString text = error.text();
    for (const QString &sign :
         {u"server closed the connection"_s, u"no connection to the server"_s, u"connection to server was lost"_s,
          u"could not send data to server"_s, u"could not receive data from server"_s, u"terminating connection"_s})
        if (text.contains(sign, Qt::CaseInsensitive))
            return true;
    return false;
}

// The server dropped the connection. Outside a transaction nothing is lost by connecting again.
void Database::reconnect(const QString &sql)
{
    if (m_depth > 0)
        throw DbError(u"与数据库服务器的连接中断，本次操作没有完成，请重试。"_s, u"connection lost in a transaction"_s,
                      sql);
    const QString failed = u"与数据库服务器的连接已中断，重新连接没有成功。请检查网络和数据库服务器后重试。"_s;
    // Once per statement: a connection that dies again while it is being set up is not chased.
    thread_local bool reconnecting = false;
    if (reconnecting)
        throw DbError(failed, u"connection lost again while reconnecting"_s, sql);
    reconnecting = true;
    release();
    // Without a connection lost() stays true, so a failure here leaves the next statement to try again.
    m_lost = false;
    try {
        connectNow();
    } catch (const DbError &e) {
        reconnecting = false;
        throw DbError(failed, e.driverText(), sql);
    }
    reconnecting = false;
}

void Database::beforeStatement(const QString &sql)
{
    ++m_statements;
    if (m_observer)
        m_observer(sql);
    if (m_failAt > 0 && m_statements >= m_failAt) {
        m_failAt = 0;
        throw DbError(u"数据库操作失败：连接中断。"_s, u"injected fault"_s, sql);
    }
}

void Database::fail(const QString &sql, const QSqlError &error)
{
    const QString detail = firstLine(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    const QString code = error.nativeErrorCode();
    // SQLITE_FULL, and the server's disk_full.
    if ((m_params.engine == Engine::SQLite && code == u"13"_s) || code == u"53100"_s)
        throw DbError(DiskFullText, error.text() + u" ["_s + code + u']', sql);
    throw DbError(u"数据库操作失败："_s + detail, error.text() + u" ["_s + code + u']', sql);
}

PGconn *Database::serverConnection() const
{
    if (!QSqlDatabase::contains(m_name))
        return nullptr;
    const QVariant handle = connection().driver()->handle();
    // Qt names the type by the struct libpq declares it as, or by its alias.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
    return nullptr;
}

qint64 Database::beginServerTransaction()
{
    const QString sql = u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s;
    if (lost())
        reconnect(sql);
    if (!isOpen())
        throw DbError(u"数据库尚未连接。"_s, u"not open"_s, sql);
    beforeStatement(sql);
    ++m_roundTrips;
    for (bool again = true;; again = false) {
        PGconn *conn = serverConnection();
        if (!conn)
            throw DbError(u"数据库尚未连接。"_s, u"no server connection"_s, sql);
        PGresult *result = PQexec(conn, "BEGIN ISOLATION LEVEL SERIALIZABLE; SELECT txid_current()");
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
            const qint64 id = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
            PQclear(result);
            return id;
        }
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const QString code = QString::fromLatin1(state ? state : "");
        QString text = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        if (text.isEmpty())
            text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQclear(result);
        if (PQstatus(conn) == CONNECTION_BAD) {
            // Found dead only now: nothing had begun, so connecting again loses nothing.
            m_lost = true;
            if (again) {
                reconnect(sql);
                continue;
            }
            throw DbError(u"与数据库服务器的连接中断，本次操作没有完成，请重试。"_s, text, sql);
        }
        // The BEGIN may have opened a transaction that the failed query left aborted.
        PQclear(PQexec(conn, "ROLLBACK"));
        throw DbError(u"数据库操作失败："_s + firstLine(text), text + u" ["_s + code + u']', sql);
    }
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    return run(sql, values, true);
}

QSqlQuery Database::execScrollable(const QString &sql, const QVariantList &values)
{
    return run(sql, values, false);
}

namespace {
// Statements that change tables: a prepared query on PostgreSQL keeps the row type it was planned for.
bool changesSchema(const QString &sql)
{
    const QString t = sql.trimmed().left(6).toLower();
    return t.startsWith(u"create"_s) || t.startsWith(u"alter"_s) || t.startsWith(u"drop"_s);
}

} // namespace

void Database::dropPrepared()
{
    // Each query deallocates its statement on the server as it goes.
    if (isOpen())
        m_roundTrips += m_prepared.size();
    m_prepared.clear();
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values, bool forwardOnly, bool reuse)
{
    if (lost())
        reconnect(sql);
    if (!isOpen())
        throw DbError(u"数据库尚未连接。"_s, u"not open"_s, sql);
    beforeStatement(sql);
    if (values.isEmpty() && changesSchema(sql))
        dropPrepared();
    reuse = reuse && !values.isEmpty();
    auto execute = [&](QSqlQuery &q, bool prepared) {
        q.setForwardOnly(forwardOnly);
        ++m_roundTrips;
        if (values.isEmpty())
            return q.exec(sql);
        if (!prepared) {
            ++m_prepares;
            // A query that is not kept deallocates its statement when it goes.
            if (!reuse)
                ++m_roundTrips;
            if (!q.prepare(sql))
                return false;
            ++m_roundTrips;
        }
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        return q.exec();
    };
    {
        QSqlQuery q(connection());
        bool prepared = false;
        if (reuse) {
            // Taken out while in use: a nested use of the same text prepares a query of its own.
            const auto it = m_prepared.find(sql);
            if (it != m_prepared.end()) {
                q = std::move(it.value());
                m_prepared.erase(it);
                prepared = true;
            }
        }
        if (execute(q, prepared))
            return q;
        const QSqlError error = q.lastError();
        // A failed query is not kept: the next use prepares afresh whatever the failure did to it.
        if (!connectionBroken(error))
            fail(sql, error);
        m_lost = true;
    }
    // Found dead only now (the server restarted while the connection sat idle).
    reconnect(sql);
    QSqlQuery again(connection());
    if (!execute(again, false))
        fail(sql, again.lastError());
    return again;
}

// Back into the store once the caller is done with its result.
void Database::keep(const QString &sql, QSqlQuery &&query)
{
    query.finish();
    if (!isOpen() || m_prepared.contains(sql)) {
        ++m_roundTrips;
        return;
    }
    // Texts made per call (a list of marks per value) would otherwise pile up.
    if (m_prepared.size() >= MaxPrepared)
        dropPrepared();
    m_prepared.insert(sql, std::move(query));
}

std::vector<QSqlRecord> Database::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, values, true, true);
    std::vector<QSqlRecord> out;
    // The columns described once: the server's driver builds the description of every column again
    // for each record asked of it, which on a few thousand rows costs more than reading them.
    QSqlRecord layout;
    while (q.next()) {
        if (out.empty()) {
            layout = q.record();
            out.push_back(layout);
            continue;
        }
        QSqlRecord row = layout;
        for (int i = 0, n = row.count(); i < n; ++i)
            row.setValue(i, q.value(i));
        out.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        fail(sql, q.lastError());
    if (!values.isEmpty())
        keep(sql, std::move(q));
    return out;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, values, true, true);
    QVariant value;
    if (q.next())
        value = q.value(0);
    else if (q.lastError().isValid())
        fail(sql, q.lastError());
    if (!values.isEmpty())
        keep(sql, std::move(q));
    return value;
}

int Database::write(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, values, true, true);
    const int changed = q.numRowsAffected();
    if (!values.isEmpty())
        keep(sql, std::move(q));
    return changed;
}

QStringList Database::tableNames()
{
    QStringList names;
    const QString sql = engine() == Engine::SQLite
        ? u"select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"_s
        : u"select c.relname as name from pg_class c join pg_namespace n on n.oid = c.relnamespace "
          u"where n.nspname = current_schema() and c.relkind in ('r', 'p') order by c.relname"_s;
    QSqlQuery q = exec(sql);
    const int nameAt = q.record().indexOf(u"name"_s);
    while (q.next())
        names << q.value(nameAt).toString();
    return names;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList names;
    const QString sql = engine() == Engine::SQLite
        ? u"select name from pragma_table_info(?) order by cid"_s
        : u"select attname as name from pg_attribute where attrelid = to_regclass(?) and attnum > 0 "
          u"and not attisdropped order by attnum"_s;
    // The server's catalogue lookup folds unquoted ASCII names to lower case, as its statements do.
    QSqlQuery q = exec(sql, {table});
    while (q.next())
        names << q.value(u"name"_s).toString();
    return names;
}

QHash<QString, QStringList> Database::columnsByTable(const QStringList &tables)
{
    QString only;
    QVariantList values;
    if (!tables.isEmpty()) {
        QStringList marks;
        for (const QString &t : tables) {
            marks << u"?"_s;
            values << QVariant(engine() == Engine::SQLite ? t : t.toLower());
        }
        only = (engine() == Engine::SQLite ? u" and m.name in ("_s : u" and c.relname in ("_s) + marks.join(u", "_s)
            + u')';
    }
    const QString sql = engine() == Engine::SQLite
        ? u"select m.name as table_name, p.name as column_name "
          u"from sqlite_master m join pragma_table_info(m.name) p "
          u"where m.type = 'table' and m.name not like 'sqlite_%'"_s
            + only + u" order by m.name, p.cid"_s
        : u"select c.relname as table_name, a.attname as column_name "
          u"from pg_class c join pg_namespace n on n.oid = c.relnamespace "
          u"join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
          u"where n.nspname = current_schema() and c.relkind in ('r', 'p')"_s
            + only + u" order by c.relname, a.attnum"_s;
    QHash<QString, QStringList> out;
    QSqlQuery q = exec(sql, values);
    const QSqlRecord layout = q.record();
    const int tableAt = layout.indexOf(u"table_name"_s), columnAt = layout.indexOf(u"column_name"_s);
    while (q.next())
        out[q.value(tableAt).toString()] << q.value(columnAt).toString();
    return out;
}

QHash<QString, QHash<QString, QStringList>> Database::indexesByTable()
{
    return indexCatalogue().byTable;
}

Database::IndexCatalogue Database::indexCatalogue()
{
    // On SQLite an index a UNIQUE or PRIMARY KEY clause made has no text of its own, and one made by
    // a statement keeps that statement's text, its leading keywords spaced singly.
    const QString sql = engine() == Engine::SQLite
        ? u"select m.tbl_name as table_name, m.name as index_name, "
          u"(m.sql is null or upper(substr(m.sql, 1, 14)) = 'CREATE UNIQUE ') as is_unique, i.name as column_name "
          u"from sqlite_master m join pragma_index_info(m.name) i "
          u"where m.type = 'index' order by m.tbl_name, m.name, i.seqno"_s
        : u"select t.relname as table_name, c.relname as index_name, x.indisunique as is_unique, "
          u"a.attname as column_name "
          u"from pg_index x join pg_class c on c.oid = x.indexrelid join pg_class t on t.oid = x.indrelid "
          u"join pg_namespace n on n.oid = t.relnamespace "
          u"cross join lateral unnest(x.indkey::smallint[]) with ordinality k(attnum, place) "
          u"left join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum and k.attnum > 0 "
          u"where n.nspname = current_schema() order by t.relname, c.relname, k.place"_s;
    IndexCatalogue out;
    QSqlQuery q = exec(sql);
    // Columns found by name once: the driver describes every column again for each lookup by name.
    const QSqlRecord layout = q.record();
    const int tableAt = layout.indexOf(u"table_name"_s), indexAt = layout.indexOf(u"index_name"_s),
              uniqueAt = layout.indexOf(u"is_unique"_s), columnAt = layout.indexOf(u"column_name"_s);
    // The rows come index by index: each index is looked up once, not once per column.
    QString table, index;
    QStringList *columns = nullptr;
    while (q.next()) {
        QString t = q.value(tableAt).toString().toLower();
        QString i = q.value(indexAt).toString().toLower();
        if (!columns || t != table || i != index) {
            table = std::move(t);
            index = std::move(i);
            columns = &out.byTable[table][index];
            if (q.value(uniqueAt).toBool())
                out.unique[table].insert(index);
        }
        *columns << q.value(columnAt).toString().toLower();
    }
    return out;
}

std::optional<QStringList> Database::takeTablesReadAtOpen()
{
    std::optional<QStringList> tables;
    if (m_statements == m_statementsAtOpen)
        tables = std::move(m_tablesAtOpen);
    m_tablesAtOpen.reset();
    return tables;
}

bool Database::hasTable(const QString &table)
{
    return tableNames().contains(table, Qt::CaseInsensitive);
}

QString keyText(const QString &s)
{
    const QString t = s.trimmed();
    return t.isNull() ? QString(u""_s) : t;
}

bool isUniqueViolation(const DbError &error)
{
    const QString d = error.driverText();
    return d.contains(u"[23505]"_s) || d.contains(u"UNIQUE constraint failed"_s) || d.contains(u"[2067]"_s)
        || d.contains(u"[1555]"_s);
}

ConnectionParams serverFromText(const QString &text)
{
    ConnectionParams p;
    p.engine = Engine::PostgreSQL;
    p.database = u"postgres"_s;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq), value = part.mid(eq + 1);
        if (key == u"host"_s)
            p.host = value;
        else if (key == u"port"_s)
            p.port = value.toInt();
        else if (key == u"user"_s)
            p.user = value;
        else if (key == u"password"_s)
            p.password = value;
        else if (key == u"dbname"_s)
            p.database = value;
    }
    return p;
}

QString exactCompare(const QString &expression, const QString &op)
{
    return QStringLiteral("round((%1) * %2) %3 ?").arg(expression).arg(Money::Scale).arg(op);
}

QVariant exactValue(const Money &amount)
{
    return QVariant(qlonglong(amount.units()));
}

QVariant exactValue(double quantity)
{
    const std::optional<Money> m = Money::fromDouble(quantity);
    if (!m)
        throw AppError(QStringLiteral("数量超出了能够处理的范围！"));
    return exactValue(*m);
}
