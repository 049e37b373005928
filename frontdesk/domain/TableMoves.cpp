/*
 * Implements table change and table merge. For a change, changeSource reads what would be moved,
 * and changeTable then writes it inside one runCommand transaction. For a merge, occupiedTables
 * fills the list, checkMerge runs the checks that need no database, and merge writes. Every write
 * is conditioned on the state seen earlier (table 状态, 单号, and BillStore's bill condition), and its
 * affected-row count is checked. Any count other than the expected one returns a refusal before
 * tx.commit(), so a lost race never commits a partial move.
 */
#include "TableMoves.h"

#include "Database.h"
#include "OrderStore.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace TableMoves {

namespace {

MergeRefusal refuse(const QString &text, MergeField focus = MergeField::None)
{
    return MergeRefusal{Prompter::Message::info(text), focus, false};
}

MergeRefusal refuseWith(Prompter::Message message)
{
    return MergeRefusal{std::move(message), MergeField::None, false};
}

// Gone: the table no longer shows this bill as occupied. Unordered: the bill is there but its 营业日期
// is null. Open: the bill is there and ordered.
enum class BillState { Gone, Unordered, Open };

// Whether `table` is still "占用" with this very bill, and whether its order has been placed.
BillState billOnTable(Database &db, const QString &table, const BillStore::BillRef &bill)
{
    // The join trims the table's 单号. BillStore's condition for alias b, with its values, makes the
    // row match the exact BillRef the window captured. A null 营业日期 is read as "order not placed".
    const auto rows = db.rows(u"select b.营业日期 from 台位信息 t join 消费单 b on b.单号 = trim(t.单号) "
                              "where t.名称 = ? and t.状态 = ? and "_s
                                  + BillStore::billCondition(u"b"_s),
                              QVariantList{keyText(table), TableBoard::Occupied} + BillStore::billValues(bill));
    if (rows.empty())
        return BillState::Gone;
    return rows.front().isNull(0) ? BillState::Unordered : BillState::Open;
}

// The reservation a change moves: not cancelled, the first that is not yet due before those that are.
std::optional<qint64> pendingReservation(Database &db, const QString &table)
{
    // 是否过期 ascending puts reservations that are not yet due before due ones, then the earliest
    // date and time, with ID breaking ties. Example: one reservation already due and one for
    // tomorrow: tomorrow's is chosen.
    const auto rows = db.rows(u"select ID from 预定台位 where 台位编号 = ? and 是否撤消 = ? "
                              "order by 是否过期, 定用日期, 定用时间, ID limit 1"_s,
                              {table, false});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(0).toLongLong();
}

Prompter::Message notOrderedOnTable(const QString &table)
{
    return Prompter::Message::info(u"台位“"_s + table + u"”的菜品尚未下单，无法并台！请您先在开单窗口中点菜下单！"_s);
}

} // namespace

// Refusals come in this order: table missing, state refused by stateRefusal, then for an occupied
// table a missing bill token or an unplaced order. A reserved table without a pending reservation
// is refused last.
SourceOutcome changeSource(Database &db, const QString &tableName)
{
    SourceOutcome out;
    const QString name = keyText(tableName);
    const auto table = TableBoard::tableByName(db, name);
    if (!table) {
        out.refusal = BillStore::tableGone(name);
        return out;
    }
    // stateRefusal returns a set message when the action is not allowed in this state.
    if ((out.refusal = BillStore::stateRefusal(BillStore::Action::Change, table->state, name)))
        return out;
    out.source.tableName = name;
    // Stored trimmed, because changeTable compares it exactly against Occupied.
    out.source.state = table->state.trimmed();
    if (out.source.state == TableBoard::Occupied) {
        const QString billNo = table->billNo.trimmed();
        const auto token = BillStore::billToken(db, billNo);
        if (!token) {
            out.refusal = BillStore::changedElsewhere(name);
            return out;
        }
        if (!OrderStore::isOrdered(db, billNo)) {
            out.refusal = OrderStore::notOrderedMessage();
            return out;
        }
        out.source.bill = BillStore::BillRef{billNo, *token};
        return out;
    }
    const auto reservation = pendingReservation(db, name);
    if (!reservation) {
        out.refusal = noReservationMessage(name);
        return out;
    }
    out.source.reservationId = *reservation;
    return out;
}

QStringList freeTables(Database &db)
{
    QStringList names;
    for (const TableBoard::Table &t : TableBoard::tables(db, QString(), TableBoard::Free))
        names << t.name;
    return names;
}

Prompter::Message noTargetMessage()
{
    return Prompter::Message::info(u"请您选则要换到的台位！"_s);
}

Prompter::Message noReservationMessage(const QString &tableName)
{
    return Prompter::Message::info(u"台位“"_s + tableName + u"”没有尚未撤消的预定信息，无法换台！"_s);
}

