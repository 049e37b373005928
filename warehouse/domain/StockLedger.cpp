#include "StockLedger.h"

#include "BoundRows.h"
#include "Database.h"
#include "PtHz.h"
#include "Transaction.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString Columns = u"ID, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID, 简码"_s;

StockRow readRow(const QSqlRecord &row)
{
    StockRow r;
    r.id = row.value(u"ID"_s).toLongLong();
    r.goods = row.value(u"货名"_s).toString();
    r.goodsType = row.value(u"货品类型"_s).toString();
    r.warehouse = row.value(u"存货库房"_s).toString();
    r.unit = row.value(u"存货单位"_s).toString();
    r.quantity = row.value(u"存货数量"_s).toDouble();
    r.unitCost = Money::fromVariant(row.value(u"进货单价"_s));
    r.value = Money::fromVariant(row.value(u"总价值"_s));
    r.inDate = row.value(u"入库时间"_s).toDate();
    r.purchaseId = row.value(u"进货ID"_s).toLongLong();
    r.shortCode = row.value(u"简码"_s).toString();
    return r;
}

QString keyCondition(const StockKey &key, QVariantList &values)
{
    QString where = u"货名 = ? and 存货单位 = ? and 存货库房 = ?"_s;
    values << key.goods << key.unit << key.warehouse;
    if (key.cost) {
        where += u" and 进货单价 = ?"_s;
        values << key.cost->toVariant();
    }
    return where;
}

// Empty entries are stored as empty text, never as null.
QVariant text(const QString &s)
{
    return QVariant(s.isNull() ? u""_s : s);
}

Money moneyOfText(const QString &text)
{
    return Money::parse(text).value_or(Money());
}

} // namespace

const QString StockLedger::FrontDesk = u"前台"_s;

StockKey StockKey::ofPurchase(const QString &goods, const QString &unit, const QString &warehouse)
{
    return {goods.trimmed(), unit.trimmed(), warehouse.trimmed(), std::nullopt};
}

StockKey StockKey::ofTransfer(const QString &goods, const QString &unit, const QString &warehouse, Money cost)
{
    // A transfer copies the source row's texts as they are stored.
    return {goods, unit, warehouse.trimmed(), cost};
}

StockLedger::StockLedger(Database &db) : m_db(db) { }

QString StockLedger::twoDecimals(float value)
{
    // A float has 24 bits of mantissa, so the float times 100 is exact in a double: the rounding
    // below looks at the very value the float holds, and 2.675f (2.67499995...) gives 2.67.
    const double hundredths = double(value) * 100.0;
    if (!std::isfinite(hundredths) || std::fabs(hundredths) >= 9.0e15)
        return QString::number(double(value), 'f', 2);
    const auto cents = static_cast<qint64>(std::round(hundredths)); // half away from zero
    const qint64 a = cents < 0 ? -cents : cents;
    return (cents < 0 ? u"-"_s : QString()) + QString::number(a / 100) + u'.'
        + QString::number(a % 100).rightJustified(2, u'0');
}

StockLedger::Average StockLedger::averageCost(double quantity, Money value, double bought, Money amount)
{
    // The quantity keeps what the checkout deducted in four decimals; "0.00" would round it away.
    const double newQuantity = fourDecimals(quantity + bought);
    if (fourDecimals(quantity) <= 0) {
        const float cost = float(amount.toDouble()) / float(bought);
        return {newQuantity, twoDecimals(float(newQuantity) * cost), twoDecimals(cost)};
    }
    const float q = float(quantity) + float(bought);
    const float v = float(value.toDouble()) + float(amount.toDouble());
    return {newQuantity, twoDecimals(v), twoDecimals(v / q)};
}

Money StockLedger::valueMoved(double quantity, Money cost)
{
    return moneyOfText(twoDecimals(float(quantity) * float(cost.toDouble())));
}

double StockLedger::fourDecimals(double quantity)
{
    // A figure beyond any amount has no fourth decimal to round to.
    const std::optional<Money> m = Money::fromDouble(quantity);
    return m ? m->toDouble() : quantity;
}

QString StockLedger::roundedSql(const Database &db, const QString &expression)
{
    // PostgreSQL rounds only numeric to a number of places; a double converts to numeric at 15
    // significant digits, so 9.799999999999998 becomes 9.8 before the rounding. SQLite's round() of a
    // REAL rounds its decimal text. Both round half away from zero.
    if (db.engine() == Engine::PostgreSQL)
        return u"round(cast("_s + expression + u" as numeric), 4)"_s;
    return u"round("_s + expression + u", 4)"_s;
}

QString StockLedger::remainingSql(const Database &db, const QString &expression)
{
    return (db.engine() == Engine::PostgreSQL ? u"greatest("_s : u"max("_s) + roundedSql(db, expression) + u", 0)"_s;
}

bool StockLedger::exceeds(double a, double b)
{
    return std::llround(fourDecimals(a) * 10000.0) > std::llround(fourDecimals(b) * 10000.0);
}

Money StockLedger::valueSold(double quantity, Money cost)
{
    return cost.rounded(4).times(fourDecimals(quantity));
}

