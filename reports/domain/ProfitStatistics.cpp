#include "ProfitStatistics.h"

#include "Database.h"
#include "ReadSnapshot.h"

using namespace Qt::StringLiterals;

const QString ProfitStatistics::AllAreas = u"全部"_s;

ProfitStatistics::ProfitStatistics(Database &db) : m_db(db) { }

bool ProfitStatistics::isAllAreas(const QString &area)
{
    const QString a = area.trimmed();
    return a.isEmpty() || a == AllAreas;
}

namespace {

// The first row of a statement that always returns one (aggregates without grouping).
QSqlRecord onlyRow(Database &db, const QString &sql, const QVariantList &values)
{
    const std::vector<QSqlRecord> rows = db.rows(sql, values);
    if (rows.empty())
        throw DbError(u"数据库操作失败：统计语句没有返回结果！"_s, QString(), sql);
    return rows.front();
}

} // namespace

EarningFigures ProfitStatistics::earningTotal(const QString &area, const QDate &from, const QDate &to)
{
    const QString a = area.trimmed();
    const bool restricted = !isAllAreas(a);
    EarningFigures f;
    // One snapshot for every statement: the figures are of one moment, and the reads never wait for
    // nor hold up the writers.
    ReadSnapshot snapshot(m_db);

    // The bill figures in one pass over the period's bills; cash is a bill with none of the three
    // flags, so a bill paid from stored value (实付金额 0) adds nothing anywhere.
    {
        QVariantList v{false, false, false, true, true, from, to};
        QString sql
            = u"select count(*), coalesce(sum(实付金额), 0), "
              u"coalesce(sum(case when 支票结帐 = ? and 是否挂帐 = ? and 是否刷卡 = ? then 实付金额 else 0 end), 0), "
              u"coalesce(sum(case when 支票结帐 = ? then 实付金额 else 0 end), 0), "
              u"coalesce(sum(case when 是否刷卡 = ? then 实付金额 else 0 end), 0) "
              u"from 消费单 where 营业日期 >= ? and 营业日期 <= ?"_s;
        if (restricted) {
            sql += u" and 台位区域 = ?"_s;
            v << a;
        }
        const QSqlRecord r = onlyRow(m_db, sql, v);
        f.BillCount = r.value(0).toLongLong();
        f.Takings = Money::fromVariant(r.value(1));
        f.CashTotal = Money::fromVariant(r.value(2));
        f.ChequeTotal = Money::fromVariant(r.value(3));
        f.CardTotal = Money::fromVariant(r.value(4));
    }
    // Credit still unsettled: a settlement deletes the row.
    {
        QVariantList v{from, to};
        QString sql = restricted ? u"select count(*), coalesce(sum(c.挂帐金额), 0) from 挂帐信息 c "
                                   u"join 消费单 b on b.单号 = c.消费单号 "
                                   u"where c.挂帐日期 >= ? and c.挂帐日期 <= ? and b.台位区域 = ?"_s
                                 : u"select count(*), coalesce(sum(挂帐金额), 0) from 挂帐信息 "
                                   u"where 挂帐日期 >= ? and 挂帐日期 <= ?"_s;
        if (restricted)
            v << a;
        const QSqlRecord r = onlyRow(m_db, sql, v);
        f.CreditCount = r.value(0).toLongLong();
        f.CreditAmount = Money::fromVariant(r.value(1));
    }
    // Expenses, purchases and top-ups belong to no area.
    f.Expenses = Money::fromVariant(
        onlyRow(m_db, u"select coalesce(sum(支出金额), 0) from 支出入帐 where 支出日期 >= ? and 支出日期 <= ?"_s,
                {from, to})
            .value(0));
    f.PurchasesPaid = Money::fromVariant(
        onlyRow(m_db, u"select coalesce(sum(已付金额), 0) from 物品入库 where 入库日期 >= ? and 入库日期 <= ?"_s,
                {from, to})
            .value(0));
    {
        QVariantList v{from, to};
        QString sql = u"select coalesce(sum(实收金额), 0) from 前台销售 where 销售日期 >= ? and 销售日期 <= ?"_s;
        if (restricted) {
            sql += u" and 所属区域 = ?"_s;
            v << a;
        }
        f.StockConsumed = Money::fromVariant(onlyRow(m_db, sql, v).value(0));
    }
    f.TopUps = Money::fromVariant(
        onlyRow(m_db, u"select coalesce(sum(充值金额), 0) from 充值表 where 充值日期 >= ? and 充值日期 <= ?"_s,
                {from, to})
            .value(0));

    // Purchases and credit are shown beside the net, not in it.
    f.NetIncome = f.Takings - f.Expenses - f.StockConsumed + f.TopUps;
    return f;
}

QStringList ProfitStatistics::areaItems()
{
    QStringList items{AllAreas};
    std::vector<QSqlRecord> rows;
    {
        ReadSnapshot snapshot(m_db);
        rows = m_db.rows(u"select 区域名 from 台位区域设置 order by ID"_s);
    }
    for (const QSqlRecord &r : rows)
        items << r.value(0).toString();
    return items;
}

std::vector<EarningBar> ProfitStatistics::bars(const EarningFigures &f)
{
    return {{u"开单数"_s, Money::fromYuan(f.BillCount)},
            {u"挂帐数"_s, Money::fromYuan(f.CreditCount)},
            {u"支出额"_s, f.Expenses},
            {u"现金结帐"_s, f.CashTotal},
            {u"刷卡结帐"_s, f.CardTotal},
            {u"支票结帐"_s, f.ChequeTotal},
            {u"购买入库"_s, f.PurchasesPaid},
            {u"库存消耗"_s, f.StockConsumed},
            {u"挂帐额"_s, f.CreditAmount},
            {u"毛利"_s, f.Takings},
            {u"充值"_s, f.TopUps},
            {u"净利"_s, f.NetIncome}};
}
