/*
 * Lets an operator who holds the stock-correction right edit or delete a stock row. save parses
 * the typed figures first, then in one command checks the right and the warehouse, locks the
 * stored row and compares it with the row the editor showed. Only an unchanged row is written,
 * with images logged to the correction table before and after the write. remove checks the right
 * and deletes within one command. The class also supplies the editor's messages and the proposed
 * value text.
 */
#include "StockCorrection.h"

#include "CommonTexts.h"
#include "Database.h"
#include "Money.h"
#include "Operators.h"
#include "PurchaseStore.h"
#include "Transaction.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// State values written into the log's 状态 column, marking the image taken before and after a save.
const QString Before = u"修改前"_s;
const QString After = u"修改后"_s;
// The right of a correction, a column of 管理员设置.
const QString Right = u"库存修改"_s;

// A figure typed into a number field: a plain decimal not below 0 and below any amount the columns hold,
// at the four decimals every stored quantity keeps.
std::optional<double> quantityOf(const QString &text)
{
    const QString t = text.trimmed();
    if (!Money::isDecimalText(t))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Refused when not finite, negative, or at or above the money limit; any other value is
    // rounded to the four decimals that stock keeps.
    if (!ok || !std::isfinite(v) || v < 0 || v >= double(Money::LimitYuan))
        return std::nullopt;
    return StockLedger::fourDecimals(v);
}

std::optional<Money> moneyOf(const QString &text)
{
    const auto m = Money::parse(text.trimmed());
    if (!m || *m < Money())
        return std::nullopt;
    return m;
}

bool sameRow(const StockRow &a, const StockRow &b)
{
    // id and inDate are not among the compared fields, so a change to those alone does not count
    // as a conflict.
    return a.goods == b.goods && a.goodsType == b.goodsType && a.warehouse == b.warehouse && a.unit == b.unit
        && a.quantity == b.quantity && a.unitCost == b.unitCost && a.value == b.value && a.purchaseId == b.purchaseId;
}

Prompter::Message badNumber(const QString &what)
{
    // Zero is always inside the range here.
    return CommonMessages::numberOutOfRange(what, true, Money::limitText());
}

} // namespace

StockCorrection::StockCorrection(Database &db) : m_db(db) { }

Prompter::Message StockCorrection::noRightMessage()
{
    return Prompter::Message::info(u"您没有修改库存的权限！"_s);
}

Prompter::Message StockCorrection::changedMessage()
{
    return Prompter::Message::info(u"库存数据已被其他工作站修改，请您重新修改！"_s);
}

Prompter::Message StockCorrection::goneMessage()
{
    return Prompter::Message::info(u"该库存记录已被其他工作站删除！"_s);
}

bool StockCorrection::mayCorrect(const QString &operatorName)
{
    return Operators::holdsRight(m_db, operatorName, Right);
}

QString StockCorrection::generalText(double value)
{
    return QString::number(value, 'g', 15);
}

std::optional<QString> StockCorrection::proposedValue(const QString &quantity, const QString &unitCost)
{
    if (quantity.trimmed().isEmpty() || unitCost.trimmed().isEmpty())
        return std::nullopt;
    const auto q = quantityOf(quantity);
    // The unit cost is read like a quantity, at four decimals: 2.5 × 4.2 gives 10.5, shown as
    // "10.50".
    const auto c = quantityOf(unitCost);
    if (!q || !c)
        return std::nullopt;
    const auto product = Money::fromDouble(*q * *c);
    if (!product)
        return std::nullopt;
    return product->format(u"0.00"_s);
}

std::optional<StockRow> StockCorrection::lockRow(qint64 id)
{
    // Locked on both engines until the command ends, and read in the same statement.
    return StockLedger(m_db).lockRow(id);
}

