/*
 * Builds the statements, prompts and guarded commands for reserving, seating, listing, cancelling
 * and expiring table reservations in 预定台位. Each command runs its reads and writes inside
 * runCommand and calls commit only at its end. Table state changes are updates that also name the
 * state they expect, so a row count other than 1 becomes a refusal. reserve moves a table from
 * Free to Reserved and adds a row, and seat moves it from Reserved to Occupied on a new bill.
 * cancel frees the table once no reservation of it stands, and markDue flags rows whose time plus
 * grace has passed for dueRows to list.
 */
#include "Reservations.h"

#include "Bast.h"
#include "Database.h"
#include "Members.h"
#include "SearchFilter.h"
#include "TableBoard.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace Reservations {

namespace {

// Both the stored 定用时间 text and the midnight check in reserveRefusal use this format, so timeOf
// reads back what reserve writes.
const QString TimeFormat = u"hh:mm:ss"_s;

} // namespace

// ---- Reserving ----------------------------------------------------------------------------------

std::pair<QString, QVariantList> customerQuery(const QString &filter)
{
    const QString text = filter.trimmed();
    // An empty filter binds no values and lists every customer.
    if (text.isEmpty())
        return {u"select * from 顾客信息 order by 顾客编号"_s, {}};
    const QString pattern = SearchFilter::containsPattern(text);
    QStringList parts;
    QVariantList values;
    // Each column gets its own condition and its own copy of the same pattern, appended in the
    // same order, so conditions and values stay aligned once joined with or.
    for (const QString &column : {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"联系电话"_s, u"类型"_s}) {
        parts << SearchFilter::likeCondition(column);
        values << pattern;
    }
    return {u"select * from 顾客信息 where ("_s + parts.join(u" or "_s) + u") order by 顾客编号"_s, values};
}

Prompter::Message noSearchResult()
{
    return Prompter::Message::info(u"检索结果为空"_s);
}

Prompter::Message noCustomers()
{
    return Prompter::Message::info(u"没有顾客信息，无法进行台位预定，您可以按下“添加顾客信息进行添加！”"_s);
}

Prompter::Message noTime()
{
    return Prompter::Message::info(u"请您填写，要定用的时间！"_s);
}

Prompter::Message reserveQuestion(const QString &customerName, const QString &tableName)
{
    return Prompter::Message::question(
        u"请确信要为顾客“"_s + customerName.trimmed() + u"”预定“"_s + tableName.trimmed() + u"”"_s, u"提示"_s);
}

Prompter::Message reservedMessage()
{
    return Prompter::Message::info(u"预定成功！"_s);
}

Prompter::Message customerGone(const QString &customerNo)
{
    return Prompter::Message::info(u"顾客“"_s + customerNo.trimmed()
                                   + u"”的信息已经不存在，请您刷新后重新选择顾客！"_s);
}

std::optional<Prompter::Message> reserveRefusal(bool haveCustomers, const QTime &time)
{
    if (!haveCustomers)
        return noCustomers();
    // Midnight counts as no time: a QTime of 00:00:00 is refused exactly like an invalid one, so
    // no reservation can be made for 00:00.
    if (!time.isValid() || time.toString(TimeFormat) == u"00:00:00"_s)
        return noTime();
    return std::nullopt;
}

ReserveOutcome reserve(Database &db, const Request &request)
{
    const QString name = request.tableName.trimmed();
    const QString customer = request.customerNo.trimmed();
    // Every refusal below returns before tx.commit; only the path that changed the table and
    // inserted the row commits.
    return runCommand(db, [&](Transaction &tx) {
        ReserveOutcome out;
        const auto table = TableBoard::tableByName(db, name);
        if (!table) {
            out.refusal = BillStore::tableGone(name);
            return out;
        }
        if ((out.refusal = BillStore::stateRefusal(BillStore::Action::Reserve, table->state, name)))
            return out;
        // The customer is checked inside the command, so one removed by another workstation after
        // the list was shown is refused rather than reserved for.
        if (db.scalar(u"select count(*) from 顾客信息 where 顾客编号 = ?"_s, {customer}).toInt() == 0) {
            out.refusal = customerGone(customer);
            return out;
        }
        // The update names 状态 = Free. If another workstation reserved or occupied the table after
        // the read above, no row changes and the count of 0 gives changedElsewhere.
        if (db.write(u"update 台位信息 set 状态 = ? where 名称 = ? and 状态 = ?"_s,
                     {TableBoard::Reserved, name, TableBoard::Free})
            != 1) {
            out.refusal = BillStore::changedElsewhere(name);
            return out;
        }
        // New rows start neither due nor cancelled, and the time is stored as hh:mm:ss text, e.g.
        // 18:30:00.
        db.write(u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
                 u"values (?, ?, ?, ?, ?, ?, ?)"_s,
                 {name, customer, request.takenOn, request.date, request.time.toString(TimeFormat), false, false});
        // The new row's ID is the largest ID of this table, read in the same command right after
        // the insert.
        out.id = db.scalar(u"select max(ID) from 预定台位 where 台位编号 = ?"_s, {name}).toLongLong();
        tx.commit();
        return out;
    });
}

