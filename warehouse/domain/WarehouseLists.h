#pragma once

#include "Prompter.h"

#include <QString>

#include <optional>
#include <vector>

class Database;

// The three one-column lists of the warehouse's pick lists: warehouses (库房), stock units (存货单位)
// and goods types (物品类型). Rows refer to these items by name only, so renaming or deleting an
// item changes no other row.
class WarehouseLists {
public:
    enum class List { Warehouses, StockUnits, GoodsTypes };

    struct Item {
        qint64 id = 0;
        QString name;
        bool operator==(const Item &) const = default;
    };

    enum class SaveResult { Saved, Duplicate, Gone };

    explicit WarehouseLists(Database &db);

    static QString tableOf(List list);
    static QString columnOf(List list);

    // In the order the items were created.
    std::vector<Item> items(List list);

    // "保存" refuses an empty entry; blanks only are a name like any other.
    static std::optional<Prompter::Message> checkSave(const QString &text);
    // The name is stored as typed.
    SaveResult add(List list, const QString &name);
    SaveResult rename(List list, qint64 id, const QString &name);
    // False when the item was gone already.
    bool remove(List list, qint64 id);

    static Prompter::Message duplicateMessage(); // also for any other refused save
    static Prompter::Message modifyEmptyMessage();
    static Prompter::Message deleteEmptyMessage();

private:
    Database &m_db;
};
