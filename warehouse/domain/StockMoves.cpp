/*
 * Turns a window's transfer or issue request into a stock movement and its log row. The typed
 * fields are checked first, with no database work, and the first failure comes back as a message
 * and a field to focus. Past those checks, one command takes over: StockLedger locks and moves the
 * row, its refusal is mapped to a message, and the log row is written from the locked row and the
 * value moved before the single commit. Log deletes are separate commands that leave 库存表 as it
 * stands.
 */
#include "StockMoves.h"

#include "CommonTexts.h"
#include "Database.h"
#include "PurchaseStore.h"
#include "StockCorrection.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Refusal = StockMoves::Refusal;
using Field = StockMoves::Field;

// Every refusal built here carries false as its third member; the focus defaults to no field.
Refusal refuse(const Prompter::Message &message, Field focus = Field::None)
{
    return {message, focus, false};
}

} // namespace

StockMoves::StockMoves(Database &db) : m_db(db) { }

QString StockMoves::quantityText(double quantity)
{
    // Rounds to four decimals first, then prints up to 15 significant digits, so binary noise like
    // 0.30000000000000004 never shows: 0.1 + 0.2 reads "0.3", 10 reads "10".
    return QString::number(StockLedger::fourDecimals(quantity), 'g', 15);
}

Prompter::Message StockMoves::transferDoneMessage()
{
    return Prompter::Message::info(u"调拨成功！您可以继续其他货品的调拨，若要退出请按[关闭返回]！"_s, u"成功"_s);
}

Prompter::Message StockMoves::issueDoneMessage()
{
    return Prompter::Message::info(u"调拨成功！您可以继续其他货品的出库操作，若要退出请按[关闭返回]！"_s, u"成功"_s);
}

std::optional<Refusal> StockMoves::checkQuantity(const QString &quantity, double &value) const
{
    const QString t = quantity.trimmed();
    // A plain decimal at or below 0 gets the quantity message, not the out-of-range one that
    // quantityOf's refusal would give. "0.00001" passes this check but rounds to 0 in quantityOf
    // and is refused as out of range.
    if (Money::isDecimalText(t) && t.toDouble() <= 0)
        return refuse(PurchaseStore::quantityMessage(), Field::Quantity);
    const auto q = StockLedger::quantityOf(t);
    if (!q)
        return refuse(CommonMessages::numberOutOfRange(u"数量"_s, false, Money::limitText()), Field::Quantity);
    // Written only on success; on a refusal the caller's variable keeps its value.
    value = *q;
    return std::nullopt;
}

StockMoves::Result StockMoves::transfer(const Request &r, const QDate &today)
{
    Result result;
    const QString target = r.target.trimmed();
    // Checked in the order target, quantity, handler, row; only the first empty one is reported.
    if (target.isEmpty()) {
        result.refusal = refuse(Prompter::Message::info(u"请您选择货品要调往的部门！"_s), Field::Target);
        return result;
    }
    if (r.quantity.trimmed().isEmpty()) {
        result.refusal = refuse(Prompter::Message::info(u"请您选择要调拨的数量！"_s), Field::Quantity);
        return result;
    }
    if (r.handler.trimmed().isEmpty()) {
        result.refusal = refuse(Prompter::Message::info(u"请您填写经手人！"_s), Field::Handler);
        return result;
    }
    if (r.rowId <= 0) {
        result.refusal = refuse(Prompter::Message::info(u"请您选择要调拨的商品！"_s), Field::Row);
        return result;
    }
    double quantity = 0;
    if ((result.refusal = checkQuantity(r.quantity, quantity)))
        return result;
    // The warehouse is checked inside the command, so its existence and the movement are read in
    // one unit of work; every refusal returns before tx.commit().
    return runCommand(m_db, [&](Transaction &tx) {
        Result out;
        StockLedger ledger(m_db);
        if (!ledger.warehouseExists(target)) {
            out.refusal = refuse(PurchaseStore::noWarehouseMessage(), Field::Target);
            return out;
        }
        out.movement = ledger.transfer(r.rowId, target, quantity, today);
        using R = StockLedger::Refused;
        const StockRow &source = out.movement.source;
        switch (out.movement.refused) {
        case R::None:
            break;
        case R::RowGone:
            out.refusal = refuse(StockCorrection::goneMessage(), Field::Row);
            return out;
        case R::SameWarehouse:
            out.refusal = refuse(Prompter::Message::info(u"您所要调拨的商品已经在"_s + target + u"里，无须调拨！"_s),
                                 Field::Target);
            return out;
        case R::NotEnough:
            // The figure shown is the row's quantity as it stood when locked, which may differ
            // from what the editor showed.
            out.refusal = refuse(Prompter::Message::warning(u"库存数量为"_s + quantityText(source.quantity)
                                                            + u",无法调拨您需要的数量！"_s),
                                 Field::Quantity);
            return out;
        }
        // The log row takes the source's texts and cost from before the movement and the
        // movement's value, so the logged value is exactly what the source row lost.
        m_db.write(
            u"insert into 调拨表 (货名, 货品类型, 存货单位, 存货库房, 存货数量, 进货单价, 总价值, 入库时间, 调入库房) "
            u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {source.goods, source.goodsType, source.unit, source.warehouse, quantity, source.unitCost.toVariant(),
             out.movement.value.toVariant(), today, target});
        tx.commit();
        return out;
    });
}

