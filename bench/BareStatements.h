#pragma once

#include "Database.h"
#include "ServerDatabaseDrop.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// What a figure is measured against: the same statements on the same connection through nothing but
// QtSql, each text prepared once, as a minimal client would run them.
class BareStatements {
public:
    explicit BareStatements(const QSqlDatabase &c) : m_c(c) { }

    // Transaction control, which the server does not prepare.
    void control(const QString &sql)
    {
        if (sql.startsWith(QStringLiteral("BEGIN")))
            m_sinceBegin = 0;
        before();
        QSqlQuery q(m_c);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    // Each text prepared once on the connection.
    QSqlQuery &run(const QString &sql, const QVariantList &values)
    {
        before();
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            QSqlQuery fresh(m_c);
            fresh.setForwardOnly(true);
            if (!fresh.prepare(sql))
                throw std::runtime_error(fresh.lastError().text().toStdString());
            it = m_prepared.try_emplace(sql, std::move(fresh)).first;
        }
        QSqlQuery &q = it->second;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            throw std::runtime_error(QString(q.lastError().text() + QStringLiteral(" in ") + sql).toStdString());
        return q;
    }
    QVariant value(const QString &sql, const QVariantList &values)
    {
        QSqlQuery &q = run(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    // Done with every result, as a client is when it commits (an SQLite read left open would hold
    // its snapshot).
    void finish()
    {
        for (auto &[text, q] : m_prepared)
            q.finish();
    }

    // Called before each statement (a round trip's delay); none by default.
    void setBeforeEach(std::function<void()> hook) { m_before = std::move(hook); }
    // Statements run since the last BEGIN, the BEGIN and COMMIT included.
    int statementsLastRun() const { return m_sinceBegin; }
    // Statements run so far, transaction control included.
    qint64 statements() const { return m_statements; }

private:
    void before()
    {
        ++m_sinceBegin;
        ++m_statements;
        if (m_before)
            m_before();
    }

    QSqlDatabase m_c;
    std::function<void()> m_before;
    int m_sinceBegin = 0;
    qint64 m_statements = 0;
    std::map<QString, QSqlQuery> m_prepared; // nodes stay put while a caller reads one
};

// The database of a figure that keeps its own: the server database it was given, or for SQLite a
// file `file` in `home`.
inline ConnectionParams figureDatabase(const QString &label, const ConnectionParams &given, const QString &home,
                                       const QString &file)
{
    ConnectionParams params = given;
    if (label == QStringLiteral("sqlite")) {
        QDir().mkpath(home);
        params.engine = Engine::SQLite;
        params.sqlitePath = home + QLatin1Char('/') + file;
    }
    return params;
}

// Two empty databases alike, for a check that the bare statements write the rows the program writes:
// files ours.db and bare.db in `home` for SQLite, `<given>_ours` and `<given>_bare` on the server.
inline std::array<ConnectionParams, 2> twinDatabases(const QString &label, const ConnectionParams &given,
                                                     const QString &home)
{
    std::array<ConnectionParams, 2> twins;
    for (int i = 0; i < 2; ++i) {
        twins[i] = figureDatabase(label, given, home, i == 0 ? QStringLiteral("ours.db") : QStringLiteral("bare.db"));
        if (label == QStringLiteral("sqlite")) {
            QFile::remove(twins[i].sqlitePath);
            continue;
        }
        twins[i].database = given.database + (i == 0 ? QStringLiteral("_ours") : QStringLiteral("_bare"));
        ConnectionParams server = given;
        server.database = QStringLiteral("postgres");
        Database admin;
        admin.open(server);
        ServerDatabaseDrop::drop(admin, twins[i].database);
        admin.exec(QStringLiteral("CREATE DATABASE ") + twins[i].database
                   + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
    }
    return twins;
}

inline void dropTwins(const std::array<ConnectionParams, 2> &twins)
{
    for (const ConnectionParams &p : twins) {
        if (p.engine != Engine::PostgreSQL)
            continue;
        ConnectionParams server = p;
        server.database = QStringLiteral("postgres");
        ServerDatabaseDrop::drop(server, p.database);
    }
}

// Every row of each table as text, in the order of the column named beside it (a key).
inline QStringList tableRows(Database &db, const std::vector<std::pair<QString, QString>> &tables)
{
    QStringList out;
    for (const auto &[t, order] : tables)
        for (const QSqlRecord &r :
             db.rows(QStringLiteral("select * from ") + t + QStringLiteral(" order by ") + order)) {
            QStringList values{t};
            for (int i = 0; i < r.count(); ++i)
                values << r.fieldName(i) + QLatin1Char('=')
                        + (r.isNull(i) ? QStringLiteral("null") : r.value(i).toString());
            out << values.join(QStringLiteral(" | "));
        }
    return out;
}

// Fails loudly at the first row the two sides wrote differently.
inline void sameRows(const QString &what, const QStringList &ours, const QStringList &bare)
{
    for (qsizetype i = 0; i < std::max(ours.size(), bare.size()); ++i)
        if (ours.value(i) != bare.value(i))
            throw std::runtime_error(QString(what
                                             + QStringLiteral(" and the bare statements wrote other rows:\n  ours: ")
                                             + ours.value(i) + QStringLiteral("\n  bare: ") + bare.value(i))
                                         .toStdString());
}
