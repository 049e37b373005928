#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// The customer types (顾客类型): membership grades with a discount rate and a range of cumulative
// points, and the upgrade of members whose points reached a higher grade. Customers refer to their
// type by its name (顾客信息.类型), so a rename carries them along and a type in use stays.
namespace CustomerTypes {

// What the type editor holds when "保存" is clicked, as typed.
struct Draft {
    QString name;
    QString rate;
    bool ranged = false; // the range box is ticked
    QString lower;
    QString upper;
};

// A type as it is stored.
struct Values {
    QString name;
    double rate = 10;
    bool ranged = false;
    int lower = 0;
    int upper = 0;
};

enum class Field { None, Name, Rate, Lower, Upper };
using Refusal = FieldRefusal<Field>;

// The editor's checks in their order; nothing when the draft may be saved.
std::optional<Refusal> check(const Draft &draft);
// The stored values of a checked draft: the name trimmed, limits 0 without a range.
Values valuesOf(const Draft &draft);

enum class SaveResult { Saved, Duplicate, Gone };
// Each runs as one command.
SaveResult add(Database &db, const Values &type);
// A new name is written into the customers of the old one in the same command.
SaveResult change(Database &db, qint64 id, const Values &type);

enum class RemoveResult { Removed, InUse, Gone };
// A type that customers still have is kept.
RemoveResult remove(Database &db, qint64 id);
// How many customers have the type stored under `id` now.
int customersOf(Database &db, qint64 id);

Prompter::Message duplicateMessage();
Prompter::Message inUseMessage();

// One customer due for a higher type, as the upgrade reminder lists them.
struct Due {
    QString number; // 顾客编号
    QString name; // 顾客名
    QString sex; // 性别
    QString phone; // 联系电话
    QString currentType; // 当前所属类型
    QString dueType; // 可升级类型为
    bool operator==(const Due &) const = default;
};

// The statement of the customers due and its values: a customer is due for a type with a range, not
// their own, that holds their cumulative points and starts at or above the top of their own type's
// range. A customer and each of their due types give one row, by customer then by the due type's range.
QString dueStatement();
QVariantList dueValues();
std::vector<Due> due(Database &db);

// A ticked row of the reminder: move `number` from the type shown to `to`.
struct Upgrade {
    QString number;
    QString shownType;
    QString to;
};
struct UpgradeOutcome {
    QStringList upgraded; // numbers
    QStringList notUpgraded; // numbers whose type was no longer the one shown, or whose new type went
};
// One command for all ticked rows; a member ticked twice gets the type of the later row. A member
// whose type another workstation changed in the meantime, or whose new type it deleted, is left alone.
UpgradeOutcome upgrade(Database &db, const std::vector<Upgrade> &ticked);

} // namespace CustomerTypes
