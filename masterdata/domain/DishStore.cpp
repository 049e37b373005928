/*
 * Reads and writes the 菜品 table for the dish list and the editor, and keeps recipe rows (套餐成分) and
 * set-meal links (套菜与菜品) in step with a dish's number. A save first runs checkFields and the price
 * parse without touching the database. It then runs checkDuplicate and the writes inside one
 * runCommand, so the look-ups and the writes see the same data, and a unique violation that
 * escapes becomes a refusal. Renumbering and deleting carry the OnOpenBill guard inside the
 * statement itself, and a zero row count is then sorted into "on an open bill" or "gone" by a
 * second look-up.
 */
#include "DishStore.h"
#include "CommonTexts.h"

#include "Bast.h"
#include "Database.h"
#include "PtHz.h"
#include "RecipeStore.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;

// An info message paired with the field the window should focus.
DishStore::Refusal hint(const QString &text, DishStore::Field focus)
{
    return {Prompter::Message::info(text), focus};
}

// Empty entries are stored as empty text, never as null.
QVariant text(const QString &s)
{
    // A null QString becomes empty text, so the column gets '' rather than NULL; save uses this
    // for the optional small category.
    return QVariant(s.isNull() ? u""_s : s);
}

// The insert in save binds its nine values by position in this order, so the fields list there
// must keep the same order.
const QString Columns = u"菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类, 成本, 不打折"_s;

// A line of the dish on a bill whose table is still occupied; binds the dish number, then the state.
const QString OnOpenBill = u"exists (select 1 from 消费菜品 l join 台位信息 t on t.单号 = l.消费单号 "
                           u"where l.菜品编号 = ? and t.状态 = ?)"_s;

// Reads by column name, so the order of the select does not matter here.
DishStore::Dish readDish(const QSqlRecord &r)
{
    DishStore::Dish d;
    d.number = r.value(u"菜品编号"_s).toString();
    d.fullName = r.value(u"菜品全名"_s).toString();
    d.shortCode = r.value(u"菜品简称"_s).toString();
    d.price = Money::fromVariant(r.value(u"单价"_s));
    d.unit = r.value(u"单位"_s).toString();
    d.bigCategory = r.value(u"大类"_s).toString();
    d.smallCategory = r.value(u"小类"_s).toString();
    d.cost = Money::fromVariant(r.value(u"成本"_s));
    d.noDiscount = r.value(u"不打折"_s).toBool();
    return d;
}

// Reads one named column from every row, in the order the statement returns them.
QStringList column(Database &db, const QString &sql, const QString &name)
{
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(name).toString();
    return out;
}

} // namespace

DishStore::DishStore(Database &db, TBast &bast) : m_db(db), m_bast(bast) { }

QString DishStore::nextNumber()
{
    return m_bast.NextNumber(u"菜品"_s, u"菜品编号"_s, 6);
}

// Sorts by the length of the number without its leading zeros, then by that text, then by the full
// number. "9" (length 1) comes before "10" (length 2), "000123" before "124", and "0009" sorts
// next to "9", placed first by the full text.
std::vector<DishStore::Dish> DishStore::list()
{
    std::vector<Dish> out;
    QSqlQuery q = m_db.exec(u"select "_s + Columns
                            + u" from 菜品 order by length(ltrim(菜品编号, '0')), ltrim(菜品编号, '0'), 菜品编号"_s);
    while (q.next())
        out.push_back(readDish(q.record()));
    return out;
}

// The number is trimmed before the look-up; no matching row gives an empty optional.
std::optional<DishStore::Dish> DishStore::find(const QString &number)
{
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 菜品 where 菜品编号 = ?"_s, {number.trimmed()});
    if (!q.next())
        return std::nullopt;
    return readDish(q.record());
}

DishStore::PickLists DishStore::pickLists()
{
    return {column(m_db, u"select 单位 from 菜品单位 order by ID"_s, u"单位"_s),
            column(m_db, u"select 类型 from 菜品大类 order by ID"_s, u"类型"_s),
            column(m_db, u"select 小类 from 菜品小类 order by ID"_s, u"小类"_s)};
}

QString DishStore::shortCode(const QString &fullName)
{
    return TPtHz().GetShortCode(fullName.trimmed());
}

