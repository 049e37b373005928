/*
 * Reads set meals from 套菜, their members from 套菜与菜品 joined to 菜品, and the dish lists the editors
 * offer, and writes a set meal together with its members. insert and update both go through write.
 * write refuses with Reason::Input when fields or members are missing, and with Reason::Post when
 * a price does not parse; otherwise it writes the row and its member rows in one runCommand
 * transaction. A unique violation from that transaction becomes a Number refusal, and other
 * database errors propagate. 套菜简名 is derived from the name through shortName rather than taken
 * from the draft.
 */
#include "SetMealStore.h"
#include "CommonTexts.h"

#include "Bast.h"
#include "Database.h"
#include "DishStore.h"
#include "PtHz.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;

// Empty entries are stored as empty text, never as null.
QVariant text(const QString &s)
{
    // A null QString becomes empty text, so the column never receives null; only the remark goes
    // through here.
    return QVariant(s.isNull() ? u""_s : s);
}

// The alias d matches members(), which joins 菜品 as d, and dishes(); readDish reads these columns
// without the prefix.
const QString DishColumns = u"d.菜品编号, d.菜品全名, d.菜品简称, d.大类, d.小类, d.单位, d.单价"_s;

SetMealStore::DishItem readDish(const QSqlRecord &r)
{
    SetMealStore::DishItem d;
    d.number = r.value(u"菜品编号"_s).toString();
    d.fullName = r.value(u"菜品全名"_s).toString();
    d.shortCode = r.value(u"菜品简称"_s).toString();
    d.bigCategory = r.value(u"大类"_s).toString();
    d.smallCategory = r.value(u"小类"_s).toString();
    d.unit = r.value(u"单位"_s).toString();
    d.price = Money::fromVariant(r.value(u"单价"_s));
    return d;
}

SetMealStore::SetMeal readSetMeal(const QSqlRecord &r)
{
    return {r.value(u"编号"_s).toString(),
            r.value(u"套菜名称"_s).toString(),
            r.value(u"套菜简名"_s).toString(),
            Money::fromVariant(r.value(u"单价"_s)),
            Money::fromVariant(r.value(u"成本单价"_s)),
            r.value(u"备注"_s).toString()};
}

} // namespace

QString SetMealStore::DishItem::caption() const
{
    return fullName.trimmed() + u"---"_s + DishStore::plainPrice(price) + u"元/"_s + unit.trimmed();
}

SetMealStore::SetMealStore(Database &db, TBast &bast) : m_db(db), m_bast(bast) { }

QString SetMealStore::nextNumber()
{
    return m_bast.NextNumber(u"套菜"_s, u"编号"_s, 4);
}

std::vector<SetMealStore::SetMeal> SetMealStore::list()
{
    std::vector<SetMeal> out;
    // Sorts by the length of the number without leading zeros, then by that text, then by the raw
    // number. 0009, 0012 and 0100 trim to lengths 1, 2 and 3 and keep that order, and 0009 sorts
    // before 9 on the last key.
    QSqlQuery q = m_db.exec(u"select 编号, 套菜名称, 套菜简名, 单价, 成本单价, 备注 from 套菜 "
                            u"order by length(ltrim(编号, '0')), ltrim(编号, '0'), 编号"_s);
    while (q.next())
        out.push_back(readSetMeal(q.record()));
    return out;
}

std::optional<SetMealStore::SetMeal> SetMealStore::find(const QString &number)
{
    QSqlQuery q = m_db.exec(u"select 编号, 套菜名称, 套菜简名, 单价, 成本单价, 备注 from 套菜 where 编号 = ?"_s,
                            {number.trimmed()});
    if (!q.next())
        return std::nullopt;
    return readSetMeal(q.record());
}

std::vector<SetMealStore::DishItem> SetMealStore::members(const QString &number)
{
    std::vector<DishItem> out;
    QSqlQuery q = m_db.exec(u"select m.套菜编号, "_s + DishColumns
                                + u" from 套菜与菜品 m join 菜品 d on d.菜品编号 = m.菜品编号 where m.套菜编号 = ?"_s,
                            {number.trimmed()});
    while (q.next()) {
        const QSqlRecord r = q.record();
        DishItem d = readDish(r);
        // 套菜编号 is filled only here; items from dishes() leave it empty.
        d.setMealNumber = r.value(u"套菜编号"_s).toString();
        out.push_back(d);
    }
    return out;
}

std::vector<SetMealStore::DishItem> SetMealStore::dishes(const QString &bigCategory, const QString &smallCategory)
{
    QString sql = u"select "_s + DishColumns + u" from 菜品 d"_s;
    QStringList conditions;
    QVariantList values;
    // Each non-empty filter adds one condition and one bound value in the same order, which keeps
    // placeholders and values in step.
    if (!bigCategory.trimmed().isEmpty()) {
        conditions << u"d.大类 = ?"_s;
        values << bigCategory.trimmed();
    }
    if (!smallCategory.trimmed().isEmpty()) {
        conditions << u"d.小类 = ?"_s;
        values << smallCategory.trimmed();
    }
    if (!conditions.isEmpty())
        sql += u" where "_s + conditions.join(u" and "_s);
    sql += u" order by d.菜品编号"_s;
    std::vector<DishItem> out;
    QSqlQuery q = m_db.exec(sql, values);
    while (q.next())
        out.push_back(readDish(q.record()));
    return out;
}

