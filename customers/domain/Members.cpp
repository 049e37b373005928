/*
 * Finds members by number, checks numbers, passes numbers to and from the card reader, and adds
 * points. isLookupKey guards each look-up, and checkedNumber decides which numbers may be stored.
 * pointsFor computes points, and addPoints or awardPoints writes them. Both writers check in the
 * update statement itself that 积分 and 可用积分 stay at most MaxPoints, and they throw AppError when an
 * existing member has no room. awardPoints also records each award in 积分记录.
 */
#include "Members.h"

#include "Errors.h"

#include "BoundRows.h"

#include "Database.h"
#include "Hce300.h"

#include <QSqlRecord>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace Members {

bool isLookupKey(const QString &number)
{
    const QString key = number.trimmed();
    // A key longer than HCE300_TEXT_SIZE or holding a control character makes the look-ups return
    // nothing without a query. An empty key passes this test.
    if (key.size() > HCE300_TEXT_SIZE)
        return false;
    for (const QChar c : key)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

std::optional<Member> find(Database &db, const QString &number)
{
    if (!isLookupKey(number))
        return std::nullopt;
    const auto rows
        = db.rows(u"select c.顾客编号 as number, c.顾客名 as name, c.性别 as sex, c.类型 as type, t.类型 as known, "
                  "t.折率 as rate, c.积分 as points, c.可用积分 as usable, c.已用积分 as used, c.储蓄金额 as balance, "
                  "c.推荐人编号 as referrer, c.推荐人姓名 as referrer_name, c.推荐人类型 as referrer_type "
                  "from 顾客信息 c left join 顾客类型 t on t.类型 = c.类型 where c.顾客编号 = ?"_s,
                  {number.trimmed()});
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    Member m;
    m.number = r.value(u"number"_s).toString().trimmed();
    m.name = r.value(u"name"_s).toString().trimmed();
    m.sex = r.value(u"sex"_s).toString().trimmed();
    m.type = r.value(u"type"_s).toString().trimmed();
    m.typeKnown = !r.value(u"known"_s).isNull();
    // A type missing from 顾客类型, or a type without a rate, gives 10.
    m.rate = m.typeKnown && !r.value(u"rate"_s).isNull() ? r.value(u"rate"_s).toDouble() : 10.0;
    m.points = r.value(u"points"_s).toInt();
    m.usablePoints = r.value(u"usable"_s).toInt();
    m.usedPoints = r.value(u"used"_s).toInt();
    m.balance = Money::fromVariant(r.value(u"balance"_s));
    m.referrerNumber = r.value(u"referrer"_s).toString().trimmed();
    m.referrerName = r.value(u"referrer_name"_s).toString().trimmed();
    m.referrerType = r.value(u"referrer_type"_s).toString().trimmed();
    return m;
}

std::optional<QString> checkedNumber(const QString &text)
{
    const QString number = text.trimmed();
    // Only printable ASCII without the space is allowed, up to 20 characters. "A-01" passes, "A
    // 01" fails on the space, and 21 characters fail on length.
    if (number.isEmpty() || number.size() > 20)
        return std::nullopt;
    for (const QChar c : number)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return std::nullopt;
    return number;
}

std::optional<QString> readCard()
{
    return CardReader::readText();
}

bool writeCard(const QString &number)
{
    return CardReader::writeText(number);
}

} // namespace Members

std::int64_t Members::pointsFor(const Money &amount, int brim, int standard)
{
    // There are no points when brim or standard is not positive, or when the amount rounds to 0
    // yuan or less.
    if (brim <= 0 || standard <= 0)
        return 0;
    const std::int64_t yuan = amount.rounded(0).units() / Money::Scale;
    if (yuan <= 0)
        return 0;
    __extension__ typedef __int128 Wide;
    // For example, 250 yuan with brim 100 and standard 3 gives 250 / 100 = 2, times 3 = 6 points.
    // The product is taken in 128 bits and capped at INT64_MAX.
    const Wide points = static_cast<Wide>(yuan / brim) * standard;
    return points > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(points);
}

bool Members::addPoints(Database &db, const QString &number, std::int64_t points)
{
    const auto tooMany = [] {
        return AppError(u"获得的积分超出了积分能够记录的范围（"_s + QString::number(MaxPoints)
                        + u"分），请您检查积分策略！"_s);
    };
    if (points > MaxPoints || points < -MaxPoints)
        throw tooMany();
    const qlonglong p = points;
    // Both columns stay within what they hold: checked in the statement, on the values it changes. The
    // room left is compared rather than the sum, which would overflow the server's integer column.
    const qlonglong room = MaxPoints - p;
    if (db.write(u"update 顾客信息 set 积分 = coalesce(积分, 0) + ?, 可用积分 = coalesce(可用积分, 0) + ? "
                 "where 顾客编号 = ? and coalesce(积分, 0) <= ? and coalesce(可用积分, 0) <= ?"_s,
                 {p, p, number, room, room})
        == 1)
        return true;
    // If no row changed, an existing member had no room and gets AppError; a number that is not
    // found gives false.
    if (db.scalar(u"select count(*) from 顾客信息 where 顾客编号 = ?"_s, {number}).toInt() > 0)
        throw tooMany();
    return false;
}

