#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

class Database;

// The dish sales ranking: the dishes sold in a period ranked by quantity, the first ten of them for
// the chart, and the dishes of the menu not sold in the period, narrowed by category and area and, in
// today's mode, by the time the bill was ordered. Every bill of the period counts, settled, open or on
// credit. Nothing is written: both lists of one computation come from one read snapshot.
class DishRanking {
public:
    enum class Mode { Today, Week, Month, History };
    static QString modeText(Mode mode); // 今日排名, 本周排名, 本月排名, 历史排名

    // The first day of this week's range: the Sunday on or before `today` (today itself on a Sunday).
    static QDate weekStart(const QDate &today);

    struct Period {
        QDate from;
        QDate to;
        bool operator==(const Period &) const = default;
    };
    // The period of a mode; the history mode takes the two chosen dates as they are.
    static Period periodOf(Mode mode, const QDate &today, const QDate &first = {}, const QDate &second = {});

    // The history mode's two dates, checked in order: both given, the first not after the second.
    enum class Field { None, FirstDate, SecondDate };
    using Refusal = FieldRefusal<Field>;
    static std::optional<Refusal> checkHistory(const QDate &first, const QDate &second);

    // The filters' texts as the boxes hold them; "全部" or an empty text filters nothing.
    struct Filters {
        QString bigCategory; // 菜品.大类
        QString smallCategory; // 菜品.小类
        QString area; // 消费单.台位区域
        bool any() const;
    };
    static const QString All; // 全部

    // The time-of-day window on 消费单.点菜时间, both ends included. It applies in today's mode only,
    // and only when switched on with both times given.
    struct TimeWindow {
        bool enabled = false;
        QTime from;
        QTime to;
    };

    struct Query {
        Mode mode = Mode::Today;
        Period period;
        TimeWindow time;
        Filters filters;
    };

    // A dish of the sold list. A dish no longer on the menu keeps its number and nothing else: its
    // lines still count.
    struct Sold {
        QString number;
        bool onMenu = true;
        QString name;
        QString bigCategory;
        QString smallCategory; // null when it cannot be read
        Money unitPrice;
        QString unit;
        double quantity = 0;
        Money amount;
    };
    // A dish of the menu not sold.
    struct Unsold {
        QString number;
        QString name;
        QString bigCategory;
        QString smallCategory;
        Money unitPrice;
        QString unit;
    };
    struct Result {
        std::vector<Sold> sold; // by quantity, largest first; equal quantities by dish number
        std::vector<Unsold> unsold; // by dish number
    };

    // The items of the three filter boxes, each "全部" first and then the table's rows in ID order.
    struct FilterLists {
        QStringList bigCategories; // 菜品大类.类型
        QStringList areas; // 台位区域设置.区域名
        QStringList smallCategories; // 菜品小类.小类
    };

    explicit DishRanking(Database &db);

    // Both lists, read in one snapshot. Throws DbError.
    Result compute(const Query &query);
    FilterLists filterLists();

    // The sold list's first ten, which the chart shows.
    static std::vector<Sold> topTen(const std::vector<Sold> &sold);

    // ---- What the lists and reports show ----

    // The sold list's row: 菜品编号, 菜品全名, 菜品大类, 菜品小类, 销售单价 ("0.0"), 销售单位, 销售数量 (whole,
    // a half to the even neighbour), 销售总额 (`moneyMask`).
    static QStringList soldTexts(const Sold &s, const QString &moneyMask);
    // The unsold list's row, with "0" as the quantity.
    static QStringList unsoldTexts(const Unsold &u);
    // The whole number a quantity shows as.
    static qint64 shownQuantity(double quantity);
    // The amount a row shows, rounded as its mask shows it.
    static Money shownAmount(const Money &amount, const QString &moneyMask);
    // The totals row: empty cells, "总计：" (unfiltered) or "总计:" (filtered) under the unit, then the
    // sums of the quantities and amounts shown.
    static QStringList totalTexts(const std::vector<Sold> &sold, const QString &moneyMask, bool filtered);

    // A day as the period line shows it: "2024-05-06 (星期一)".
    static QString dayText(const QDate &day);
    static QString weekdayName(const QDate &day); // 星期日 ... 星期六

    // The tab captions of a mode: sold list, chart, unsold list.
    static QStringList tabCaptions(Mode mode);
    static QString soldReportTitle(Mode mode);
    static QString unsoldReportTitle(Mode mode);
    // The report's period line: "统计日期：" from, and "至" to unless the mode shows one day.
    static QString reportPeriodLine(Mode mode, const Period &period);

    // The progress window's texts while each list fills.
    static QString soldProgress(); // "正在统计已销售的菜品，请稍候......"
    static QString unsoldProgress(); // "正在统计未销售的菜品，请稍候......"
    static Prompter::Message noUnsoldMessage(); // "没有销售数量为0的菜品！"
    static Prompter::Message nothingToPrintMessage(); // "没有可以打印的数据！"

private:
    std::vector<Sold> readSold(const Query &query);
    std::vector<Unsold> readUnsold(const Query &query, const std::vector<Sold> &sold);
    QString byCodePoint(const QString &expression) const;

    Database &m_db;
};