// ---- Seating ------------------------------------------------------------------------------------

Prompter::Message noReservations()
{
    return Prompter::Message::info(u"现在没有台位被预定！"_s);
}

bool anyActive(Database &db)
{
    // Due rows that are not cancelled still count, so they can still be seated.
    return db.scalar(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {false}).toInt() > 0;
}

std::pair<QString, QVariantList> seatingQuery(const std::optional<QString> &customerNo)
{
    QString sql = u"select r.*, c.顾客名, c.联系电话 from 预定台位 r, 顾客信息 c "
                  u"where r.顾客编号 = c.顾客编号 and r.是否撤消 = ?"_s;
    QVariantList values{false};
    // The customer filter adds a second bound value after the false for 是否撤消.
    if (customerNo) {
        sql += u" and r.顾客编号 = ?"_s;
        values << customerNo->trimmed();
    }
    return {sql + u" order by r.定用时间 desc, r.ID"_s, values};
}

Prompter::Message unknownCustomer()
{
    return Prompter::Message::info(u"您输入的顾客编号有误，请您重新输入！"_s);
}

Prompter::Message customerWithout(const QString &customerNo)
{
    return Prompter::Message::info(u"顾客编号为"_s + customerNo + u"的顾客没有预定台位！"_s);
}

Prompter::Message seatedMessage()
{
    return Prompter::Message::info(u"成功入座！请您为此台位开单！"_s);
}

Prompter::Message reservationGone(const QString &tableName)
{
    return Prompter::Message::info(u"台位“"_s + tableName.trimmed()
                                   + u"”的这个预定刚被其他工作站撤消或入座，请您刷新后重新选择！"_s);
}

Lookup lookUpCustomer(Database &db, const QString &customerNo)
{
    const QString number = customerNo.trimmed();
    // A text that Members::isLookupKey rejects is reported as unknown without any query; a valid
    // key with no customer row gets the same answer.
    if (!Members::isLookupKey(number)
        || db.scalar(u"select count(*) from 顾客信息 where 顾客编号 = ?"_s, {number}).toInt() == 0)
        return Lookup::UnknownCustomer;
    // Reached only for an existing customer, so NoReservation means none of their rows is left
    // uncancelled.
    if (db.scalar(u"select count(*) from 预定台位 where 顾客编号 = ? and 是否撤消 = ?"_s, {number, false}).toInt() == 0)
        return Lookup::NoReservation;
    return Lookup::Found;
}

SeatOutcome seat(Database &db, TBast &bast, qint64 id, const QString &tableShown)
{
    return runCommand(db, [&](Transaction &tx) {
        SeatOutcome out;
        // The row is read by ID inside the command. A missing or cancelled row means another
        // workstation acted first, and tableShown names the table since the row gives no name.
        const auto rows = db.rows(u"select 台位编号, 顾客编号, 是否撤消 from 预定台位 where ID = ?"_s, {id});
        if (rows.empty() || rows.front().value(u"是否撤消"_s).toBool()) {
            out.refusal = reservationGone(tableShown);
            return out;
        }
        const QString name = rows.front().value(u"台位编号"_s).toString().trimmed();
        const QString customer = rows.front().value(u"顾客编号"_s).toString();
        const auto table = TableBoard::tableByName(db, name);
        if (!table) {
            out.refusal = BillStore::tableGone(name);
            return out;
        }
        // Only a table still Reserved may be seated; any other state means it changed after the
        // reservation was made.
        if (table->state.trimmed() != TableBoard::Reserved) {
            out.refusal = BillStore::changedElsewhere(name);
            return out;
        }
        // Every reservation of this customer on this table is met by this seating, due or not.
        db.write(u"delete from 预定台位 where 台位编号 = ? and 顾客编号 = ? and 是否撤消 = ?"_s,
                 {name, customer, false});
        // The bill header is inserted before the state update because that update stores the
        // bill's number in 单号.
        const BillStore::BillRef bill = BillStore::insertBillHeader(db, bast);
        // Guarded by 状态 = Reserved like the check above, so a change between that read and this
        // write still yields changedElsewhere.
        if (db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ?"_s,
                     {TableBoard::Occupied, bill.number, name, TableBoard::Reserved})
            != 1) {
            out.refusal = BillStore::changedElsewhere(name);
            return out;
        }
        tx.commit();
        out.tableName = name;
        out.area = table->area;
        out.bill = bill;
        return out;
    });
}