StockMoves::Result StockMoves::issue(const Request &r, const QDate &today)
{
    Result result;
    if (r.quantity.trimmed().isEmpty()) {
        result.refusal = refuse(Prompter::Message::info(u"请您选择出货数量！"_s), Field::Quantity);
        return result;
    }
    if (r.handler.trimmed().isEmpty()) {
        result.refusal = refuse(Prompter::Message::info(u"请您填写经手人！"_s), Field::Handler);
        return result;
    }
    if (r.rowId <= 0) {
        result.refusal = refuse(Prompter::Message::info(u"请您选择要出的商品！"_s), Field::Row);
        return result;
    }
    double quantity = 0;
    if ((result.refusal = checkQuantity(r.quantity, quantity)))
        return result;
    // Only the issue log keeps the handler, trimmed; the transfer log has no column for it.
    const QString handler = r.handler.trimmed();
    return runCommand(m_db, [&](Transaction &tx) {
        Result out;
        out.movement = StockLedger(m_db).issue(r.rowId, quantity);
        using R = StockLedger::Refused;
        const StockRow &source = out.movement.source;
        switch (out.movement.refused) {
        case R::None:
            break;
        case R::RowGone:
        // StockLedger::issue sets only RowGone or NotEnough, so SameWarehouse falls in with the
        // gone message.
        case R::SameWarehouse:
            out.refusal = refuse(StockCorrection::goneMessage(), Field::Row);
            return out;
        case R::NotEnough:
            out.refusal = refuse(Prompter::Message::warning(u"库存数量为"_s + quantityText(source.quantity)
                                                            + u",无法调出您需要的数量！"_s),
                                 Field::Quantity);
            return out;
        }
        m_db.write(u"insert into 出库表 (货品名称, 货品类型, 出货库房, 出货单位, 出货数量, 进货单价, 总价值, 出货时间, "
                   u"经手人) "
                   u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                   {source.goods, source.goodsType, source.warehouse, source.unit, quantity,
                    source.unitCost.toVariant(), out.movement.value.toVariant(), today, handler});
        tx.commit();
        return out;
    });
}

bool StockMoves::removeTransferLog(qint64 id)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // False when no row had that ID, for instance when another workstation already deleted it.
        const bool gone = m_db.write(u"delete from 调拨表 where ID = ?"_s, {id}) > 0;
        tx.commit();
        return gone;
    });
}

bool StockMoves::removeIssueLog(qint64 id)
{
    return runCommand(m_db, [&](Transaction &tx) {
        const bool gone = m_db.write(u"delete from 出库表 where ID = ?"_s, {id}) > 0;
        tx.commit();
        return gone;
    });
}
