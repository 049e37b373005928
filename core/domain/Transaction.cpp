#include "Transaction.h"

#include "Database.h"
#include "StopRequest.h"

#include <algorithm>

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
        if (m_db.engine() == Engine::SQLite)
            m_db.exec(u"BEGIN IMMEDIATE"_s);
        else
            m_serverId = m_db.beginServerTransaction();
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
    if (m_level == 1) {
        try {
            m_db.exec(u"COMMIT"_s);
        } catch (const DbError &e) {
            // Only a link that died during the COMMIT leaves the outcome open.
            if (m_serverId == 0 || !m_db.m_lost)
                throw;
            m_open = false;
            m_db.m_depth = 0;
            settleLostCommit(e);
            return;
        }
    } else {
        m_db.exec(u"RELEASE SAVEPOINT sp%1"_s.arg(m_level));
    }
    m_open = false;
    m_db.m_depth = m_level - 1;
}

void Transaction::settleLostCommit(const DbError &lost)
{
    using namespace std::chrono;
    // Until the server has ended the old session (its link timeout) the transaction may show as in
    // progress; a link still down answers nothing.
    const auto deadline = steady_clock::now() + seconds(std::max(1, m_db.params().linkTimeoutSeconds) + 5);
    QString driverText = lost.driverText();
    for (;;) {
        QString status;
        try {
            status = m_db.scalar(u"select txid_status(?)"_s, {m_serverId}).toString();
        } catch (const DbError &e) {
            driverText = e.driverText();
        }
        if (status == u"committed"_s)
            return;
        if (status == u"aborted"_s)
            throw lost;
        if (steady_clock::now() >= deadline || StopRequest::requested())
            throw DbError(UnknownOutcomeText, driverText, lost.statement());
        std::this_thread::sleep_for(milliseconds(250));
    }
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

const QString UnknownOutcomeText
    = u"与数据库服务器的连接在保存时中断，无法确认本次操作是否已经保存。请检查网络和数据库服务器，恢复后先查看这笔记录"
      u"（账单、入库单或充值记录）是否已经存在，再决定是否重做。"_s;

bool isLockTimeout(const DbError &error)
{
    return error.driverText().contains(u"[55P03]"_s);
}

std::chrono::milliseconds lockWaitBudget(const Database &db)
{
    return std::chrono::seconds(2 * std::max(1, db.params().linkTimeoutSeconds));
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