// An empty target is refused before any transaction is opened. Inside the transaction the steps
// run in a fixed order: move the bill or reservation, take the target, free the source.
ChangeOutcome changeTable(Database &db, const ChangeSource &source, const QString &targetName)
{
    const QString from = keyText(source.tableName);
    const QString to = keyText(targetName);
    if (to.isEmpty()) {
        ChangeOutcome out;
        out.refusal = noTargetMessage();
        return out;
    }
    const bool occupied = source.state == TableBoard::Occupied;
    const QString billNo = source.bill.number.trimmed();
    return runCommand(db, [&](Transaction &tx) {
        ChangeOutcome out;
        // The source first: what it held is what the cashier chose to move.
        if (occupied) {
            if (billOnTable(db, from, source.bill) == BillState::Gone) {
                out.refusal = BillStore::changedElsewhere(from);
                return out;
            }
            // Only the bill's 台位编号 changes. The bill condition makes the update miss if the bill
            // was changed since the window opened.
            if (db.write(u"update 消费单 set 台位编号 = ? where "_s + BillStore::billCondition(),
                         QVariantList{to} + BillStore::billValues(source.bill))
                != 1) {
                out.refusal = BillStore::changedElsewhere(from);
                return out;
            }
        } else {
            // The reservation must still be on the source table and must not be cancelled.
            if (db.write(u"update 预定台位 set 台位编号 = ? where ID = ? and 台位编号 = ? and 是否撤消 = ?"_s,
                         {to, source.reservationId, from, false})
                != 1) {
                out.refusal = BillStore::changedElsewhere(from);
                return out;
            }
        }
        // Requiring 状态 = Free means two workstations can never both take the target. An occupied
        // target gets the bill number; a reserved target gets only its state.
        const int taken = occupied ? db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ?"_s,
                                              {TableBoard::Occupied, billNo, to, TableBoard::Free})
                                   : db.write(u"update 台位信息 set 状态 = ? where 名称 = ? and 状态 = ?"_s,
                                              {TableBoard::Reserved, to, TableBoard::Free});
        if (taken != 1) {
            // Counting the rows tells a target that no longer exists apart from one that another
            // workstation has taken.
            out.refusal = db.scalar(u"select count(*) from 台位信息 where 名称 = ?"_s, {to}).toInt() == 0
                ? BillStore::tableGone(to)
                : BillStore::changedElsewhere(to);
            return out;
        }
        // An occupied source is freed only while it still holds this bill; a reserved source only
        // while it is still reserved.
        const int freed = occupied
            ? db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and trim(单号) = ?"_s,
                       {TableBoard::Free, QString(u""_s), from, TableBoard::Occupied, billNo})
            : db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ?"_s,
                       {TableBoard::Free, QString(u""_s), from, TableBoard::Reserved});
        if (freed != 1) {
            out.refusal = BillStore::changedElsewhere(from);
            return out;
        }
        // The outcome is filled only after the commit, so a refusal never carries a target state.
        tx.commit();
        out.targetState = occupied ? TableBoard::Occupied : TableBoard::Reserved;
        out.billNo = occupied ? billNo : QString();
        out.done = Prompter::Message::info(u"成功换台！"_s);
        return out;
    });
}

std::vector<MergeTable> occupiedTables(Database &db, const QString &area)
{
    // The left join keeps tables whose 单号 has no bill row; they come back unordered with an empty
    // token. The correlated sum covers only the 消费菜品 lines and is null when there are none, which
    // gives a zero Money.
    QString sql = u"select t.名称, t.单号, b.开单标识, b.营业日期, "
                  "(select sum(l.价格) from 消费菜品 l where l.消费单号 = trim(t.单号)) "
                  "from 台位信息 t left join 消费单 b on b.单号 = trim(t.单号) where t.状态 = ?"_s;
    QVariantList values{TableBoard::Occupied};
    const QString a = area.trimmed();
    if (!a.isEmpty() && a != TableBoard::AllTables) {
        sql += u" and t.位置 = ?"_s;
        values << a;
    }
    sql += u" order by t.编号"_s;
    std::vector<MergeTable> out;
    for (const QSqlRecord &r : db.rows(sql, values)) {
        MergeTable t;
        t.name = r.value(0).toString().trimmed();
        t.bill = BillStore::BillRef{r.value(1).toString().trimmed(), r.value(2).toString()};
        t.ordered = !r.isNull(3);
        t.amount = r.isNull(4) ? Money() : Money::fromVariant(r.value(4));
        out.push_back(std::move(t));
    }
    return out;
}

QString amountText(Money amount)
{
    // Uses 'g' format with 15 significant digits: 128.5 shows as "128.5元" and 30 as "30元".
    return QString::number(amount.toDouble(), 'g', 15) + u"元"_s;
}

QString totalText(Money total)
{
    // The amount is rounded to whole units and then divided by Scale to give whole yuan.
    const std::int64_t yuan = total.rounded(0).units() / Money::Scale;
    QString digits = QString::number(yuan < 0 ? -yuan : yuan);
    // Separators are inserted from the right. For "1234567" (size 7), at=4 gives "1234,567", at=1
    // gives "1,234,567", and at=-2 stops the loop. The sign is added to the absolute value
    // afterwards.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return (yuan < 0 ? u"-"_s : QString()) + digits + u"元"_s;
}