// ---- Reservation list and reminder --------------------------------------------------------------

QString listStatement()
{
    // Lists every row, cancelled and due ones included: days ascending, and within a day the
    // latest time first.
    return u"select * from 预定台位 order by 定用日期, 定用时间 desc, ID"_s;
}

Prompter::Message emptyList()
{
    return Prompter::Message::warning(u"数据为空，没有可以执行操作的数据！"_s, u"提示"_s);
}

Prompter::Message cancelQuestion(const QString &tableName)
{
    return Prompter::Message::question(u"您确信要撤消"_s + tableName.trimmed() + u"的预定？"_s, u"提示"_s);
}

Prompter::Message deleteQuestion(const QString &tableName)
{
    return Prompter::Message::question(u"您确信要删除"_s + tableName.trimmed() + u"的预定信息？"_s, u"提示"_s);
}

Prompter::Message notCancelled(const QString &tableName)
{
    return Prompter::Message::warning(tableName.trimmed() + u"的预定状态尚未撤消，无法删除！"_s, u"提示"_s);
}

CancelOutcome cancel(Database &db, qint64 id)
{
    return runCommand(db, [&](Transaction &tx) {
        CancelOutcome out;
        // Only a row still not cancelled is read; a missing or cancelled one returns the default
        // outcome with cancelled false.
        const auto rows = db.rows(u"select 台位编号 from 预定台位 where ID = ? and 是否撤消 = ?"_s, {id, false});
        if (rows.empty())
            return out;
        out.tableName = rows.front().value(u"台位编号"_s).toString().trimmed();
        // Repeating the not-cancelled condition lets only one of two workstations cancelling the
        // same row see a count of 1.
        if (db.write(u"update 预定台位 set 是否撤消 = ? where ID = ? and 是否撤消 = ?"_s, {true, id, false}) != 1)
            return out;
        out.cancelled = true;
        // Another reservation of the table keeps it reserved.
        const int standing
            = db.scalar(u"select count(*) from 预定台位 where 台位编号 = ? and 是否撤消 = ?"_s, {out.tableName, false})
                  .toInt();
        // Example: cancelling one of two standing reservations leaves standing at 1 and the table
        // stays Reserved; cancelling the second gives 0 and frees it. The update also requires
        // Reserved, so an occupied table is left alone and tableFreed stays false.
        if (standing == 0)
            out.tableFreed = db.write(u"update 台位信息 set 状态 = ? where 名称 = ? and 状态 = ?"_s,
                                      {TableBoard::Free, out.tableName, TableBoard::Reserved})
                > 0;
        tx.commit();
        return out;
    });
}

std::optional<Prompter::Message> remove(Database &db, qint64 id, const QString &tableName)
{
    return runCommand(db, [&](Transaction &tx) -> std::optional<Prompter::Message> {
        // An invalid scalar means no row has this ID, which is treated as already deleted rather
        // than refused.
        const QVariant cancelled = db.scalar(u"select 是否撤消 from 预定台位 where ID = ?"_s, {id});
        if (!cancelled.isValid())
            return std::nullopt;
        if (!cancelled.toBool())
            return notCancelled(tableName);
        db.write(u"delete from 预定台位 where ID = ? and 是否撤消 = ?"_s, {id, true});
        tx.commit();
        return std::nullopt;
    });
}

// ---- Due test -----------------------------------------------------------------------------------

int graceMinutes(int graceIndex)
{
    static constexpr int minutes[] = {0, 5, 10, 15, 20, 30};
    // Indexes 0 to 5 map in order, e.g. 3 gives 15 minutes; -1 or 6 give 0.
    return graceIndex >= 0 && graceIndex < 6 ? minutes[graceIndex] : 0;
}

