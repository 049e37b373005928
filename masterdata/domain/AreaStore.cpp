/*
 * Reads and writes the dining areas of 台位区域设置 for the area editor. Every write runs through
 * runCommand with a Transaction that is committed only on success, and a refusal returns without
 * committing. A table counts as in use by TableUse::condition, whose placeholders are filled by
 * TableUse::values bound after the area's own values. A unique-key violation becomes the "already
 * exists" refusal, and any other DbError is rethrown.
 */
#include "AreaStore.h"
#include "CommonTexts.h"

#include "Database.h"
#include "TableUse.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;

// A refusal pairs a warning message with the field to focus; None means no field.
AreaStore::Refusal refusal(const QString &text, AreaStore::Field focus = AreaStore::Field::None)
{
    return {Prompter::Message::warning(text), focus};
}

const QString RenameInUse = u"该区域中有正在使用（占用或预定）的台位，无法修改区域名称！"_s;
const QString RemoveInUse = u"该区域中有正在使用（占用或预定）的台位，无法删除该区域！"_s;
const QString Gone = u"该区域已经不存在，无法保存！"_s;

// Tables of the area named by the bound value that are in use.
QString inUseCount()
{
    // Binding order: the area name first, then TableUse::values for the condition's placeholders.
    return u"select count(*) from 台位信息 t where t.位置 = ? and "_s + TableUse::condition(u"t"_s);
}

} // namespace

AreaStore::AreaStore(Database &db) : m_db(db) { }

QString AreaStore::listSql()
{
    return u"select * from 台位区域设置"_s;
}

std::vector<AreaStore::Area> AreaStore::areas()
{
    std::vector<Area> out;
    // Ordered by ID, so areas come back in the order their IDs were assigned.
    QSqlQuery q = m_db.exec(u"select ID, 区域名 from 台位区域设置 order by ID"_s);
    while (q.next()) {
        const QSqlRecord r = q.record();
        out.push_back({r.value(u"ID"_s).toInt(), r.value(u"区域名"_s).toString()});
    }
    return out;
}

std::optional<AreaStore::Refusal> AreaStore::add(const QString &name)
{
    const QString n = name.trimmed();
    // Blank or all-space names are refused before the database is touched.
    if (n.isEmpty())
        return refusal(u"不能添加空纪录！"_s, Field::Name);
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        try {
            m_db.write(u"insert into 台位区域设置 (区域名) values (?)"_s, {n});
        } catch (const DbError &e) {
            // Only a duplicate name becomes a refusal; any other database failure propagates and
            // nothing is committed.
            if (!isUniqueViolation(e))
                throw;
            return refusal(u"您录入的信息已经存在，请您重新输入！"_s, Field::Name);
        }
        tx.commit();
        return std::nullopt;
    });
}

std::optional<AreaStore::Refusal> AreaStore::rename(int id, const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refusal(u"不能添加空纪录！"_s, Field::Name);
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        int changed = 0;
        try {
            // The use of the tables is tested in the update itself, so a table occupied meanwhile at
            // another workstation still keeps the name.
            QVariantList values{n, id, n};
            // The values follow the placeholders: new name, id, new name again for the
            // unchanged-name test, then the TableUse values. Example: renaming area 3 to its
            // present name matches 区域名 = ?, so the row updates even while its tables are in use.
            values << TableUse::values();
            changed = m_db.write(u"update 台位区域设置 set 区域名 = ? where ID = ? and (区域名 = ? or not exists ("
                                 u"select 1 from 台位信息 t where t.位置 = 台位区域设置.区域名 and "_s
                                     + TableUse::condition(u"t"_s) + u"))"_s,
                                 values);
        } catch (const DbError &e) {
            if (!isUniqueViolation(e))
                throw;
            return refusal(u"您录入的信息已经存在，请您重新输入！"_s, Field::Name);
        }
        // A changed row is the only path that commits.
        if (changed > 0) {
            tx.commit();
            return std::nullopt;
        }
        // Why nothing changed is read in the same command, so the message matches what refused it.
        if (!m_db.scalar(u"select ID from 台位区域设置 where ID = ?"_s, {id}).isValid())
            return refusal(Gone, Field::Name);
        return refusal(RenameInUse, Field::Name);
    });
}

std::optional<AreaStore::Refusal> AreaStore::checkRemove(int id)
{
    const QVariant name = m_db.scalar(u"select 区域名 from 台位区域设置 where ID = ?"_s, {id});
    // An area that no longer exists is not refused; remove treats it the same way.
    if (!name.isValid())
        return std::nullopt;
    QVariantList values{name};
    values << TableUse::values();
    // This refusal focuses no field.
    if (m_db.scalar(inUseCount(), values).toInt() > 0)
        return refusal(RemoveInUse);
    return std::nullopt;
}

std::optional<AreaStore::Refusal> AreaStore::remove(int id)
{
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        const QVariant name = m_db.scalar(u"select 区域名 from 台位区域设置 where ID = ?"_s, {id});
        // The name is read again inside the transaction, since it may have changed after
        // checkRemove.
        if (!name.isValid())
            return std::nullopt;
        // Only free tables go; one left behind is in use (perhaps since a moment ago, at another
        // workstation), and then nothing is deleted.
        QVariantList values{name};
        values << TableUse::values();
        // The same values list serves both statements, because each binds the name first and then
        // the TableUse values.
        m_db.write(u"delete from 台位信息 where 位置 = ? and not "_s + TableUse::condition(u"台位信息"_s), values);
        if (m_db.scalar(inUseCount(), values).toInt() > 0)
            return refusal(RemoveInUse);
        // The area row goes only once none of its tables is left in use.
        m_db.write(u"delete from 台位区域设置 where ID = ?"_s, {id});
        tx.commit();
        return std::nullopt;
    });
}

Prompter::Message AreaStore::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"成功"_s);
}

Prompter::Message AreaStore::emptyModifyMessage()
{
    return Prompter::Message::warning(u"数据为空，没有可以修改的数据！"_s);
}

Prompter::Message AreaStore::emptyDeleteMessage()
{
    // Reuses the shared empty-record message.
    return CommonMessages::emptyRecord();
}

Prompter::Message AreaStore::deleteQuestion()
{
    return Prompter::Message::question(u"删除该区域，将附带删除属于该区域的台位，您确信要删除吗？"_s);
}
