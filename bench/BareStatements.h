#pragma once

#include "Database.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <stdexcept>

// What a figure is measured against: the same statements on the same connection through nothing but
// QtSql, each text prepared once, as a minimal client would run them.
class BareStatements {
public:
    explicit BareStatements(const QSqlDatabase &c) : m_c(c) {}

    // Transaction control, which the server does not prepare.
    void control(const QString &sql)
    {
        ++m_statements;
        QSqlQuery q(m_c);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    // Each text prepared once on the connection.
    QSqlQuery &run(const QString &sql, const QVariantList &values)
    {
        ++m_statements;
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

    // Statements run so far, transaction control included.
    qint64 statements() const { return m_statements; }

private:
    QSqlDatabase m_c;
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
