/*
 * Builds the checkout window's starting state for one table by reading the table row, then the
 * bill header, then the bill's lines, and feeding them with the ini settings into a CheckoutModel.
 * The table row supplies the bill number that both later queries use; with no table row the number
 * stays empty and the later queries run with it as it is. Each model setter recomputes the
 * figures, so the model is complete when load returns.
 */
#include "CheckoutBill.h"

#include "Database.h"
#include "IniIo.h"
#include "MinimumConsumption.h"
#include "MoneyMask.h"
#include "SettingsKeys.h"
#include "SharedServices.h"

using namespace Qt::StringLiterals;

QStringList CheckoutBill::voucherCategories(Database &db)
{
    QStringList categories;
    // Each category is kept exactly as stored; the model trims them when it receives them.
    for (const QSqlRecord &r : db.rows(u"select 获准类型 from 代金券权限"_s))
        categories.append(r.value(0).toString());
    return categories;
}

CheckoutBill CheckoutBill::load(Database &db, const TIniIo &ini, const QString &tableName, const QTime &now,
                                const QStringList *voucherCategories)
{
    namespace T = Settings::Tavro;
    CheckoutBill bill;
    bill.tableName = tableName;

    // 名称 is matched exactly, and when several rows match only the first row's values are used.
    const auto tables = db.rows(u"select id, 位置, 单号 from 台位信息 where 名称 = ?"_s, {tableName});
    if (!tables.empty()) {
        const QSqlRecord &t = tables.front();
        bill.ruleId = t.value(0).toInt();
        bill.area = t.value(1).toString();
        bill.billNo = t.value(2).toString();
    }

    // The header is read on its own, so that a bill whose lines are all gone still shows it.
    const auto headers
        = db.rows(u"select 点菜时间, 人数, 开单服务员, 开单标识, 营业日期 from 消费单 where 单号 = ?"_s, {bill.billNo});
    if (!headers.empty()) {
        const QSqlRecord &h = headers.front();
        bill.orderTime = h.value(0).toString();
        bill.guests = h.value(1).toInt();
        bill.waiter = h.value(2).toString();
        bill.token = h.value(3).toString();
        bill.businessDate = h.value(4).toDate();
    }

    // A line whose dish has left the menu is still charged: it shows its dish number and its amount.
    // Empty categories first on both engines; the dish number makes the order of lines of one category the same on both
    // engines.
    std::vector<CheckoutModel::Line> lines;
    const auto rows = db.rows(
        u"select 菜品.菜品全名, 菜品.单价, 消费菜品.数量, 菜品.单位, 消费菜品.价格, 菜品.大类, 消费菜品.菜品编号, "
        "菜品.不打折 from 消费菜品 left join 菜品 on 消费菜品.菜品编号 = 菜品.菜品编号 "
        "where 消费菜品.消费单号 = ? order by coalesce(菜品.大类, ''), 消费菜品.菜品编号"_s,
        {bill.billNo});
    lines.reserve(rows.size());
    for (const QSqlRecord &r : rows) {
        CheckoutModel::Line line;
        line.dishNo = r.value(6).toString();
        line.quantity = r.value(2).toDouble();
        line.amount = Money::fromVariant(r.value(4));
        // A null full name means the left join found no 菜品 row, so the line keeps only what 消费菜品
        // holds: its trimmed dish number as the name, and a unit price derived from amount over
        // quantity (135 over 3 gives 45). Unit, category and discountable keep their defaults.
        if (r.isNull(0)) {
            line.name = line.dishNo.trimmed();
            // A zero quantity would divide by zero, so the unit price stays at its default.
            if (line.quantity != 0)
                line.unitPrice = Money::fromDouble(line.amount.toDouble() / line.quantity).value_or(Money());
        } else {
            line.name = r.value(0).toString();
            line.unitPrice = Money::fromVariant(r.value(1));
            line.unit = r.value(3).toString();
            line.category = r.value(5).toString();
            // 不打折 is the opposite of discountable, so a true 不打折 makes setTicked refuse to tick
            // this line.
            line.discountable = !r.value(7).toBool();
        }
        lines.push_back(std::move(line));
    }

    CheckoutModel &m = bill.model;
    m.setMoneySetting(MoneyMask::read(ini, QString()));
    m.setLines(std::move(lines));
    // A caller that passes the list it keeps spares one query per opening; a null pointer reads
    // 代金券权限 here.
    m.setVoucherCategories(voucherCategories ? *voucherCategories : CheckoutBill::voucherCategories(db));
    // The minimum is taken once at `now`, so it does not follow the clock while the window stays
    // open.
    m.setMinimum(MinimumConsumption::amountAt(db, bill.ruleId, now));
    // The three settings fill offered, fixed and value, in that order.
    m.setServiceChargeRule({ini.ReadBool(T::Section, T::ServerF), ini.ReadBool(T::Section, T::SFlag),
                            ini.ReadFloat(T::Section, T::SValue)});
    m.setPointsRule(ini.ReadInteger(Settings::Grade::Section, Settings::Grade::Brim),
                    ini.ReadInteger(Settings::Grade::Section, Settings::Grade::Standard));
    return bill;
}