bool Members::awardPoints(Database &db, const PointsAward &award)
{
    return awardPoints(db, std::vector<PointsAward>{award}).front();
}

std::vector<bool> Members::awardPoints(Database &db, const std::vector<PointsAward> &awards)
{
    std::vector<bool> done(awards.size(), false);
    if (awards.empty())
        return done;
    const auto tooMany = [] {
        return AppError(u"获得的积分超出了积分能够记录的范围（"_s + QString::number(MaxPoints)
                        + u"分），请您检查积分策略！"_s);
    };
    // Each member once, with the sum of their awards: what one increment after another would add.
    std::map<QString, std::int64_t> sum;
    // For example, awards A 5, B 3, A 2 sum to A 7 and B 3. Each single award and each running sum
    // must stay within ±MaxPoints.
    for (const PointsAward &a : awards) {
        if (a.points > MaxPoints || a.points < -MaxPoints)
            throw tooMany();
        std::int64_t &s = sum[a.number];
        s += a.points;
        if (s > MaxPoints || s < -MaxPoints)
            throw tooMany();
    }
    // A table of as many rows as there are members: the planner knows its size, and finds each
    // member by its key.
    QStringList added;
    QVariantList values;
    for (const auto &[number, points] : sum) {
        // One select per member, joined below by union all into the derived table `b`; number and
        // points are bound in pairs.
        added << u"select cast(? as text) as no, cast(? as integer) as p"_s;
        values << number << qlonglong(points);
    }
    // The two MaxPoints values go last, matching the two `?` of the room test that follow the
    // derived table's placeholders.
    values << qlonglong(MaxPoints) << qlonglong(MaxPoints);
    // Both columns stay within what they hold: checked in the statement, on the values it changes. The
    // room left is compared rather than the sum, which would overflow the server's integer column.
    std::set<QString> changed;
    // `returning` gives the numbers actually updated; a member missing from the table or without
    // room is absent from it.
    for (const QSqlRecord &r :
         db.rows(u"update 顾客信息 set 积分 = coalesce(积分, 0) + b.p, 可用积分 = coalesce(可用积分, 0) + b.p "
                 u"from ("_s
                     + added.join(u" union all "_s)
                     + u") b where 顾客信息.顾客编号 = b.no and coalesce(积分, 0) <= ? - b.p "
                       u"and coalesce(可用积分, 0) <= ? - b.p returning 顾客信息.顾客编号"_s,
                 values))
        changed.insert(r.value(0).toString());
    // A member left unchanged is either not there or without room; only the latter is refused.
    for (const auto &[number, points] : sum)
        if (!changed.contains(number)
            && db.scalar(u"select count(*) from 顾客信息 where 顾客编号 = ?"_s, {number}).toInt() > 0)
            throw tooMany();
    BoundRows records({{u"day"_s, BoundRows::Date},
                       {u"no"_s, BoundRows::Text},
                       {u"type"_s, BoundRows::Text},
                       {u"name"_s, BoundRows::Text},
                       {u"source"_s, BoundRows::Text},
                       {u"bill"_s, BoundRows::Text},
                       {u"amount"_s, BoundRows::Amount},
                       {u"p"_s, BoundRows::Integer}});
    // Each award of an updated member is recorded on its own and in the order given, so A's 5 and
    // 2 become two 积分记录 rows. `done` uses the same indices as `awards`.
    for (std::size_t i = 0; i < awards.size(); ++i) {
        const PointsAward &a = awards[i];
        if (!changed.contains(a.number))
            continue;
        done[i] = true;
        records.append({a.day, a.number, a.type, a.name, a.source, a.bill, a.amount.toVariant(), qlonglong(a.points)});
    }
    // Nothing is inserted when no member was updated.
    if (!records.isEmpty())
        db.write(u"insert into 积分记录 (日期, 顾客编号, 顾客类型, 顾客姓名, 积分来源, 消费单, 对应金额, 获得积分) "
                 u"select r.day, r.no, r.type, r.name, r.source, r.bill, r.amount, r.p from "_s
                     + records.table(db, u"r"_s) + u" order by r.ord"_s,
                 {records.bound()});
    return done;
}
