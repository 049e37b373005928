#include "Transaction.h"

#include "Database.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

Transaction::Transaction(Database &db) : m_db(db)
{
    // Writes inside a read snapshot would fail on the server and be thrown away on SQLite.
    if (m_db.m_readSnapshot)
        throw std::logic_error("a write transaction inside a read snapshot");
    m_level = m_db.m_depth + 1;
    if (m_level == 1) {
        // SQLite's deferred begin lets two writers deadlock on the upgrade to a write lock.
        m_db.exec(m_db.engine() == Engine::SQLite ? u"BEGIN IMMEDIATE"_s : u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s);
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

bool isSerializationFailure(const DbError &error)
{
    const QString &d = error.driverText();
    return d.contains(u"[40001]"_s) || d.contains(u"[40P01]"_s);
}

DbError busyError(const DbError &last)
{
    return DbError(u"其他工作站正在同时修改这些数据，本次操作没有完成，请您稍后重试！"_s, last.driverText(),
                   last.statement());
}

int transactionDepth(const Database &db)
{
    return db.transactionDepth();
}
