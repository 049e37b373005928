/*
 * Computes three statistics over the 消费单 bills of a Period: sales and occupied time per table,
 * sales and commission per waiter, and bill count and consumption per member, narrowed by optional
 * amount and count ranges. Each one builds its conditions once with periodCondition, reads every
 * grouped row inside one ReadSnapshot scope, and only then converts the values to Money and sorts
 * in C++ with textLess, so the order is the same on both engines. The staff and member statistics
 * first check the typed boxes with checkRate and checkRanges, and return a refusal before anything
 * is read. The remaining functions turn a Period into caption texts and build the prompter
 * messages.
 */
#include "UsageStatistics.h"

#include "Database.h"
#include "Errors.h"
#include "ReadSnapshot.h"
#include "SharedServices.h"

#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace UsageStatistics {

namespace {

// A 128-bit integer (a GCC and Clang extension) that holds the product of two Money unit counts in
// commissionOf without overflow before the division.
__extension__ typedef __int128 Wide;

// The time window counts only while it is ticked and both times are given; an empty time box turns
// the whole window off, not just one end.
bool timesCount(const Period &p)
{
    return p.timeWindow && p.timeFrom.isValid() && p.timeTo.isValid();
}

// The dates go together: one date alone adds no condition and no text.
bool datesCount(const Period &p)
{
    return p.from.isValid() && p.to.isValid();
}

// The conditions on 消费单 (aliased `b`) that a period sets, each starting with " and ".
SqlCondition periodCondition(const Period &p)
{
    // The text starts empty so that a period without dates or times leaves the caller's "where 1 =
    // 1" as it is; the values are bound in the order the placeholders appear.
    SqlCondition c;
    if (datesCount(p)) {
        c.text = u" and b.营业日期 >= ? and b.营业日期 <= ?"_s;
        c.values << QVariant(p.from) << QVariant(p.to);
    }
    // Each empty time box is passed as nullopt, and SharedServices builds the condition on b.点菜时间
    // from the flag and the times that are given.
    const SqlCondition times = SharedServices::timeWindowCondition(
        p.timeFrom.isValid() ? std::optional<QTime>(p.timeFrom) : std::nullopt,
        p.timeTo.isValid() ? std::optional<QTime>(p.timeTo) : std::nullopt, u"b.点菜时间"_s, p.timeWindow);
    c.text += times.text;
    c.values << times.values;
    return c;
}

// Text ordered by code point on both engines: the server's collation would order it otherwise.
bool textLess(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QString trimmedText(const QVariant &v)
{
    return v.toString().trimmed();
}

// A range box's number; nullopt when the box is empty, a refusal when it holds no number.
struct Bound {
    std::optional<Money> value;
    bool bad = false;
};

// "" gives no value and no refusal, "12.5" gives 12.5, "abc" gives a refusal, and
// "99999999999999999999" is decimal text that Money cannot hold, so it is clamped to the largest
// amount (or the most negative one after a '-').
Bound boundOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (const auto m = Money::parse(t))
        return {m, false};
    // A plain number beyond any amount is still a number: the range reaches as far as amounts do.
    if (Money::isDecimalText(t))
        return {Money::fromUnits(t.startsWith(u'-') ? -(Money::LimitUnits - 1) : Money::LimitUnits - 1), false};
    return {std::nullopt, true};
}

} // namespace

// ---- Table turnover ------------------------------------------------------------------------------