bool isDue(const QDate &date, const QTime &time, int graceIndex, const QDateTime &now)
{
    if (!date.isValid())
        return false;
    // A missing time counts as midnight of the day, so such a row is due from the start of its day
    // plus the grace.
    const QDateTime at(date, time.isValid() ? time : QTime(0, 0));
    // Example: 18:00 with index 2 adds 600 seconds, so the row is due from 18:10:00 on, that
    // instant included.
    return at.addSecs(qint64(graceMinutes(graceIndex)) * 60) <= now;
}

QTime timeOf(const QVariant &stored)
{
    // Null and invalid values give an invalid QTime, which callers treat as no time.
    if (stored.isNull() || !stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QTime)
        return stored.toTime();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().time();
    // Stored text is tried as hh:mm:ss first, then as ISO, which also reads a value such as 18:30
    // without seconds.
    const QString text = stored.toString().trimmed();
    QTime t = QTime::fromString(text, TimeFormat);
    if (!t.isValid())
        t = QTime::fromString(text, Qt::ISODate);
    return t;
}

int markDue(Database &db, const QDateTime &now, int graceIndex)
{
    // Only the rows not yet due nor cancelled and reserved for today or earlier: the old rows of a
    // year of reservations are never read again.
    const auto candidates = db.rows(u"select ID, 定用日期, 定用时间 from 预定台位 "
                                    u"where 是否过期 = ? and 是否撤消 = ? and 定用日期 <= ?"_s,
                                    {false, false, now.date()});
    // The grace only moves a time later, so a row dated after today cannot be due now and the date
    // filter loses nothing. The candidates are tested here, outside the command.
    std::vector<qint64> due;
    for (const QSqlRecord &r : candidates)
        if (isDue(r.value(u"定用日期"_s).toDate(), timeOf(r.value(u"定用时间"_s)), graceIndex, now))
            due.push_back(r.value(u"ID"_s).toLongLong());
    if (due.empty())
        return 0;
    return runCommand(db, [&](Transaction &tx) {
        int marked = 0;
        // Each update re-checks not due and not cancelled, so a row marked or cancelled elsewhere
        // after the read adds 0 to the count.
        for (const qint64 id : due)
            marked += db.write(u"update 预定台位 set 是否过期 = ? where ID = ? and 是否过期 = ? and 是否撤消 = ?"_s,
                               {true, id, false, false});
        tx.commit();
        return marked;
    });
}

std::vector<DueRow> dueRows(Database &db)
{
    std::vector<DueRow> out;
    // The left join keeps rows whose customer was removed; their null 联系电话 and 顾客名 become empty
    // strings.
    const auto rows = db.rows(u"select r.ID, r.台位编号, r.定用日期, r.定用时间, r.顾客编号, c.联系电话, c.顾客名 "
                              u"from 预定台位 r left join 顾客信息 c on c.顾客编号 = r.顾客编号 "
                              u"where r.是否过期 = ? and r.是否撤消 = ? order by r.定用日期, r.定用时间, r.ID"_s,
                              {true, false});
    for (const QSqlRecord &r : rows) {
        DueRow d;
        d.id = r.value(u"ID"_s).toLongLong();
        d.tableName = r.value(u"台位编号"_s).toString().trimmed();
        d.date = r.value(u"定用日期"_s).toDate();
        const QTime t = timeOf(r.value(u"定用时间"_s));
        // A time that timeOf cannot read is shown as the stored text itself.
        d.time = t.isValid() ? t.toString(TimeFormat) : r.value(u"定用时间"_s).toString();
        d.customerNo = r.value(u"顾客编号"_s).toString().trimmed();
        d.phone = r.value(u"联系电话"_s).toString().trimmed();
        d.customerName = r.value(u"顾客名"_s).toString().trimmed();
        out.push_back(std::move(d));
    }
    return out;
}

Prompter::Message chooseTables()
{
    return Prompter::Message::info(u"请您选择要撤消预定的台位！"_s);
}

Prompter::Message allCancelled()
{
    return Prompter::Message::info(u"预定过期的台位已经全部撤消！"_s);
}

Prompter::Message leaveQuestion()
{
    return Prompter::Message::question(u"尚有预定到期的台位没有撤消预定，您取信要退出吗？"_s, u"提示"_s);
}

} // namespace Reservations
