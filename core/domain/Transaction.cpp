#include "Transaction.h"

#include "Database.h"

using namespace Qt::StringLiterals;

Transaction::Transaction(Database &db) : m_db(db)
{
    m_level = m_db.m_depth + 1;
    if (m_level == 1) {
        // SQLite's deferred begin lets two writers deadlock on the upgrade to a write lock.
        m_db.exec(m_db.engine() == Engine::SQLite ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
    } else {
        m_db.exec(u"SAVEPOINT sp%1"_s.arg(m_level));
    }
    m_db.m_depth = m_level;
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

void Transaction::commit()
{
    if (!m_open)
        return;
    if (m_level == 1)
        m_db.exec(u"COMMIT"_s);
    else
        m_db.exec(u"RELEASE SAVEPOINT sp%1"_s.arg(m_level));
    m_open = false;
    m_db.m_depth = m_level - 1;
}

void Transaction::rollback() noexcept
{
    m_open = false;
    m_db.m_depth = m_level - 1;
    if (!m_db.isOpen())
        return;
    // Straight to the driver: a rollback must neither count as a statement nor be failed on purpose.
    QSqlQuery q(m_db.connection());
    if (m_level == 1) {
        q.exec(u"ROLLBACK"_s);
    } else {
        q.exec(u"ROLLBACK TO SAVEPOINT sp%1"_s.arg(m_level));
        q.exec(u"RELEASE SAVEPOINT sp%1"_s.arg(m_level));
    }
}
