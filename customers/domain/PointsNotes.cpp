/*
 * Keeps the preset redemption notes in the 兑换说明 table through the shared Database: listed in ID
 * order, then added, changed or deleted by ID.
 */
#include "PointsNotes.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

std::vector<PointsNotes::Note> PointsNotes::list()
{
    std::vector<Note> notes;
    for (const QSqlRecord &r : m_db.rows(u"select ID, 兑换说明 from 兑换说明 order by ID"_s))
        notes.push_back({r.value(u"ID"_s).toLongLong(), r.value(u"兑换说明"_s).toString()});
    return notes;
}

qint64 PointsNotes::add(const QString &text)
{
    return runCommand(m_db, [&](Transaction &tx) {
        m_db.write(u"insert into 兑换说明 (兑换说明) values (?)"_s, {text});
        // Read before the commit, as the largest ID in the table, and returned once the command
        // has committed.
        const qint64 id = m_db.scalar(u"select max(ID) from 兑换说明"_s).toLongLong();
        tx.commit();
        return id;
    });
}

bool PointsNotes::change(qint64 id, const QString &text)
{
    // Any row count other than one reads false, so the ID of a note already deleted gives false.
    return m_db.write(u"update 兑换说明 set 兑换说明 = ? where ID = ?"_s, {text, id}) == 1;
}

void PointsNotes::remove(qint64 id)
{
    m_db.write(u"delete from 兑换说明 where ID = ?"_s, {id});
}