Turnover turnover(Database &db, const Period &period)
{
    // The condition is built outside the snapshot, so the snapshot spans only the single read.
    const SqlCondition where = periodCondition(period);
    Turnover out;
    std::vector<QSqlRecord> rows;
    {
        // The snapshot lasts only to the end of this block, and the rows are converted after it
        // has been released.
        ReadSnapshot snapshot(db);
        // Grouping by both table and area gives a table listed under two areas two rows. Sales are
        // coalesced to 0, but the occupied-time sum is left null so that an all-open group can be
        // told apart.
        rows = db.rows(u"select b.台位编号, b.台位区域, count(b.单号), sum(b.占用时间), coalesce(sum(b.实付金额), 0) "
                       "from 消费单 b where 1 = 1"_s
                           + where.text + u" group by b.台位编号, b.台位区域"_s,
                       where.values);
    }
    out.rows.reserve(rows.size());
    for (const QSqlRecord &r : rows) {
        TableRow t;
        t.table = trimmedText(r.value(0));
        t.area = trimmedText(r.value(1));
        t.bills = r.value(2).toInt();
        // A null sum, or one that does not convert to a finite number, leaves occupiedDays empty;
        // occupiedText then shows the failure text in place of a duration.
        if (!r.isNull(3)) {
            bool ok = false;
            const double days = r.value(3).toDouble(&ok);
            if (ok && std::isfinite(days))
                t.occupiedDays = days;
        }
        t.sales = Money::fromVariant(r.value(4));
        out.sales += t.sales;
        out.rows.push_back(std::move(t));
    }
    // The rows are ordered by area and then by table, both by code point, in place of the engine's
    // collation.
    std::sort(out.rows.begin(), out.rows.end(), [](const TableRow &a, const TableRow &b) {
        if (a.area != b.area)
            return textLess(a.area, b.area);
        return textLess(a.table, b.table);
    });
    return out;
}

QString formatDuration(double days)
{
    // 2 h 5 min 30 s is 0.0871528 days; 0.0871528 × 86400 rounds to 7530 s, which gives 7530/3600
    // = 2 hours, 330/60 = 5 minutes and 30 seconds, so the text is " 2小时5分30秒". A negative
    // duration puts the sign before the hours, and the digits come from the absolute value.
    const qint64 total = std::llround(days * 86400.0);
    const qint64 seconds = std::abs(total);
    const QString sign = total < 0 ? u"-"_s : QString();
    return u" "_s + sign + QString::number(seconds / 3600) + u"小时"_s + QString::number(seconds % 3600 / 60) + u"分"_s
        + QString::number(seconds % 60) + u"秒"_s;
}

QString occupiedText(const TableRow &row)
{
    return row.occupiedDays ? formatDuration(*row.occupiedDays) : u"占用时间统计失败!"_s;
}

QString periodCaption(const Period &period)
{
    // The joiner has blanks around 至 here, unlike the default used by the staff and member
    // windows.
    return periodText(period, u" 至 "_s) + u" 数据明细:"_s;
}

// ---- Staff performance -----------------------------------------------------------------------------

Money commissionOf(Money sales, Money ratePercent)
{
    // Exact: units × units ÷ (100 × scale), rounded half away from zero.
    const Wide product = Wide(sales.units()) * ratePercent.units();
    // For example, sales of 89.5 at 12.5 % give a commission of 11.1875. One ten-thousandth of a
    // yuan at 50 % leaves a rest exactly half the divisor, which rounds up to 0.0001.
    const Wide divisor = Wide(100) * Money::Scale;
    Wide q = product / divisor;
    const Wide rest = product % divisor;
    if ((rest < 0 ? -rest : rest) * 2 >= divisor)
        q += product < 0 ? -1 : 1;
    // The result is kept within ±(LimitUnits − 1), the same reach that boundOf gives an oversized
    // range box.
    const Wide limit = Money::LimitUnits - 1;
    return Money::fromUnits(std::int64_t(std::clamp(q, -limit, limit)));
}

// An empty box is no refusal because the statistic then runs at rate 0. Negative text such as
// "-5", or text that is not a number, is refused with the focus on the rate box.
std::optional<StaffRefusal> checkRate(const QString &rateText)
{
    const QString t = rateText.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto rate = Money::parse(t);
    if (!rate || *rate < Money())
        return StaffRefusal{notANumberMessage(t), StaffField::Rate, true};
    return std::nullopt;
}

