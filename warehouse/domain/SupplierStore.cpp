/*
 * Keeps the supplier cards: static helpers check a draft and turn it into the text that is stored,
 * and the instance methods read and write the 供货商 table through the shared Database. A draft
 * passes checkSave only with two or more non-blank fields. stored() then trims each field and puts
 * 暂缺 in every empty one, and valuesOf hands that result to the SQL. insert, update and remove each
 * run their statement inside runCommand with a Transaction: insert and remove always commit,
 * update only when a row matched. The message helpers give the dialog texts that go with each
 * outcome.
 */
#include "SupplierStore.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

// Values are in the column order of the insert and update statements (both phones before email),
// not the Draft's field order, so a change to either SQL column list needs the same change here.
QVariantList valuesOf(const SupplierStore::Draft &d)
{
    const SupplierStore::Draft s = SupplierStore::stored(d);
    return {s.name, s.contact, s.phone1, s.phone2, s.email, s.remark};
}

} // namespace

SupplierStore::SupplierStore(Database &db) : m_db(db) { }

QString SupplierStore::missingText()
{
    return u"暂缺"_s;
}

std::optional<SupplierStore::Refusal> SupplierStore::checkSave(const Draft &d)
{
    int filled = 0;
    // Counts the fields that still hold text after trimming, all six alike. Example: name "  A "
    // and remark "x" gives 2 and passes; a name alone gives 1 and is refused with reset false; all
    // blank gives 0 and reset true.
    for (const QString *f : {&d.name, &d.contact, &d.email, &d.phone1, &d.phone2, &d.remark})
        if (!f->trimmed().isEmpty())
            ++filled;
    if (filled >= 2)
        return std::nullopt;
    return Refusal{notDetailedMessage(), filled == 0};
}

SupplierStore::Draft SupplierStore::stored(const Draft &d)
{
    // Blank-only text becomes 暂缺, so a row written through stored() holds no empty string in these
    // six columns.
    auto one = [](const QString &text) {
        const QString t = text.trimmed();
        return t.isEmpty() ? missingText() : t;
    };
    return {one(d.name), one(d.contact), one(d.email), one(d.phone1), one(d.phone2), one(d.remark)};
}

SupplierStore::Draft SupplierStore::draftOf(const QSqlRecord &row)
{
    // Reads by column name, so the select's column order does not matter; a column that is not in
    // the record gives an empty string.
    auto v = [&](const QString &column) { return row.value(column).toString(); };
    return {v(u"单位名"_s), v(u"联系人"_s), v(u"电子邮箱"_s), v(u"联系电话1"_s), v(u"联系电话2"_s), v(u"备注"_s)};
}

qint64 SupplierStore::insert(const Draft &draft)
{
    // The draft is refused before it comes here; a store called directly refuses it too.
    if (checkSave(draft))
        return 0;
    return runCommand(m_db, [&](Transaction &tx) {
        // The new ID comes back from the insert's returning clause, in the same statement.
        const qint64 id = m_db.scalar(u"insert into 供货商 (单位名, 联系人, 联系电话1, 联系电话2, 电子邮箱, 备注) "
                                      u"values (?, ?, ?, ?, ?, ?) returning ID"_s,
                                      valuesOf(draft))
                              .toLongLong();
        tx.commit();
        return id;
    });
}

SupplierStore::SaveResult SupplierStore::update(qint64 id, const Draft &draft)
{
    QVariantList values = valuesOf(draft);
    // The ID is bound last, for the where clause after the six values.
    values << id;
    return runCommand(m_db, [&](Transaction &tx) {
        // Zero rows changed means the supplier was deleted elsewhere; Gone is returned without
        // commit.
        if (m_db.write(u"update 供货商 set 单位名 = ?, 联系人 = ?, 联系电话1 = ?, 联系电话2 = ?, 电子邮箱 = ?, "
                       u"备注 = ? where ID = ?"_s,
                       values)
            == 0)
            return SaveResult::Gone;
        tx.commit();
        return SaveResult::Saved;
    });
}

bool SupplierStore::remove(qint64 id)
{
    // Purchases keep the ID of a deleted supplier; their supplier line then shows empty.
    return runCommand(m_db, [&](Transaction &tx) {
        const bool gone = m_db.write(u"delete from 供货商 where ID = ?"_s, {id}) > 0;
        tx.commit();
        return gone;
    });
}

QSqlRecord SupplierStore::find(qint64 id)
{
    const std::vector<QSqlRecord> rows = m_db.rows(u"select * from 供货商 where ID = ?"_s, {id});
    // With no matching row an empty record comes back, which callers can test with isEmpty().
    return rows.empty() ? QSqlRecord() : rows.front();
}

Prompter::Message SupplierStore::notDetailedMessage()
{
    return Prompter::Message::warning(u"您所填写的供货商信息不够详细，您至少得填写两项信息！"_s);
}

Prompter::Message SupplierStore::saveFailedMessage()
{
    return Prompter::Message::warning(u"数据哭发生异常，造成存储失败！请您检查数据库！"_s);
}

Prompter::Message SupplierStore::modifiedMessage()
{
    return Prompter::Message::info(u"数据修改成功！"_s, u"成功"_s);
}

Prompter::Message SupplierStore::goneMessage()
{
    return Prompter::Message::warning(u"该供货商已被其他工作站删除！"_s);
}

Prompter::Message SupplierStore::modifyEmptyMessage()
{
    return Prompter::Message::info(u"数据为空，没有可以修改的数据！"_s);
}

Prompter::Message SupplierStore::deleteEmptyMessage()
{
    return Prompter::Message::info(u"数据为空，没有可以删除的数据！"_s);
}

Prompter::Message SupplierStore::deleteQuestion()
{
    // Yes and No, Enter keeps the row.
    return Prompter::Message::question(u"您确信要删除次条记录吗？"_s);
}
