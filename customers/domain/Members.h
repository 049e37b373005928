#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class Database;

// A member as the front desk and the customer windows look one up: by the number typed or read
// from the member's card.
namespace Members {

struct Member {
    QString number; // 顾客编号
    QString name; // 顾客名
    QString sex; // 性别
    QString type; // 类型 (the customer's own column)
    bool typeKnown = false; // the type is a row of 顾客类型
    double rate = 10; // 顾客类型.折率 (10: no discount); 10 when the type is unknown
    int points = 0; // 积分 (cumulative)
    int usablePoints = 0; // 可用积分
    int usedPoints = 0; // 已用积分
    Money balance; // 储蓄金额
    QString referrerNumber; // 推荐人编号
    QString referrerName; // 推荐人姓名, as the member's row keeps it
    QString referrerType; // 推荐人类型
};

// The member with this number (trimmed), with the rate of their type; nothing when there is none,
// and, without asking the database, for a text that is no look-up key. A member whose type is not a
// row of 顾客类型 comes back with `typeKnown` false. Throws DbError.
std::optional<Member> find(Database &db, const QString &number);

// Whether a typed or read number (trimmed) can name a customer at all: no control character, and
// no longer than the member card holds (250 characters). Anything else is nobody's number, and the
// server would refuse it as a parameter or abort the transaction over it.
bool isLookupKey(const QString &number);

// A member number as a card or a person gives it: trimmed; nothing when it is empty, longer than the
// column allows (20) or holds anything but printable ASCII, which no number the system hands out has.
std::optional<QString> checkedNumber(const QString &text);

// The text on the member card in the reader that the login opened; nothing when the reader fails.
std::optional<QString> readCard();

// Writes `number` to the card in the reader; false when the reader fails.
bool writeCard(const QString &number);

// The points a purchase of `amount` earns under the rule "every `brim` yuan earn `standard` points"
// (GRADE.BRIM, GRADE.STANDARD): the amount rounded to whole yuan, divided by `brim` without
// remainder, times `standard`, in 64 bits (a figure beyond them reads as their largest). A rule with
// either value 0 or less (a missing key reads -1) is off.
std::int64_t pointsFor(const Money &amount, int brim, int standard);

// What the points columns (积分, 可用积分, 获得积分: integer) hold.
inline constexpr std::int64_t MaxPoints = 2147483647;

// One award of points, as the points records keep it.
struct PointsAward {
    QDate day;
    QString number; // the member who receives the points
    QString type; // their type and name at the time
    QString name;
    QString source; // "消费获赠", "推荐人获赠", "充值获赠"
    QString bill; // the bill's number; "无" for a top-up
    Money amount; // what the points relate to
    std::int64_t points = 0;
};

// Adds `points` to the member's cumulative and available points by one guarded increment. Runs inside
// the caller's transaction; false when the member is not there. Points that would take either column
// beyond MaxPoints throw AppError (the caller's transaction then writes nothing). Throws DbError.
bool addPoints(Database &db, const QString &number, std::int64_t points);

// Records the award and adds the points to the member's cumulative and available points, by
// increments (never read and written back). Runs inside the caller's transaction; false when the
// member is not there (nothing is written then). Throws DbError.
bool awardPoints(Database &db, const PointsAward &award);

// The same for several awards at once (a checkout's member and referrer), in two statements however
// many there are: the points columns of every member named, then the records. An award whose member
// is not there writes nothing and reads false; a member named twice receives the sum.
std::vector<bool> awardPoints(Database &db, const std::vector<PointsAward> &awards);

} // namespace Members