std::variant<StaffPerformance, StaffRefusal> staffPerformance(Database &db, const Period &period,
                                                              const QString &rateText)
{
    if (auto refused = checkRate(rateText))
        return *refused;
    StaffPerformance out;
    const QString t = rateText.trimmed();
    // An empty box leaves out.rate at zero, so every commission comes to 0 and the box is shown as
    // "0".
    if (t.isEmpty()) {
        out.rateText = u"0"_s;
    } else {
        // The dereference cannot fail here, because checkRate above has already parsed the same
        // trimmed text.
        out.rate = *Money::parse(t);
        out.rateText = t;
    }

    const SqlCondition where = periodCondition(period);
    std::vector<QSqlRecord> rows;
    {
        ReadSnapshot snapshot(db);
        // The sum is not coalesced: a waiter whose bills all lack 实付金额 reads null, and that row
        // keeps empty sales and earns no commission.
        rows = db.rows(u"select b.开单服务员, count(b.单号), sum(b.实付金额) from 消费单 b where 1 = 1"_s + where.text
                           + u" group by b.开单服务员"_s,
                       where.values);
    }
    for (const QSqlRecord &r : rows) {
        StaffRow s;
        s.waiter = trimmedText(r.value(0));
        s.bills = r.value(1).toInt();
        // Sales that read as no amount (none yet, or a stored value beyond any amount) earn nothing on
        // this row; the rate stays for the others.
        if (!r.isNull(2)) {
            try {
                s.sales = Money::fromVariant(r.value(2));
            } catch (const DbError &) {
                s.sales.reset();
            }
        }
        // Each row's commission is rounded on its own and the total adds the rounded values, so
        // the total can differ in the last decimal from the commission on the summed sales.
        s.commission = s.sales ? commissionOf(*s.sales, out.rate) : Money();
        out.commission += s.commission;
        out.rows.push_back(std::move(s));
    }
    std::sort(out.rows.begin(), out.rows.end(),
              [](const StaffRow &a, const StaffRow &b) { return textLess(a.waiter, b.waiter); });
    return out;
}

// ---- Member consumption -----------------------------------------------------------------------------

namespace {
using RangeBox = std::pair<const QString *, MemberField>;
// The boxes come in a fixed order: amount from, amount to, count from, count to. memberConsumption
// relies on indices 0–1 being the amount range and 2–3 the count range. The pointers refer into
// `filter`, so the array must not outlive it.
std::array<RangeBox, 4> rangeBoxes(const MemberFilter &filter)
{
    return {RangeBox{&filter.amountFrom, MemberField::AmountFrom}, RangeBox{&filter.amountTo, MemberField::AmountTo},
            RangeBox{&filter.countFrom, MemberField::CountFrom}, RangeBox{&filter.countTo, MemberField::CountTo}};
}
} // namespace

// The first bad box in rangeBoxes order wins: with amountFrom "abc" and countTo "x" the refusal
// names "abc" and focuses AmountFrom.
std::optional<MemberRefusal> checkRanges(const MemberFilter &filter)
{
    for (const auto &[text, field] : rangeBoxes(filter))
        if (boundOf(*text).bad)
            return MemberRefusal{notANumberMessage(text->trimmed()), field, true};
    return std::nullopt;
}

