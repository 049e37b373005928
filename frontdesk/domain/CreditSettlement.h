#pragma once

#include "Money.h"
#include "PointsRule.h"
#include "Prompter.h"

#include <QString>
#include <QTime>

#include <optional>

class Database;

// The bills on credit that are still owed, and their settlement: the amount recorded as paid on the
// bill, the customer's points awarded and the credit row removed, as one command.
namespace CreditSettlement {

// The listed credits as one row source with the columns 顾客名, 联系电话, 电子邮箱, 单号, 收银员,
// 挂帐日期, 挂帐金额, 类型, 工作单位, 顾客编号 (the credit's customer) and ID (the credit row's).
// A credit whose customer is no longer found still lists, with the customer's columns empty.
QString source();
// The order of the list and of a search: the order in which the credits were recorded.
inline const QString Order = QStringLiteral("ID");
// Every credit, in that order.
QString listStatement();

// The total owed over the rows of a list, as "挂帐总金额：" shows it ("00.0").
QString totalText(const Money &total);

struct Request {
    qint64 creditId = 0; // 挂帐信息.ID of the listed row
    QTime time; // the window's clock: the bill's 结帐时间
    PointsRule rule; // GRADE.BRIM, GRADE.STANDARD
};

struct Outcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QString billNo;
    int points = 0; // awarded to the credit's customer; 0 when the rule is off or the customer is gone
};

// Settles the credit: the bill gets 实付金额 = the amount owed, 结帐时间 and 是否挂帐 off; the customer
// of the credit gets the points of the amount (when still there); the credit row goes. One command,
// re-run when it loses to another workstation; a credit that is no longer owed (settled elsewhere)
// is refused and nothing is written. Throws DbError; nothing is written then.
Outcome settle(Database &db, const Request &request);

// "挂帐记录为空，无须结算！": settling with nothing listed.
Prompter::Message emptyListMessage();
// "挂帐记录为零！": "全部" found no credit.
Prompter::Message noCreditsMessage();
// "您确信要与<name>结算吗？"
Prompter::Message question(const QString &customerName);
// "操作完成！"
Prompter::Message doneMessage();
// The credit was settled or removed by another workstation since the list was read.
Prompter::Message settledElsewhere(const QString &billNo);

} // namespace CreditSettlement