QString StockLedger::shortCode(const QString &goods)
{
    return TPtHz().GetShortCode(goods.trimmed()).left(20);
}

std::optional<double> StockLedger::quantityOf(const QString &text)
{
    const QString t = text.trimmed();
    if (!Money::isDecimalText(t))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v >= double(Money::LimitYuan))
        return std::nullopt;
    const double q = fourDecimals(v);
    if (q <= 0)
        return std::nullopt;
    return q;
}

bool StockLedger::warehouseExists(const QString &name)
{
    const QString n = name.trimmed();
    if (n == FrontDesk)
        return true;
    return !n.isEmpty() && m_db.scalar(u"select count(*) from 库房 where trim(库房名) = ?"_s, {n}).toInt() > 0;
}

std::optional<StockRow> StockLedger::row(qint64 id)
{
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 库存表 where ID = ?"_s, {id});
    if (!q.next())
        return std::nullopt;
    return readRow(q.record());
}

std::optional<qint64> StockLedger::firstId(const StockKey &key)
{
    QVariantList values;
    const QString where = keyCondition(key, values);
    const QVariant id = m_db.scalar(u"select min(ID) from 库存表 where "_s + where, values);
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

std::optional<StockRow> StockLedger::findRow(const StockKey &key)
{
    const auto id = firstId(key);
    return id ? row(*id) : std::nullopt;
}

std::vector<StockRow> StockLedger::rowsOf(const StockKey &key)
{
    QVariantList values;
    const QString where = keyCondition(key, values);
    std::vector<StockRow> out;
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 库存表 where "_s + where + u" order by ID"_s, values);
    while (q.next())
        out.push_back(readRow(q.record()));
    return out;
}

std::optional<StockRow> StockLedger::lockRow(qint64 id)
{
    // An update that changes nothing: the one way to lock a row that both engines share. It hands the
    // row back as it stands, so the lock and the read are one statement.
    const auto rows = m_db.rows(u"update 库存表 set 货名 = 货名 where ID = ? returning "_s + Columns, {id});
    if (rows.empty())
        return std::nullopt;
    return readRow(rows.front());
}

std::optional<qint64> StockLedger::receive(const Receipt &r)
{
    const StockKey key = StockKey::ofPurchase(r.goods, r.unit, r.warehouse);
    const QString code = shortCode(r.goods);
    // The average is computed from the row as this command read it; a row changed meanwhile makes the
    // command run again on the new figures.
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<qint64> {
        std::optional<StockRow> current;
        if (const auto id = firstId(key))
            current = lockRow(*id);
        qint64 id = 0;
        if (current) {
            const Average avg = averageCost(current->quantity, current->value, r.quantity, r.amount);
            // A figure no column holds is refused rather than stored as something else.
            const std::optional<Money> cost = Money::parse(avg.cost);
            const std::optional<Money> value = Money::parse(avg.value);
            if (!cost || !value || !Money::fromDouble(avg.quantity))
                return std::nullopt;
            m_db.write(u"update 库存表 set 进货单价 = ?, 存货数量 = ?, 总价值 = ?, 入库时间 = ?, 进货ID = ?, 简码 = ? "
                       u"where ID = ?"_s,
                       {cost->toVariant(), avg.quantity, value->toVariant(), r.date, r.purchaseId, code, current->id});
            id = current->id;
        } else {
            id = m_db.scalar(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, "
                             u"入库时间, 进货ID, 简码) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID"_s,
                             {key.goods, text(r.goodsType.trimmed()), key.warehouse, key.unit, fourDecimals(r.quantity),
                              r.unitPrice.toVariant(), r.amount.toVariant(), r.date, r.purchaseId, code})
                     .toLongLong();
        }
        tx.commit();
        return id;
    });
}

StockLedger::Movement StockLedger::transfer(qint64 sourceId, const QString &target, double moved, const QDate &today)
{
    const QString to = target.trimmed();
    const double quantity = fourDecimals(moved);
    return runCommand(m_db, [&](Transaction &tx) {
        Movement m;
        const auto source = lockRow(sourceId);
        if (!source) {
            m.refused = Refused::RowGone;
            return m;
        }
        m.source = *source;
        if (source->warehouse.trimmed() == to) {
            m.refused = Refused::SameWarehouse;
            return m;
        }
        if (exceeds(quantity, source->quantity)) {
            m.refused = Refused::NotEnough;
            return m;
        }
        m.value = valueMoved(quantity, source->unitCost);
        const StockKey key = StockKey::ofTransfer(source->goods, source->unit, to, source->unitCost);
        if (const auto targetId = firstId(key)) {
            m_db.write(u"update 库存表 set 存货数量 = "_s + roundedSql(m_db, u"存货数量 + ?"_s)
                           + u", 总价值 = 总价值 + ?, 入库时间 = ? where ID = ?"_s,
                       {quantity, m.value.toVariant(), today, *targetId});
            m.targetId = *targetId;
        } else {
            m.targetId
                = m_db.scalar(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, "
                              u"入库时间, 进货ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID"_s,
                              {source->goods, source->goodsType, to, source->unit, quantity,
                               source->unitCost.toVariant(), m.value.toVariant(), today, source->purchaseId})
                      .toLongLong();
        }
        m_db.write(u"update 库存表 set 存货数量 = "_s + remainingSql(m_db, u"存货数量 - ?"_s)
                       + u", 总价值 = 总价值 - ? where ID = ?"_s,
                   {quantity, m.value.toVariant(), sourceId});
        tx.commit();
        return m;
    });
}

