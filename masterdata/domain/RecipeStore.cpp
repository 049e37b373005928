/*
 * Keeps the recipe rows of 套餐成分 for a dish number, and lists rows of 库存表 to add from. 数量 is stored
 * as text: quantityOf turns it into Money for arithmetic, and quantityText turns Money back into
 * text. add and removeOne each read one row and then rewrite or delete it inside a single
 * runCommand transaction. discardUnsaved and markSaved act on a whole dish through the 保存 flag.
 */
#include "RecipeStore.h"

#include "Database.h"
#include "SearchFilter.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

// Quantities are exact decimals of four places, so that 0.1 added twice is 0.2 and the stock
// deduction, which rounds to four places, reads what the editor showed. Money serves as that decimal.

namespace {

const QString Columns = u"id, 所属编号, 编号, 名称, 类型, 单位, 单位成本, 数量, 成本, 保存"_s;

RecipeStore::Component readComponent(const QSqlRecord &r)
{
    RecipeStore::Component c;
    c.id = r.value(u"id"_s).toLongLong();
    c.dishNumber = r.value(u"所属编号"_s).toString();
    c.number = r.value(u"编号"_s).toString();
    c.name = r.value(u"名称"_s).toString();
    c.type = r.value(u"类型"_s).toString();
    c.unit = r.value(u"单位"_s).toString();
    c.unitCost = Money::fromVariant(r.value(u"单位成本"_s));
    // Kept as the stored text; quantityOf converts it when arithmetic is needed.
    c.quantity = r.value(u"数量"_s).toString();
    c.cost = Money::fromVariant(r.value(u"成本"_s));
    c.saved = r.value(u"保存"_s).toBool();
    return c;
}

} // namespace

RecipeStore::RecipeStore(Database &db) : m_db(db) { }

std::vector<RecipeStore::Component> RecipeStore::components(const QString &dishNumber)
{
    std::vector<Component> out;
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 套餐成分 where 所属编号 = ? order by id"_s,
                            {dishNumber.trimmed()});
    while (q.next())
        out.push_back(readComponent(q.record()));
    return out;
}

std::vector<RecipeStore::StockChoice> RecipeStore::stockChoices(const QString &filter)
{
    QString sql = u"select ID, 货名, 货品类型, 存货单位, 进货单价 from 库存表"_s;
    QVariantList values;
    const QString f = filter.trimmed();
    if (!f.isEmpty()) {
        // Short codes are upper case; a code typed in lower case finds them on either engine.
        const QString pattern = SearchFilter::containsPattern(f);
        // The same contains pattern is bound twice, once per LIKE condition, so a match on either
        // 货名 or 简码 selects the row.
        sql += u" where "_s + SearchFilter::likeCondition(u"货名"_s) + u" or "_s
            + SearchFilter::likeCondition(u"简码"_s);
        values << QVariant(pattern) << QVariant(pattern);
    }
    sql += u" order by ID"_s;
    std::vector<StockChoice> out;
    QSqlQuery q = m_db.exec(sql, values);
    while (q.next()) {
        const QSqlRecord r = q.record();
        out.push_back({r.value(u"ID"_s).toLongLong(), r.value(u"货名"_s).toString(), r.value(u"货品类型"_s).toString(),
                       r.value(u"存货单位"_s).toString(), Money::fromVariant(r.value(u"进货单价"_s))});
    }
    return out;
}

std::optional<Money> RecipeStore::parseQuantity(const QString &text)
{
    return Money::parse(text.trimmed());
}

Prompter::Message RecipeStore::notANumberMessage(const QString &text)
{
    return Prompter::Message::error(u"'"_s + text.trimmed() + u"' is not a valid floating point value"_s);
}

QString RecipeStore::quantityText(Money quantity)
{
    QString t = quantity.toSqlText();
    // Chops trailing zeros, then a bare point: a text such as 0.2500 becomes 0.25 and 3.0000
    // becomes 3. A result of -0 is shown as 0.
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t == u"-0"_s ? u"0"_s : t;
}

Money RecipeStore::quantityOf(const QString &text)
{
    // Text that does not parse counts as zero.
    return Money::parse(text).value_or(Money());
}

