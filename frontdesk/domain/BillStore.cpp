/*
 * Opens, cancels and unreserves restaurant tables together with their bill headers, each inside
 * runCommand with a transaction. Every command rereads the table row and checks its state with
 * stateRefusal. It then writes with an update whose where clause repeats the state, and the bill
 * number, it expects. If another workstation changed the row meanwhile, the update touches no row
 * and the command returns changedElsewhere before commit. A bill header gets a day-prefixed number
 * moved past numbers named by returned dishes and past numbers taken concurrently. It also gets a
 * random token that tells apart bills sharing a reused number.
 */
#include "BillStore.h"

#include "Bast.h"
#include "BillRecords.h"
#include "Database.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QRegularExpression>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace BillStore {

namespace {

// Bill numbers taken by other workstations at the same moment; past this many, something else is wrong.
constexpr int NumberAttempts = 50;

// The state is trimmed. The bill number is kept exactly as stored so a guarded update can match it
// byte for byte.
struct TableRow {
    QString state;
    QString billNo; // as stored, for the guard
    QString area;
};

// Returns none when no table has that name.
std::optional<TableRow> readTable(Database &db, const QString &name)
{
    const auto rows = db.rows(u"select 状态, 单号, 位置 from 台位信息 where 名称 = ?"_s, {name});
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    return TableRow{r.value(u"状态"_s).toString().trimmed(), r.value(u"单号"_s).toString(),
                    r.value(u"位置"_s).toString()};
}

// A counter's digits compared by value: longer is larger, then as text.
bool counterBelow(const QString &a, const QString &b)
{
    // Strips leading zeros but always keeps one digit, so "0042" and "42" both compare as "42" and
    // "0000" as "0". Example: "00100" against "99" is 3 digits against 2, so it is not below.
    const auto stripped = [](const QString &s) {
        qsizetype i = 0;
        while (i + 1 < s.size() && s[i] == u'0')
            ++i;
        return s.mid(i);
    };
    const QString x = stripped(a), y = stripped(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// A deleted bill's returned dishes keep its number: the day's next bill goes past every number that
// 退菜记录 names, or its receipt would print the old bill's returns.
QString pastReturnedNumbers(Database &db, const QString &candidate)
{
    // The first 8 characters are the bill's day. A candidate without 8 leading digits is returned
    // unchanged.
    const QString day = candidate.left(8);
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (day.size() != 8 || !digits.match(day).hasMatch())
        return candidate;
    // The upper bound is the day plus one, so day 12345678 gives 12345679, and every number
    // beginning 12345678 sorts inside [day, nextDay).
    const QString nextDay = QString::number(day.toLongLong() + 1).rightJustified(8, u'0');
    // A range on the indexed column: only the day's returns are read.
    const QVariant last = db.scalar(
        u"select 所属单号 from 退菜记录 where 所属单号 >= ? and 所属单号 < ? "
        "order by length(ltrim(substr(所属单号, 9), '0')) desc, ltrim(substr(所属单号, 9), '0') desc limit 1"_s,
        {day, nextDay});
    if (!last.isValid())
        return candidate;
    // The query's ordering makes this the highest counter among the day's returns. It is compared
    // to the candidate's counter below.
    const QString returned = last.toString().trimmed();
    const QString counter = returned.mid(8);
    // An equal counter is not below, so the candidate also moves on. Example: returned 0012
    // against candidate 0009 or 0012 gives the number after 0012.
    if (!digits.match(counter).hasMatch() || counterBelow(counter, candidate.mid(8)))
        return candidate;
    return nextBillNo(returned);
}

} // namespace

// Sets which state each action accepts. Open and Reserve need Free. AddReturn, Checkout and
// CancelBill need Occupied. Change takes Occupied or Reserved. CancelReservation needs Reserved.
// Where the wording branches, any state other than Reserved, including an unknown one, gets the
// non-reserved text.
std::optional<Prompter::Message> stateRefusal(Action action, const QString &rawState, const QString &tableName)
{
    const QString state = rawState.trimmed();
    const bool isFree = state == TableBoard::Free;
    const bool isOccupied = state == TableBoard::Occupied;
    const bool isReserved = state == TableBoard::Reserved;
    switch (action) {
    case Action::Open:
        if (isFree)
            return std::nullopt;
        return Prompter::Message::info(isReserved ? u"此台位已经被预定，请您选择其他台位！"_s
                                                  : u"此台位已经被占用，请您选择其他台位！"_s);
    case Action::AddReturn:
    case Action::Checkout:
    case Action::CancelBill:
        if (isOccupied)
            return std::nullopt;
        return Prompter::Message::info(isReserved ? u"此台位处于预定状态，尚未开单，请您选择开单台位！"_s
                                                  : u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s);
    case Action::Change:
        if (isOccupied || isReserved)
            return std::nullopt;
        return Prompter::Message::info(u"此台位处于空闲中，请您选择要换台的台位！"_s);
    case Action::Reserve:
        if (isFree)
            return std::nullopt;
        return Prompter::Message::info(isReserved ? u"此台位已经被预定，请您选择别的台位预定！"_s
                                                  : u"此台位已经被占用，请您选择别的台位预定！"_s);
    case Action::CancelReservation:
        if (isReserved)
            return std::nullopt;
        return Prompter::Message::info(tableName + u"没有被预定，不能执行此项操作！"_s);
    }
    // Reached only for an Action value outside the listed cases.
    return std::nullopt;
}

Prompter::Message changedElsewhere(const QString &tableName)
{
    return Prompter::Message::info(u"台位“"_s + tableName + u"”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s);
}

Prompter::Message tableGone(const QString &tableName)
{
    return Prompter::Message::info(u"台位“"_s + tableName + u"”已经不存在，请您刷新后重新选择台位！"_s);
}

QString nextBillNo(const QString &billNo)
{
    // Only the counter counts up: "…9999" becomes "…10000" on the same day, never the next date.
    return billNo.left(8) + paddedNext(billNo.mid(8), 4);
}

// Returns none when no header has that number. The number is trimmed before lookup.
std::optional<QString> billToken(Database &db, const QString &billNo)
{
    const auto rows = db.rows(u"select 开单标识 from 消费单 where 单号 = ?"_s, {billNo.trimmed()});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(u"开单标识"_s).toString();
}

// Matches a bill by number and token together, treating a null token as empty. Alias "b" gives
// "b.单号 = ? and coalesce(b.开单标识, '') = ?". Bind billValues in that order.
QString billCondition(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    return a + u"单号 = ? and coalesce("_s + a + u"开单标识, '') = ?"_s;
}

QVariantList billValues(const BillRef &bill)
{
    // A null text would travel as NULL and match nothing.
    return {bill.number.trimmed(), bill.token.isNull() ? QString(u""_s) : bill.token};
}

// Takes the next serial number and moves it past returned-dish numbers. On a unique-key clash it
// tries the following number, up to NumberAttempts tries in all. Any other database error is
// rethrown at once. The token stays the same across attempts.
BillRef insertBillHeader(Database &db, TBast &bast)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString number = pastReturnedNumbers(db, bast.NextSerialNo(u"消费单"_s, u"单号"_s, 4));
    for (int attempt = 1;; ++attempt) {
        try {
            // A savepoint, so that a taken number leaves the transaction usable on PostgreSQL.
            Transaction insert(db);
            db.write(u"insert into 消费单 (单号, 开单标识) values (?, ?)"_s, {number, token});
            insert.commit();
            return {number, token};
        } catch (const DbError &e) {
            if (!isUniqueViolation(e) || attempt >= NumberAttempts)
                throw;
            number = nextBillNo(number);
        }
    }
}

// A missing table or a non-free state returns before any header is inserted. On success the table
// is occupied with the new number and the caller gets number and token.
OpenOutcome openBill(Database &db, TBast &bast, const QString &tableName)
{
    return runCommand(db, [&](Transaction &tx) {
        OpenOutcome out;
        const auto table = readTable(db, tableName);
        if (!table) {
            out.refusal = tableGone(tableName);
            return out;
        }
        out.area = table->area;
        if ((out.refusal = stateRefusal(Action::Open, table->state, tableName)))
            return out;

        const BillRef bill = insertBillHeader(db, bast);
        // Only a table still free is taken. taken is 0 when another workstation opened it first,
        // and then the function returns without reaching tx.commit().
        const int taken = db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ?"_s,
                                   {TableBoard::Occupied, bill.number, tableName, TableBoard::Free});
        if (taken != 1) {
            out.refusal = changedElsewhere(tableName);
            return out;
        }
        tx.commit();
        out.billNo = bill.number;
        out.token = bill.token;
        return out;
    });
}

Prompter::Message cancelQuestion(const QString &tableName)
{
    return Prompter::Message::question(u"您确实要退掉为“"_s + tableName + u"”台位所开的单吗？"_s, u"提示"_s);
}

// billSeen, when given, is the bill the caller displayed. The cancel is refused if the table now
// carries another number, or if no header has that number with the seen token. Without billSeen
// only an empty table number is refused.
CancelOutcome cancelBill(Database &db, const QString &tableName, const std::optional<BillRef> &billSeen)
{
    return runCommand(db, [&](Transaction &tx) {
        CancelOutcome out;
        const auto table = readTable(db, tableName);
        if (!table) {
            out.refusal = tableGone(tableName);
            return out;
        }
        if ((out.refusal = stateRefusal(Action::CancelBill, table->state, tableName)))
            return out;
        const QString billNo = table->billNo.trimmed();
        if (billNo.isEmpty() || (billSeen && billSeen->number.trimmed() != billNo)
            || (billSeen
                && db.scalar(u"select count(*) from 消费单 where "_s + billCondition(), billValues(*billSeen)).toInt()
                    == 0)) {
            out.refusal = changedElsewhere(tableName);
            return out;
        }
        // Repeats the state and the untrimmed stored number, so the table is freed only if neither
        // changed since it was read. The bill's records are then removed as Cancelled within the
        // same transaction.
        const int freed = db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and 单号 = ?"_s,
                                   {TableBoard::Free, QString(u""_s), tableName, TableBoard::Occupied, table->billNo});
        if (freed != 1) {
            out.refusal = changedElsewhere(tableName);
            return out;
        }
        BillRecords::remove(db, BillRecords::Bills::number(billNo), BillRecords::Cancelled);
        tx.commit();
        out.billNo = billNo;
        out.done = Prompter::Message::info(u"“"_s + tableName + u"”上“"_s + billNo + u"”号单成功退掉！"_s);
        return out;
    });
}

