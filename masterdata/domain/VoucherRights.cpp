/*
 * Lists every big dish category with a tick for those named in 代金券权限, and rewrites that table from
 * the ticked categories.
 */
#include "VoucherRights.h"

#include "Database.h"
#include "Transaction.h"

#include <QSet>

using namespace Qt::StringLiterals;

VoucherRights::VoucherRights(Database &db) : m_db(db) { }

std::vector<VoucherRights::Item> VoucherRights::items()
{
    // Rights are collected into a set, trimmed like the category names, so each category's tick
    // takes one lookup.
    QSet<QString> allowed;
    QSqlQuery rights = m_db.exec(u"select 获准类型 from 代金券权限"_s);
    while (rights.next())
        allowed.insert(rights.value(u"获准类型"_s).toString().trimmed());
    std::vector<Item> out;
    QSqlQuery q = m_db.exec(u"select 类型 from 菜品大类 order by ID"_s);
    while (q.next()) {
        const QString category = q.value(u"类型"_s).toString().trimmed();
        out.push_back({category, allowed.contains(category)});
    }
    return out;
}

void VoucherRights::replace(const QStringList &allowed)
{
    runCommand(m_db, [&](Transaction &tx) {
        // All rows go first, so an empty list leaves vouchers with no category.
        m_db.write(u"delete from 代金券权限"_s);
        for (const QString &category : allowed)
            m_db.write(u"insert into 代金券权限 (获准类型) values (?)"_s, {category});
        tx.commit();
    });
}

Prompter::Message VoucherRights::savedMessage()
{
    return Prompter::Message::info(u"设置成功！"_s);
}
