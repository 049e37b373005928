#pragma once

#include "Money.h"
#include "Prompter.h"

#include <QString>
#include <QVariantList>

#include <optional>

class Database;
class TBast;

// The writes of the board's actions on bills and the bill records' line helpers. Every command runs
// in one transaction; a write that depends on a table's state checks that state in its own statement.
namespace BillStore {

enum class Action {
    Open, // F3
    AddReturn, // F4
    Checkout, // F5
    CancelBill, // F11
    Change, // F6
    Reserve, // F8
    CancelReservation, // F10
};

// The refusal of `action` on a table in `state`, or nullopt when the action may go ahead.
std::optional<Prompter::Message> stateRefusal(Action action, const QString &state, const QString &tableName);

// Shown when another workstation changed the table between the read and the write.
Prompter::Message changedElsewhere(const QString &tableName);
// Shown when the table is no longer in 台位信息.
Prompter::Message tableGone(const QString &tableName);

// One bill's life: its number and the mark it got when the table was opened. The number alone may
// name the next guests' bill after a cancellation. Bills opened by older versions have no mark; a
// reference made from a number alone names only such a bill.
struct BillRef {
    BillRef(QString numberValue = QString(), QString tokenValue = QString())
        : number(std::move(numberValue)), token(std::move(tokenValue))
    {
    }
    QString number;
    QString token;
};

// The mark of the bill with this number now, or nullopt when there is none.
std::optional<QString> billToken(Database &db, const QString &billNo);
// "单号 = ? and coalesce(开单标识, '') = ?" of 消费单 (with the table alias `alias`), and its values.
QString billCondition(const QString &alias = QString());
QVariantList billValues(const BillRef &bill);

struct OpenOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QString billNo; // the new bill's number
    QString token; // the new bill's mark
    QString area; // 台位信息.位置 of the table
    BillRef bill() const { return {billNo, token}; }
};

// F3: takes the next bill number, inserts the bill header with the number alone and sets the table
// "占用" with that number, only while it is still "空闲". A number taken by another workstation in
// the meantime makes the insert retry with the next one. Throws DbError; nothing stays written then.
OpenOutcome openBill(Database &db, TBast &bast, const QString &tableName);

// Inside the caller's transaction: inserts the header of a new bill holding its number and mark
// alone, under the next number; a number taken by another workstation in the meantime makes the
// insert retry with the next one. Throws DbError.
BillRef insertBillHeader(Database &db, TBast &bast);

// The number after `billNo` on the same day: the counter after the eighth character counts up.
QString nextBillNo(const QString &billNo);

// "您确实要退掉为“…”台位所开的单吗？" with Yes and No; Enter answers No, since Yes deletes the bill.
Prompter::Message cancelQuestion(const QString &tableName);

struct CancelOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QString billNo; // the cancelled bill
    Prompter::Message done; // the success box
};

// F11: deletes the bill's header, live and kept lines, returned dishes and scratch rows and frees the
// table, only while the table is still "占用" with that bill. `billSeen` is the bill the caller showed
// before asking (nullopt: whatever bill the table holds). Throws DbError.
CancelOutcome cancelBill(Database &db, const QString &tableName, const std::optional<BillRef> &billSeen = std::nullopt);

// "您确信要撤消对…的预定吗？" with Yes and No; Enter answers No.
Prompter::Message cancelReservationQuestion(const QString &tableName);

struct ReservationOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    Prompter::Message done; // the success box
};

// F10: frees a reserved table and marks every reservation of it, whatever its date, cancelled and
// expired, only while the table is still "预定". One transaction. Throws DbError.
ReservationOutcome cancelReservation(Database &db, const QString &tableName);

} // namespace BillStore