void StockCorrection::logImage(const QString &state, const StockRow &r)
{
    // An entry date that is not valid is logged as null, and the quantity is passed through
    // fourDecimals again before it is written.
    m_db.write(u"insert into 库存修改表 (状态, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, "
               u"入库时间, 进货ID) "
               u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               {state, r.goods, r.goodsType, r.warehouse, r.unit, StockLedger::fourDecimals(r.quantity),
                r.unitCost.toVariant(), r.value.toVariant(), r.inDate.isValid() ? QVariant(r.inDate) : QVariant(),
                r.purchaseId});
}

StockCorrection::Result StockCorrection::save(const StockRow &shown, const Typed &typed, const QString &operatorName)
{
    Result result;
    const auto quantity = quantityOf(typed.quantity);
    const auto cost = moneyOf(typed.unitCost);
    const auto value = moneyOf(typed.value);
    // The figures are checked before any database work; the focus goes to the first bad one, in
    // the order quantity, unit cost, value.
    if (!quantity || !cost || !value) {
        result.outcome = Outcome::BadNumber;
        using F = Result::Field;
        result.focus = !quantity ? F::Quantity : !cost ? F::UnitCost : F::Value;
        result.refusal = badNumber(!quantity ? u"存货数量"_s : !cost ? u"存货单价"_s : u"总价值"_s);
        return result;
    }
    return runCommand(m_db, [&](Transaction &tx) {
        Result r;
        // The right is checked inside the command, so a right revoked after the editor opened
        // still stops the save.
        if (!mayCorrect(operatorName)) {
            r.outcome = Outcome::NoRight;
            r.refusal = noRightMessage();
            return r;
        }
        // The pick list is editable: stock moved into a name no warehouse has would drop out of every
        // list and every deduction.
        if (!StockLedger(m_db).warehouseExists(typed.warehouse)) {
            r.outcome = Outcome::NoWarehouse;
            r.refusal = PurchaseStore::noWarehouseMessage();
            return r;
        }
        // The row is locked before the comparison so that no other writer can change it between
        // the comparison and the update.
        const auto stored = lockRow(shown.id);
        if (!stored) {
            r.outcome = Outcome::Gone;
            r.refusal = goneMessage();
            return r;
        }
        // A checkout or another workstation changed the row since the editor read it: saving the
        // editor's figures would silently undo that change.
        if (!sameRow(*stored, shown)) {
            r.outcome = Outcome::Changed;
            r.refusal = changedMessage();
            // The stored row is handed back so the editor can show the current figures.
            r.fresh = stored;
            return r;
        }
        logImage(Before, *stored);
        // Starting from the stored copy keeps id, inDate and purchaseId as they are.
        StockRow saved = *stored;
        saved.goods = typed.goods.trimmed();
        saved.goodsType = typed.goodsType.trimmed();
        saved.warehouse = typed.warehouse.trimmed();
        saved.unit = typed.unit.trimmed();
        saved.quantity = *quantity;
        saved.unitCost = *cost;
        saved.value = *value;
        // The short code is recomputed from the new goods name so that it follows a rename.
        m_db.write(u"update 库存表 set 货名 = ?, 简码 = ?, 存货数量 = ?, 进货单价 = ?, 总价值 = ?, 货品类型 = ?, "
                   u"存货库房 = ?, "
                   u"存货单位 = ? where ID = ?"_s,
                   {saved.goods, StockLedger::shortCode(saved.goods), saved.quantity, saved.unitCost.toVariant(),
                    saved.value.toVariant(), saved.goodsType, saved.warehouse, saved.unit, saved.id});
        logImage(After, saved);
        tx.commit();
        return r;
    });
}

std::optional<Prompter::Message> StockCorrection::remove(qint64 id, const QString &operatorName)
{
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Prompter::Message> {
        // Unlike save, no shown row is compared here: the delete goes through whatever the row
        // holds now.
        if (!mayCorrect(operatorName))
            return noRightMessage();
        // Zero rows deleted means another workstation removed the row first, and nothing is
        // committed.
        if (m_db.write(u"delete from 库存表 where ID = ?"_s, {id}) == 0)
            return goneMessage();
        tx.commit();
        return std::nullopt;
    });
}
