#pragma once

#include "Prompter.h"

#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The big dish categories whose dishes vouchers may pay for (代金券权限), as the voucher rights
// window reads and replaces them. Database failures throw DbError.
class VoucherRights {
public:
    struct Item {
        QString category; // 菜品大类.类型, trimmed
        bool allowed = false;
        bool operator==(const Item &) const = default;
    };

    explicit VoucherRights(Database &db);

    // One item per big category in the order they were created; ticked when a right names it.
    // A right whose category is gone is not listed.
    std::vector<Item> items();
    // Replaces every right with one per category given, in one transaction.
    void replace(const QStringList &allowed);

    static Prompter::Message savedMessage(); // "设置成功！"

private:
    Database &m_db;
};