// The first failing check wins. The number and the name share one message, which focuses the full
// name even when only the number is empty. Here a price is only tested for being blank; save tests
// whether it parses.
std::optional<DishStore::Refusal> DishStore::checkFields(const Draft &draft)
{
    if (draft.number.trimmed().isEmpty() || draft.fullName.trimmed().isEmpty())
        return hint(u"为了方便您的管理，菜品编号与菜品名称不能为空！"_s, Field::FullName);
    if (draft.unit.trimmed().isEmpty())
        return hint(u"请您为该菜品添加出售单位！"_s, Field::Unit);
    if (draft.bigCategory.trimmed().isEmpty())
        return hint(u"请您为该菜品设置所属大类！"_s, Field::BigCategory);
    if (draft.price.trimmed().isEmpty())
        return hint(u"请您为该菜品设置出售单价！"_s, Field::Price);
    return std::nullopt;
}

std::optional<DishStore::Refusal> DishStore::checkDuplicate(const Draft &draft, const QString &originalNumber)
{
    // Numbers are the key and full names what the front desk looks dishes up by: both stay unique.
    // A changed dish is compared with the others only.
    const QString number = draft.number.trimmed();
    const QString name = draft.fullName.trimmed();
    const QString original = originalNumber.trimmed();
    // With an empty original, any number is looked up. When a changed dish keeps its number, the
    // number is not compared with the dish itself.
    if (number != original && m_db.scalar(u"select count(*) from 菜品 where 菜品编号 = ?"_s, {number}).toInt() > 0)
        return Refusal{duplicateMessage(number), Field::Number};
    // For a changed dish, the row with the original number is left out, so keeping the same full
    // name is no duplicate.
    const int sameName = original.isEmpty()
        ? m_db.scalar(u"select count(*) from 菜品 where 菜品全名 = ?"_s, {name}).toInt()
        : m_db.scalar(u"select count(*) from 菜品 where 菜品全名 = ? and 菜品编号 <> ?"_s, {name, original}).toInt();
    if (sameName > 0)
        return Refusal{duplicateMessage(name), Field::FullName};
    return std::nullopt;
}

std::optional<DishStore::Refusal> DishStore::save(const Draft &draft, const QString &originalNumber)
{
    if (auto refusal = checkFields(draft))
        return refusal;
    // Parsed before any database work; a price that does not parse is refused with the price field
    // focused.
    const auto price = Money::parse(draft.price.trimmed());
    if (!price)
        return Refusal{saveFailedMessage(), Field::Price};
    const QString number = draft.number.trimmed();
    const QString original = originalNumber.trimmed();
    // A dish is added when there is no original number, and renumbered only when a change also
    // changed the number.
    const bool adding = original.isEmpty();
    const bool renumbering = !adding && number != original;
    // Bound by position to Columns. shortCode receives the untrimmed full name and trims it
    // itself, and the small category goes through text(), so an empty one is stored as ''.
    const QVariantList fields{number,
                              draft.fullName.trimmed(),
                              shortCode(draft.fullName),
                              price->toVariant(),
                              draft.unit.trimmed(),
                              draft.bigCategory.trimmed(),
                              text(draft.smallCategory.trimmed()),
                              draft.cost.toVariant(),
                              draft.noDiscount};
    RecipeStore recipes(m_db);
    try {
        // The duplicate look-ups and the writes are one command, so a dish saved meanwhile at another
        // workstation re-runs it and is then found.
        return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
            if (auto refusal = checkDuplicate(draft, original))
                return refusal;
            if (adding) {
                m_db.write(u"insert into 菜品 ("_s + Columns + u") values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, fields);
            } else {
                QString sql
                    = u"update 菜品 set 菜品编号 = ?, 菜品全名 = ?, 菜品简称 = ?, 单价 = ?, 单位 = ?, 大类 = ?, "
                      u"小类 = ?, 成本 = ?, 不打折 = ? where 菜品编号 = ?"_s;
                QVariantList values = fields;
                // The original number fills the where clause's placeholder as the tenth value.
                values << original;
                if (renumbering) {
                    // The open-bill test sits in the update itself, so a line ordered meanwhile still counts.
                    sql += u" and not "_s + OnOpenBill;
                    // OnOpenBill binds the dish number and then the state, so original and
                    // Occupied follow in that order.
                    values << original << TableStates::Occupied;
                }
                // Zero rows means either the open-bill guard held the row back or the dish is
                // gone; the second look-up tells the two apart.
                if (m_db.write(sql, values) == 0) {
                    if (renumbering && isOnOpenBill(original))
                        return Refusal{inUseRenumberMessage(), Field::Number};
                    return Refusal{goneMessage(), Field::None};
                }
            }
            if (adding || renumbering) {
                // Saved rows under a number that had no dish belong to no dish: never to this one.
                m_db.write(u"delete from 套餐成分 where 所属编号 = ? and 保存 = ?"_s, {number, true});
            }
            if (renumbering) {
                // Recipe rows and set-meal links follow the new number within the same transaction
                // as the dish update.
                m_db.write(u"update 套餐成分 set 所属编号 = ? where 所属编号 = ?"_s, {number, original});
                m_db.write(u"update 套菜与菜品 set 菜品编号 = ? where 菜品编号 = ?"_s, {number, original});
            }
            recipes.markSaved(number);
            tx.commit();
            return std::nullopt;
        });
    } catch (const DbError &e) {
        // A unique violation from the insert or update, such as one from a dish saved meanwhile
        // with the same key, becomes a refusal on the number field; any other DbError is rethrown.
        if (isUniqueViolation(e))
            return Refusal{saveFailedMessage(), Field::Number};
        throw;
    }
}

