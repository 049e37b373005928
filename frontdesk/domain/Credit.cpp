/*
 * Charges an open bill to a customer's account and builds the credit window's customer queries and
 * prompts. `charge` checks the shown figures first. It then runs one command that rereads the open
 * bill and the customer, closes the bill on credit, frees the table, records the debt and posts
 * the sales before committing. The customer's details are copied into the outcome only after the
 * commit. The settings flag is written once the command has returned without a refusal.
 * `customers` and `customersMatching` return a statement and its bound values for the window to
 * run.
 */
#include "Credit.h"

#include "Database.h"
#include "IniIo.h"
#include "Members.h"
#include "Payment.h"
#include "SearchFilter.h"
#include "SettingsKeys.h"
#include "Transaction.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace Credit {

namespace {

Prompter::Message customerGone()
{
    return Prompter::Message::warning(u"该顾客的信息刚被其他工作站删除，请您重新选择挂帐顾客！"_s, u"提示"_s);
}

} // namespace

Outcome charge(Database &db, TIniIo &ini, const Request &request, const QDateTime &now)
{
    const CheckoutModel &model = request.model;
    const CheckoutModel::Figures &f = model.figures();
    const QString billNo = request.bill.number.trimmed();
    const QString customerNo = keyText(request.customerNo);
    const QString area = keyText(request.area);
    const QString cashier = keyText(request.cashier);
    const QDate today = now.date();
    // Checked before any database work: a refusal here returns an outcome carrying only its
    // message.
    if (auto refusal = Payment::checkFigures(model))
        return Outcome{refusal->message, {}, {}, {}, {}};

    // Carries the warehouse flag out of the command next to the outcome, because the settings file
    // may only be written after the command ends.
    struct Done {
        Outcome outcome;
        bool noWarehouse = false;
    };
    const Done done = runCommand(db, [&](Transaction &tx) {
        Done d;
        Outcome &out = d.outcome;
        const Payment::OpenBill open = Payment::readOpenBill(db, request.bill, request.tableName, model);
        if (open.refusal) {
            out.refusal = open.refusal;
            return d;
        }
        // Read in the command, so that a customer removed meanwhile is never charged.
        const auto customer
            = db.rows(u"select 顾客编号, 顾客名, 类型, 联系电话 from 顾客信息 where 顾客编号 = ?"_s, {customerNo});
        if (customer.empty()) {
            out.refusal = customerGone();
            return d;
        }

        QString sets = u"客户编号 = ?, 结帐时间 = ?, 应付金额 = ?, 折后金额 = ?, 实付金额 = ?, 收银员 = ?, 折扣 = ?, "
                       "服务费 = ?, 占用时间 = ?, 是否挂帐 = ?"_s;
        // The charge as shown is taken from its text; when that text does not parse, the computed
        // figure is stored instead.
        const Money serviceCharge = Money::parse(f.serviceChargeText).value_or(f.serviceCharge);
        // The order of these values follows the placeholders in `sets`. 实付金额 is zero Money because
        // nothing is paid on credit.
        QVariantList values{customerNo,
                            request.time.toString(u"hh:mm:ss"_s),
                            f.fullPrice.toVariant(),
                            f.discounted.toVariant(),
                            Money().toVariant(),
                            cashier,
                            model.discountFactor(),
                            serviceCharge.toVariant(),
                            open.occupiedDays(now),
                            true};
        // The shift is checked inside the same transaction, and its placeholder is appended after
        // the other sets so the values stay in order.
        if (!request.shift.isEmpty()) {
            if (!Payment::shiftIsOpen(db, request.shift)) {
                out.refusal = Payment::shiftClosedMessage(u"挂帐"_s);
                return d;
            }
            sets += u", 当班编号 = ?"_s;
            values << request.shift;
        }
        // The bill's values come last because the where clause ends the statement.
        values << BillStore::billValues(request.bill);
        // Exactly one bill row must change and the table must be freed; either failure returns
        // before the commit, so nothing written so far is kept.
        if (db.write(u"update 消费单 set "_s + sets + u" where "_s + BillStore::billCondition(), values) != 1
            || !Payment::freeTable(db, request.tableName, billNo)) {
            out.refusal = BillStore::changedElsewhere(request.tableName);
            return d;
        }
        // After the bill and the table, whose guards tell a second workstation that the bill is gone;
        // the unique key on 消费单号 holds one debt per bill whatever else happens.
        db.write(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, ?, ?, ?)"_s,
                 {billNo, customerNo, today, f.total.toVariant()});
        // The sales are posted in the same transaction as the debt, with the model's money format.
        d.noWarehouse = Payment::postSales(db, ini, open.lines, area, cashier, today, model.moneyFormat());
        tx.commit();

        // The customer row read before the writes fills the outcome, each field trimmed.
        const QSqlRecord &c = customer.front();
        out.customerNo = c.value(0).toString().trimmed();
        out.customerName = c.value(1).toString().trimmed();
        out.customerType = c.value(2).toString().trimmed();
        out.customerPhone = c.value(3).toString().trimmed();
        return d;
    });
    // The settings file is no part of the transaction: written once the credit is.
    if (!done.outcome.refusal && done.noWarehouse)
        ini.WriteBool(Settings::Tavro::Section, Settings::Tavro::AutoDec, true);
    return done.outcome;
}

Query customers(const QString &memberNo)
{
    // Example: " 00002 " becomes "00002" and is bound as that single customer's number.
    const QString number = memberNo.trimmed();
    // A number no customer can have lists nobody, without sending it.
    if (!Members::isLookupKey(number))
        return {u"select * from 顾客信息 where 1 = 0"_s, {}};
    // A number that passed the check and is not empty lists that customer only; an empty one lists
    // everyone.
    if (!number.isEmpty())
        return {u"select * from 顾客信息 where 顾客编号 = ?"_s, {number}};
    return {u"select * from 顾客信息 order by 顾客编号 desc"_s, {}};
}

Query customersMatching(const QString &text)
{
    // Every one of the five columns gets its own copy of the pattern, since each condition has its
    // own placeholder.
    const QString pattern = SearchFilter::containsPattern(text);
    QStringList parts;
    QVariantList values;
    for (const QString &column : {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"联系电话"_s, u"类型"_s}) {
        parts << SearchFilter::likeCondition(column);
        values << pattern;
    }
    return {u"select * from 顾客信息 where "_s + parts.join(u" or "_s), values};
}

Prompter::Message question(const QString &customerName)
{
    return Prompter::Message::question(u"您确信是顾客"_s + customerName + u"要挂帐吗？"_s, u"提示"_s,
                                       Prompter::Yes | Prompter::No, Prompter::Yes);
}

Prompter::Message noCustomerMessage()
{
    return Prompter::Message::warning(u"您输入的会员编号有误，无法挂帐！"_s, u"提示"_s);
}

Prompter::Message addCustomerFirstMessage()
{
    return Prompter::Message::info(u"请您按下“添加顾客信息”，添加所要挂帐顾客的信息！"_s);
}

Prompter::Message nothingFoundMessage()
{
    return Prompter::Message::info(u"检索条件为空！"_s);
}

} // namespace Credit
