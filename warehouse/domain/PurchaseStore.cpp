/*
 * Checks a purchase as typed in the editor, then stores it together with its stock receipt in one
 * database command. It also pays down what a purchase still owes, deletes purchases, and looks up
 * purchases and suppliers. buy runs checkRequired, then checkFigures, and only then opens the
 * command; inside it come the warehouse check, the insert and StockLedger::receive, and the commit
 * comes last. payBalance checks its own fields, then applies the payment as one guarded update;
 * when no row changes, it reads the stored debt to pick the refusal. Each refusal carries a
 * message, the field to focus, and whether to select that field's text.
 */
#include "PurchaseStore.h"

#include "CommonTexts.h"
#include "Database.h"
#include "StockLedger.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Refusal = PurchaseStore::Refusal;
using Field = PurchaseStore::Field;

// Builds a refusal whose reason stays Reason::Other; select asks the editor to also select the
// focused field's text.
Refusal refuse(const Prompter::Message &message, Field focus, bool select = false)
{
    return {{message, focus, select}};
}

Refusal moreThanOwed()
{
    // The only place that sets Reason::MoreThanOwed, so the editor can tell this case apart; it
    // always focuses and selects the payment field.
    return {{PurchaseStore::tooMuchMessage(), Field::Payment, true}, PurchaseStore::Reason::MoreThanOwed};
}

Refusal badNumber(const QString &what, Field focus, bool zeroAllowed)
{
    // zeroAllowed tells the range message whether 0 lies inside the range; the offending field is
    // always selected.
    return refuse(CommonMessages::numberOutOfRange(what, zeroAllowed, Money::limitText()), focus, true);
}

// An amount typed into the editor: a number not below 0 that the columns hold.
std::optional<Money> amountOf(const QString &text)
{
    // Trimmed before parsing, so surrounding spaces never make a figure fail; a negative parse
    // result is refused just like unreadable text.
    const auto m = Money::parse(text.trimmed());
    if (!m || *m < Money())
        return std::nullopt;
    return m;
}

bool notAboveZero(const QString &text)
{
    const QString t = text.trimmed();
    // Only decimal text can count as not above zero, so "0" or "-2" give true while "abc" or an
    // empty entry give false and fall through to the callers' range checks.
    return Money::isDecimalText(t) && t.toDouble() <= 0;
}

// Empty entries are stored as empty text, never as null.
QVariant text(const QString &s)
{
    const QString t = s.trimmed();
    // trimmed() of a null QString is still null and would bind as SQL null, hence the swap to an
    // empty literal.
    return QVariant(t.isNull() ? u""_s : t);
}

} // namespace

PurchaseStore::PurchaseStore(Database &db) : m_db(db) { }

Prompter::Message PurchaseStore::noBalanceMessage()
{
    return Prompter::Message::warning(u"当前记录无赊欠金额!"_s);
}

Prompter::Message PurchaseStore::tooMuchMessage()
{
    return Prompter::Message::warning(u"当前支付金额不能大于赊欠金额!"_s);
}

Prompter::Message PurchaseStore::goneMessage()
{
    return Prompter::Message::info(u"该入库记录已被其他工作站删除！"_s);
}

Prompter::Message PurchaseStore::noWarehouseMessage()
{
    return Prompter::Message::info(u"您选择的库房不存在，请您重新选择！"_s);
}

Prompter::Message PurchaseStore::quantityMessage()
{
    return Prompter::Message::info(u"数量必须大于0！"_s);
}

Prompter::Message PurchaseStore::saveFailedMessage()
{
    return Prompter::Message::error(u"数据库出现异常，存储失败！请您检查数据库是否损坏！"_s);
}

std::optional<QString> PurchaseStore::proposedAmount(const QString &quantity, const QString &unitPrice)
{
    // While either field is still empty the user has not typed both, so this yields no proposal
    // rather than an error.
    if (quantity.trimmed().isEmpty() || unitPrice.trimmed().isEmpty())
        return std::nullopt;
    const auto price = amountOf(unitPrice);
    const QString q = quantity.trimmed();
    if (!price || !Money::isDecimalText(q))
        return std::nullopt;
    bool ok = false;
    const double count = q.toDouble(&ok);
    // A count at or above Money::LimitYuan is refused before the multiplication is tried.
    if (!ok || count < 0 || count >= double(Money::LimitYuan))
        return std::nullopt;
    // Example: quantity "3" and price "12.5" give 37.5, formatted as "37.50"; when
    // Money::fromDouble yields nothing, no proposal is made.
    const auto product = Money::fromDouble(price->toDouble() * count);
    if (!product)
        return std::nullopt;
    return product->format(u"0.00"_s);
}