std::optional<DishStore::Refusal> DishStore::remove(const QString &number)
{
    const QString n = number.trimmed();
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        // n is bound twice: once for the dish row and once for OnOpenBill's dish number, followed
        // by the state.
        if (m_db.write(u"delete from 菜品 where 菜品编号 = ? and not "_s + OnOpenBill, {n, n, TableStates::Occupied})
            == 0) {
            if (isOnOpenBill(n))
                return Refusal{inUseDeleteMessage(), Field::None};
            // The dish is not on an open bill yet no row was deleted, so it was already gone,
            // which is no refusal.
            return std::nullopt;
        }
        // Only after the dish row is deleted do its recipe rows and set-meal links go, in the same
        // transaction.
        m_db.write(u"delete from 套餐成分 where 所属编号 = ?"_s, {n});
        m_db.write(u"delete from 套菜与菜品 where 菜品编号 = ?"_s, {n});
        tx.commit();
        return std::nullopt;
    });
}

bool DishStore::isOnOpenBill(const QString &number)
{
    // The same condition as OnOpenBill, run as a count with the number trimmed.
    return m_db.scalar(u"select count(*) from 消费菜品 l join 台位信息 t on t.单号 = l.消费单号 "
                       u"where l.菜品编号 = ? and t.状态 = ?"_s,
                       {number.trimmed(), TableStates::Occupied})
               .toInt()
        > 0;
}

std::optional<DishStore::Refusal> DishStore::checkRecipeOpen(const QString &fullName)
{
    if (fullName.trimmed().isEmpty())
        return hint(u"请先输入菜品全名！"_s, Field::FullName);
    return std::nullopt;
}

QString DishStore::plainPrice(Money price)
{
    return RecipeStore::quantityText(price);
}

DishStore::MenuReport DishStore::menuReport(const std::vector<Dish> &dishesInOrder)
{
    MenuReport r;
    r.title = u"菜    单"_s;
    r.titleFont = u"华文行楷"_s;
    r.heads = {u"菜品编号"_s, u"菜品名称"_s, u"类型"_s, u"单价"_s};
    for (const Dish &d : dishesInOrder)
        r.lines.push_back({d.number, d.fullName, d.bigCategory, plainPrice(d.price) + u"元/"_s + d.unit});
    r.pageFooter = u"第[PAGE#]页"_s;
    return r;
}

Prompter::Message DishStore::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"完成"_s);
}

Prompter::Message DishStore::saveFailedMessage()
{
    return Prompter::Message::error(u"您输入的菜品已存在，请您重新输入！"_s);
}

Prompter::Message DishStore::modifyEmptyMessage()
{
    return Prompter::Message::warning(u"菜品库中数据为空，无法执行修改操作！"_s);
}

Prompter::Message DishStore::deleteEmptyMessage()
{
    return CommonMessages::emptyRecord();
}

Prompter::Message DishStore::deleteQuestion()
{
    return Prompter::Message::deleteQuestion();
}

Prompter::Message DishStore::noDishesMessage()
{
    return Prompter::Message::info(u"您的菜品库中没有任何数据！"_s);
}

Prompter::Message DishStore::inUseDeleteMessage()
{
    return Prompter::Message::info(u"该菜品还在未结帐的消费单上，不能删除！请在结帐后再删除。"_s);
}

Prompter::Message DishStore::inUseRenumberMessage()
{
    return Prompter::Message::info(u"该菜品还在未结帐的消费单上，不能修改菜品编号！请在结帐后再修改。"_s);
}

Prompter::Message DishStore::goneMessage()
{
    return Prompter::Message::info(u"该菜品已被删除，无法保存！"_s);
}

Prompter::Message DishStore::goneModifyMessage()
{
    return Prompter::Message::info(u"该菜品已被删除，无法修改！"_s);
}

Prompter::Message DishStore::duplicateMessage(const QString &text)
{
    // The text is wrapped in quotes, for example 菜品"鱼香肉丝"已经存在!
    return Prompter::Message::warning(u"菜品\""_s + text + u"\"已经存在!"_s);
}
