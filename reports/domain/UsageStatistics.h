#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <variant>
#include <vector>

class Database;

// Table turnover, staff performance and member consumption: the bills of a period grouped by table,
// by waiter and by member. Every figure of one statistic comes from one read snapshot, so a checkout
// committed meanwhile is in all of them or in none; nothing here writes.
namespace UsageStatistics {

// The bills counted: 营业日期 from `from` to `to` (both included) and, while the time window is on
// and both times are given, 点菜时间 between the two times (both included).
struct Period {
    QDate from;
    QDate to;
    bool timeWindow = false;
    QTime timeFrom; // invalid: the box is empty
    QTime timeTo;
};

// ---- Table turnover ------------------------------------------------------------------------------

struct TableRow {
    QString table;
    QString area;
    // Summed 占用时间 in days; empty when no bill of the group has one yet (all still open).
    std::optional<double> occupiedDays;
    int bills = 0;
    Money sales; // 实付金额
};

struct Turnover {
    std::vector<TableRow> rows; // by area, then table
    Money sales;
};

// Both dates must be valid.
Turnover turnover(Database &db, const Period &period);

// " 2小时5分30秒": the duration rounded to whole seconds, after a blank.
QString formatDuration(double days);
// The text of a table row's occupied time: formatDuration, or "占用时间统计失败!".
QString occupiedText(const TableRow &row);
// "2024-05-01 至 2024-05-31 数据明细:" (see periodText).
QString periodCaption(const Period &period);

// ---- Staff performance -----------------------------------------------------------------------------

enum class StaffField { None, Rate };
using StaffRefusal = FieldRefusal<StaffField>;

struct StaffRow {
    QString waiter;
    int bills = 0;
    // 实付金额 summed; empty when the sum reads as no amount: the row then counts 0.
    std::optional<Money> sales;
    Money commission;
};

struct StaffPerformance {
    std::vector<StaffRow> rows; // by waiter
    Money rate; // in percent, as read from the rate box (empty box: 0)
    QString rateText; // what the rate box shows afterwards ("0" for an empty one)
    Money commission;
};

// `rateText` is the rate box's text: empty means 0; anything but a plain non-negative number is
// refused with the focus on the box. Both dates must be valid.
std::variant<StaffPerformance, StaffRefusal> staffPerformance(Database &db, const Period &period,
                                                              const QString &rateText);
// The refusal of a rate box's text; nothing when the staff statistic may run with it.
std::optional<StaffRefusal> checkRate(const QString &rateText);
// sales × rate ÷ 100, rounded half away from zero to four decimals.
Money commissionOf(Money sales, Money ratePercent);

// ---- Member consumption -----------------------------------------------------------------------------

enum class MemberField { None, AmountFrom, AmountTo, CountFrom, CountTo };
using MemberRefusal = FieldRefusal<MemberField>;

struct MemberFilter {
    Period period; // the dates count only when both are valid
    QString amountFrom; // the four range boxes as typed; a range with an empty end adds nothing
    QString amountTo;
    QString countFrom;
    QString countTo;
};

struct MemberRow {
    QString number;
    QString name;
    QString type;
    int bills = 0;
    Money consumption; // 折后金额
};

struct MemberConsumption {
    std::vector<MemberRow> rows; // largest consumption first, then by member number
    int bills = 0;
    Money consumption;
};

// A range box holding something that is no number is refused with "“abc”不是有效的数值" and the
// focus on that box, before anything is read.
std::optional<MemberRefusal> checkRanges(const MemberFilter &filter);
std::variant<MemberConsumption, MemberRefusal> memberConsumption(Database &db, const MemberFilter &filter);

// ---- Texts --------------------------------------------------------------------------------------------

// The period as the staff and member windows name it, the parts joined with `joiner`: dates as
// yyyy-MM-dd, times as hh:mm:ss, the second date left out when the dates are equal, the times only
// with the time window on and both given. Empty when neither date is given and no time window counts.
QString periodText(const Period &period, const QString &joiner = QStringLiteral("至"));
// The member window's period text: periodText, or "全部记录" when that is empty.
QString memberPeriodText(const Period &period);

// "“abc”不是有效的数值"
Prompter::Message notANumberMessage(const QString &text);
// The messages of the three windows.
Prompter::Message noDateMessage(); // "统计日期不能为空!"
Prompter::Message noTimeMessage(); // "统计时间不能为空!"
Prompter::Message nothingToPrintMessage(); // "数据为空,没有可以打印的项目!"
Prompter::Message nothingToExportMessage(); // "暂无要导出的数据!"

} // namespace UsageStatistics