StockLedger::Movement StockLedger::issue(qint64 rowId, double taken)
{
    const double quantity = fourDecimals(taken);
    return runCommand(m_db, [&](Transaction &tx) {
        Movement m;
        const auto source = lockRow(rowId);
        if (!source) {
            m.refused = Refused::RowGone;
            return m;
        }
        m.source = *source;
        if (exceeds(quantity, source->quantity)) {
            m.refused = Refused::NotEnough;
            return m;
        }
        // The row loses the very amount the log shows.
        m.value = valueMoved(quantity, source->unitCost);
        m_db.write(u"update 库存表 set 存货数量 = "_s + remainingSql(m_db, u"存货数量 - ?"_s)
                       + u", 总价值 = 总价值 - ? where ID = ?"_s,
                   {quantity, m.value.toVariant(), rowId});
        tx.commit();
        return m;
    });
}

std::optional<qint64> StockLedger::deductSold(const QString &goods, const QString &unit, const QString &warehouse,
                                              double quantity)
{
    return deductSold(std::vector<Sold>{{goods, unit, quantity}}, warehouse).front();
}

std::vector<std::optional<qint64>> StockLedger::deductSold(const std::vector<Sold> &sold, const QString &warehouse)
{
    std::vector<std::optional<qint64>> changed(sold.size());
    if (sold.empty())
        return changed;
    const QString where = warehouse.trimmed();
    const auto deduct = [&]() {
        // Each goods and unit once, landing on its first row (of the warehouse, when one is given).
        std::map<std::pair<QString, QString>, int> keyOf;
        BoundRows keys({{u"goods"_s, BoundRows::Text}, {u"unit"_s, BoundRows::Text}});
        for (const Sold &s : sold)
            if (keyOf.try_emplace({s.goods, s.unit}, keys.size()).second)
                keys.append({s.goods, s.unit});
        QString first = u"select min(ID) from 库存表 where 货名 = k.goods and 存货单位 = k.unit"_s;
        QVariantList values{keys.bound()};
        if (!where.isEmpty()) {
            first += u" and 存货库房 = ?"_s;
            values << where;
        }
        std::map<int, std::pair<qint64, Money>> rowOfKey; // key -> stock row and its cost
        for (const QSqlRecord &r : m_db.rows(u"select k.ord, s.ID, s.进货单价 from 库存表 s join "_s
                                                 + keys.table(m_db, u"k"_s) + u" on s.ID = ("_s + first + u')',
                                             values))
            rowOfKey[r.value(0).toInt()] = {r.value(1).toLongLong(), Money::fromVariant(r.value(2))};
        // What each row loses, summed exactly in the checkout's four decimals.
        struct Taken {
            Money quantity, value;
            double beyond = 0; // a quantity no amount holds, summed as it is
        };
        std::map<qint64, Taken> taken;
        std::vector<qint64> order;
        for (std::size_t i = 0; i < sold.size(); ++i) {
            const Sold &s = sold[i];
            const auto found = rowOfKey.find(keyOf.at({s.goods, s.unit}));
            if (found == rowOfKey.end())
                continue;
            const auto [id, cost] = found->second;
            changed[i] = id;
            const double q = fourDecimals(s.quantity);
            auto [it, added] = taken.try_emplace(id);
            if (added)
                order.push_back(id);
            if (const auto m = Money::fromDouble(q))
                it->second.quantity = it->second.quantity + *m;
            else
                it->second.beyond += q;
            it->second.value = it->second.value + valueSold(q, cost);
        }
        if (order.empty())
            return;
        BoundRows rows({{u"id"_s, BoundRows::Integer}, {u"q"_s, BoundRows::Real}, {u"v"_s, BoundRows::Amount}});
        for (qint64 id : order)
            rows.append({id, taken[id].quantity.toDouble() + taken[id].beyond, taken[id].value.toVariant()});
        // Stock sold may go below 0; only the rounding keeps the column at four decimals.
        m_db.write(u"update 库存表 set 存货数量 = "_s + roundedSql(m_db, u"存货数量 - b.q"_s)
                       + u", 总价值 = 总价值 - b.v from "_s + rows.table(m_db, u"b"_s) + u" where 库存表.ID = b.id"_s,
                   {rows.bound()});
    };
    // Inside the checkout's transaction no savepoint of its own: there is no refusal to undo, and a
    // failure ends the whole checkout anyway.
    if (transactionDepth(m_db) > 0) {
        deduct();
        return changed;
    }
    return runCommand(m_db, [&](Transaction &tx) {
        std::fill(changed.begin(), changed.end(), std::nullopt);
        deduct();
        tx.commit();
        return changed;
    });
}
