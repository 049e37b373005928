#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

#include <optional>

class Database;

// Purchases into stock (物品入库) and the payment of what was left owing. A new purchase is one
// command: its row and the stock it brings in (StockLedger's receipt, averaged into the row of its
// goods, unit and warehouse) are stored together or not at all. A payment moves the paid and owed
// amounts by an increment guarded by the owed amount as stored, so two workstations paying one
// balance cannot both take it. Stock never moves when a purchase is paid off or deleted.
class PurchaseStore {
public:
    explicit PurchaseStore(Database &db);

    // The editor's fields that a refusal puts the focus on.
    enum class Field { None, Goods, GoodsType, Handler, Warehouse, Unit, Quantity, UnitPrice, Amount, Payment, Date };
    // Why a refusal came, where the editor does more than show it: a payment above what is owed.
    enum class Reason { Other, MoreThanOwed };
    struct Refusal : FieldRefusal<Field> {
        Reason reason = Reason::Other;
    };

    // What the editor holds when "保存" is pressed: the texts as typed.
    struct Draft {
        QString goods, goodsType, warehouse, unit, handler;
        QString quantity, unitPrice, amount;
        QString payment; // 当前支付
        QDate date;
        qint64 supplierId = 0; // 0: no supplier
    };
    struct Bought {
        qint64 purchaseId = 0;
        qint64 stockRowId = 0;
    };
    // A new purchase. Refused, with nothing written: a figure that is no number or out of range, a
    // quantity not above 0, a payment above the amount, no date, or a warehouse that is neither a
    // 库房 nor "前台".
    struct BuyResult {
        std::optional<Refusal> refusal;
        Bought bought;
    };
    BuyResult buy(const Draft &draft);
    // The required fields in the editor's order ("请您填写入库物品！" ...), each trimmed; the date last.
    static std::optional<Refusal> checkRequired(const Draft &draft);

    // A payment of what a purchase still owes, dated `date`; the handler and the supplier may change
    // with it. Refused when the purchase is gone, owes nothing, or owes less than the payment, as
    // stored when the command runs.
    struct Payment {
        qint64 purchaseId = 0;
        QString payment;
        QDate date;
        QString handler;
        qint64 supplierId = 0;
    };
    std::optional<Refusal> payBalance(const Payment &payment);

    // Deletes a purchase; its stock stays. False when another workstation deleted it first.
    bool remove(qint64 purchaseId);

    // The stored purchase; empty when it is gone.
    QSqlRecord find(qint64 purchaseId);
    // The supplier's row for the line under the purchase list; empty for 0 or a supplier deleted.
    QSqlRecord supplierOf(qint64 supplierId);
    // The supplier ID that the finder's name stands for: the first supplier of that name (trimmed), 0
    // when none has it.
    qint64 supplierIdOf(const QString &name);

    // "入库数量" × "物品单价" as "0.00" when both are numbers, for "总 金 额" as the user types.
    static std::optional<QString> proposedAmount(const QString &quantity, const QString &unitPrice);
    // Why no amount can be proposed although both figures are numbers: the refusal of the first figure
    // out of range, the product counting as "总金额". None while either is not (yet) a number.
    static std::optional<Refusal> amountOutOfRange(const QString &quantity, const QString &unitPrice);
    // How an amount shows in "赊欠金额" and "当前支付": the shortest text of its value ("37.5", "0").
    static QString generalText(Money amount);

    static Prompter::Message noBalanceMessage(); // "当前记录无赊欠金额!"
    static Prompter::Message tooMuchMessage(); // "当前支付金额不能大于赊欠金额!"
    static Prompter::Message goneMessage(); // "该入库记录已被其他工作站删除！"
    static Prompter::Message noWarehouseMessage(); // "您选择的库房不存在，请您重新选择！"
    static Prompter::Message quantityMessage(); // "数量必须大于0！"
    static Prompter::Message saveFailedMessage(); // "数据库出现异常，存储失败！请您检查数据库是否损坏！"

private:
    std::optional<Refusal> checkFigures(const Draft &draft, double &quantity, Money &unitPrice, Money &amount,
                                        Money &payment) const;

    Database &m_db;
};