QString SetMealStore::shortName(const QString &name)
{
    return TPtHz().GetShortCode(name.trimmed());
}

std::optional<SetMealStore::Refusal> SetMealStore::checkFields(const Draft &draft)
{
    // Fields are checked in this order and only the first empty one gets the focus. A draft
    // missing both name and price focuses Name; the message is the same for all four fields.
    const Field empty = draft.number.trimmed().isEmpty() ? Field::Number
        : draft.name.trimmed().isEmpty()                 ? Field::Name
        : draft.price.trimmed().isEmpty()                ? Field::Price
        : draft.costPrice.trimmed().isEmpty()            ? Field::CostPrice
                                                         : Field::None;
    if (empty == Field::None)
        return std::nullopt;
    return Refusal{
        {Prompter::Message::info(u"为了便于您的管理，套菜编号、套菜名称、单价以及成本价不能为空！"_s), empty}};
}

Prompter::Message SetMealStore::nothingTickedMessage()
{
    return Prompter::Message::info(u"请您选择要加入套菜的菜品！"_s);
}

std::optional<SetMealStore::Refusal> SetMealStore::insert(const Draft &draft)
{
    return write(draft, QString());
}

std::optional<SetMealStore::Refusal> SetMealStore::update(const QString &number, const Draft &draft)
{
    Draft d = draft;
    // original, trimmed, both selects the row to update and becomes the members' 套菜编号.
    d.number = number; // the change editor's number box is disabled
    return write(d, number.trimmed());
}

std::optional<SetMealStore::Refusal> SetMealStore::write(const Draft &draft, const QString &original)
{
    if (auto refusal = checkFields(draft))
        return refusal;
    // Missing members are refused as Input, like empty fields, before any price is parsed.
    if (draft.members.isEmpty())
        return Refusal{{Prompter::Message::info(u"请您添加菜品！"_s), Field::Members}};
    const auto price = Money::parse(draft.price.trimmed());
    const auto cost = Money::parse(draft.costPrice.trimmed());
    // When both price and cost price fail to parse, Price gets the focus.
    if (!price || !cost)
        return Refusal{{saveFailedMessage(), !price ? Field::Price : Field::CostPrice}, Reason::Post};
    const QString number = draft.number.trimmed();
    try {
        return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
            // Insert and update share these values in column order: insert puts the number in
            // front, and update appends original for its where clause.
            const QVariantList values{draft.name.trimmed(), shortName(draft.name), price->toVariant(),
                                      cost->toVariant(), text(draft.remark)};
            if (original.isEmpty()) {
                m_db.write(
                    u"insert into 套菜 (编号, 套菜名称, 套菜简名, 单价, 成本单价, 备注) values (?, ?, ?, ?, ?, ?)"_s,
                    QVariantList{number} + values);
            } else {
                if (m_db.write(
                        u"update 套菜 set 套菜名称 = ?, 套菜简名 = ?, 单价 = ?, 成本单价 = ?, 备注 = ? where 编号 = ?"_s,
                        values + QVariantList{original})
                    == 0)
                    return Refusal{{saveFailedMessage(), Field::None}, Reason::Post};
                // Members are replaced wholesale: every old row goes, then each draft member is
                // inserted afresh.
                m_db.write(u"delete from 套菜与菜品 where 套菜编号 = ?"_s, {original});
            }
            for (const QString &dish : draft.members)
                m_db.write(u"insert into 套菜与菜品 (套菜编号, 菜品编号) values (?, ?)"_s, {number, dish.trimmed()});
            tx.commit();
            return std::nullopt;
        });
    } catch (const DbError &e) {
        // Any unique violation from the transaction, on insert or update, is reported against
        // Number with the same message.
        if (isUniqueViolation(e))
            return Refusal{{saveFailedMessage(), Field::Number}, Reason::Post};
        throw;
    }
}

void SetMealStore::remove(const QString &number)
{
    runCommand(m_db, [&](Transaction &tx) {
        m_db.write(u"delete from 套菜与菜品 where 套菜编号 = ?"_s, {number.trimmed()});
        m_db.write(u"delete from 套菜 where 编号 = ?"_s, {number.trimmed()});
        tx.commit();
    });
}

Prompter::Message SetMealStore::addedMessage()
{
    return Prompter::Message::info(u"新套菜成功添加！"_s, u"成功"_s);
}

Prompter::Message SetMealStore::changedMessage()
{
    return Prompter::Message::info(u"套菜成功修改！"_s, u"成功"_s);
}

Prompter::Message SetMealStore::saveFailedMessage()
{
    return Prompter::Message::info(u"您录入的套菜信息已经存在，请您重新录入！"_s);
}

Prompter::Message SetMealStore::deleteEmptyMessage()
{
    return CommonMessages::emptyRecord();
}

Prompter::Message SetMealStore::deleteQuestion()
{
    return Prompter::Message::deleteQuestion();
}

Prompter::Message SetMealStore::noSetMealsMessage()
{
    return Prompter::Message::info(u"您的菜品库中没有任何数据！"_s);
}

Prompter::Message SetMealStore::goneModifyMessage()
{
    return Prompter::Message::info(u"该套菜已被删除，无法修改！"_s);
}
