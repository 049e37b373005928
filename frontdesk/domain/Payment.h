#pragma once

#include "BillStore.h"
#include "CheckoutModel.h"
#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

class Database;
class TIniIo;

// Paying one bill at the checkout window: the checks, then the bill closed, the table freed, the
// live lines deleted, stored value, points, stock and the sales postings, all in one transaction.
// What the payment shows, prints or sends (drawer, receipt, peers) happens after it, by the caller.
namespace Payment {

enum class Kind { Cash, BankCard, Cheque, StoredValue }; // 现金, 刷卡, 支票, 卡内扣除

// The member panel of the checkout window after a look-up.
struct MemberPanel {
    QString number; // the member-number box as typed; trimmed by the command
    QString name; // 顾客名
    QString type; // 类型
    QString referrerNumber, referrerName, referrerType;
    double referrerPoints = 0; // the referrer's points box, editable by the cashier
};

// Everything the checkout window holds when the cashier pays.
struct Request {
    BillStore::BillRef bill;
    QString tableName;
    QString area; // 台位信息.位置
    QString cashier; // the operator's name
    QTime time; // "当前时间：" as shown: the bill's 结帐时间
    QString shift; // TAVRO.BIANHAO while TAVRO.OPENSHIFT is set; empty: 当班编号 is not written
    Kind kind = Kind::Cash;
    MemberPanel member;
    CheckoutModel model; // the lines as listed and every figure as shown
};

enum class Field { None, MemberNumber, Paid, RoundingOff, Rate };
using Refusal = FieldRefusal<Field>;

// One line sold, as stored: what the postings read.
struct SoldLine {
    QString dishNo; // 消费菜品.菜品编号
    QString name; // 菜品.菜品全名; empty when the dish has left the menu
    QString unit; // 菜品.单位
    double quantity = 0; // 消费菜品.数量, as stored (never the display-rounded figure)
};

// The bill a checkout is about to close, as the command finds it.
struct OpenBill {
    std::optional<Prompter::Message> refusal; // set when the bill may not be closed
    std::vector<SoldLine> lines; // as stored, for the postings
    QDate businessDate; // 营业日期
    QString orderTime; // 点菜时间
    // 占用时间: days, with fraction, from the business day and ordering time until `now`.
    double occupiedDays(const QDateTime &now) const;
};

// Inside a command that closes a bill (payment or credit): the table is still "占用" with this bill
// (number and mark) and the bill's stored lines are exactly those `listed` holds; otherwise the
// refusal asks the cashier to reopen the checkout. Reads only. Throws DbError. The payment checks
// the same in the condition of its write, and reads this only to tell which refusal comes first.
OpenBill readOpenBill(Database &db, const BillStore::BillRef &bill, const QString &tableName,
                      const CheckoutModel &listed);

// Inside the same command, once the bill row is written: frees the table, only while it still holds
// the bill, and deletes the bill's live lines. False, with nothing written, when the table changed.
bool freeTable(Database &db, const QString &tableName, const QString &billNo);

// What a payment did, for the window and the final receipt.
struct Outcome {
    std::optional<Refusal> refusal; // set when nothing was written
    // The member the receipt names (found by the member number); empty when none.
    QString memberNumber, memberName, memberType;
    std::optional<Money> balance; // stored value left, after a payment from it
    bool openDrawer = false; // POS.CASHBOX: the caller opens the drawer after the payment
};

// The checks of the figures that every way of closing a bill (payment or credit) makes: a rate that
// may be charged, a rounding-off from 0 up to what is due, a voucher not below 0, a bill within what
// Money holds.
std::optional<Refusal> checkFigures(const CheckoutModel &model);

// The checks of the figures, the paid box, the payment kind and the rounding-off limit that need no
// database, in the order the cashier meets them; nullopt when the payment may go ahead.
std::optional<Refusal> check(const TIniIo &ini, const Request &request);

// TAVRO.BLOTOUT as an amount; a missing, unreadable or out-of-range value (beyond Money's limit)
// reads as 0, so that a bill without rounding-off still pays.
Money roundingOffLimit(const TIniIo &ini);

// Inside a command that stamps `shift` on a bill: whether that shift is still open (not handed
// over). Reading the row in the command's own transaction is what makes a concurrent handover of it
// conflict (SERIALIZABLE on PostgreSQL, one writer at a time on SQLite).
bool shiftIsOpen(Database &db, const QString &shift);
// "本班已经交班，请您重新登录后再" + what + "！": the shift the window stamps was handed over meanwhile.
Prompter::Message shiftClosedMessage(const QString &what);

// Pays: the checks, then one command (re-run when it loses to another workstation). The bill must
// still be open on its table with exactly the lines the window listed; otherwise a refusal asks the
// cashier to reopen the checkout, and nothing is written. Throws DbError; nothing is written then.
Outcome pay(Database &db, TIniIo &ini, const Request &request, const QDateTime &now);

// The postings shared by payment and credit, for the lines of one bill: the dish-sales ranking,
// the stock deduction by the area's warehouses and the stock consumed. Runs inside the caller's
// transaction; `moneyFormat` rounds the cost price of a new 前台销售 row. Returns true when the area
// has no warehouse assigned, so that the caller turns TAVRO.AUTODEC on after committing.
bool postSales(Database &db, const TIniIo &ini, const std::vector<SoldLine> &lines, const QString &area,
               const QString &cashier, const QDate &today, const QString &moneyFormat);

// "操作完成！若打印小票，请按“打印小票”！否则按“退出”！", captioned "提示".
Prompter::Message doneMessage();

} // namespace Payment