Prompter::Message cancelReservationQuestion(const QString &tableName)
{
    return Prompter::Message::question(u"您确信要撤消对"_s + tableName + u"的预定吗？"_s, u"提示"_s);
}

// The table update is guarded on the table still being reserved. After it, every 预定台位 row naming
// the table is marked expired and cancelled.
ReservationOutcome cancelReservation(Database &db, const QString &tableName)
{
    return runCommand(db, [&](Transaction &tx) {
        ReservationOutcome out;
        const auto table = readTable(db, tableName);
        if (!table) {
            out.refusal = tableGone(tableName);
            return out;
        }
        if ((out.refusal = stateRefusal(Action::CancelReservation, table->state, tableName)))
            return out;
        if (db.write(u"update 台位信息 set 状态 = ? where 名称 = ? and 状态 = ?"_s,
                     {TableBoard::Free, tableName, TableBoard::Reserved})
            != 1) {
            out.refusal = changedElsewhere(tableName);
            return out;
        }
        db.write(u"update 预定台位 set 是否过期 = ?, 是否撤消 = ? where 台位编号 = ?"_s, {true, true, tableName});
        tx.commit();
        out.done = Prompter::Message::info(tableName + u"的预定信息已经被撤消！"_s);
        return out;
    });
}

} // namespace BillStore
