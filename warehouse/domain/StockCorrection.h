#pragma once

#include "Prompter.h"
#include "StockLedger.h"

#include <QString>

#include <optional>

class Database;

// Corrections of the stock book by hand, and its deletes. Each is one command: the right is read
// from the operator's row as it is stored when the command runs, the row is read and locked inside
// it, and a correction writes its "修改前" image, the row and its "修改后" image together or not at all.
class StockCorrection {
public:
    explicit StockCorrection(Database &db);

    // 管理员设置.库存修改 of the operator, as stored now; false for an unknown operator.
    bool mayCorrect(const QString &operatorName);

    // What the editor holds when "确定" is pressed (texts as typed).
    struct Typed {
        QString goods, goodsType, warehouse, unit;
        QString quantity, unitCost, value;
    };
    enum class Outcome { Saved, NoRight, BadNumber, NoWarehouse, Changed, Gone };
    struct Result {
        Outcome outcome = Outcome::Saved;
        std::optional<Prompter::Message> refusal; // shown by the editor; none when saved
        std::optional<StockRow> fresh; // Changed: the row as stored now
        enum class Field { None, Quantity, UnitCost, Value } focus = Field::None; // BadNumber: the figure
    };
    // Saves the correction of the row the editor showed as `shown`. Refused, with nothing written,
    // when the right is gone, a figure is no number (or below 0, or beyond any amount), the row is
    // gone, the stored row no longer matches `shown`, or the warehouse is neither a 库房 nor "前台".
    Result save(const StockRow &shown, const Typed &typed, const QString &operatorName);

    // Deletes the row by its ID. Returns the refusal to show: no right, or the row already gone.
    std::optional<Prompter::Message> remove(qint64 id, const QString &operatorName);

    // How the editor shows a stored figure: the shortest text that reads back as the value ("3.5", "10").
    static QString generalText(double value);
    // "总 价 值" proposed from the typed quantity and cost: their product as "0.00"; none unless both
    // are numbers.
    static std::optional<QString> proposedValue(const QString &quantity, const QString &unitCost);

    static Prompter::Message noRightMessage(); // "您没有修改库存的权限！"
    static Prompter::Message changedMessage(); // "库存数据已被其他工作站修改，请您重新修改！"
    static Prompter::Message goneMessage(); // "该库存记录已被其他工作站删除！"

private:
    std::optional<StockRow> lockRow(qint64 id);
    void logImage(const QString &state, const StockRow &row);

    Database &m_db;
};