std::optional<Refusal> PurchaseStore::amountOutOfRange(const QString &quantity, const QString &unitPrice)
{
    const QString q = quantity.trimmed();
    const QString price = unitPrice.trimmed();
    // Yields nothing while either text is not yet a number and also when a proposal exists, so a
    // refusal only follows a failed product of two numeric texts.
    if (!Money::isDecimalText(q) || !Money::isDecimalText(price) || proposedAmount(q, price))
        return std::nullopt;
    // A quantity not above 0 is skipped here rather than refused; only a positive quantity that
    // StockLedger cannot hold is blamed.
    if (!notAboveZero(q) && !StockLedger::quantityOf(q))
        return badNumber(u"入库数量"_s, Field::Quantity, false);
    if (!amountOf(price))
        return badNumber(u"物品单价"_s, Field::UnitPrice, true);
    // Each figure is in range on its own, so the product is what fails, e.g. a quantity and price
    // each below the limit whose product reaches it.
    return badNumber(u"总金额"_s, Field::Amount, true);
}

QString PurchaseStore::generalText(Money amount)
{
    // The 'g' format with 15 significant digits drops trailing zeros; digits beyond the fifteenth
    // are not shown.
    return QString::number(amount.toDouble(), 'g', 15);
}

std::optional<Refusal> PurchaseStore::checkRequired(const Draft &d)
{
    // Pointers into the draft, each paired with its field and message; the loop reports only the
    // first empty entry.
    const std::pair<const QString *, std::pair<Field, QString>> required[] = {
        {&d.goods, {Field::Goods, u"请您填写入库物品！"_s}},
        {&d.goodsType, {Field::GoodsType, u"请您填写物品类型！"_s}},
        {&d.handler, {Field::Handler, u"请您填写经手人！"_s}},
        {&d.warehouse, {Field::Warehouse, u"请您选择存储库房！"_s}},
        {&d.unit, {Field::Unit, u"请您选择单位！"_s}},
        {&d.quantity, {Field::Quantity, u"请您填写入库数量！"_s}},
        {&d.unitPrice, {Field::UnitPrice, u"请您填写物品单价！"_s}},
        {&d.amount, {Field::Amount, u"请您填写入库物品总价值金额！"_s}},
    };
    for (const auto &[value, what] : required)
        if (value->trimmed().isEmpty())
            return refuse(Prompter::Message::info(what.second), what.first);
    // The date is checked after every text field, so a draft missing both goods and date reports
    // the goods first.
    if (!d.date.isValid())
        return refuse(Prompter::Message::info(u"请您填写入库日期！"_s), Field::Date);
    return std::nullopt;
}

std::optional<Refusal> PurchaseStore::checkFigures(const Draft &d, double &quantity, Money &unitPrice, Money &amount,
                                                   Money &payment) const
{
    // Checked before parsing, so 0 or a negative quantity gets the specific "above 0" message
    // instead of the generic range message.
    if (notAboveZero(d.quantity))
        return refuse(quantityMessage(), Field::Quantity, true);
    const auto q = StockLedger::quantityOf(d.quantity);
    if (!q)
        return badNumber(u"入库数量"_s, Field::Quantity, false);
    const auto price = amountOf(d.unitPrice);
    if (!price)
        return badNumber(u"物品单价"_s, Field::UnitPrice, true);
    const auto total = amountOf(d.amount);
    if (!total)
        return badNumber(u"总金额"_s, Field::Amount, true);
    // An empty payment is the whole amount left owing.
    const auto paid = d.payment.trimmed().isEmpty() ? std::optional<Money>(Money()) : amountOf(d.payment);
    if (!paid)
        return badNumber(u"当前支付"_s, Field::Payment, true);
    // Compared with the new total: whatever is not paid now becomes the owed amount stored by the
    // insert.
    if (*paid > *total)
        return moreThanOwed();
    // The outputs are written only once every check has passed, so after a refusal the caller's
    // variables keep their initial values.
    quantity = *q;
    unitPrice = *price;
    amount = *total;
    payment = *paid;
    return std::nullopt;
}

