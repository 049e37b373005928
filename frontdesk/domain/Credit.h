#pragma once

#include "BillStore.h"
#include "CheckoutModel.h"
#include "Prompter.h"

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <optional>

class Database;
class TIniIo;

// Charging a bill to a customer's account instead of paying it: the debt recorded in 挂帐信息, the
// bill closed as on credit, the table freed, the live lines deleted and the sales posted, all in one
// transaction. No points, no stored value, no cash drawer: the settlement of the debt does those.
namespace Credit {

// Everything the checkout window holds when the cashier charges the bill.
struct Request {
    BillStore::BillRef bill;
    QString tableName;
    QString area; // 台位信息.位置
    QString cashier; // the operator's name
    QTime time; // the time of day now: the bill's 结帐时间
    QString shift; // TAVRO.BIANHAO while TAVRO.OPENSHIFT is set; empty: 当班编号 is not written
    QString customerNo; // the customer picked in the credit window
    CheckoutModel model; // the lines as listed and every figure as shown
};

// What the credit did, for the checkout window and its final receipt.
struct Outcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QString customerNo, customerName, customerType, customerPhone;
};

// Charges the bill: one command (re-run when it loses to another workstation). The bill must still be
// open on its table with exactly the lines the window listed, and the customer must still exist;
// otherwise a refusal, and nothing is written. TAVRO.AUTODEC is turned on after the commit when the
// area has no warehouse. Throws DbError; nothing is written then.
Outcome charge(Database &db, TIniIo &ini, const Request &request, const QDateTime &now);

// A statement of the credit window's customer list and its bound values.
struct Query {
    QString sql;
    QVariantList values;
};
// The member number given at checkout: that customer only; none: every customer, 顾客编号 descending.
Query customers(const QString &memberNo);
// The customers whose number, name, sex, phone or type contains the trimmed text, literally.
// Throws AppError for a text that cannot be searched for.
Query customersMatching(const QString &text);

// "您确信是顾客" + name + "要挂帐吗？", Yes and No.
Prompter::Message question(const QString &customerName);
// "您输入的会员编号有误，无法挂帐！": the list is empty when the window opens.
Prompter::Message noCustomerMessage();
// "请您按下“添加顾客信息”，添加所要挂帐顾客的信息！": the credit command on an empty list.
Prompter::Message addCustomerFirstMessage();
// "检索条件为空！", captioned "提示": the filter matches nobody.
Prompter::Message nothingFoundMessage();

} // namespace Credit
