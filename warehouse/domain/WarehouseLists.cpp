/*
 * Maps each of the three pick lists to its table and column name, and runs the list's reads and
 * writes through the shared Database. Table and column names come only from tableOf and columnOf
 * and are spliced into the SQL text, while the item name and ID are bound parameters. add and
 * rename turn a unique-constraint failure, as judged by isUniqueViolation, into
 * SaveResult::Duplicate and rethrow any other DbError. rename reports a missing row as Gone and
 * remove reports it as false.
 */
#include "WarehouseLists.h"
#include "CommonTexts.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

WarehouseLists::WarehouseLists(Database &db) : m_db(db) { }

QString WarehouseLists::tableOf(List list)
{
    // GoodsTypes breaks out of the switch, so the return after it also covers any value outside
    // the enum.
    switch (list) {
    case List::Warehouses:
        return u"库房"_s;
    case List::StockUnits:
        return u"存货单位"_s;
    case List::GoodsTypes:
        break;
    }
    return u"物品类型"_s;
}

QString WarehouseLists::columnOf(List list)
{
    // For GoodsTypes the column has the same name as its table, 物品类型.
    switch (list) {
    case List::Warehouses:
        return u"库房名"_s;
    case List::StockUnits:
        return u"单位"_s;
    case List::GoodsTypes:
        break;
    }
    return u"物品类型"_s;
}

std::vector<WarehouseLists::Item> WarehouseLists::items(List list)
{
    std::vector<Item> out;
    // The column is read back by the same columnOf name; ID order is creation order.
    QSqlQuery q = m_db.exec(u"select ID, "_s + columnOf(list) + u" from "_s + tableOf(list) + u" order by ID"_s);
    while (q.next()) {
        const QSqlRecord r = q.record();
        out.push_back({r.value(u"ID"_s).toLongLong(), r.value(columnOf(list)).toString()});
    }
    return out;
}

std::optional<Prompter::Message> WarehouseLists::checkSave(const QString &text)
{
    // Only a truly empty string is refused: "  " passes and is then stored as typed.
    if (text.isEmpty())
        return Prompter::Message::info(u"字段不能为空！请您填写或者取消操作！"_s);
    return std::nullopt;
}

WarehouseLists::SaveResult WarehouseLists::add(List list, const QString &name)
{
    // The catch wraps the whole command; a DbError that is not a unique violation goes on to the
    // caller unchanged.
    try {
        return runCommand(m_db, [&](Transaction &tx) {
            m_db.write(u"insert into "_s + tableOf(list) + u" ("_s + columnOf(list) + u") values (?)"_s, {name});
            tx.commit();
            return SaveResult::Saved;
        });
    } catch (const DbError &e) {
        if (isUniqueViolation(e))
            return SaveResult::Duplicate;
        throw;
    }
}

WarehouseLists::SaveResult WarehouseLists::rename(List list, qint64 id, const QString &name)
{
    try {
        return runCommand(m_db, [&](Transaction &tx) {
            // Zero rows changed means the item was deleted elsewhere; Gone is returned without
            // commit.
            if (m_db.write(u"update "_s + tableOf(list) + u" set "_s + columnOf(list) + u" = ? where ID = ?"_s,
                           {name, id})
                == 0)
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

bool WarehouseLists::remove(List list, qint64 id)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // Commits even when nothing was deleted; the bool only tells the caller whether the row
        // was still there.
        const bool gone = m_db.write(u"delete from "_s + tableOf(list) + u" where ID = ?"_s, {id}) > 0;
        tx.commit();
        return gone;
    });
}

Prompter::Message WarehouseLists::duplicateMessage()
{
    return Prompter::Message::info(u"您输入的信息已经存在，请您重新输入！"_s);
}

Prompter::Message WarehouseLists::modifyEmptyMessage()
{
    return Prompter::Message::warning(u"数据为空,没有可以修改的数据!"_s);
}

Prompter::Message WarehouseLists::deleteEmptyMessage()
{
    return CommonMessages::emptyRecord();
}
