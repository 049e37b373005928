#include "ReadSnapshot.h"

#include "Database.h"

using namespace Qt::StringLiterals;

ReadSnapshot::ReadSnapshot(Database &db) : m_db(db)
{
    if (m_db.m_depth > 0)
        return;
    m_db.exec(m_db.engine() == Engine::SQLite ? u"BEGIN DEFERRED"_s
                                              : u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
    m_db.m_depth = 1;
    m_db.m_readSnapshot = true;
    m_open = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_open)
        return;
    m_db.m_depth = 0;
    m_db.m_readSnapshot = false;
    if (!m_db.isOpen())
        return;
    // Straight to the driver, as a rollback: ending the reads must neither count as a statement nor be
    // failed on purpose. Nothing was written, so a commit that fails is as good as a rollback.
    QSqlQuery q(m_db.connection());
    if (!q.exec(u"COMMIT"_s))
        q.exec(u"ROLLBACK"_s);
}
