#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The twelve figures of the profit statistics for one area (or all) and a range of days.
struct EarningFigures {
    qint64 BillCount = 0; // 开单数目
    Money Takings; // 营业总额
    qint64 CreditCount = 0; // 挂帐数目
    Money CreditAmount; // 挂帐金额
    Money Expenses; // 额外支出
    Money NetIncome; // 入帐净额
    Money CashTotal; // 现金结帐总额
    Money CardTotal; // 刷卡结帐总额
    Money ChequeTotal; // 支票结帐总额
    Money PurchasesPaid; // 购买入库支出
    Money StockConsumed; // 库存消耗金额
    Money TopUps; // 充值总额

    bool operator==(const EarningFigures &) const = default;
};

// One bar of the profit chart: its label and amount (a count as whole yuan).
struct EarningBar {
    QString label;
    Money value;
};

// Reads the takings, costs and net of a period. Every figure of one computation comes from one read
// snapshot, so a checkout another workstation commits meanwhile shows in all of them or in none. It
// writes nothing and opens no write command, so reading a year's figures never holds up a checkout.
class ProfitStatistics {
public:
    static const QString AllAreas; // 全部

    explicit ProfitStatistics(Database &db);

    // True when `area` (trimmed) restricts nothing: empty or "全部".
    static bool isAllAreas(const QString &area);

    // The figures of the days from `from` to `to`, both included (none when `from` is after `to`),
    // restricted to the bills, credit and stock consumed of `area` unless it names all areas. A
    // statement that fails throws DbError; nothing is half filled.
    EarningFigures earningTotal(const QString &area, const QDate &from, const QDate &to);

    // The area box's items: "全部", then every area name in the order the areas were made.
    QStringList areaItems();

    // The chart's bars, in their fixed order.
    static std::vector<EarningBar> bars(const EarningFigures &figures);

    // The period a window mode covers on `today`: "今日营利" today alone, "本月营利" the month so far.
    struct Period {
        QDate from;
        QDate to;
    };
    static Period todayPeriod(const QDate &today) { return {today, today}; }
    static Period monthPeriod(const QDate &today) { return {QDate(today.year(), today.month(), 1), today}; }

private:
    Database &m_db;
};