Prompter::Message noneInAreaMessage(const QString &area)
{
    return Prompter::Message::info(area + u"没有开单的台位，无法并台！"_s);
}

// The checks run in order: nothing ticked, only one table ticked, then a target that is empty or
// not among the ticked tables (focus on Target). Names from occupiedTables are already trimmed, so
// only the target is trimmed here.
std::optional<MergeRefusal> checkMerge(const MergeRequest &request)
{
    if (request.ticked.empty())
        return refuse(u"请您选择所有执行并台操作的台位，在选中的台位前打钩！"_s);
    if (request.ticked.size() == 1)
        return refuse(u"您只选择了一个台位，无需并台！并台操作需要选择两个以上的台位！"_s);
    const QString target = request.target.trimmed();
    bool ticked = false;
    for (const MergeTable &t : request.ticked)
        ticked = ticked || t.name == target;
    // The target's bill is the one that takes the others' lines: it must be one of the ticked.
    if (target.isEmpty() || !ticked)
        return refuse(u"请您在被选中的台位中选择一个台位，其他被选中的台位的帐单将并至到该台位帐单上！"_s,
                      MergeField::Target);
    return std::nullopt;
}

MergeOutcome merge(Database &db, const MergeRequest &request)
{
    MergeOutcome out;
    if ((out.refusal = checkMerge(request)))
        return out;
    const QString targetName = request.target.trimmed();
    const MergeTable *target = nullptr;
    // checkMerge has already proved the target is among the ticked tables, so target is set; with
    // duplicate names the last match wins.
    for (const MergeTable &t : request.ticked)
        if (t.name == targetName)
            target = &t;
    const QString targetBill = target->bill.number.trimmed();
    // A target with an empty bill number is refused before any transaction is opened.
    if (targetBill.isEmpty()) {
        out.refusal = refuse(u"系统识别台位出错，可能是由于您的错误操作造成，请您退出，重新启动软件！"_s);
        return out;
    }
    const QString cashier = keyText(request.cashier);
    return runCommand(db, [&](Transaction &tx) {
        MergeOutcome d;
        // Every ticked table still holds the bill the window showed, with its order placed.
        for (const MergeTable &t : request.ticked) {
            // Every table is checked before the first write, so an unordered or changed table
            // refuses the merge with nothing written.
            const BillState state = billOnTable(db, t.name, t.bill);
            if (state == BillState::Gone) {
                d.refusal = refuseWith(BillStore::changedElsewhere(t.name));
                return d;
            }
            if (state == BillState::Unordered) {
                d.refusal = refuseWith(notOrderedOnTable(t.name));
                return d;
            }
        }
        // Each ticked bill adds one parenthesised condition and its values in the same order, so
        // the ? marks line up. Guests are summed over all ticked bills, target included; for
        // example 4, 2 and 3 guests give 9. A null 人数 is skipped, and no rows gives 0.
        QVariantList bills;
        QStringList marks;
        for (const MergeTable &t : request.ticked) {
            bills << BillStore::billValues(t.bill);
            marks << u"("_s + BillStore::billCondition() + u")"_s;
        }
        const int guests
            = db.scalar(u"select coalesce(sum(人数), 0) from 消费单 where "_s + marks.join(u" or "_s), bills).toInt();

        for (const MergeTable &t : request.ticked) {
            if (t.name == targetName)
                continue;
            const QString sourceBill = t.bill.number.trimmed();
            // Both line tables are repointed by bill number. Their counts are not checked, since a
            // bill may have no rows in either table.
            for (const QString &lines : {u"消费菜品明细"_s, u"消费菜品"_s})
                db.write(u"update "_s + lines + u" set 消费单号 = ? where 消费单号 = ?"_s, {targetBill, sourceBill});
            // The source table is freed only while it is still occupied by this bill.
            if (db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and trim(单号) = ?"_s,
                         {TableBoard::Free, QString(u""_s), t.name, TableBoard::Occupied, sourceBill})
                != 1) {
                d.refusal = refuseWith(BillStore::changedElsewhere(t.name));
                return d;
            }
            // Closes the merged bill: 结帐时间 "*" and a remark naming the target bill.
            if (db.write(u"update 消费单 set 收银员 = ?, 结帐时间 = ?, 备注 = ? where "_s + BillStore::billCondition(),
                         QVariantList{cashier, QString(u"*"_s), QString(u"该单消费明细转入单号:"_s + targetBill)}
                             + BillStore::billValues(t.bill))
                != 1) {
                d.refusal = refuseWith(BillStore::changedElsewhere(t.name));
                return d;
            }
            d.freed << t.name;
        }
        // The summed guest count goes onto the target bill, which must still match its BillRef.
        if (db.write(u"update 消费单 set 人数 = ? where "_s + BillStore::billCondition(),
                     QVariantList{guests} + BillStore::billValues(target->bill))
            != 1) {
            d.refusal = refuseWith(BillStore::changedElsewhere(targetName));
            return d;
        }
        tx.commit();
        d.targetBill = targetBill;
        d.done = Prompter::Message::info(u"并台成功！"_s);
        return d;
    });
}

} // namespace TableMoves
