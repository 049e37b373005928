/*
 * Reads, adds, renames and deletes the rows of 职务设置, and runs each write as its own command
 * through runCommand. Names are trimmed before they are stored. A name equal to a fixed duty, or
 * one the database refuses as a unique violation, comes back as Duplicate; any other DbError goes
 * on to the caller.
 */
#include "DutyStore.h"
#include "CommonTexts.h"

#include "Database.h"
#include "EmployeeStore.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

DutyStore::DutyStore(Database &db) : m_db(db) { }

std::vector<DutyStore::Duty> DutyStore::list()
{
    std::vector<Duty> out;
    // Sorted by ID, the same order EmployeeStore::dutyChoices uses, so this list and the editor's
    // duty box agree.
    QSqlQuery q = m_db.exec(u"select ID, 员工职务 from 职务设置 order by ID"_s);
    while (q.next()) {
        const QSqlRecord r = q.record();
        out.push_back({r.value(u"ID"_s).toLongLong(), r.value(u"员工职务"_s).toString()});
    }
    return out;
}

std::optional<Prompter::Message> DutyStore::checkSave(const QString &text)
{
    // Only blank or whitespace-only text is refused here; a repeated name is found later by add or
    // rename.
    if (text.trimmed().isEmpty())
        return Prompter::Message::info(u"请您填写员工职务！"_s);
    return std::nullopt;
}

DutyStore::SaveResult DutyStore::add(const QString &name)
{
    // A fixed duty is offered already; a second entry of it would show twice in the duty box.
    if (EmployeeStore::fixedDuties().contains(name.trimmed()))
        return SaveResult::Duplicate;
    try {
        return runCommand(m_db, [&](Transaction &tx) {
            m_db.write(u"insert into 职务设置 (员工职务) values (?)"_s, {name.trimmed()});
            tx.commit();
            return SaveResult::Saved;
        });
    } catch (const DbError &e) {
        // The database's unique rule on the name catches a duty already stored, including one
        // another workstation added after the list was read.
        if (isUniqueViolation(e))
            return SaveResult::Duplicate;
        throw;
    }
}

DutyStore::SaveResult DutyStore::rename(qint64 id, const QString &name)
{
    if (EmployeeStore::fixedDuties().contains(name.trimmed()))
        return SaveResult::Duplicate;
    try {
        return runCommand(m_db, [&](Transaction &tx) {
            // Zero rows changed means the ID no longer exists, so the command returns Gone without
            // committing.
            if (m_db.write(u"update 职务设置 set 员工职务 = ? where ID = ?"_s, {name.trimmed(), id}) == 0)
                return SaveResult::Gone;
            tx.commit();
            return SaveResult::Saved;
        });
    } catch (const DbError &e) {
        if (isUniqueViolation(e))
            return SaveResult::Duplicate;
        throw;
    }
}

bool DutyStore::remove(qint64 id)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // True only when a row was deleted; false when the ID had already gone.
        const bool gone = m_db.write(u"delete from 职务设置 where ID = ?"_s, {id}) > 0;
        tx.commit();
        return gone;
    });
}

Prompter::Message DutyStore::duplicateMessage()
{
    return Prompter::Message::info(u"您输入的信息已经存在，请您重新输入！"_s);
}

Prompter::Message DutyStore::deleteEmptyMessage()
{
    return CommonMessages::emptyRecord();
}
