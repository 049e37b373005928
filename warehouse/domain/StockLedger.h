#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class Database;

// One row of 库存表: one goods item in one unit in one warehouse, valued at its average cost.
struct StockRow {
    qint64 id = 0;
    QString goods; // 货名
    QString goodsType; // 货品类型
    QString warehouse; // 存货库房, or "前台"
    QString unit; // 存货单位
    double quantity = 0; // 存货数量
    Money unitCost; // 进货单价, the average cost
    Money value; // 总价值
    QDate inDate; // 入库时间
    qint64 purchaseId = 0; // 进货ID
    QString shortCode; // 简码
};

// Which stock row a movement lands on. A purchase names goods, unit and warehouse; a transfer also
// the cost, since stock moved at one cost lies in a row of its own beside the averaged one.
struct StockKey {
    QString goods;
    QString unit;
    QString warehouse;
    std::optional<Money> cost;

    static StockKey ofPurchase(const QString &goods, const QString &unit, const QString &warehouse);
    static StockKey ofTransfer(const QString &goods, const QString &unit, const QString &warehouse, Money cost);
};

// The stock rules shared by the warehouse windows and the checkout: how a row is found, how its
// average cost moves, and how each kind of movement changes it. Every change is a command of its own
// (runCommand), which becomes a savepoint when the caller already holds one, so a window can log the
// movement in the same unit of work and a failure leaves nothing half done. Quantities and values
// move only by figures read inside that command.
//
// The warehouse windows compute in single precision and write two decimals; the checkout's
// deduction computes in four-decimal fixed point. Both rules live here so that neither drifts.
class StockLedger {
public:
    explicit StockLedger(Database &db);

    static const QString FrontDesk; // "前台": a target of transfers that is no row of 库房

    // ---- Arithmetic -----------------------------------------------------------------------------

    // "0.00" of a single-precision value, half away from zero on the value the float holds.
    static QString twoDecimals(float value);

    struct Average {
        double quantity; // Q + q, exact to the checkout's four decimals
        QString value; // V + A, "0.00"
        QString cost; // (V + A) / (Q + q), "0.00"
    };
    // A purchase of quantity q (above 0) for the amount A into a row holding Q worth V. Above 0 the
    // row averages, value and cost held in single precision. A row holding nothing or less (stock the
    // checkout took below zero) has no cost worth averaging with: the purchase prices it afresh at
    // A / q, worth the new quantity at that price.
    static Average averageCost(double quantity, Money value, double bought, Money amount);
    // Quantity times cost in single precision, as the two-decimal amount written.
    static Money valueMoved(double quantity, Money cost);
    // Quantity times cost for the checkout: each rounded to four decimals, half away from zero.
    static Money valueSold(double quantity, Money cost);
    // The one rounding rule of stored quantities: four decimals, half away from zero. Every figure
    // bound for a quantity column goes through it.
    static double fourDecimals(double quantity);
    // The same rule inside a statement, for a quantity column changed by arithmetic on its stored
    // value ("存货数量 - ?"): binary noise of the sum never reaches the column.
    static QString roundedSql(const Database &db, const QString &expression);
    // As roundedSql(), never below 0: what a warehouse movement leaves of a row it checked at four
    // decimals, which rounding must not take below nothing.
    static QString remainingSql(const Database &db, const QString &expression);
    // a > b for quantities, compared at four decimals, so that 0.1 + 0.2 held as a double equals 0.3.
    static bool exceeds(double a, double b);

    // 简码 of a goods name: the upper-case pinyin initials of the trimmed name, at most 20 characters
    // (the width of the column in upgraded databases).
    static QString shortCode(const QString &goods);

    // A quantity typed into a number field: a plain decimal above 0 and below any amount, rounded to
    // the four decimals the checkout keeps. None for anything else (0 included).
    static std::optional<double> quantityOf(const QString &text);

    // ---- Reading --------------------------------------------------------------------------------

    std::optional<StockRow> row(qint64 id);
    // The first row (lowest ID) that the key identifies.
    std::optional<StockRow> findRow(const StockKey &key);
    // Every row of the key, in ID order.
    std::vector<StockRow> rowsOf(const StockKey &key);
    // Whether stock may lie in a warehouse of this name: a row of 库房 (its name trimmed), or "前台".
    bool warehouseExists(const QString &name);

    // ---- Movements ------------------------------------------------------------------------------

    struct Receipt {
        QString goods, goodsType, warehouse, unit;
        double quantity = 0;
        Money unitPrice;
        Money amount;
        QDate date;
        qint64 purchaseId = 0;
    };
    // A purchase: averages into the first row of goods, unit and warehouse, or creates the row with
    // the typed figures. Returns the row's ID; none, with nothing written, when the averaged quantity,
    // value or cost lies beyond any amount.
    std::optional<qint64> receive(const Receipt &receipt);

    enum class Refused { None, RowGone, NotEnough, SameWarehouse };
    struct Movement {
        Refused refused = Refused::None;
        StockRow source; // the row as it was before the movement (for the log)
        qint64 targetId = 0;
        Money value; // value moved, two decimals
    };
    // Moves a quantity of a row to another warehouse (or "前台") at the row's cost; the target row of
    // the same goods, unit and cost is filled or created. Refused when the row is gone, when it holds
    // less than the quantity, or when the target is its own warehouse.
    Movement transfer(qint64 sourceId, const QString &target, double quantity, const QDate &today);
    // Takes a quantity out of a row at its cost. Refused when the row is gone or holds less.
    Movement issue(qint64 rowId, double quantity);

    // The checkout's deduction of goods sold: the first row of the goods in the unit, in the
    // warehouse when one is given (else in any); no limit, stock may go negative. Returns the row
    // changed, none when no row matches.
    std::optional<qint64> deductSold(const QString &goods, const QString &unit, const QString &warehouse,
                                     double quantity);
    struct Sold {
        QString goods;
        QString unit;
        double quantity = 0;
    };
    // The same for everything one checkout sold, in the order given, in two statements however many
    // goods there are: each deduction lands where the single one would, and a row that several take
    // from loses their sum. Returns the row each deduction changed, in the same order.
    std::vector<std::optional<qint64>> deductSold(const std::vector<Sold> &sold, const QString &warehouse);

    // Takes the row's write lock for the rest of the transaction and reads it afresh, so that two
    // workstations changing one row cannot both start from the same figures.
    std::optional<StockRow> lockRow(qint64 id);

private:
    std::optional<qint64> firstId(const StockKey &key);

    Database &m_db;
};
