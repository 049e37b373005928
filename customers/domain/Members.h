#pragma once

#include "Money.h"

#include <QString>

#include <optional>

class Database;

// A member as the front desk and the customer windows look one up: by the number typed or read
// from the member's card.
namespace Members {

struct Member {
    QString number;   // 顾客编号
    QString name;     // 顾客名
    QString sex;      // 性别
    QString type;     // 类型 (the customer's own column)
    bool typeKnown = false; // the type is a row of 顾客类型
    double rate = 10; // 顾客类型.折率 (10: no discount); 10 when the type is unknown
    int points = 0;        // 积分 (cumulative)
    int usablePoints = 0;  // 可用积分
    int usedPoints = 0;    // 已用积分
    Money balance;         // 储蓄金额
    QString referrerNumber; // 推荐人编号
};

// The member with this number (trimmed), with the rate of their type; nothing when there is none.
// A member whose type is not a row of 顾客类型 comes back with `typeKnown` false. Throws DbError.
std::optional<Member> find(Database &db, const QString &number);

// A member number as a card or a person gives it: trimmed; nothing when it is empty, longer than the
// column allows (20) or holds anything but printable ASCII, which no number the system hands out has.
std::optional<QString> checkedNumber(const QString &text);

// The text on the member card in the reader that the login opened; nothing when the reader fails.
std::optional<QString> readCard();

// Writes `number` to the card in the reader; false when the reader fails.
bool writeCard(const QString &number);

} // namespace Members