std::optional<qint64> RecipeStore::add(const QString &dishNumber, qint64 stockRowId, Money quantity)
{
    const QString dish = dishNumber.trimmed();
    // The row's quantity grows from what the command itself read, so two additions both count.
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<qint64> {
        QSqlQuery stock
            = m_db.exec(u"select 货名, 货品类型, 存货单位, 进货单价 from 库存表 where ID = ?"_s, {stockRowId});
        // A stock row that no longer exists returns nothing before tx.commit, so no recipe row is
        // written.
        if (!stock.next())
            return std::nullopt;
        const QString goods = stock.value(u"货名"_s).toString();
        const QString type = stock.value(u"货品类型"_s).toString();
        const QString unit = stock.value(u"存货单位"_s).toString();
        const Money unitCost = Money::fromVariant(stock.value(u"进货单价"_s));
        // Resetting the query finishes the stock select before the next statement runs on m_db.
        stock = QSqlQuery();

        QSqlQuery found
            = m_db.exec(u"select id, 单位成本, 数量, 成本 from 套餐成分 where 所属编号 = ? and 名称 = ? order by id"_s,
                        {dish, goods});
        qint64 id = 0;
        // Rows are matched by dish number and goods name, not by stock ID. When several match, the
        // lowest id takes the added quantity.
        if (found.next()) {
            id = found.value(u"id"_s).toLongLong();
            const Money ownCost = Money::fromVariant(found.value(u"单位成本"_s));
            const Money total = quantityOf(found.value(u"数量"_s).toString()) + quantity;
            // The added cost uses the row's own stored unit cost, not the current purchase price.
            // A row of 2 at unit cost 5 with cost 10, plus 1.5, becomes 3.5 with cost 17.5.
            const Money cost = Money::fromVariant(found.value(u"成本"_s)) + ownCost.times(quantity.toDouble());
            found = QSqlQuery();
            m_db.write(u"update 套餐成分 set 数量 = ?, 成本 = ? where id = ?"_s,
                       {quantityText(total), cost.toVariant(), id});
        } else {
            found = QSqlQuery();
            // A new row copies the stock row's type, unit and unit cost and starts with 保存 false.
            // Its id comes back through the returning clause.
            id = m_db.scalar(u"insert into 套餐成分 (所属编号, 名称, 类型, 单位, 单位成本, 数量, 成本, 保存) "
                             u"values (?, ?, ?, ?, ?, ?, ?, ?) returning id"_s,
                             {dish, goods, type, unit, unitCost.toVariant(), quantityText(quantity),
                              unitCost.times(quantity.toDouble()).toVariant(), false})
                     .toLongLong();
        }
        tx.commit();
        return id;
    });
}

void RecipeStore::removeOne(qint64 componentId)
{
    runCommand(m_db, [&](Transaction &tx) {
        QSqlQuery q = m_db.exec(u"select 数量, 成本, 单位成本 from 套餐成分 where id = ?"_s, {componentId});
        if (!q.next())
            return;
        const Money quantity = quantityOf(q.value(u"数量"_s).toString());
        const Money cost = Money::fromVariant(q.value(u"成本"_s));
        const Money unitCost = Money::fromVariant(q.value(u"单位成本"_s));
        q = QSqlQuery();
        // Only quantities above exactly 1 lose one unit, and one unit cost from the cost, so 2.5
        // becomes 1.5. A quantity of 1 or less, such as 0.5, deletes the row.
        if (quantity > Money::fromYuan(1))
            m_db.write(u"update 套餐成分 set 数量 = ?, 成本 = ? where id = ?"_s,
                       {quantityText(quantity - Money::fromYuan(1)), (cost - unitCost).toVariant(), componentId});
        else
            m_db.write(u"delete from 套餐成分 where id = ?"_s, {componentId});
        tx.commit();
    });
}

Money RecipeStore::costSum(const QString &dishNumber)
{
    // coalesce turns a dish with no rows into 0 instead of null.
    return Money::fromVariant(m_db.scalar(
        u"select coalesce(sum(成本), 0) as 套餐成本 from 套餐成分 where 所属编号 = ?"_s, {dishNumber.trimmed()}));
}

int RecipeStore::discardUnsaved(const QString &dishNumber)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // Only rows with 保存 false are deleted; the dish's saved rows stay.
        const int gone
            = m_db.write(u"delete from 套餐成分 where 所属编号 = ? and 保存 = ?"_s, {dishNumber.trimmed(), false});
        tx.commit();
        return gone;
    });
}

void RecipeStore::markSaved(const QString &dishNumber)
{
    // Sets 保存 to true on every row of the dish, whether already saved or not.
    m_db.write(u"update 套餐成分 set 保存 = ? where 所属编号 = ?"_s, {true, dishNumber.trimmed()});
}
