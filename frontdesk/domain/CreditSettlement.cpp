/*
 * Lists the credits still owed and settles them one at a time. `source` is a derived table aliased
 * 挂帐列表, which `listStatement` selects from in `Order`. `settle` runs one command in a fixed order.
 * It rereads the credit row by ID and flips its bill from credit to paid only while the bill is
 * still on credit. It then awards points and deletes the bill's credit rows before committing.
 * Each failed step returns a `settledElsewhere` refusal before the commit.
 */
#include "CreditSettlement.h"

#include "Database.h"
#include "Members.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace CreditSettlement {

namespace {

} // namespace

QString source()
{
    // The customer is joined from the outside: renaming or removing one never hides a debt.
    return u"(select 顾客信息.顾客名 as 顾客名, 顾客信息.联系电话 as 联系电话, 顾客信息.电子邮箱 as 电子邮箱, "
           "消费单.单号 as 单号, 消费单.收银员 as 收银员, 挂帐信息.挂帐日期 as 挂帐日期, 挂帐信息.挂帐金额 as "
           "挂帐金额, "
           "顾客信息.类型 as 类型, 顾客信息.工作单位 as 工作单位, 挂帐信息.顾客编号 as 顾客编号, 挂帐信息.ID as ID "
           "from 挂帐信息 join 消费单 on 消费单.单号 = 挂帐信息.消费单号 "
           "left join 顾客信息 on 顾客信息.顾客编号 = 挂帐信息.顾客编号) 挂帐列表"_s;
}

QString listStatement()
{
    return u"select * from "_s + source() + u" order by "_s + Order;
}

// Example: 5 gives "5.0", whose dot sits at 1, so it becomes "05.0". -3.5 gives "-3.5", whose dot
// less the sign is 1, so it becomes "-03.5".
QString totalText(const Money &total)
{
    // The mask "00.0": at least two whole digits ("05.0", "1250.5").
    QString text = total.format(u"0.0"_s);
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    if (text.indexOf(u'.') - sign < 2)
        text.insert(sign, u'0');
    return text;
}

Outcome settle(Database &db, const Request &request)
{
    return runCommand(db, [&](Transaction &tx) {
        Outcome out;
        const auto credit
            = db.rows(u"select 消费单号, 顾客编号, 挂帐金额 from 挂帐信息 where ID = ?"_s, {request.creditId});
        // The credit row is gone, and with it the bill number, so the refusal names no bill.
        if (credit.empty()) {
            out.refusal = settledElsewhere(QString());
            return out;
        }
        out.billNo = credit.front().value(0).toString().trimmed();
        const QString customer = credit.front().value(1).toString().trimmed();
        // The amount recorded as paid is the one stored now, not the one the list showed.
        const Money amount = Money::fromVariant(credit.front().value(2));

        // The bill must still be on credit: a settled bill is never paid a second time.
        if (db.write(u"update 消费单 set 实付金额 = ?, 结帐时间 = ?, 是否挂帐 = ? where 单号 = ? and 是否挂帐 = ?"_s,
                     {amount.toVariant(), request.time.toString(u"hh:mm:ss"_s), false, out.billNo, true})
            != 1) {
            out.refusal = settledElsewhere(out.billNo);
            return out;
        }
        // Points count only when positive, when the credit names a customer and when `addPoints`
        // succeeds; otherwise `out.points` stays 0.
        const std::int64_t points = request.rule.pointsFor(amount);
        if (points > 0 && !customer.isEmpty() && Members::addPoints(db, customer, points))
            out.points = points;
        // Every credit row of the bill goes: one bill is one debt.
        if (db.write(u"delete from 挂帐信息 where 消费单号 = ?"_s, {out.billNo}) < 1) {
            out.refusal = settledElsewhere(out.billNo);
            out.points = 0;
            return out;
        }
        tx.commit();
        return out;
    });
}

Prompter::Message emptyListMessage()
{
    return Prompter::Message::info(u"挂帐记录为空，无须结算！"_s);
}

Prompter::Message noCreditsMessage()
{
    return Prompter::Message::info(u"挂帐记录为零！"_s);
}

Prompter::Message question(const QString &customerName)
{
    return Prompter::Message::question(u"您确信要与"_s + customerName + u"结算吗？"_s, u"确认"_s,
                                       Prompter::Yes | Prompter::No, Prompter::Yes);
}

Prompter::Message doneMessage()
{
    return Prompter::Message::info(u"操作完成！"_s);
}

Prompter::Message settledElsewhere(const QString &billNo)
{
    // An empty bill number drops the "单号…的" prefix from the message.
    const QString bill = billNo.isEmpty() ? QString() : u"单号“"_s + billNo + u"”的"_s;
    return Prompter::Message::warning(bill + u"挂帐已被其他工作站结算，请您重新查看挂帐记录！"_s, u"提示"_s);
}

} // namespace CreditSettlement