std::variant<MemberConsumption, MemberRefusal> memberConsumption(Database &db, const MemberFilter &filter)
{
    if (auto refused = checkRanges(filter))
        return *refused;
    const auto boxes = rangeBoxes(filter);
    Bound bounds[4];
    for (size_t i = 0; i < boxes.size(); ++i)
        bounds[i] = boundOf(*boxes[i].first);

    const SqlCondition where = periodCondition(filter.period);
    QVariantList values = where.values;
    QStringList having;
    // A range takes effect only when both of its ends hold a value. Its values go after the
    // period's values because the having clause follows the where clause in the statement.
    if (bounds[0].value && bounds[1].value) {
        // Exact at four decimals: SQLite sums REAL amounts with binary noise.
        having << exactCompare(u"coalesce(sum(b.折后金额), 0)"_s, u">="_s) + u" and "_s
                + exactCompare(u"coalesce(sum(b.折后金额), 0)"_s, u"<="_s);
        values << exactValue(*bounds[0].value) << exactValue(*bounds[1].value);
    }
    if (bounds[2].value && bounds[3].value) {
        having << u"count(b.单号) >= ? and count(b.单号) <= ?"_s;
        // Counts are whole: "from 1.5" starts at 2, "to 3.5" ends at 3.
        const std::int64_t from = bounds[2].value->units(), to = bounds[3].value->units();
        // C++ division truncates toward zero, so each lambda corrects by one only when truncation
        // went the wrong way: the ceiling of −1.5 stays −1, and the floor of −1.5 becomes −2.
        const auto ceilOf = [](std::int64_t u) { return u / Money::Scale + (u % Money::Scale > 0 ? 1 : 0); };
        const auto floorOf = [](std::int64_t u) { return u / Money::Scale - (u % Money::Scale < 0 ? 1 : 0); };
        values << qint64(ceilOf(from)) << qint64(floorOf(to));
    }
    // The inner join leaves out bills whose 客户编号 matches no row of 顾客信息, so those bills add
    // nothing to the counts or the totals.
    const QString sql = u"select c.顾客编号, c.顾客名, c.类型, count(b.单号), coalesce(sum(b.折后金额), 0) "
                        "from 消费单 b join 顾客信息 c on c.顾客编号 = b.客户编号 where 1 = 1"_s
        + where.text + u" group by c.顾客编号, c.顾客名, c.类型"_s
        + (having.isEmpty() ? QString() : u" having "_s + having.join(u" and "_s));

    std::vector<QSqlRecord> rows;
    {
        ReadSnapshot snapshot(db);
        rows = db.rows(sql, values);
    }
    MemberConsumption out;
    for (const QSqlRecord &r : rows) {
        MemberRow m;
        m.number = trimmedText(r.value(0));
        m.name = trimmedText(r.value(1));
        m.type = trimmedText(r.value(2));
        m.bills = r.value(3).toInt();
        m.consumption = Money::fromVariant(r.value(4));
        out.bills += m.bills;
        out.consumption += m.consumption;
        out.rows.push_back(std::move(m));
    }
    // Members with equal consumption are ordered by member number, which keeps the order fixed
    // between runs.
    std::sort(out.rows.begin(), out.rows.end(), [](const MemberRow &a, const MemberRow &b) {
        if (a.consumption != b.consumption)
            return a.consumption > b.consumption;
        return textLess(a.number, b.number);
    });
    return out;
}

// ---- Texts --------------------------------------------------------------------------------------------

QString periodText(const Period &period, const QString &joiner)
{
    // Examples: dates 2026-12-15 to 2026-12-16 give "2026-12-15至2026-12-16". With the window on
    // from 12:00:00 to 13:59:59 and equal dates, the text is "2026-12-15 12:00:00至13:59:59". With
    // no dates, both date texts are empty and so equal, which gives "12:00:00至13:59:59".
    const bool dates = datesCount(period);
    const QString d1 = dates ? period.from.toString(u"yyyy-MM-dd"_s) : QString();
    const QString d2 = dates ? period.to.toString(u"yyyy-MM-dd"_s) : QString();
    const bool equal = d1 == d2;
    if (timesCount(period)) {
        const QString t1 = period.timeFrom.toString(u"hh:mm:ss"_s), t2 = period.timeTo.toString(u"hh:mm:ss"_s);
        const QString start = d1.isEmpty() ? t1 : d1 + u' ' + t1;
        if (equal)
            return start + joiner + t2;
        return start + joiner + d2 + u' ' + t2;
    }
    if (equal)
        return d1;
    return d1 + joiner + d2;
}

QString memberPeriodText(const Period &period)
{
    const QString t = periodText(period);
    return t.isEmpty() ? u"全部记录"_s : t;
}

// Callers pass the trimmed text, so a box holding " 1x " is named as “1x”.
Prompter::Message notANumberMessage(const QString &text)
{
    return Prompter::Message::error(u"“"_s + text + u"”不是有效的数值"_s);
}

Prompter::Message noDateMessage()
{
    return Prompter::Message::warning(u"统计日期不能为空!"_s);
}

Prompter::Message noTimeMessage()
{
    return Prompter::Message::warning(u"统计时间不能为空!"_s);
}

Prompter::Message nothingToPrintMessage()
{
    return Prompter::Message::warning(u"数据为空,没有可以打印的项目!"_s);
}

Prompter::Message nothingToExportMessage()
{
    return Prompter::Message::warning(u"暂无要导出的数据!"_s);
}

} // namespace UsageStatistics
