#pragma once

#include "Refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

class Database;

// Customer care: the follow-up visits and calls kept in 客户回访, and the members whose birthday
// falls a set number of days ahead.
namespace Visits {

// A visit as the editor holds it; an invalid date or time stands for an empty box.
struct Visit {
    QString customer; // 客户名, as typed
    QString sex; // "男" or "女"
    QDate day;
    QTime time;
    QString opinion;
};

enum class Field { None, Customer, Day, Time };
using Refusal = FieldRefusal<Field>;

// The editor's checks in their order; nothing when the visit may be saved.
std::optional<Refusal> check(const Visit &visit);

// Each runs as one command. The customer's name is stored trimmed.
qint64 add(Database &db, const Visit &visit);
// False when the visit is gone.
bool change(Database &db, qint64 id, const Visit &visit);

// The list's statements: newest first when it opens, oldest first for "全部".
QString newestFirst();
QString oldestFirst();

// A member whose birthday is on the day asked for.
struct Birthday {
    QString number;
    QString name;
    QString sex;
    QDate birthday;
    QString phone;
};

// The members born on the month and day of today + `daysAhead` (29 February only then), in the
// order the database gives them. Throws DbError.
std::vector<Birthday> birthdaysOn(Database &db, const QDate &today, int daysAhead);

} // namespace Visits
