#pragma once

#include "BillStore.h"
#include "Prompter.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <optional>
#include <vector>

class Database;
class TBast;

// Reservations of tables (预定台位): reserving a free table, seating a reservation on a new bill,
// the reservation list's cancel and delete, and the due test of the main window's clock with the
// reminder's cancel. Every command is one transaction guarded by the state it changes.
namespace Reservations {

// ---- Reserving ----------------------------------------------------------------------------------

// "select * from 顾客信息" filtered by `filter` (trimmed; empty: every customer) on 顾客编号, 顾客名,
// 性别, 联系电话 and 类型 (contains, literally); the statement and its values. Throws AppError for a
// text that cannot be searched for.
std::pair<QString, QVariantList> customerQuery(const QString &filter);

Prompter::Message noSearchResult(); // "检索结果为空"
Prompter::Message noCustomers(); // the customer list is empty
Prompter::Message noTime(); // the time of day is 00:00:00
Prompter::Message reserveQuestion(const QString &customerName, const QString &tableName);
Prompter::Message reservedMessage(); // "预定成功！"
// Shown when the chosen customer was removed by another workstation.
Prompter::Message customerGone(const QString &customerNo);

// What must be right before the question is asked; nullopt when the reservation may be asked for.
std::optional<Prompter::Message> reserveRefusal(bool haveCustomers, const QTime &time);

struct Request {
    QString tableName;
    QString customerNo;
    QDate takenOn; // today
    QDate date; // the day reserved for
    QTime time; // the time of day reserved for
};

struct ReserveOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    qint64 id = 0; // the new reservation
};

// Makes the table "预定" while it is still "空闲" and stores the reservation, in one command: a
// table is never reserved without its reservation row. Throws DbError; nothing stays written then.
ReserveOutcome reserve(Database &db, const Request &request);

// ---- Seating ------------------------------------------------------------------------------------

Prompter::Message noReservations(); // "现在没有台位被预定！"
// Whether any reservation is not cancelled (F9 opens the seating window only then).
bool anyActive(Database &db);

// The reservations not cancelled with their customers' 顾客名 and 联系电话, latest time first;
// `customerNo` set: only that customer's.
std::pair<QString, QVariantList> seatingQuery(const std::optional<QString> &customerNo = std::nullopt);

Prompter::Message unknownCustomer(); // "您输入的顾客编号有误，请您重新输入！"
Prompter::Message customerWithout(const QString &customerNo); // the customer has no reservation
Prompter::Message seatedMessage(); // "成功入座！请您为此台位开单！"
// Shown when the reservation was cancelled or seated by another workstation meanwhile.
Prompter::Message reservationGone(const QString &tableName);

enum class Lookup { Found, UnknownCustomer, NoReservation };
// The search of the seating window: does the customer exist, and hold a reservation not cancelled?
Lookup lookUpCustomer(Database &db, const QString &customerNo);

struct SeatOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QString tableName;
    QString area; // 台位信息.位置
    BillStore::BillRef bill; // the new bill
};

// Seats reservation `id`: deletes the customer's reservations of that table not cancelled, opens
// a new bill as F3 does and makes the table "占用" with it, only while the table is still "预定" and
// the reservation still stands. `tableShown` names the table in a refusal when the row is gone.
// Throws DbError; nothing stays written then.
SeatOutcome seat(Database &db, TBast &bast, qint64 id, const QString &tableShown);

// ---- Reservation list and reminder --------------------------------------------------------------

// "select * from 预定台位 order by 定用日期, 定用时间 desc"
QString listStatement();

Prompter::Message emptyList(); // "数据为空，没有可以执行操作的数据！"
Prompter::Message cancelQuestion(const QString &tableName);
Prompter::Message deleteQuestion(const QString &tableName);
Prompter::Message notCancelled(const QString &tableName);

struct CancelOutcome {
    bool cancelled = false; // this call cancelled the row (false: it was cancelled or gone already)
    bool tableFreed = false; // the table went back to "空闲"
    QString tableName;
};

// Cancels reservation `id` alone. The table goes back to "空闲" when it is "预定" and no other
// reservation of it stands; a row already cancelled (or gone) changes nothing, so a table reserved
// again is never freed by it. Throws DbError.
CancelOutcome cancel(Database &db, qint64 id);

// Deletes reservation `id` when it is cancelled; the refusal otherwise (nothing deleted). A row
// already gone is no refusal. Throws DbError.
std::optional<Prompter::Message> remove(Database &db, qint64 id, const QString &tableName);

// ---- Due test -----------------------------------------------------------------------------------

// Minutes added to the reserved time by PREARRANGE.TIME 0 to 5; any other index adds none.
int graceMinutes(int graceIndex);
// Whether a reservation for `date` at `time` is due at `now` with the grace of `graceIndex`: the
// reserved day and time plus the grace are not later than now.
bool isDue(const QDate &date, const QTime &time, int graceIndex, const QDateTime &now);

// Marks the reservations due at `now` that are neither due yet nor cancelled, each only while still
// unmarked; returns how many this call marked (another workstation may have marked some first).
// Reads only the rows not yet due, up to today's date. Throws DbError.
int markDue(Database &db, const QDateTime &now, int graceIndex);

struct DueRow {
    qint64 id = 0;
    QString tableName;
    QDate date;
    QString time; // hh:mm:ss
    QString customerNo;
    QString phone;
    QString customerName;
};
// The due reservations not cancelled, with their customers (a removed customer leaves the row
// listed with empty details), by day and time.
std::vector<DueRow> dueRows(Database &db);

Prompter::Message chooseTables(); // "请您选择要撤消预定的台位！"
Prompter::Message allCancelled(); // "预定过期的台位已经全部撤消！"
Prompter::Message leaveQuestion(); // rows are still listed

// A stored time of day ("hh:mm:ss", or a time value); an invalid QTime when it is none.
QTime timeOf(const QVariant &stored);

} // namespace Reservations
