#pragma once

#include "Money.h"
#include "Prompter.h"

#include <QString>

#include <optional>
#include <vector>

class Database;

// The recipe of a dish in 套餐成分: the stock goods and quantities one unit of the dish consumes.
// Rows added while a dish is edited carry 保存 false; they become part of the dish when the dish is
// saved (DishStore marks them in the same transaction) and are removed however the editor closes
// otherwise (discardUnsaved). Quantity changes and removals take effect at once.
class RecipeStore {
public:
    struct Component {
        qint64 id = 0;
        QString dishNumber; // 所属编号
        QString number; // 编号 (no window writes it)
        QString name; // 名称: the stock good's 货名
        QString type; // 类型
        QString unit; // 单位
        Money unitCost; // 单位成本
        QString quantity; // 数量, a decimal number kept as text
        Money cost; // 成本
        bool saved = false; // 保存
    };

    // A row of 库存表 as the recipe editor's stock grid shows it.
    struct StockChoice {
        qint64 id = 0;
        QString goods; // 货名
        QString goodsType; // 货品类型
        QString unit; // 存货单位
        Money unitCost; // 进货单价
    };

    explicit RecipeStore(Database &db);

    // The recipe rows of a dish number (trimmed), in the order they were added.
    std::vector<Component> components(const QString &dishNumber);
    // Stock rows whose 货名 or 简码 contains the trimmed filter; every row for an empty one.
    std::vector<StockChoice> stockChoices(const QString &filter = QString());

    // A quantity as the recipe editor reads it: a decimal number, else the conversion error.
    static std::optional<Money> parseQuantity(const QString &text);
    static Prompter::Message notANumberMessage(const QString &text);

    // "[F4]添加": the dish's row of the good grows by the quantity, or a new unsaved row is made.
    // Returns the row's ID, or nothing when the stock row is gone. Throws DbError.
    std::optional<qint64> add(const QString &dishNumber, qint64 stockRowId, Money quantity);
    // "[F5]删除": a quantity above 1 goes down by one unit (and its cost); otherwise the row goes.
    void removeOne(qint64 componentId);
    // "[F6]完成": the cost of all the dish's rows, offered as its unit cost.
    Money costSum(const QString &dishNumber);

    // Deletes the rows still unsaved. Returns how many went.
    int discardUnsaved(const QString &dishNumber);
    // Marks the dish's rows saved (one statement); runs inside the dish's save, never alone.
    void markSaved(const QString &dishNumber);

    // The quantity in the shortest decimal text ("3", "0.25").
    static QString quantityText(Money quantity);
    static Money quantityOf(const QString &text);

private:
    Database &m_db;
};
