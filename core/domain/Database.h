#pragma once

#include "Errors.h"
#include "Money.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// libpq's connection, as Qt's driver holds it.
struct pg_conn;

enum class Engine { SQLite, PostgreSQL };

struct ConnectionParams {
    Engine engine = Engine::SQLite;
    QString sqlitePath; // embedded: the database file
    QString host; // server: host name, address or socket folder; empty: local socket
    int port = 0; // 0: the driver's default
    QString database = QStringLiteral("food");
    QString user;
    QString password;
    int connectTimeoutSeconds = 5;
    // Server: a link that stays silent this long is given up, by this program (TCP keep-alives and a
    // user timeout) and by the server (its own, and an end to a session left idle inside a
    // transaction), so that neither side waits on a pulled cable and a dead client's rows are freed.
    int linkTimeoutSeconds = 15;
    // Server: a statement waits this long for a row another session holds; the command then tries
    // again as after a conflict, until twice the link timeout has passed.
    int lockWaitSeconds = 5;
    // Embedded: a missing file is created (hotel). Off, only an existing file is opened and its journal
    // mode is left as it is (velmar, which must never make a database of its own).
    bool createIfMissing = true;
};

// The one connection of a program and the only way statements reach it: prepare, bind, execute,
// read. Dialect rules, error reporting, statement counts and fault injection live here.
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Throws DbError when the database cannot be opened or does not answer. An embedded file that
    // holds tables of another program is only read: its journal mode is left as it is.
    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const;
    Engine engine() const { return m_params.engine; }
    const ConnectionParams &params() const { return m_params; }
    QSqlDatabase connection() const;

    // Runs one statement with positional "?" values. Throws DbError on failure. When the server has
    // dropped the connection (it restarted), a statement outside a transaction connects again once
    // and runs; inside a transaction the statement fails, since the transaction died with the
    // connection.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // The same, positioned before the first row and able to move both ways, for item models.
    QSqlQuery execScrollable(const QString &sql, const QVariantList &values = {});
    // All rows, each as the record of its columns.
    std::vector<QSqlRecord> rows(const QString &sql, const QVariantList &values = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Rows changed by a write.
    int write(const QString &sql, const QVariantList &values = {});

    // Tables and columns as the database has them now.
    QStringList tableNames();
    QStringList columnNames(const QString &table);
    bool hasTable(const QString &table);
    // The columns of the named tables (all tables when none are named), in one query.
    QHash<QString, QStringList> columnsByTable(const QStringList &tables = {});
    // The tables open() read (the embedded engine reads them to choose its journal mode), given once
    // and only while no statement ran since: the caller that looks at the database right after
    // opening it need not read them again.
    std::optional<QStringList> takeTablesReadAtOpen();
    // Every index, unique ones too, in one query: table -> index name -> its columns in order, all
    // in lower case; a column computed by an expression is an empty name.
    QHash<QString, QHash<QString, QStringList>> indexesByTable();
    struct IndexCatalogue {
        QHash<QString, QHash<QString, QStringList>> byTable; // as indexesByTable()
        QHash<QString, QSet<QString>> unique; // table -> its unique indexes, lower case
    };
    // The same, with which indexes are unique (a unique constraint's index among them), in one query.
    IndexCatalogue indexCatalogue();

    // Counting and fault injection for tests.
    qint64 statementCount() const { return m_statements; }
    // Requests the driver sends for the statements: a prepare, an execute, a deallocate each count one
    // (on SQLite they are calls into the library, counted alike).
    qint64 roundTrips() const { return m_roundTrips; }
    // Statements prepared so far; a statement that rows(), scalar() or write() ran before is not
    // prepared again on the same connection.
    qint64 prepareCount() const { return m_prepares; }
    // Makes the n-th statement from now fail as a lost connection would (1: the next one); 0: off.
    void failAtStatement(qint64 n) { m_failAt = n > 0 ? m_statements + n : 0; }
    // Called with each statement's text before it runs (values are never passed).
    void setStatementObserver(std::function<void(const QString &)> observer) { m_observer = std::move(observer); }

    // PostgreSQL: begins a serializable transaction and returns its id, in the one round trip the BEGIN
    // alone would take, so that a commit whose answer is lost can be looked up afterwards. Counts,
    // observes and fails on purpose as one statement. Throws DbError.
    qint64 beginServerTransaction();
    // The libpq connection Qt's driver holds; null on SQLite or when there is none.
    pg_conn *serverConnection() const;

    // Transaction depth, kept by Transaction and ReadSnapshot.
    int transactionDepth() const { return m_depth; }
    // A ReadSnapshot is open: the transaction is for reading only.
    bool inReadSnapshot() const { return m_readSnapshot; }

private:
    friend class Transaction;
    friend class ReadSnapshot;
    [[noreturn]] void fail(const QString &sql, const QSqlError &error);
    QSqlQuery run(const QString &sql, const QVariantList &values, bool forwardOnly, bool reuse = false);
    void dropPrepared();
    void keep(const QString &sql, QSqlQuery &&query);
    static constexpr int MaxPrepared = 200;
    void beforeStatement(const QString &sql);
    void connectNow();
    void release();
    void reconnect(const QString &sql);
    bool lost() const { return m_opened && (m_lost || !isOpen()); }
    bool connectionBroken(const QSqlError &error) const;

    QString m_name;
    ConnectionParams m_params;
    qint64 m_statements = 0;
    std::optional<QStringList> m_tablesAtOpen;
    qint64 m_statementsAtOpen = 0;
    qint64 m_failAt = 0;
    qint64 m_roundTrips = 0;
    qint64 m_prepares = 0;
    // Prepared statements of this connection by text, lent only to rows(), scalar() and write(), which
    // are done with the result before they return. A query in use is out of the store, so it is never
    // lent twice.
    QHash<QString, QSqlQuery> m_prepared;
    int m_depth = 0;
    bool m_readSnapshot = false;
    bool m_opened = false; // opened by open() and not closed since: a lost connection may come back
    bool m_lost = false; // the server ended the connection
    std::function<void(const QString &)> m_observer;
};

// The database's disk is full: nothing of the statement was written.
extern const QString DiskFullText;

// The probes a silent link gets before it is given up, and when they begin and follow each other.
inline constexpr int KeepAliveCount = 3;
int keepAliveIdle(int linkSeconds);
int keepAliveInterval(int linkSeconds);
// The client library's options that bound every wait on the link to a server (keepalives_*=...,
// tcp_user_timeout=..., connect_timeout=...), one a text.
QStringList serverLinkOptions(const ConnectionParams &params);

// A server described as "host=... port=... user=... password=... dbname=..." (the maintenance database
// "postgres" when no dbname is given), as the test and benchmark runs name their server.
ConnectionParams serverFromText(const QString &text);

// A text bound as a key: trimmed, and never null, since a null QString travels as NULL and matches nothing.
QString keyText(const QString &s);

// Kinds of database failure that callers answer differently.
bool isUniqueViolation(const DbError &error);

// Money, points and stock compared exactly, in whole ten-thousandths, alike on both engines. SQLite
// keeps them as REAL, whose binary noise would refuse 0.10 from a balance of 1.00 - 0.90, so a guard
// or filter never compares such a column as it is stored: it writes
//     exactCompare(u"储蓄金额"_s, u">="_s)          -> "round((储蓄金额) * 10000) >= ?"
// and binds exactValue(amount) for the "?".
QString exactCompare(const QString &expression, const QString &op);
QVariant exactValue(const Money &amount);
// A quantity (stock, points) bound for exactCompare(); one beyond any amount throws AppError.
QVariant exactValue(double quantity);