PurchaseStore::BuyResult PurchaseStore::buy(const Draft &d)
{
    BuyResult result;
    // The assignment inside the condition stores any refusal, which is returned with an empty
    // Bought.
    if ((result.refusal = checkRequired(d)))
        return result;
    double quantity = 0;
    Money unitPrice, amount, payment;
    if ((result.refusal = checkFigures(d, quantity, unitPrice, amount, payment)))
        return result;
    // The early returns inside the lambda skip tx.commit(), so neither the purchase row nor the
    // stock receipt is kept.
    return runCommand(m_db, [&](Transaction &tx) {
        BuyResult r;
        StockLedger ledger(m_db);
        // The pick list is editable: a name typed there must still be a warehouse now.
        if (!ledger.warehouseExists(d.warehouse)) {
            r.refusal = refuse(noWarehouseMessage(), Field::Warehouse);
            return r;
        }
        // The owed column is stored as amount minus payment: amount 100 with payment 30 stores 30
        // paid and 70 owed; the returned ID is what the receipt records.
        r.bought.purchaseId
            = m_db.scalar(u"insert into 物品入库 (物品, 物品类型, 库房, 单位, 数量, 单价, 总金额, 已付金额, 赊欠金额, "
                          u"供货商ID, "
                          u"经手人, 入库日期) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID"_s,
                          {text(d.goods), text(d.goodsType), text(d.warehouse), text(d.unit), quantity,
                           unitPrice.toVariant(), amount.toVariant(), payment.toVariant(),
                           (amount - payment).toVariant(), d.supplierId, text(d.handler), d.date})
                  .toLongLong();
        // The receipt follows the insert because it needs the new purchase ID.
        const auto row = ledger.receive(
            {d.goods, d.goodsType, d.warehouse, d.unit, quantity, unitPrice, amount, d.date, r.bought.purchaseId});
        // The stock row could not hold the averaged figures: the purchase is not stored either.
        if (!row) {
            // The ID from the uncommitted insert is cleared so the caller never sees it.
            r.bought = {};
            r.refusal = badNumber(u"总金额"_s, Field::Amount, true);
            return r;
        }
        r.bought.stockRowId = *row;
        tx.commit();
        return r;
    });
}

std::optional<Refusal> PurchaseStore::payBalance(const Payment &p)
{
    // These checks run before the command opens, so a refused payment reads and writes nothing.
    if (!p.date.isValid())
        return refuse(Prompter::Message::info(u"请您填写入库日期！"_s), Field::Date);
    if (p.handler.trimmed().isEmpty())
        return refuse(Prompter::Message::info(u"请您填写经手人！"_s), Field::Handler);
    // A payment of 0 or below gets the range message with zero excluded; in buy an empty payment
    // stands for 0.
    if (notAboveZero(p.payment))
        return badNumber(u"当前支付"_s, Field::Payment, false);
    const auto payment = amountOf(p.payment);
    if (!payment)
        return badNumber(u"当前支付"_s, Field::Payment, false);
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        // The payment is an increment, taken only while the stored debt still covers it.
        const int paid
            = m_db.write(u"update 物品入库 set 已付金额 = 已付金额 + ?, 赊欠金额 = 赊欠金额 - ?, 入库日期 = ?, "
                         u"经手人 = ?, 供货商ID = ? where ID = ? and "_s
                             + exactCompare(u"赊欠金额"_s, u">="_s),
                         {payment->toVariant(), payment->toVariant(), p.date, text(p.handler), p.supplierId,
                          p.purchaseId, exactValue(*payment)});
        // No row updated means the purchase is gone, owes 0 or less, or owes less than the
        // payment; the read below tells which, in that order. Example: owed 50 and payment 80 fail
        // the guard, 50 is above 0, so the refusal is MoreThanOwed.
        if (paid == 0) {
            const QVariant owed = m_db.scalar(u"select 赊欠金额 from 物品入库 where ID = ?"_s, {p.purchaseId});
            // An invalid variant means the select found no row.
            if (!owed.isValid())
                return refuse(goneMessage(), Field::None);
            if (Money::fromVariant(owed) <= Money())
                return refuse(noBalanceMessage(), Field::None);
            return moreThanOwed();
        }
        tx.commit();
        return std::nullopt;
    });
}

bool PurchaseStore::remove(qint64 purchaseId)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // The delete count is 0 when another workstation deleted the row first; the command
        // commits either way.
        const bool gone = m_db.write(u"delete from 物品入库 where ID = ?"_s, {purchaseId}) > 0;
        tx.commit();
        return gone;
    });
}

QSqlRecord PurchaseStore::find(qint64 purchaseId)
{
    const auto rows = m_db.rows(u"select * from 物品入库 where ID = ?"_s, {purchaseId});
    // The first matching row, or an empty record when none matches.
    return rows.empty() ? QSqlRecord() : rows.front();
}

QSqlRecord PurchaseStore::supplierOf(qint64 supplierId)
{
    // 0 means no supplier, so no query is made.
    if (supplierId == 0)
        return {};
    const auto rows = m_db.rows(u"select * from 供货商 where ID = ?"_s, {supplierId});
    return rows.empty() ? QSqlRecord() : rows.front();
}

qint64 PurchaseStore::supplierIdOf(const QString &name)
{
    // min(ID) picks the lowest ID among suppliers sharing the name; over no rows it yields SQL
    // null, hence both the validity and the null check.
    const QVariant id = m_db.scalar(u"select min(ID) from 供货商 where 单位名 = ?"_s, {name.trimmed()});
    return id.isValid() && !id.isNull() ? id.toLongLong() : 0;
}
