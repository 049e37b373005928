#include "DishRanking.h"

#include "Database.h"
#include "MoneyMask.h"
#include "ReadSnapshot.h"
#include "SharedServices.h"

#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

const QString DishRanking::All = u"全部"_s;

namespace {

QString filterValue(const QString &text)
{
    const QString t = text.trimmed();
    return t == DishRanking::All ? QString() : t;
}

// The bills of the period and, in today's mode, of the time window, with the values they bind.
struct BillCondition {
    QString text;
    QVariantList values;
};

BillCondition billCondition(const DishRanking::Query &q)
{
    BillCondition c{u"b.营业日期 >= ? and b.营业日期 <= ?"_s, {q.period.from, q.period.to}};
    if (q.mode == DishRanking::Mode::Today) {
        const auto time = SharedServices::timeWindowCondition(
            q.time.from.isValid() ? std::optional<QTime>(q.time.from) : std::nullopt,
            q.time.to.isValid() ? std::optional<QTime>(q.time.to) : std::nullopt, u"b.点菜时间"_s, q.time.enabled);
        c.text += time.text;
        c.values += time.values;
    }
    return c;
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

QString DishRanking::modeText(Mode mode)
{
    switch (mode) {
    case Mode::Today:
        return u"今日排名"_s;
    case Mode::Week:
        return u"本周排名"_s;
    case Mode::Month:
        return u"本月排名"_s;
    case Mode::History:
        return u"历史排名"_s;
    }
    return {};
}

QDate DishRanking::weekStart(const QDate &today)
{
    // Qt counts Monday 1 to Sunday 7; the week begins on its Sunday.
    return today.addDays(-(today.dayOfWeek() % 7));
}

DishRanking::Period DishRanking::periodOf(Mode mode, const QDate &today, const QDate &first, const QDate &second)
{
    switch (mode) {
    case Mode::Today:
        return {today, today};
    case Mode::Week:
        return {weekStart(today), today};
    case Mode::Month:
        return {QDate(today.year(), today.month(), 1), today};
    case Mode::History:
        return {first, second};
    }
    return {today, today};
}

std::optional<DishRanking::Refusal> DishRanking::checkHistory(const QDate &first, const QDate &second)
{
    if (!first.isValid())
        return Refusal{Prompter::Message::warning(u"请输起始始日期!"_s), Field::FirstDate};
    if (!second.isValid())
        return Refusal{Prompter::Message::warning(u"请输入截止日期!"_s), Field::SecondDate};
    if (first > second)
        return Refusal{Prompter::Message::error(u"起始日期大于截止日期,无法查询!"_s), Field::FirstDate};
    return std::nullopt;
}

bool DishRanking::Filters::any() const
{
    return !filterValue(bigCategory).isEmpty() || !filterValue(smallCategory).isEmpty() || !filterValue(area).isEmpty();
}

DishRanking::DishRanking(Database &db) : m_db(db) { }

QString DishRanking::byCodePoint(const QString &expression) const
{
    // SQLite compares text by its UTF-8 bytes, which is code point order; the server's own collation
    // would order by its locale, so there the byte order is asked for.
    if (m_db.engine() == Engine::PostgreSQL)
        return u"("_s + expression + u") COLLATE \"C\""_s;
    return expression;
}

DishRanking::Result DishRanking::compute(const Query &query)
{
    // A checkout committed while the lists are read shows in both or in neither.
    ReadSnapshot snapshot(m_db);
    Result r;
    r.sold = readSold(query);
    r.unsold = readUnsold(query, r.sold);
    return r;
}

std::vector<DishRanking::Sold> DishRanking::readSold(const Query &query)
{
    // The lines are summed per dish before the menu is joined, so the menu is looked up per dish and
    // not per line, and they come from an index that holds every column read. The sort that groups
    // them carries the number and the two sums alone; a category filter joins the menu to the lines,
    // so that only its dishes' lines are sorted.
    const BillCondition bills = billCondition(query);
    const QString big = filterValue(query.filters.bigCategory);
    const QString small = filterValue(query.filters.smallCategory);
    const QString area = filterValue(query.filters.area);
    const bool byCategory = !big.isEmpty() || !small.isEmpty();
    QString lines = u"select d.菜品编号 as 编号, sum(d.价格) as 总额, sum(d.数量) as 总数 "
                    u"from 消费菜品明细 d inner join 消费单 b on b.单号 = d.消费单号"_s;
    if (byCategory)
        lines += u" inner join 菜品 c on c.菜品编号 = d.菜品编号"_s;
    lines += u" where "_s + bills.text;
    QVariantList values = bills.values;
    if (!area.isEmpty()) {
        lines += u" and b.台位区域 = ?"_s;
        values << area;
    }
    if (!big.isEmpty()) {
        lines += u" and c.大类 = ?"_s;
        values << big;
    }
    if (!small.isEmpty()) {
        lines += u" and c.小类 = ?"_s;
        values << small;
    }
    lines += u" group by d.菜品编号"_s;
    // A line without a number and one with an empty number are the same unknown dish; max() of the
    // numbers is null only when no line of it has one, so a menu dish numbered '' is joined exactly
    // when a line names it.
    const QString dishes = u"select coalesce(y.编号, '') as 编号, max(y.编号) as 菜单编号, sum(y.总额) as 总额, "
                           u"sum(y.总数) as 总数 from ("_s
        + lines + u") y group by coalesce(y.编号, '')"_s;
    const QString sql
        = u"select x.编号, m.菜品编号, m.菜品全名, m.大类, m.小类, m.单价, m.单位, x.总额, x.总数 from ("_s + dishes
        + u") x left join 菜品 m on m.菜品编号 = x.菜单编号 order by x.总数 desc, "_s + byCodePoint(u"x.编号"_s);

    std::vector<Sold> out;
    for (const QSqlRecord &row : m_db.rows(sql, values)) {
        Sold s;
        s.number = row.value(0).toString();
        s.onMenu = !row.value(1).isNull();
        if (s.onMenu) {
            s.name = textOf(row.value(2));
            s.bigCategory = textOf(row.value(3));
            s.smallCategory = row.value(4).isNull() ? QString() : row.value(4).toString().trimmed();
            s.unitPrice = Money::fromVariant(row.value(5));
            s.unit = textOf(row.value(6));
        }
        s.amount = Money::fromVariant(row.value(7));
        s.quantity = row.value(8).toDouble();
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<DishRanking::Unsold> DishRanking::readUnsold(const Query &query, const std::vector<Sold> &sold)
{
    // The sold list, read in the same snapshot under the same bills, area and categories, names every
    // dish of the menu with a line among them (菜品编号 is the menu's key): the others are unsold. Asking
    // the lines again for each dish would search a year of lines for every dish of a quiet day.
    QSet<QString> soldOnMenu;
    for (const Sold &s : sold)
        if (s.onMenu)
            soldOnMenu.insert(s.number);
    QVariantList values;
    QString sql = u"select m.菜品编号, m.菜品全名, m.大类, m.小类, m.单价, m.单位 from 菜品 m where 1 = 1"_s;
    if (const QString big = filterValue(query.filters.bigCategory); !big.isEmpty()) {
        sql += u" and m.大类 = ?"_s;
        values << big;
    }
    if (const QString small = filterValue(query.filters.smallCategory); !small.isEmpty()) {
        sql += u" and m.小类 = ?"_s;
        values << small;
    }
    sql += u" order by "_s + byCodePoint(u"m.菜品编号"_s);

    std::vector<Unsold> out;
    for (const QSqlRecord &row : m_db.rows(sql, values)) {
        if (soldOnMenu.contains(row.value(0).toString()))
            continue;
        Unsold u;
        u.number = row.value(0).toString();
        u.name = textOf(row.value(1));
        u.bigCategory = textOf(row.value(2));
        u.smallCategory = row.value(3).isNull() ? QString() : row.value(3).toString().trimmed();
        u.unitPrice = Money::fromVariant(row.value(4));
        u.unit = textOf(row.value(5));
        out.push_back(std::move(u));
    }
    return out;
}

DishRanking::FilterLists DishRanking::filterLists()
{
    ReadSnapshot snapshot(m_db);
    const auto column = [&](const QString &sql) {
        QStringList items{All};
        for (const QSqlRecord &row : m_db.rows(sql))
            items << textOf(row.value(0));
        return items;
    };
    FilterLists f;
    f.bigCategories = column(u"select 类型 from 菜品大类 order by ID"_s);
    f.areas = column(u"select 区域名 from 台位区域设置 order by ID"_s);
    f.smallCategories = column(u"select 小类 from 菜品小类 order by ID"_s);
    return f;
}

std::vector<DishRanking::Sold> DishRanking::topTen(const std::vector<Sold> &sold)
{
    return {sold.begin(), sold.begin() + std::ptrdiff_t(std::min<size_t>(10, sold.size()))};
}

qint64 DishRanking::shownQuantity(double quantity)
{
    // The default rounding mode takes a half to the even neighbour.
    return qint64(std::nearbyint(quantity));
}

Money DishRanking::shownAmount(const Money &amount, const QString &mask)
{
    return amount.rounded(Money::decimalsOfMask(MoneyMask::of(mask)));
}

QStringList DishRanking::soldTexts(const Sold &s, const QString &mask)
{
    // The small category of a dish on the menu that has none shows "无"; a dish off the menu shows
    // nothing but its number and what was sold.
    return {s.number,
            s.name,
            s.bigCategory,
            s.onMenu ? (s.smallCategory.isNull() ? u"无"_s : s.smallCategory) : QString(),
            s.onMenu ? s.unitPrice.format(u"0.0"_s) : QString(),
            s.unit,
            QString::number(shownQuantity(s.quantity)),
            s.amount.format(MoneyMask::of(mask))};
}

QStringList DishRanking::unsoldTexts(const Unsold &u)
{
    return {u.number,
            u.name,
            u.bigCategory,
            u.smallCategory.isNull() ? u"无"_s : u.smallCategory,
            u.unitPrice.format(u"0.0"_s),
            u.unit,
            u"0"_s};
}

QStringList DishRanking::totalTexts(const std::vector<Sold> &sold, const QString &mask, bool filtered)
{
    // The totals add up what the rows show.
    qint64 quantity = 0;
    Money amount;
    for (const Sold &s : sold) {
        quantity += shownQuantity(s.quantity);
        amount += shownAmount(s.amount, mask);
    }
    return {QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            filtered ? u"总计:"_s : u"总计："_s,
            QString::number(quantity),
            amount.format(MoneyMask::of(mask))};
}

QString DishRanking::weekdayName(const QDate &day)
{
    static const QString names[]
        = {u"星期一"_s, u"星期二"_s, u"星期三"_s, u"星期四"_s, u"星期五"_s, u"星期六"_s, u"星期日"_s};
    return day.isValid() ? names[day.dayOfWeek() - 1] : QString();
}

QString DishRanking::dayText(const QDate &day)
{
    return day.toString(u"yyyy-MM-dd"_s) + u" ("_s + weekdayName(day) + u')';
}

QStringList DishRanking::tabCaptions(Mode mode)
{
    const QString prefix = mode == Mode::Today ? u"今日"_s
        : mode == Mode::Week                   ? u"本周"_s
        : mode == Mode::Month                  ? u"本月"_s
                                               : u"所选时间段"_s;
    return {prefix + u"菜品销售排名列表"_s, prefix + u"菜品销售排名图示"_s, prefix + u"未销售菜品明细表"_s};
}

QString DishRanking::soldReportTitle(Mode mode)
{
    switch (mode) {
    case Mode::Today:
        return u"今日菜品销售排名"_s;
    case Mode::Week:
        return u"本周菜品销售排名"_s;
    case Mode::Month:
        return u"本月菜品销售排名"_s;
    case Mode::History:
        break;
    }
    return u"菜品销售排名"_s;
}

QString DishRanking::unsoldReportTitle(Mode mode)
{
    switch (mode) {
    case Mode::Today:
        return u"今日未销售的菜品"_s;
    case Mode::Week:
        return u"本周未销售的菜品"_s;
    case Mode::Month:
        return u"本月未销售的菜品"_s;
    case Mode::History:
        break;
    }
    return u"未销售的菜品"_s;
}

QString DishRanking::reportPeriodLine(Mode mode, const Period &period)
{
    const QString line = u"统计日期："_s;
    switch (mode) {
    case Mode::Today:
        return line + period.from.toString(u"yyyy-MM-dd"_s);
    case Mode::Week:
        return line + weekdayName(period.from) + u"至"_s + weekdayName(period.to);
    case Mode::Month:
    case Mode::History:
        break;
    }
    return line + period.from.toString(u"yyyy-MM-dd"_s) + u"至"_s + period.to.toString(u"yyyy-MM-dd"_s);
}

QString DishRanking::soldProgress()
{
    return u"正在统计已销售的菜品，请稍候......"_s;
}

QString DishRanking::unsoldProgress()
{
    return u"正在统计未销售的菜品，请稍候......"_s;
}

Prompter::Message DishRanking::noUnsoldMessage()
{
    return Prompter::Message::info(u"没有销售数量为0的菜品！"_s);
}

Prompter::Message DishRanking::nothingToPrintMessage()
{
    return Prompter::Message::warning(u"没有可以打印的数据！"_s);
}
