/*
 * Builds the expected figures apart from the windows. Ledger reads the stored tables with plain
 * selects. profitBoxes, rankingOf, reviewOf and the lambdas in the test functions sum those rows
 * for a period, area or filter, in the form the windows show, with cells joined by |. initTestCase
 * fills the demo once, writes the settings, logs in, runs today's business through the front-desk
 * stores with the FakeClock moved at each step, and opens the main window with the operator's
 * rights. Each function opens its window through openFromMain, which registers a driver with
 * WindowTesting::onNextModal before the trigger because the window runs modally. printToPdf and
 * exportTo do the same for the print preview and the export, then read back the PDF text or the
 * sheet's rows.
 */
#include "BarChart.h"
#include "Bast.h"
#include "C_consumedlg.h"
#include "CheckoutBill.h"
#include "Credit.h"
#include "DateEntry.h"
#include "Datechoosedlg.h"
#include "DemoData.h"
#include "Emp_andlg.h"
#include "Expenses.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "IniIo.h"
#include "LoginFixture.h"
#include "Maindlg.h"
#include "Mfinddlg.h"
#include "Money.h"
#include "OrderStore.h"
#include "Paimingdlg.h"
#include "Payment.h"
#include "Payoffdlg.h"
#include "PdfText.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Selectdatedlg.h"
#include "Tableuseddlg.h"
#include "TestData.h"
#include "Tlistdlg.h"
#include "Tlistfdlg.h"
#include "Tmtotaldlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The demo's business day. Today's bills are dated on it, and every period checked ends on it or
// before it; the ranking's period line shows it as a Wednesday.
const QDate DemoDay(2026, 12, 16);
// The text of the all-areas and all-categories choice; a query field equal to it adds no filter.
const QString All = u"全部"_s;
// Format mask passed to Money::format for two-decimal figures; the profit test appends .00 to
// counts to match it.
const QString Mask = u"0.00"_s;

// ---- The text of a PDF written by Qt, read back ----------------------------------------------------

// The text with its lines run together: a total that wraps in its narrow column reads whole again.
QString joined(const QString &text)
{
    // Removes line breaks without adding a blank, so a figure split over two lines reads whole
    // again.
    return QString(text).remove(u'\n');
}

// The text as one line: a row whose cells wrap reads as the cells in order.
QString oneLine(const QString &text)
{
    return QString(text).replace(u'\n', u' ');
}

// The text without any blank or line break: the figures of a row whose cells wrap anywhere.
QString unbroken(QString text)
{
    // Static, so the pattern is compiled once for all calls; \s+ takes blanks and line breaks
    // alike.
    static const QRegularExpression blanks(u"\\s+"_s);
    return text.remove(blanks);
}

// ---- The first sheet of an exported workbook ----------------------------------------------------

QString unescapeXml(QString s)
{
    // &amp; is replaced last. An escaped &lt; written as &amp;lt; therefore comes back as the text
    // &lt; and not as <.
    return s.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&apos;"_s, u"'"_s)
        .replace(u"&amp;"_s, u"&"_s);
}

// Every row of the sheet, each cell's text (a number as written), empty cells kept in their place.
QList<QStringList> sheetRows(const QString &path)
{
    // row takes the inside of each <row> element. cell takes the column letters of each <c> and,
    // unless it is self-closing, its inside. content takes the text of the cell's <t> or <v> as
    // written.
    static const QRegularExpression row(u"<row[^>]*>(.*?)</row>"_s),
        cell(u"<c r=\"([A-Z]+)\\d+\"[^>]*?(?:/>|>(.*?)</c>)"_s), content(u"<(?:t|v)[^>]*>(.*?)</(?:t|v)>"_s);
    QList<QStringList> rows;
    for (auto r = row.globalMatch(TestData::sheetXml(path)); r.hasNext();) {
        QStringList cells;
        for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();) {
            const QRegularExpressionMatch m = c.next();
            // Column letters read as base 26 with A as 1: C is 3, and AB is 1×26+2 = 28.
            int column = 0;
            for (const QChar ch : m.captured(1))
                column = column * 26 + (ch.unicode() - u'A' + 1);
            // Gaps before a cell are filled with empty strings, so a cell in column C lands at
            // index 2 even when A and B were not written. Cells after the last written one are not
            // added, so rows can be shorter than the header.
            while (cells.size() < column - 1)
                cells << QString();
            const auto v = content.match(m.captured(2));
            // A self-closing cell, or one with no <t> or <v>, becomes an empty string.
            cells << (v.hasMatch() ? unescapeXml(v.captured(1)) : QString());
        }
        rows << cells;
    }
    return rows;
}

// ---- The history, read by plain selects ------------------------------------------------------------

QString textOf(const QVariant &v)
{
    // A null column and an empty one both give an empty string. Surrounding blanks are dropped
    // before the value is compared with window text.
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A row of 消费单 as the statistics read it. occupied stays empty when 占用时间 is null.
struct Bill {
    QString number, table, area, waiter, customer, orderTime, paidTime, cashier;
    QDate day;
    qint64 guests = 0;
    Money due, discounted, paid, roundedOff, voucher, service;
    // cheque, credit, card and stored come from 支票结帐, 是否挂帐, 是否刷卡 and 卡内扣除. A bill with none of the
    // first three counts as paid in cash in profitBoxes and in the review's cash search.
    bool cheque = false, credit = false, card = false, stored = false;
    // Days of occupation. Turnover shows a group where none is known as 占用时间统计失败!.
    std::optional<double> occupied;
};

// A line of 消费菜品明细: bill number, dish number, quantity and price. The ranking and the review's
// footer sum the price as the line's amount.
struct Line {
    QString bill, dish;
    double quantity = 0;
    Money price;
};

// A row of 菜品. smallNull keeps whether 小类 was null, because textOf turns null into an empty string
// and the lists show 无 only for null.
struct Dish {
    QString number, name, big, small, unit;
    bool smallNull = false;
    Money price;
};

// One dated amount of the credit, expense, purchase, consumption or top-up tables; sumOf adds the
// amounts within a period.
struct Dated {
    QDate day;
    Money amount;
    QString key; // the bill of a credit, the area of stock consumed
};

// A row of 退菜记录. id orders the returns of one bill, and at is the time as text.
struct Returned {
    qint64 id = 0;
    QString bill, dish, at, reason;
    double quantity = 0;
};

struct Member {
    QString number, name, type;
};

// Everything the statistics count, as stored now.
struct Ledger {
    // Each vector holds one table's rows in the order the select returned them, except dishes,
    // which are sorted by number.
    std::vector<Bill> bills;
    std::vector<Line> lines;
    std::vector<Dish> dishes;
    std::vector<Dated> credits, expenses, purchases, consumed, topUps;
    std::vector<Returned> returned;
    std::vector<Member> members;
    QStringList areas;

    // The column positions in each select match the value() indexes that follow; text columns go
    // through textOf.
    static Ledger read(Database &db)
    {
        Ledger l;
        for (
            const QSqlRecord &r : db.rows(
                u"select 单号, 台位编号, 台位区域, 开单服务员, 客户编号, 点菜时间, 结帐时间, 收银员, 营业日期, 人数, "
                u"应付金额, "
                u"折后金额, 实付金额, 抹零金额, 代金券, 服务费, 支票结帐, 是否挂帐, 是否刷卡, 卡内扣除, 占用时间 from 消费单"_s)) {
            Bill b;
            b.number = textOf(r.value(0));
            b.table = textOf(r.value(1));
            b.area = textOf(r.value(2));
            b.waiter = textOf(r.value(3));
            b.customer = textOf(r.value(4));
            b.orderTime = textOf(r.value(5));
            b.paidTime = textOf(r.value(6));
            b.cashier = textOf(r.value(7));
            b.day = r.value(8).toDate();
            b.guests = r.value(9).toLongLong();
            b.due = Money::fromVariant(r.value(10));
            b.discounted = Money::fromVariant(r.value(11));
            b.paid = Money::fromVariant(r.value(12));
            b.roundedOff = Money::fromVariant(r.value(13));
            b.voucher = Money::fromVariant(r.value(14));
            b.service = Money::fromVariant(r.value(15));
            b.cheque = r.value(16).toBool();
            b.credit = r.value(17).toBool();
            b.card = r.value(18).toBool();
            b.stored = r.value(19).toBool();
            // A null occupation stays empty rather than 0, so turnover can tell a table with no
            // known time from one of zero length.
            if (!r.value(20).isNull())
                b.occupied = r.value(20).toDouble();
            l.bills.push_back(b);
        }
        for (const QSqlRecord &r : db.rows(u"select 消费单号, 菜品编号, 数量, 价格 from 消费菜品明细"_s))
            l.lines.push_back(
                {r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble(), Money::fromVariant(r.value(3))});
        for (const QSqlRecord &r : db.rows(u"select 菜品编号, 菜品全名, 大类, 小类, 单位, 单价 from 菜品"_s))
            l.dishes.push_back({r.value(0).toString(), textOf(r.value(1)), textOf(r.value(2)), textOf(r.value(3)),
                                textOf(r.value(4)), r.value(3).isNull(), Money::fromVariant(r.value(5))});
        // Sorted by number, the order in which rankingOf walks the dishes for the unsold list.
        std::sort(l.dishes.begin(), l.dishes.end(), [](const Dish &a, const Dish &b) { return a.number < b.number; });
        // Each of the five queries selects a date, an amount and a key, with '' where the table
        // has no key.
        const auto dated = [&](const QString &sql, std::vector<Dated> &into) {
            for (const QSqlRecord &r : db.rows(sql))
                into.push_back({r.value(0).toDate(), Money::fromVariant(r.value(1)), textOf(r.value(2))});
        };
        dated(u"select 挂帐日期, 挂帐金额, 消费单号 from 挂帐信息"_s, l.credits);
        dated(u"select 支出日期, 支出金额, '' from 支出入帐"_s, l.expenses);
        dated(u"select 入库日期, 已付金额, '' from 物品入库"_s, l.purchases);
        dated(u"select 销售日期, 实收金额, 所属区域 from 前台销售"_s, l.consumed);
        dated(u"select 充值日期, 充值金额, '' from 充值表"_s, l.topUps);
        for (const QSqlRecord &r :
             db.rows(u"select id, 所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因 from 退菜记录"_s)) {
            // The time may come back as a QDateTime or as text; both give yyyy-MM-dd hh:mm:ss.
            // Text is cut to its first 19 characters, so 2026-12-16 19:45:00.000 reads 2026-12-16
            // 19:45:00.
            const QVariant at = r.value(4);
            l.returned.push_back({r.value(0).toLongLong(), textOf(r.value(1)), textOf(r.value(2)),
                                  at.metaType().id() == QMetaType::QDateTime
                                      ? at.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s)
                                      : at.toString().left(19),
                                  textOf(r.value(5)), r.value(3).toDouble()});
        }
        for (const QSqlRecord &r : db.rows(u"select 顾客编号, 顾客名, 类型 from 顾客信息"_s))
            l.members.push_back({textOf(r.value(0)), textOf(r.value(1)), textOf(r.value(2))});
        // Areas in ID order: 大厅, 雅座, 包间, as historyHoldsWhatTheStatisticsCount checks.
        for (const QSqlRecord &r : db.rows(u"select 区域名 from 台位区域设置 order by ID"_s))
            l.areas << textOf(r.value(0));
        return l;
    }

    // Linear search by number. It returns null when the bill is gone, as after a deletion.
    const Bill *bill(const QString &number) const
    {
        const auto it = std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.number == number; });
        return it == bills.end() ? nullptr : &*it;
    }
    const Dish *dish(const QString &number) const
    {
        const auto it = std::find_if(dishes.begin(), dishes.end(), [&](const Dish &d) { return d.number == number; });
        return it == dishes.end() ? nullptr : &*it;
    }
};

// Inclusive at both ends: 2026-12-01 to 2026-12-16 takes both days.
bool within(const QDate &day, const QDate &from, const QDate &to)
{
    return day >= from && day <= to;
}

// Sums the rows dated within the period that keep accepts; an empty keep accepts every row.
Money sumOf(const std::vector<Dated> &rows, const QDate &from, const QDate &to,
            const std::function<bool(const Dated &)> &keep = {})
{
    Money m;
    for (const Dated &d : rows)
        if (within(d.day, from, to) && (!keep || keep(d)))
            m += d.amount;
    return m;
}

// The twelve boxes of the profit window, Edit1..Edit12.
QStringList profitBoxes(const Ledger &l, const QString &area, const QDate &from, const QDate &to)
{
    // A bill counts when its day is in the period and its area matches, or the area is 全部. Takings
    // add every paid amount. A bill that is neither cheque, card nor credit adds to cash; this
    // also takes the stored-value bills, whose paid is 0.
    const bool all = area == All;
    qint64 count = 0, credits = 0;
    Money takings, cash, card, cheque, owed;
    for (const Bill &b : l.bills) {
        if (!within(b.day, from, to) || (!all && b.area != area))
            continue;
        ++count;
        takings += b.paid;
        if (b.cheque)
            cheque += b.paid;
        if (b.card)
            card += b.paid;
        if (!b.cheque && !b.card && !b.credit)
            cash += b.paid;
    }
    // Debts count by their own date, not the bill's, and reach an area through their bill. A debt
    // whose bill is gone counts only under 全部.
    for (const Dated &c : l.credits) {
        const Bill *b = l.bill(c.key);
        if (within(c.day, from, to) && (all || (b && b->area == area))) {
            ++credits;
            owed += c.amount;
        }
    }
    // Expenses, purchases and top-ups belong to no area and are the same for every area chosen;
    // only the stock consumed follows the area.
    const Money expenses = sumOf(l.expenses, from, to);
    const Money consumed = sumOf(l.consumed, from, to, [&](const Dated &d) { return all || d.key == area; });
    const Money topUps = sumOf(l.topUps, from, to);
    // Purchases are shown but do not enter the net. Takings 1000, expenses 35, consumed 200 and
    // top-ups 500 give a net of 1000−35−200+500 = 1265.
    const Money net = takings - expenses - consumed + topUps;
    // The order of Edit1..Edit12: bill count, takings, debt count, debts, expenses, net, cash,
    // card, cheque, purchases, consumed, top-ups.
    return {QString::number(count),   takings.format(Mask),
            QString::number(credits), owed.format(Mask),
            expenses.format(Mask),    net.format(Mask),
            cash.format(Mask),        card.format(Mask),
            cheque.format(Mask),      sumOf(l.purchases, from, to).format(Mask),
            consumed.format(Mask),    topUps.format(Mask)};
}

// The dish ranking of a period as its two lists show it: "number|name|big|small|price|unit|quantity|amount"
// for the dishes sold (the totals row last) and the same without the amount for the unsold; and the
// chart's bars, "label=quantity".
struct Ranking {
    QStringList sold, unsold, bars;
};

// Dates are inclusive, and a text field left as 全部 adds no filter.
struct RankingQuery {
    QDate from, to;
    QString big = All, small = All, area = All;
    QTime timeFrom = QTime(), timeTo = QTime(); // both valid: the time window of today's mode
};

// A line counts when its bill is in the period, inside the time window if there is one, and in the
// area. The category filters then decide whether the line is summed, while the dish is marked sold
// either way.
Ranking rankingOf(const Ledger &l, const RankingQuery &q)
{
    struct Sum {
        double quantity = 0;
        Money amount;
    };
    // Per dish number. A dish missing from 菜品 is still summed and shows with empty cells.
    std::map<QString, Sum> sums;
    // Bills indexed by number once, so each line finds its bill without a search.
    QHash<QString, const Bill *> bills;
    for (const Bill &b : l.bills)
        bills.insert(b.number, &b);
    QSet<QString> sold;
    for (const Line &line : l.lines) {
        const Bill *b = bills.value(line.bill);
        if (!b || !within(b->day, q.from, q.to))
            continue;
        if (q.timeFrom.isValid()) {
            const QTime t = QTime::fromString(b->orderTime, u"hh:mm:ss"_s);
            if (!t.isValid() || t < q.timeFrom || t > q.timeTo)
                continue;
        }
        if (q.area != All && b->area != q.area)
            continue;
        sold.insert(line.dish);
        const Dish *d = l.dish(line.dish);
        if ((q.big != All && (!d || d->big != q.big)) || (q.small != All && (!d || d->small != q.small)))
            continue;
        Sum &s = sums[line.dish];
        s.quantity += line.quantity;
        s.amount += line.price;
    }
    std::vector<std::pair<QString, Sum>> ranked(sums.begin(), sums.end());
    // Most sold first, with equal quantities by dish number. So 3 of D02 comes before 3 of D05,
    // and after 4 of D07.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.second.quantity != b.second.quantity)
            return a.second.quantity > b.second.quantity;
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    Ranking r;
    qint64 totalQuantity = 0;
    Money totalAmount;
    QStringList labels;
    for (const auto &[number, s] : ranked) {
        const Dish *d = l.dish(number);
        // The row and the total use quantities rounded to whole numbers, half away from zero: 2.5
        // shows as 3.
        const qint64 quantity = std::llround(s.quantity);
        r.sold << QStringList{number,
                              d ? d->name : QString(),
                              d ? d->big : QString(),
                              d ? (d->smallNull ? u"无"_s : d->small) : QString(),
                              d ? d->price.format(u"0.0"_s) : QString(),
                              d ? d->unit : QString(),
                              QString::number(quantity),
                              s.amount.format(Mask)}
                      .join(u'|');
        totalQuantity += quantity;
        // The total adds each amount rounded to cents, the figures as shown, so it equals the sum
        // of the printed rows.
        totalAmount += s.amount.rounded(2);
        // Only the ten best-selling dishes get bars. A label seen before gets the dish number in
        // brackets after the name, so two dishes of one name stay apart.
        if (r.bars.size() < 10) {
            QString label = d && !d->name.isEmpty() ? d->name : number;
            if (labels.contains(label))
                label += u" ("_s + number + u')';
            labels << label;
            r.bars << label + u'=' + QString::number(quantity);
        }
    }
    // The totals row's label has an ASCII colon when any filter is set and a full-width one
    // otherwise.
    const bool filtered = q.big != All || q.small != All || q.area != All;
    r.sold << QStringList{{},
                          {},
                          {},
                          {},
                          {},
                          filtered ? u"总计:"_s : u"总计："_s,
                          QString::number(totalQuantity),
                          totalAmount.format(Mask)}
                  .join(u'|');
    // Unsold dishes are those of the chosen categories with no counted line in the period, time
    // window and area, listed in number order with quantity 0.
    for (const Dish &d : l.dishes) {
        if ((q.big != All && d.big != q.big) || (q.small != All && d.small != q.small) || sold.contains(d.number))
            continue;
        r.unsold << QStringList{d.number, d.name, d.big, d.smallNull ? u"无"_s : d.small, d.price.format(u"0.0"_s),
                                d.unit,   u"0"_s}
                        .join(u'|');
    }
    return r;
}

// Each top-level item of a list view as its column texts joined by |, the form of the expected
// rows.
QStringList treeRows(const QTreeWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        out << cells.join(u'|');
    }
    return out;
}

// Bars as label=value, with the value formatted as a whole number.
QStringList barTexts(const TBarChart *chart)
{
    QStringList out;
    for (const TBarChart::Bar &b : chart->bars())
        out << b.label + u'=' + b.value.format(u"0"_s);
    return out;
}

// " 2小时5分30秒": days of occupation as the turnover list shows them.
QString durationText(double days)
{
    // Rounded to whole seconds, with hours not folded into days. 0.5 days is 43200 seconds,
    // 12小时0分0秒; 1.25 days gives 30小时0分0秒. The leading blank is part of the text.
    const qint64 seconds = std::llround(days * 86400.0);
    return u" %1小时%2分%3秒"_s.arg(seconds / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

bool inTimeWindow(const Bill &b, const QTime &from, const QTime &to)
{
    // With no window every bill passes. With one, both ends are inclusive, and an order time that
    // does not parse as hh:mm:ss never passes.
    if (!from.isValid())
        return true;
    const QTime t = QTime::fromString(b.orderTime, u"hh:mm:ss"_s);
    return t.isValid() && t >= from && t <= to;
}

// The commission of `sales` at `ratePermille` per thousand, in whole ten-thousandths rounded half away
// from zero (then shown with two decimals).
Money commission(const Money &sales, qint64 ratePermille)
{
    // Example: 12345 units at 40 per mille make 493800, and 493800/1000 is 493 with 800 left.
    // Since 800×2 ≥ 1000, the result is 494. A negative product rounds away from zero the same
    // way, to −494.
    const qint64 product = sales.units() * ratePermille;
    qint64 q = product / 1000;
    if (std::abs(product % 1000) * 2 >= 1000)
        q += product < 0 ? -1 : 1;
    return Money::fromUnits(q);
}

// The first page of a report laid out as its PDF lays it out (A4 within margins of 15 mm), at 100 dots
// per inch: for looking at.
QImage firstPage(ReportDocument &report)
{
    // At 100 dpi the 180 × 267 mm area is about 709 × 1051 pixels, turned the other way for a
    // landscape report.
    const int dpi = 100;
    const QSizeF mm = report.definition().landscape ? QSizeF(267, 180) : QSizeF(180, 267);
    QImage page((mm / 25.4 * dpi).toSize(), QImage::Format_ARGB32);
    // The image is given the same 100 dpi, 3937 dots per metre, so the layout measures fonts as on
    // such a page.
    page.setDotsPerMeterX(int(dpi / 0.0254));
    page.setDotsPerMeterY(int(dpi / 0.0254));
    page.fill(Qt::white);
    // Laying out a clone leaves the report's own document untouched. The default font is set
    // before the HTML, so text without a font of its own takes the report's.
    std::unique_ptr<QTextDocument> doc(report.document().clone());
    doc->documentLayout()->setPaintDevice(&page);
    doc->setDefaultFont(report.document().defaultFont());
    doc->setHtml(report.document().toHtml());
    // The page size bounds the layout, and the clip to the image limits drawing to the first page.
    doc->setPageSize(page.size());
    QPainter painter(&page);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(), QSizeF(page.size()));
    doc->documentLayout()->draw(&painter, context);
    return page;
}

} // namespace

// The statistics of the demo restaurant with its four weeks of history, driven as the manager drives
// them from the main window: today's, this month's and a chosen period's profit per area with its
// chart, the dish ranking of every period with filters, the top ten and the unsold dishes, the bill
// review with its search, deletion, refusals and clean-up, turnover, staff performance with a rate,
// member consumption within ranges and the returned dishes; every window's report saved as PDF from
// the preview and read back, and every list exported. Each figure is checked against the rows of the
// history summed here. One fill of the demo serves every function; the ones that delete come last.
class TestStatisticsDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void historyHoldsWhatTheStatisticsCount();
    void profit_data();
    void profit();
    void dishRankingOfEveryPeriod();
    void turnover();
    void staffPerformance();
    void memberConsumption();
    void returnedDishes();
    void billReviewSearchesByPayment_data();
    void billReviewSearchesByPayment();
    void billReviewDeletesAndCleansUp();
    void lookOfTheWindows();

private:
    Database &db() { return m_win->db(); }
    AppContext &context() { return m_login->context(); }
    // A new read on each call, so a function sees the rows as the earlier ones left them.
    Ledger ledger() { return Ledger::read(db()); }
    // Opens a window from the main window as the manager does, by the menu item, the tool button or
    // the item of a tool button's drop-down named `entry`, and runs `drive` on it once it is up.
    void openFromMain(const QString &entry, const QString &windowName, const std::function<void(QWidget *)> &drive);
    // Presses `print`, which opens the print preview, saves the report from it as PDF at `path` and
    // returns the PDF's text as read back.
    QString printToPdf(const std::function<void()> &print, const QString &path, const QString &title);
    // Presses `exportButton` and returns the rows of the workbook written at `path`.
    QList<QStringList> exportTo(QAbstractButton *exportButton, const QString &path);
    QString outPath(const QString &name) const { return m_win->home().path() + u'/' + name; }
    // Today's business, through the front desk's own commands: two bills paid, one on credit, one
    // still open with a dish returned, and an expense.
    void runToday();
    QString openAndOrder(const QString &table, const QList<std::pair<QString, double>> &dishes, int guests,
                         const QString &waiter, const QTime &at);

    ScriptedPrompter m_prompter;
    // Starts at 10:30 of the demo day. runToday moves it to each step's time, and initTestCase
    // leaves it at 21:00, the print time the profit report shows.
    FakeClock m_clock{QDateTime(DemoDay, QTime(10, 30))};
    FakeDesktop m_desktop;
    std::unique_ptr<WindowFixture> m_win;
    std::unique_ptr<TLogin> m_login;
    std::unique_ptr<TMaindlg> m_main;
    // Parent handed to every onNextModal wait; destroyed first in cleanupTestCase.
    std::unique_ptr<QObject> m_timers;
    // Object names of the modal windows the waits have seen, appended in the order they opened.
    QStringList m_modals;
    // Today's bills.
    QString m_cashBill, m_cardBill, m_creditBill, m_openBill;
};

void TestStatisticsDemo::initTestCase()
{
    m_win = std::make_unique<WindowFixture>();
    {
        // TBast serves only the demo fill and is destroyed before the login. Its database object
        // follows the engine of the fixture.
        TBast bast(db(), m_prompter, Clock::system());
        bast.setDBObject(m_win->fx().engine() == Engine::SQLite ? pAccess : pMSSQL);
        DemoData::fill(db(), bast, DemoDay);
    }
    // The demo home's settings, on this fixture's database, without the reminders at the login.
    m_win->home().writeSettings(m_win->fx().settingsText());
    {
        TIniIo ini(m_win->home().settingsPath());
        const QString t = u"TAVRO"_s;
        ini.WriteString(t, u"PORT"_s, u"SINGLE"_s);
        ini.WriteString(t, u"COMPUTERNAME"_s, u"stand-alone"_s);
        ini.WriteString(t, u"VIRTUAL"_s, Mask);
        ini.WriteString(t, u"POINT_COUNT"_s, u"0"_s);
        ini.WriteBool(t, u"OPENSHIFT"_s, false);
        ini.WriteBool(t, u"SHIFT"_s, true);
        ini.WriteBool(u"SKIN"_s, u"FLAG"_s, false);
        ini.WriteString(u"INFO"_s, u"NAME"_s, u"悦来酒家"_s);
        ini.WriteInteger(t, u"BLOTOUT"_s, 1);
        ini.WriteBool(t, u"AUTODEC"_s, false);
        ini.WriteInteger(u"GRADE"_s, u"BRIM"_s, 10);
        ini.WriteInteger(u"GRADE"_s, u"STANDARD"_s, 1);
    }
    m_timers = std::make_unique<QObject>();
    m_login = openLogin(*m_win, m_prompter, m_clock);
    QVERIFY(m_login);
    // The login's own step of opening the main window is replaced by one that does nothing. The
    // main window is built further on, after today's business has run.
    m_login->openMainWindow = [](TLogin &) {};
    logInThroughWindow(*m_login, QString::fromUtf8(DemoData::OperatorName),
                       QString::fromUtf8(DemoData::OperatorPassword));
    // ADOQuery2 holds the logged-in operator's row, which later gives the main window its rights.
    QCOMPARE(m_login->ADOQuery2().value(u"姓名"_s).toString().trimmed(), QString::fromUtf8(DemoData::OperatorName));
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    // The demo operator must be allowed to delete bill data, which billReviewDeletesAndCleansUp
    // needs.
    QVERIFY(context().CanDeleteBillData);
    context().setDesktop(&m_desktop);

    runToday();
    // A failed check in runToday returns from runToday alone, so the failure is looked for here
    // before going on.
    if (QTest::currentTestFailed())
        return;
    // 21:00 is after every bill of today and is the print time the reports show.
    m_clock.set(QDateTime(DemoDay, QTime(21, 0)));
    // As after the login: the rights are the operator's row.
    m_main = std::make_unique<TMaindlg>(context());
    m_main->applyRights(m_login->ADOQuery2());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Queued events are delivered before checking that no reminder window opened.
    WindowTesting::deliverQueued();
    QVERIFY2(!QApplication::activeModalWidget(), "a reminder opened at the login");
    // The messages of the login and of today's business are dropped, so the first function starts
    // with none.
    m_prompter.clear();
}

void TestStatisticsDemo::cleanupTestCase()
{
    // The wait parent goes first, then the main window, the login and the fixture, in reverse
    // order of creation.
    m_timers.reset();
    if (m_main) {
        m_main->MayClose = true;
        m_main->close();
    }
    m_main.reset();
    m_login.reset();
    m_win.reset();
}

void TestStatisticsDemo::cleanup()
{
    // A failed check may leave a window open: nothing of it reaches the next function.
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
    m_prompter.clear();
}

QString TestStatisticsDemo::openAndOrder(const QString &table, const QList<std::pair<QString, double>> &dishes,
                                         int guests, const QString &waiter, const QTime &at)
{
    // The clock is set first, so the bill opens at `at`.
    m_clock.set(QDateTime(DemoDay, at));
    Database &d = context().ADOConnection1();
    const BillStore::OpenOutcome opened = BillStore::openBill(d, context().Bast1(), table);
    // A refused opening is logged and yields an empty number, which the caller's QVERIFY catches.
    if (opened.refusal) {
        qWarning("%s", qPrintable(opened.refusal->text));
        return {};
    }
    const QList<OrderStore::Dish> menu = OrderStore::allDishes(d);
    OrderStore::OrderList list;
    for (const auto &[name, quantity] : dishes) {
        const auto it
            = std::find_if(menu.begin(), menu.end(), [&](const OrderStore::Dish &m) { return m.name == name; });
        // A dish name not on the menu also yields an empty number, without a warning.
        if (it == menu.end())
            return {};
        list.add(*it, quantity);
    }
    // Bill number, table, area, guests as text, waiter, the computer name written to the settings
    // as COMPUTERNAME, order time, the demo day, and the token handed out on opening.
    const OrderStore::OrderHeader header{opened.billNo,
                                         table,
                                         opened.area,
                                         QString::number(guests),
                                         waiter,
                                         u"stand-alone"_s,
                                         at.toString(u"hh:mm:ss"_s),
                                         DemoDay,
                                         opened.token};
    const OrderStore::OrderOutcome ordered = OrderStore::placeOrder(d, header, list.lines());
    if (ordered.refusal) {
        qWarning("%s", qPrintable(ordered.refusal->text));
        return {};
    }
    // Bill numbers come from openBill in opening order.
    return opened.billNo;
}

void TestStatisticsDemo::runToday()
{
    Database &d = context().ADOConnection1();
    TIniIo &ini = context().IniIo1();
    const QString manager = QString::fromUtf8(DemoData::OperatorName);
    // Today must start without bills, so the four bills take the day's first four numbers, as
    // checked at the end.
    QVERIFY2(d.scalar(u"select count(*) from 消费单 where 营业日期 = ?"_s, {DemoDay}).toInt() == 0,
             "the demo day starts with bills");

    // The drawer pays for ice in the morning.
    m_clock.set(QDateTime(DemoDay, QTime(10, 40)));
    // An expense of 35 on the demo day, under the proposed next number, at 10:40.
    const Expenses::Outcome booked = Expenses::book(d, context().Bast1(),
                                                    {Expenses::proposedNumber(context().Bast1()), true, manager,
                                                     u"35"_s, u"买冰块"_s, DemoDay, u"周强"_s, u"stand-alone"_s});
    QVERIFY(!booked.refusal);

    // Loads the table's bill at the checkout time. No kind means putting the bill on credit for
    // customer 00002; otherwise the exact computed total is paid that way. Any refusal returns
    // false.
    const auto checkout = [&](const QString &table, const QTime &at, std::optional<Payment::Kind> kind) -> bool {
        m_clock.set(QDateTime(DemoDay, at));
        const CheckoutBill bill = CheckoutBill::load(d, ini, table, at);
        CheckoutModel model = bill.model;
        if (!kind) {
            const Credit::Outcome charged = Credit::charge(
                d, ini, {{bill.billNo, bill.token}, table, bill.area, manager, at, QString(), u"00002"_s, model},
                m_clock.now());
            return !charged.refusal;
        }
        // Paid is set to the total, so nothing is left owing.
        model.setPaid(model.figures().total.format(Mask));
        Payment::Request request;
        request.bill = {bill.billNo, bill.token};
        request.tableName = table;
        request.area = bill.area;
        request.cashier = manager;
        request.time = at;
        request.kind = *kind;
        request.model = model;
        const Payment::Outcome paid = Payment::pay(d, ini, request, m_clock.now());
        return !paid.refusal;
    };

    // Each bill is opened, ordered and settled before the next opens: A01 in cash, B01 by card,
    // C02 on credit. A02 stays open.
    m_cashBill = openAndOrder(u"A01"_s, {{u"宫保鸡丁"_s, 1}, {u"拍黄瓜"_s, 1}, {u"米饭"_s, 3}, {u"青岛啤酒"_s, 2}}, 3,
                              u"王芳"_s, QTime(11, 20));
    QVERIFY(!m_cashBill.isEmpty());
    QVERIFY(checkout(u"A01"_s, QTime(12, 25), Payment::Kind::Cash));
    m_cardBill = openAndOrder(
        u"B01"_s, {{u"北京烤鸭"_s, 1}, {u"水煮鱼"_s, 1}, {u"夫妻肺片"_s, 2}, {u"红星二锅头"_s, 1}, {u"米饭"_s, 8}}, 8,
        u"李娜"_s, QTime(11, 50));
    QVERIFY(!m_cardBill.isEmpty());
    QVERIFY(checkout(u"B01"_s, QTime(13, 40), Payment::Kind::BankCard));
    m_creditBill = openAndOrder(u"C02"_s, {{u"清蒸鲈鱼"_s, 1}, {u"鲜榨橙汁"_s, 2}}, 2, u"陈静"_s, QTime(18, 5));
    QVERIFY(!m_creditBill.isEmpty());
    QVERIFY(checkout(u"C02"_s, QTime(19, 10), std::nullopt));
    m_openBill = openAndOrder(u"A02"_s, {{u"麻婆豆腐"_s, 1}, {u"鱼香肉丝"_s, 1}, {u"雪花啤酒"_s, 4}}, 2, u"刘洋"_s,
                              QTime(19, 30));
    QVERIFY(!m_openBill.isEmpty());
    // One beer too many goes back.
    m_clock.set(QDateTime(DemoDay, QTime(19, 45)));
    const QList<OrderStore::BillLine> lines = OrderStore::billLines(d, m_openBill);
    const auto beer = std::find_if(lines.begin(), lines.end(),
                                   [](const OrderStore::BillLine &l) { return l.name == u"雪花啤酒"_s; });
    QVERIFY(beer != lines.end());
    // The return takes the bill's current token and the time 19:45, which returnedDishes expects
    // at the top of the list.
    const OrderStore::ChangeOutcome returned = OrderStore::returnDish(
        d, {{m_openBill, *BillStore::billToken(d, m_openBill)}, *beer, 1, u"上错菜"_s, m_clock.now(), Mask});
    QVERIFY(!returned.refusal);
    OrderStore::clearScratch(d, {m_openBill, *BillStore::billToken(d, m_openBill)});
    // Today's numbers are the day's date followed by 0001 to 0004, in opening order.
    QCOMPARE(QStringList({m_cashBill, m_cardBill, m_creditBill, m_openBill}),
             (QStringList{u"202612160001"_s, u"202612160002"_s, u"202612160003"_s, u"202612160004"_s}));
}

void TestStatisticsDemo::openFromMain(const QString &entry, const QString &windowName,
                                      const std::function<void(QWidget *)> &drive)
{
    // No window may be up before the trigger. The driver registered next runs on the first modal
    // window that opens.
    QVERIFY(!QApplication::activeModalWidget());
    // The index of the first window this call opens. Nested ones, such as the profit window opened
    // from the date chooser, are appended after it.
    const qsizetype before = m_modals.size();
    m_prompter.clear();
    WindowTesting::onNextModal(m_timers.get(), m_modals, drive);
    if (entry.startsWith(u"Profit_"_s)) {
        // An item of the drop-down of the tool button "营利统计".
        auto *button = m_main->findChild<QToolButton *>(u"ToolButton6"_s);
        QVERIFY(button && button->isVisible() && button->isEnabled() && button->menu());
        const QList<QAction *> items = button->menu()->actions();
        const auto item
            = std::find_if(items.begin(), items.end(), [&](QAction *a) { return a->objectName() == entry; });
        // The item must be enabled under the operator's rights.
        QVERIFY(item != items.end() && (*item)->isEnabled());
        (*item)->trigger();
    } else if (auto *button = m_main->findChild<QToolButton *>(entry)) {
        QVERIFY(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QAction *item = m_main->findChild<QAction *>(entry);
        QVERIFY2(item, qPrintable(entry));
        QVERIFY(item->isEnabled() && item->isVisible());
        item->trigger();
    }
    // After the trigger, a window named windowName must have been seen and none may still be open,
    // so drive must close the window it drives.
    QVERIFY(m_modals.size() > before);
    QCOMPARE(m_modals[before], windowName);
    QVERIFY(!QApplication::activeModalWidget());
}

QString TestStatisticsDemo::printToPdf(const std::function<void()> &print, const QString &path, const QString &title)
{
    QStringList seen;
    QString caption;
    // The preview is driven once it opens: its title is kept, the save dialog is answered with
    // path, and the SavePdf action writes the file.
    WindowTesting::onNextModal(m_timers.get(), seen, [&](QWidget *preview) {
        caption = preview->windowTitle();
        auto *save = preview->findChild<QAction *>(u"SavePdf"_s);
        QVERIFY(save);
        m_prompter.answerSaveFile(path);
        save->trigger();
    });
    print();
    // A lambda called at once. A failing QCOMPARE returns from the lambda only, so the PDF is
    // still read and its text returned.
    [&] {
        QCOMPARE(seen, QStringList{u"ReportPreview"_s});
        QCOMPARE(caption, u"打印预览 - "_s + title);
    }();
    const QString text = Pdf::fileText(path);
    // An empty text only warns. The caller's contains checks then fail and print the text.
    if (text.isEmpty())
        qWarning("no text in %s", qPrintable(path));
    return text;
}

QList<QStringList> TestStatisticsDemo::exportTo(QAbstractButton *exportButton, const QString &path)
{
    const qsizetype opened = m_desktop.opened.size();
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // Success is judged by the desktop having been asked to open exactly path once more. Otherwise
    // an empty list makes the caller's size checks fail.
    if (m_desktop.opened.size() != opened + 1 || m_desktop.opened.back() != path) {
        qWarning("the workbook %s was not opened", qPrintable(path));
        return {};
    }
    return sheetRows(path);
}

// ---- The history itself ---------------------------------------------------------------------------

void TestStatisticsDemo::historyHoldsWhatTheStatisticsCount()
{
    const Ledger l = ledger();
    // Four weeks of bills before the demo day, paid in every way, and today's four.
    QDate first = DemoDay, last;
    // Counters of bills paid from stored value, by card, by cheque, on credit, with a voucher,
    // rounded off or with a service charge. Each must end above zero, so every column the
    // statistics sum holds data.
    int stored = 0, cards = 0, cheques = 0, owed = 0, vouchers = 0, roundedOff = 0, charged = 0;
    for (const Bill &b : l.bills) {
        first = std::min(first, b.day);
        if (b.day < DemoDay)
            last = std::max(last, b.day);
        // A bool adds 1 when set.
        stored += b.stored;
        cards += b.card;
        cheques += b.cheque;
        owed += b.credit;
        vouchers += b.voucher > Money();
        roundedOff += b.roundedOff > Money();
        charged += b.service > Money();
        // A bill paid from stored value brings no money in; one on credit neither, until settled.
        if (b.stored || b.credit)
            QCOMPARE(b.paid, Money());
    }
    // One debt per bill still on credit, and none for another.
    QSet<QString> debts;
    // Each debt points to a bill on credit, and no bill has two debts. The number of debts
    // therefore equals the number of credit bills.
    for (const Dated &c : l.credits) {
        const Bill *b = l.bill(c.key);
        QVERIFY(b && b->credit);
        debts.insert(c.key);
    }
    QCOMPARE(qsizetype(debts.size()), qsizetype(l.credits.size()));
    QCOMPARE(qsizetype(debts.size()), qsizetype(owed));
    // The history starts HistoryDays before the demo day and runs to the day before it.
    QCOMPARE(first, DemoDay.addDays(-DemoData::HistoryDays));
    QCOMPARE(last, DemoDay.addDays(-1));
    // More than ten bills per history day on average.
    QVERIFY(l.bills.size() > size_t(DemoData::HistoryDays) * 10);
    for (int n : {stored, cards, cheques, owed, vouchers, roundedOff, charged})
        QVERIFY(n > 0);
    QVERIFY(!l.returned.empty());
    QVERIFY(!l.topUps.empty());
    QVERIFY(!l.purchases.empty());
    QVERIFY(!l.consumed.empty());
    QCOMPARE(l.areas, (QStringList{u"大厅"_s, u"雅座"_s, u"包间"_s}));

    // Today's four bills, as the front desk's commands left them.
    const Bill *cash = l.bill(m_cashBill), *card = l.bill(m_cardBill), *credit = l.bill(m_creditBill),
               *open = l.bill(m_openBill);
    QVERIFY(cash && card && credit && open);
    QVERIFY(!cash->card && !cash->credit && !cash->paidTime.isEmpty() && cash->paid > Money());
    QVERIFY(card->card && card->paid > Money());
    QVERIFY(credit->credit && credit->customer == u"00002"_s);
    QVERIFY(open->paidTime.isEmpty());
    // The table of the open bill, A02, must still be in the state 占用.
    QCOMPARE(db().scalar(u"select 状态 from 台位信息 where 名称 = 'A02'"_s).toString().trimmed(), u"占用"_s);
}

// ---- Profit ------------------------------------------------------------------------------------

void TestStatisticsDemo::profit_data()
{
    // entry is the menu item or drop-down item triggered, mode the window's Mode, and from and to
    // its dates. print saves the report once for each mode.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("print");
    // This month runs from its first day to the demo day.
    const QDate month(2026, 12, 1);
    QTest::newRow("today from the menu") << u"N17_今日营利"_s << u"今日营利"_s << DemoDay << DemoDay << true;
    QTest::newRow("today from the tool button") << u"Profit_今日统计"_s << u"今日营利"_s << DemoDay << DemoDay << false;
    QTest::newRow("this month from the menu") << u"N17_本月营利"_s << u"本月营利"_s << month << DemoDay << false;
    QTest::newRow("this month from the tool button")
        << u"Profit_本月统计"_s << u"本月营利"_s << month << DemoDay << true;
    // The history's 28 days up to the day before, and a week across the month's end, both chosen
    // through the date chooser.
    QTest::newRow("the whole history from the menu")
        << u"N17_历史营利"_s << u"区间营利"_s << DemoDay.addDays(-28) << DemoDay.addDays(-1) << false;
    QTest::newRow("a week across the months from the tool button")
        << u"Profit_区间统计"_s << u"区间营利"_s << QDate(2026, 11, 27) << QDate(2026, 12, 3) << true;
}

void TestStatisticsDemo::profit()
{
    QFETCH(QString, entry);
    QFETCH(QString, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, print);
    const Ledger l = ledger();
    // The period mode goes through the date chooser first; the other two open the profit window
    // directly.
    const bool chosen = mode == Tpayoffdlg::PeriodMode;
    // One PDF per data row, named by the row's tag.
    const QString pdf = outPath(u"营利统计-%1.pdf"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
    QStringList areasShown, pdfExpected;
    QString pdfText;

    const auto drive = [&](QWidget *window) {
        auto *w = qobject_cast<Tpayoffdlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"营利统计"_s);
        QCOMPARE(w->Mode, mode);
        // Today's mode shows a label in place of the second date picker.
        QCOMPARE(w->Label1->isVisible(), mode == Tpayoffdlg::TodayMode);
        QCOMPARE(w->DateTimePicker2->isVisible(), mode != Tpayoffdlg::TodayMode);
        QCOMPARE(w->DateTimePicker1->date(), from);
        QCOMPARE(w->DateTimePicker2->date(), to);
        for (int i = 0; i < w->ComboBox1->count(); ++i)
            areasShown << w->ComboBox1->itemText(i);
        // Every area in turn, as the manager picks them, and all of them again.
        for (int i : {0, 1, 2, 3, 0}) {
            w->ComboBox1->setCurrentIndex(i);
            const QString area = w->ComboBox1->currentText();
            QStringList boxes;
            for (QLineEdit *e : w->Edits)
                boxes << e->text();
            const QStringList expected = profitBoxes(l, area, from, to);
            // The twelve boxes must equal what profitBoxes sums for the area and dates shown.
            QCOMPARE(boxes, expected);
            // The money comes in by cash, card or cheque; stored value and credit bring none.
            QCOMPARE(Money::parse(boxes[1]),
                     Money::parse(boxes[6]).value() + Money::parse(boxes[7]).value() + Money::parse(boxes[8]).value());
            // The chart's bars in their order: counts, expenses, the ways of paying, purchases, stock,
            // credit, takings, top-ups and the net.
            QStringList bars;
            for (const TBarChart::Bar &b : w->Chart1->bars())
                bars << b.label + u'=' + b.value.format(Mask);
            // Counts are bars too, shown with two decimals: a count of 12 reads 12.00.
            const auto yuan = [](const QString &count) -> QString { return count + u".00"_s; };
            QCOMPARE(bars,
                     (QStringList{
                         u"开单数="_s + yuan(expected[0]), u"挂帐数="_s + yuan(expected[2]), u"支出额="_s + expected[4],
                         u"现金结帐="_s + expected[6], u"刷卡结帐="_s + expected[7], u"支票结帐="_s + expected[8],
                         u"购买入库="_s + expected[9], u"库存消耗="_s + expected[10], u"挂帐额="_s + expected[3],
                         u"毛利="_s + expected[1], u"充值="_s + expected[11], u"净利="_s + expected[5]}));
        }
        QVERIFY(m_prompter.messages().isEmpty());
        if (print) {
            // The report of the area shown last but one: 包间.
            w->ComboBox1->setCurrentIndex(3);
            const QStringList e = profitBoxes(l, u"包间"_s, from, to);
            // The report lines as the PDF text reads them: the title, the period and the area on
            // three lines, then two figures per line, then the print time of 21:00 set in
            // initTestCase.
            pdfExpected = {u"营利统计\n"_s + from.toString(u"yyyy-MM-dd"_s) + u" 到 "_s + to.toString(u"yyyy-MM-dd"_s)
                               + u"\n所属区域：包间"_s,
                           u"开单数目： "_s + e[0] + u" 张 营业总额： "_s + e[1] + u" 元"_s,
                           u"挂帐数目： "_s + e[2] + u" 笔 挂帐金额： "_s + e[3] + u" 元"_s,
                           u"现金支付： "_s + e[6] + u" 元 刷卡支付： "_s + e[7] + u" 元"_s,
                           u"支票支付： "_s + e[8] + u" 元 入库金额： "_s + e[9] + u" 元"_s,
                           u"库存消耗： "_s + e[10] + u" 元 充值金额： "_s + e[11] + u" 元"_s,
                           u"额外支出： "_s + e[4] + u" 元 入帐净额： "_s + e[5] + u" 元"_s,
                           u"打印时间：2026-12-16 21:00:00"_s};
            pdfText = printToPdf([&] { QTest::mouseClick(w->SpeedButton1, Qt::LeftButton); }, pdf, u"营利统计"_s);
        }
        // SpeedButton2 closes the window, which openFromMain requires.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    };

    if (!chosen) {
        openFromMain(entry, u"payoffdlg"_s, drive);
    } else {
        openFromMain(entry, u"datechoosedlg"_s, [&](QWidget *window) {
            auto *chooser = qobject_cast<Tdatechoosedlg *>(window);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), u"时间区间选择"_s);
            QCOMPARE(chooser->fromEdit()->date(), DemoDay);
            QCOMPARE(chooser->toEdit()->date(), DemoDay);
            // The data row's dates replace the chooser's default of today. Running opens the
            // profit window as a further modal, with its driver registered just before the click.
            chooser->setDates(from, to);
            WindowTesting::onNextModal(m_timers.get(), m_modals, drive);
            QTest::mouseClick(chooser->runButton(), Qt::LeftButton);
            // The chooser goes with the profit window.
            QVERIFY(!chooser->isVisible());
        });
        // The profit window is the last modal seen, after the chooser.
        QCOMPARE(m_modals.back(), u"payoffdlg"_s);
    }
    // Checks inside the drivers return only from them, so a failure is looked for here before
    // using what they collected.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(areasShown, (QStringList{All, u"大厅"_s, u"雅座"_s, u"包间"_s}));
    if (print) {
        // Each expected line is looked for in the whole PDF text, so the order of the lines is not
        // checked.
        for (const QString &part : pdfExpected)
            QVERIFY2(pdfText.contains(part), qPrintable(part + u"\n----\n"_s + pdfText));
    }
}

// ---- Dish ranking ------------------------------------------------------------------------------

void TestStatisticsDemo::dishRankingOfEveryPeriod()
{
    const Ledger l = ledger();
    struct Period {
        QString button;
        QString mode;
        QDate from, to;
        QString line; // the period line over the lists
        QString tabs;
        // The filter the manager then types in, big category, small category, area.
        QString big, small, area;
    };
    // weekStart is the Sunday before the demo day; the history range lies wholly in November.
    const QDate weekStart(2026, 12, 13), monthStart(2026, 12, 1), historyFrom(2026, 11, 18), historyTo(2026, 11, 30);
    const QList<Period> periods = {
        {u"SpeedButton1"_s, u"今日排名"_s, DemoDay, DemoDay, u"2026-12-16 (星期三)"_s, u"今日"_s, u"热菜"_s, All, All},
        {u"SpeedButton2"_s, u"本周排名"_s, weekStart, DemoDay, u"2026-12-13 (星期日)至2026-12-16 (星期三)"_s, u"本周"_s,
         All, u"川菜"_s, u"大厅"_s},
        {u"SpeedButton3"_s, u"本月排名"_s, monthStart, DemoDay, u"2026-12-01 (星期二)至2026-12-16 (星期三)"_s,
         u"本月"_s, u"酒水"_s, All, u"包间"_s},
        {u"SpeedButton4"_s, u"历史排名"_s, historyFrom, historyTo, u"2026-11-18 (星期三)至2026-11-30 (星期一)"_s,
         u"所选时间段"_s, u"凉菜"_s, u"家常菜"_s, u"雅座"_s},
    };
    QStringList checked;
    openFromMain(u"ToolButton5"_s, u"paimingdlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Tpaimingdlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"菜品销售明细"_s);
        // Compares the sold list with its totals row, the unsold list and the chart bars against
        // rankingOf. At least one dish must have sold besides the totals row.
        const auto compareLists = [&](const RankingQuery &q, const QString &what) {
            const Ranking expected = rankingOf(l, q);
            QCOMPARE(treeRows(w->ListView1), expected.sold);
            QCOMPARE(treeRows(w->ListView2), expected.unsold);
            QCOMPARE(barTexts(w->Chart1), expected.bars);
            QVERIFY(expected.sold.size() > 1);
            checked << what;
        };
        // It opens on today's lists.
        QCOMPARE(w->Mode, u"今日排名"_s);
        compareLists({DemoDay, DemoDay}, u"opened"_s);

        for (const Period &p : periods) {
            // Only the history period takes its dates from the edits, which are set before its
            // button is pressed.
            if (p.button == u"SpeedButton4"_s) {
                DateEntry::setDate(w->dxDateEdit1, p.from);
                DateEntry::setDate(w->dxDateEdit2, p.to);
            }
            m_prompter.clear();
            QTest::mouseClick(w->findChild<QPushButton *>(p.button), Qt::LeftButton);
            QCOMPARE(w->Mode, p.mode);
            // A range shows its second date in Label2 after 至; a single day hides Label2.
            QCOMPARE(w->Label1->text() + (w->Label2->isVisible() ? u"至"_s + w->Label2->text() : QString()), p.line);
            QCOMPARE(w->PageControl1->tabText(0), p.tabs + u"菜品销售排名列表"_s);
            QCOMPARE(w->PageControl1->tabText(2), p.tabs + u"未销售菜品明细表"_s);
            // Compared with an unfiltered query: each period button shows its period without the
            // filters typed for the period before.
            compareLists({p.from, p.to}, p.mode);
            QVERIFY(m_prompter.messages().isEmpty());

            // The filters, typed and confirmed with Enter one after the other; each narrows at once.
            RankingQuery q{p.from, p.to};
            // ComboBox1 holds the big category, ComboBox3 the small one and ComboBox2 the area.
            const std::pair<QComboBox *, QString> boxes[]
                = {{w->ComboBox1, p.big}, {w->ComboBox3, p.small}, {w->ComboBox2, p.area}};
            for (const auto &[box, value] : boxes) {
                if (value == All)
                    continue;
                m_prompter.clear();
                box->lineEdit()->clear();
                WindowTesting::typeText(box->lineEdit(), value);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                // The query is read back from what the boxes hold after Enter, so each filter adds
                // to those typed before it.
                q.big = w->ComboBox1->currentText();
                q.small = w->ComboBox3->currentText();
                q.area = w->ComboBox2->currentText();
                compareLists(q, p.mode + u" / "_s + value);
                // The window reports no unsold dish exactly when rankingOf leaves the unsold list
                // empty.
                QCOMPARE(m_prompter.texts(),
                         rankingOf(l, q).unsold.isEmpty() ? QStringList{u"没有销售数量为0的菜品！"_s} : QStringList());
            }
            QCOMPARE(QStringList({q.big, q.small, q.area}), QStringList({p.big, p.small, p.area}));

            if (p.button == u"SpeedButton1"_s) {
                // Today's lunch alone: the time window of today's mode.
                QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
                // The lunch window: tick CheckBox1, set 11:00 to 12:00, then press today's button
                // to apply it.
                QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
                QVERIFY(w->dxTimeEdit1->isEnabled());
                Tpaimingdlg::setTime(w->dxTimeEdit1, QTime(11, 0));
                Tpaimingdlg::setTime(w->dxTimeEdit2, QTime(12, 0));
                m_prompter.clear();
                QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
                RankingQuery lunch{DemoDay, DemoDay};
                lunch.timeFrom = QTime(11, 0);
                lunch.timeTo = QTime(12, 0);
                compareLists(lunch, u"today's lunch"_s);
                // Two bills were ordered before noon: fewer dishes than the whole day.
                QVERIFY(rankingOf(l, lunch).sold.size() < rankingOf(l, {DemoDay, DemoDay}).sold.size());
                // Unticking and pressing today's button again brings back the whole day.
                QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
                QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
                compareLists({DemoDay, DemoDay}, u"today again"_s);
                // Today's unsold dishes on paper.
                const Ranking today = rankingOf(l, {DemoDay, DemoDay});
                const QString text
                    = printToPdf([&] { w->N2->trigger(); }, outPath(u"今日未销售的菜品.pdf"_s), u"今日未销售的菜品"_s);
                QVERIFY2(text.contains(u"今日未销售的菜品"_s), qPrintable(text));
                QVERIFY(text.contains(u"统计日期：2026-12-16"_s));
                for (const QString &row : today.unsold) {
                    const QStringList cells = row.split(u'|');
                    // Each unsold dish must appear as its number and name side by side.
                    QVERIFY2(text.contains(cells[0] + u' ' + cells[1]), qPrintable(row));
                }
            }
            if (p.button == u"SpeedButton3"_s) {
                // This month's drinks in the private rooms, on paper and in a workbook.
                const Ranking month = rankingOf(l, q);
                const QString text
                    = printToPdf([&] { w->N1->trigger(); }, outPath(u"本月菜品销售排名.pdf"_s), u"本月菜品销售排名"_s);
                QVERIFY2(text.contains(u"本月菜品销售排名"_s), qPrintable(text));
                QVERIFY(text.contains(u"统计日期：2026-12-01至2026-12-16"_s));
                // Every sold row except the totals must appear with its cells joined by blanks.
                for (const QString &row : month.sold.mid(0, month.sold.size() - 1))
                    QVERIFY2(text.contains(row.split(u'|').join(u' ')), qPrintable(row + u"\n----\n"_s + text));
                const QStringList totals = month.sold.back().split(u'|');
                // The quantity and amount of the totals row, read with line breaks removed.
                QVERIFY2(joined(text).contains(u"销售总量："_s + totals[6]), qPrintable(text));
                QVERIFY(joined(text).contains(u"销售总额："_s + totals[7] + u"元"_s));

                const QList<QStringList> sheet = exportTo(w->ToolButton8, outPath(u"本月菜品销售排名.xlsx"_s));
                // The header plus one row per sold row, the totals row included.
                QCOMPARE(sheet.size(), month.sold.size() + 1);
                QCOMPARE(sheet.front(),
                         (QStringList{u"菜品编号"_s, u"菜品全名"_s, u"菜品大类"_s, u"菜品小类"_s, u"销售单价"_s,
                                      u"销售单位"_s, u"销售数量"_s, u"销售总额"_s}));
                for (qsizetype i = 0; i + 1 < month.sold.size(); ++i) {
                    QStringList cells = sheet[i + 1];
                    // Trailing empty cells are not read back, so the row is padded to eight cells.
                    // The totals row is not compared.
                    while (cells.size() < 8)
                        cells << QString();
                    QCOMPARE(cells.join(u'|'), month.sold[i]);
                }
            }
        }
        QTest::mouseClick(w->ToolButton11, Qt::LeftButton);
    });
    // On opening, each period, each filter typed (1 + 2 + 2 + 3) and today's lunch and whole day again.
    QCOMPARE(checked.size(), 1 + 4 + 8 + 2);
}

// ---- Turnover, staff and members ----------------------------------------------------------------------

void TestStatisticsDemo::turnover()
{
    const Ledger l = ledger();
    // The expected list for a period and an optional time window: one row per area and table with
    // summed occupation, bill count and takings, then a totals row.
    const auto expected
        = [&](const QDate &from, const QDate &to, const QTime &timeFrom = {}, const QTime &timeTo = {}) {
              struct Group {
                  int bills = 0;
                  std::optional<double> days;
                  Money sales;
              };
              std::map<std::pair<QString, QString>, Group> groups; // (area, table): by area, then table
              Money total;
              for (const Bill &b : l.bills) {
                  if (!within(b.day, from, to) || !inTimeWindow(b, timeFrom, timeTo))
                      continue;
                  Group &g = groups[{b.area, b.table}];
                  ++g.bills;
                  // Only known occupation adds, so a group where none is known shows 占用时间统计失败!.
                  if (b.occupied)
                      g.days = g.days.value_or(0) + *b.occupied;
                  g.sales += b.paid;
                  total += b.paid;
              }
              QStringList rows;
              // Sales carry one decimal in the rows, the total two.
              for (const auto &[key, g] : groups)
                  rows << QStringList{key.second, key.first, g.days ? durationText(*g.days) : u"占用时间统计失败!"_s,
                                      QString::number(g.bills), g.sales.format(u"0.0"_s)}
                              .join(u'|');
              rows << QStringList{{}, {}, {}, u"总计："_s, total.format(Mask)}.join(u'|');
              return rows;
          };
    QString text;
    QStringList pdfRows;
    QList<QStringList> sheet;
    QStringList listed;
    openFromMain(u"N17_翻台统计"_s, u"tableuseddlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Ttableuseddlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"台位使用统计"_s);
        // Today on opening: the open table has no time yet.
        const QStringList today = expected(DemoDay, DemoDay);
        QCOMPARE(treeRows(w->ListView1), today);
        // A02 has one bill with no time yet and nothing paid.
        QVERIFY(today.contains(u"A02|大厅|占用时间统计失败!|1|0.0"_s));
        QCOMPARE(w->GroupBox2->title(), u"2026-12-16 数据明细:"_s);

        // This month, on the date edits.
        DateEntry::setDate(w->dxDateEdit1, QDate(2026, 12, 1));
        DateEntry::setDate(w->dxDateEdit2, DemoDay);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(treeRows(w->ListView1), expected(QDate(2026, 12, 1), DemoDay));

        // The evenings of the whole history.
        DateEntry::setDate(w->dxDateEdit1, DemoDay.addDays(-28));
        // The time window applies once CheckBox1 is ticked. The end date stays the demo day set
        // before.
        QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
        TUsageWindow::setTime(w->dxTimeEdit1, QTime(17, 0));
        TUsageWindow::setTime(w->dxTimeEdit2, QTime(23, 59, 59));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        listed = expected(DemoDay.addDays(-28), DemoDay, QTime(17, 0), QTime(23, 59, 59));
        QCOMPARE(treeRows(w->ListView1), listed);
        QCOMPARE(w->GroupBox2->title(), u"2026-11-18 17:00:00 至 2026-12-16 23:59:59 数据明细:"_s);
        QVERIFY(m_prompter.messages().isEmpty());

        text = printToPdf([&] { QTest::mouseClick(w->BitBtn2, Qt::LeftButton); }, outPath(u"翻台数据统计.pdf"_s),
                          u"翻台数据统计"_s);
        sheet = exportTo(w->BitBtn3, outPath(u"台位使用统计.xlsx"_s));
        QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(text.contains(u"翻台数据统计"_s), qPrintable(text));
    QVERIFY(text.contains(u"2026-11-18 17:00:00 至 2026-12-16 23:59:59 数据明细:"_s));
    // Cells are joined by blanks and simplified. The duration's leading blank would otherwise make
    // a double blank, as in A01 大厅  2小时5分30秒.
    for (const QString &row : listed.mid(0, listed.size() - 1))
        QVERIFY2(text.contains(row.split(u'|').join(u' ').simplified()), qPrintable(row + u"\n----\n"_s + text));
    QVERIFY2(joined(text).contains(u"合计销售额:"_s + listed.back().split(u'|').back()), qPrintable(text));
    QCOMPARE(sheet.size(), listed.size() + 1);
    QCOMPARE(sheet.front(), (QStringList{u"台位名称"_s, u"所属区域"_s, u"合计占用时间"_s, u"翻台次数"_s, u"销售额"_s}));
    // Every listed row, totals included, is compared with the sheet row after short rows are
    // padded at the front to five cells.
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QStringList cells = sheet[i + 1];
        while (cells.size() < 5)
            cells.prepend(QString());
        QCOMPARE(cells.join(u'|'), listed[i]);
    }
}

void TestStatisticsDemo::staffPerformance()
{
    const Ledger l = ledger();
    const QDate from(2026, 12, 1);
    // 4 per cent, in per mille: the rate box takes digits alone.
    const qint64 rate = 40;
    // The expected rows for a period and rate: one per waiter in name order with bill count, paid
    // sum, the rate text with % and the commission, then the total of the commissions.
    const auto expected = [&](const QDate &first, const QDate &last, const QString &rateText, qint64 permille) {
        std::map<QString, std::pair<int, Money>> waiters;
        for (const Bill &b : l.bills)
            if (within(b.day, first, last)) {
                auto &w = waiters[b.waiter];
                ++w.first;
                w.second += b.paid;
            }
        QStringList rows;
        Money total;
        // A single day shows one date; a range shows two joined by 至.
        const QString period = first == last
            ? first.toString(u"yyyy-MM-dd"_s)
            : first.toString(u"yyyy-MM-dd"_s) + u"至"_s + last.toString(u"yyyy-MM-dd"_s);
        for (const auto &[name, w] : waiters) {
            // The total adds the rounded commissions, not the commission of the summed sales.
            const Money c = commission(w.second, permille);
            total += c;
            rows << QStringList{name,
                                period,
                                QString::number(w.first),
                                w.second.format(u"0.0"_s),
                                rateText + u'%',
                                c.format(Mask)}
                        .join(u'|');
        }
        rows << QStringList{{}, {}, {}, {}, u"提成总计："_s, total.format(Mask)}.join(u'|');
        return rows;
    };
    QStringList listed;
    QString text;
    QList<QStringList> sheet;
    openFromMain(u"N17_员工业绩"_s, u"emp_andlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Temp_andlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"员工业绩统计"_s);
        QCOMPARE(w->Edit1->text(), u"0"_s);
        // On opening: today at rate 0, so every commission is 0.00.
        QCOMPARE(treeRows(w->ListView1), expected(DemoDay, DemoDay, u"0"_s, 0));

        DateEntry::setDate(w->dxDateEdit1, from);
        w->Edit1->clear();
        // The rate keeps the point typed: no digit runs into another.
        QTest::keyClicks(w->Edit1, u"4.5"_s);
        QCOMPARE(w->Edit1->text(), u"4.5"_s);
        w->Edit1->clear();
        QTest::keyClicks(w->Edit1, u"4"_s);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        listed = expected(from, DemoDay, u"4"_s, rate);
        QCOMPARE(treeRows(w->ListView1), listed);
        QVERIFY(m_prompter.messages().isEmpty());
        // Every waiter of the month served.
        QCOMPARE(listed.size(), 6);

        text = printToPdf([&] { QTest::mouseClick(w->BitBtn2, Qt::LeftButton); }, outPath(u"员工业绩统计.pdf"_s),
                          u"员工业绩统计"_s);
        sheet = exportTo(w->BitBtn3, outPath(u"员工业绩统计.xlsx"_s));
        QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(text.contains(u"员工业绩统计"_s), qPrintable(text));
    // The report carries the demo day as its print date.
    QVERIFY(text.contains(u"打印日期:2026-12-16"_s));
    for (const QString &row : listed.mid(0, listed.size() - 1))
        QVERIFY2(text.contains(row.split(u'|').join(u' ')), qPrintable(row + u"\n----\n"_s + text));
    QVERIFY2(joined(text).contains(u"合计提成:"_s + listed.back().split(u'|').back()), qPrintable(text));
    QCOMPARE(sheet.size(), listed.size() + 1);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QStringList cells = sheet[i + 1];
        while (cells.size() < 6)
            cells.prepend(QString());
        QCOMPARE(cells.join(u'|'), listed[i]);
    }
}

void TestStatisticsDemo::memberConsumption()
{
    const Ledger l = ledger();
    struct Filter {
        QDate from, to;
        QString amountFrom = QString(), amountTo = QString(), countFrom = QString(), countTo = QString();
    };
    // The members' bills in the period, or all of them when from is not valid. A bill whose
    // customer is not in 顾客信息 is skipped, and consumption sums the discounted amounts.
    const auto expected = [&](const Filter &f) {
        struct Sum {
            int bills = 0;
            Money consumption;
        };
        std::map<QString, Sum> sums;
        for (const Bill &b : l.bills) {
            if (f.from.isValid() && !within(b.day, f.from, f.to))
                continue;
            if (std::none_of(l.members.begin(), l.members.end(),
                             [&](const Member &m) { return m.number == b.customer; }))
                continue;
            ++sums[b.customer].bills;
            sums[b.customer].consumption += b.discounted;
        }
        struct Row {
            Member member;
            Sum sum;
        };
        std::vector<Row> rows;
        for (const Member &m : l.members) {
            if (!sums.count(m.number))
                continue;
            const Sum &s = sums.at(m.number);
            // A range applies only with both ends typed, and is inclusive: 100 to 3000 keeps
            // exactly 100.00 and 3000.00.
            if (!f.amountFrom.isEmpty() && !f.amountTo.isEmpty()
                && (s.consumption < *Money::parse(f.amountFrom) || s.consumption > *Money::parse(f.amountTo)))
                continue;
            if (!f.countFrom.isEmpty() && !f.countTo.isEmpty()
                && (s.bills < f.countFrom.toInt() || s.bills > f.countTo.toInt()))
                continue;
            rows.push_back({m, s});
        }
        // Highest consumption first, ties by member number.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            return a.sum.consumption != b.sum.consumption ? a.sum.consumption > b.sum.consumption
                                                          : QString::compare(a.member.number, b.member.number) < 0;
        });
        // Without dates the period cell reads 全部记录.
        const QString period = !f.from.isValid()
            ? u"全部记录"_s
            : f.from.toString(u"yyyy-MM-dd"_s) + u"至"_s + f.to.toString(u"yyyy-MM-dd"_s);
        QStringList out;
        int bills = 0;
        Money total;
        for (const Row &r : rows) {
            out << QStringList{r.member.number,
                               r.member.name,
                               r.member.type,
                               period,
                               QString::number(r.sum.bills),
                               r.sum.consumption.format(Mask)}
                       .join(u'|');
            bills += r.sum.bills;
            total += r.sum.consumption;
        }
        out << QStringList{{}, {}, {}, u"总计："_s, QString::number(bills), total.format(Mask)}.join(u'|');
        return out;
    };
    QStringList all, ranged;
    QString text;
    QList<QStringList> sheet;
    openFromMain(u"N17_会员消费"_s, u"c_consumedlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Tc_consumedlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"会员消费统计"_s);
        // Every bill of every member on opening.
        all = expected({});
        QCOMPARE(treeRows(w->ListView1), all);
        QVERIFY(all.size() >= 4);

        // The month, the members who spent from 100 to 3000 yuan in 2 to 30 bills.
        DateEntry::setDate(w->dxDateEdit1, QDate(2026, 12, 1));
        DateEntry::setDate(w->dxDateEdit2, DemoDay);
        // Typed into Edit1 to Edit4 as amount from, amount to, count from and count to.
        const Filter f{QDate(2026, 12, 1), DemoDay, u"100"_s, u"3000"_s, u"2"_s, u"30"_s};
        QTest::keyClicks(w->Edit1, f.amountFrom);
        QTest::keyClicks(w->Edit2, f.amountTo);
        QTest::keyClicks(w->Edit3, f.countFrom);
        QTest::keyClicks(w->Edit4, f.countTo);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        ranged = expected(f);
        QCOMPARE(treeRows(w->ListView1), ranged);
        // The ranges leave some of the month's members out, and some in.
        QVERIFY(ranged.size() < expected({QDate(2026, 12, 1), DemoDay}).size());
        QVERIFY(ranged.size() >= 2);
        QVERIFY(m_prompter.messages().isEmpty());

        text = printToPdf([&] { QTest::mouseClick(w->BitBtn2, Qt::LeftButton); }, outPath(u"会员消费统计.pdf"_s),
                          u"会员消费统计"_s);
        sheet = exportTo(w->BitBtn3, outPath(u"会员消费统计.xlsx"_s));

        // 清空条件 and every record again.
        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // With the conditions cleared, the full record list comes back.
        QCOMPARE(treeRows(w->ListView1), all);
        QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(text.contains(u"会员消费统计"_s), qPrintable(text));
    for (const QString &row : ranged.mid(0, ranged.size() - 1))
        QVERIFY2(text.contains(row.split(u'|').join(u' ')), qPrintable(row + u"\n----\n"_s + text));
    QCOMPARE(sheet.size(), ranged.size() + 1);
    for (qsizetype i = 0; i < ranged.size(); ++i) {
        QStringList cells = sheet[i + 1];
        while (cells.size() < 6)
            cells.prepend(QString());
        QCOMPARE(cells.join(u'|'), ranged[i]);
    }
}

// ---- Returned dishes ----------------------------------------------------------------------------------

void TestStatisticsDemo::returnedDishes()
{
    const Ledger l = ledger();
    std::vector<Returned> rows = l.returned;
    // The list's own order: newest bill first, then the returns of one bill in id order.
    std::stable_sort(rows.begin(), rows.end(), [](const Returned &a, const Returned &b) {
        return a.bill != b.bill ? a.bill > b.bill : a.id < b.id;
    });
    const auto texts = [](const std::vector<Returned> &from) {
        QStringList out;
        for (const Returned &r : from)
            out << QStringList{r.bill, r.dish, QString::number(r.quantity), r.at, r.reason}.join(u'|');
        return out;
    };
    const auto shown = [](TListWindow &w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r) {
            QStringList cells;
            for (const QString &f : {u"所属单号"_s, u"菜品名称"_s, u"退菜数量"_s, u"退菜时间"_s, u"退菜原因"_s})
                cells << w.model()->index(r, w.model()->fieldIndex(f)).data().toString();
            out << cells.join(u'|');
        }
        return out;
    };
    // Found: the wrong dishes served in the week before the demo day, oldest bill first.
    const QDate from(2026, 12, 9), to = DemoDay;
    std::vector<Returned> found;
    // Times are compared as text, which holds because they are yyyy-MM-dd hh:mm:ss. A return at
    // 2026-12-16 19:45:00 sorts before 2026-12-17, the day after the range.
    for (const Returned &r : rows)
        if (r.reason.contains(u"上错菜"_s) && r.at >= from.toString(u"yyyy-MM-dd"_s)
            && r.at < to.addDays(1).toString(u"yyyy-MM-dd"_s))
            found.push_back(r);
    // A search result lists the oldest bill first.
    std::stable_sort(found.begin(), found.end(), [](const Returned &a, const Returned &b) {
        return a.bill != b.bill ? a.bill < b.bill : a.id < b.id;
    });
    QVERIFY(!found.empty());
    // Some returns must fall outside, so the search visibly narrows the list.
    QVERIFY(found.size() < rows.size());
    QString text;
    QList<QStringList> sheet;
    openFromMain(u"N17_退菜记录"_s, u"tlistdlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Ttlistdlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"退菜记录"_s);
        QCOMPARE(shown(*w), texts(rows));
        // Today's beer first: the newest bill.
        QVERIFY(shown(*w).front().startsWith(m_openBill + u"|雪花啤酒|1|2026-12-16 19:45:00|上错菜"_s));

        QStringList seen;
        // The finder is driven when the search button opens it; its search button is BitBtn1.
        WindowTesting::onNextModal(m_timers.get(), seen, [&](QWidget *f) {
            QCOMPARE(f->windowTitle(), u"退菜查询"_s);
            auto *reasons = f->findChild<QComboBox *>(u"dxPickEdit1"_s);
            QVERIFY(reasons);
            QStringList offered;
            for (int i = 0; i < reasons->count(); ++i)
                offered << reasons->itemText(i);
            // The reasons in their stored order; index 0 is 上错菜.
            QCOMPARE(offered, (QStringList{u"上错菜"_s, u"客人不要了"_s, u"等候时间太长"_s, u"菜品质量问题"_s}));
            reasons->setCurrentIndex(0);
            DateEntry::setDate(f->findChild<QDateEdit *>(u"dxDateEdit1"_s), from);
            DateEntry::setDate(f->findChild<QDateEdit *>(u"dxDateEdit2"_s), to);
            QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        QTest::mouseClick(w->command(u"ToolButton1"_s), Qt::LeftButton);
        QCOMPARE(seen, QStringList{u"tlistfdlg"_s});
        QCOMPARE(shown(*w), texts(found));

        text = printToPdf([&] { QTest::mouseClick(w->command(u"ToolButton5"_s), Qt::LeftButton); },
                          outPath(u"退菜统计.pdf"_s), u"退菜统计"_s);
        sheet = exportTo(w->command(u"ToolButton4"_s), outPath(u"退菜记录.xlsx"_s));
        QTest::mouseClick(w->command(u"ToolButton2"_s), Qt::LeftButton);
        QCOMPARE(shown(*w), texts(rows));
        QTest::mouseClick(w->command(u"ToolButton7"_s), Qt::LeftButton);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(text.contains(u"退菜统计"_s), qPrintable(text));
    // Report cells in order: time, bill, dish, quantity and reason, read with line breaks as
    // blanks. QString::number gives 1 for 1.0.
    for (const Returned &r : found)
        QVERIFY2(
            oneLine(text).contains(QStringList{r.at, r.bill, r.dish, QString::number(r.quantity), r.reason}.join(u' ')),
            qPrintable(r.bill + u"\n----\n"_s + text));
    // A reason outside the search must not be printed.
    QVERIFY(!text.contains(u"客人不要了"_s));
    QCOMPARE(sheet.size(), qsizetype(found.size()) + 1);
    for (size_t i = 0; i < found.size(); ++i)
        QVERIFY2(sheet[qsizetype(i) + 1].contains(found[i].bill), qPrintable(sheet[qsizetype(i) + 1].join(u'|')));
}

// ---- Bill review ------------------------------------------------------------------------------------

namespace {

// Bill numbers of the review grid, column 0, top to bottom.
QStringList gridNumbers(const Ttmtotaldlg &w)
{
    QStringList out;
    for (int r = 0; r < w.dxDBGrid1->model()->rowCount(); ++r)
        out << w.dxDBGrid1->model()->index(r, 0).data().toString();
    return out;
}

// The bills that meet `keep`, newest first, and the six totals under the list.
struct Review {
    QStringList numbers;
    QStringList totals;
};

// Numbers are sorted descending as strings, the order the grid is compared in. The six totals are
// the guests with 人 and five amounts with 元.
Review reviewOf(const Ledger &l, const std::function<bool(const Bill &)> &keep)
{
    Review r;
    qint64 guests = 0;
    Money due, discounted, paid, roundedOff, voucher;
    std::vector<const Bill *> kept;
    for (const Bill &b : l.bills)
        if (keep(b))
            kept.push_back(&b);
    std::sort(kept.begin(), kept.end(), [](const Bill *a, const Bill *b) { return a->number > b->number; });
    for (const Bill *b : kept) {
        r.numbers << b->number;
        guests += b->guests;
        due += b->due;
        discounted += b->discounted;
        paid += b->paid;
        roundedOff += b->roundedOff;
        voucher += b->voucher;
    }
    const auto yuan = [](const Money &m) -> QString { return m.format(Mask) + u"元"_s; };
    r.totals
        = {QString::number(guests) + u"人"_s, yuan(due), yuan(discounted), yuan(paid), yuan(roundedOff), yuan(voucher)};
    return r;
}

QStringList totalsShown(const Ttmtotaldlg &w)
{
    return {w.Label5->text(), w.Label6->text(),  w.Label7->text(),
            w.Label8->text(), w.Label10->text(), w.Label14->text()};
}

// Scrolls the row into view and clicks its centre. A QVERIFY failing here returns from this
// function only.
void selectBill(Ttmtotaldlg &w, const QString &number)
{
    const int row = int(gridNumbers(w).indexOf(number));
    QVERIFY2(row >= 0, qPrintable(number));
    const QModelIndex index = w.dxDBGrid1->model()->index(row, 0);
    w.dxDBGrid1->scrollTo(index);
    QTest::mouseClick(w.dxDBGrid1->viewport(), Qt::LeftButton, {}, w.dxDBGrid1->visualRect(index).center());
    QCOMPARE(w.dxDBGrid1->currentIndex().row(), row);
}

} // namespace

void TestStatisticsDemo::billReviewSearchesByPayment_data()
{
    // One data row per payment text typed in the finder; only cheques also print and export.
    QTest::addColumn<QString>("payment");
    QTest::addColumn<bool>("print");
    for (const QString &kind : {u"现金"_s, u"刷卡"_s, u"支票"_s, u"卡内扣除"_s, u"挂帐"_s})
        QTest::newRow(qPrintable(kind)) << kind << (kind == u"支票"_s);
}

void TestStatisticsDemo::billReviewSearchesByPayment()
{
    QFETCH(QString, payment);
    QFETCH(bool, print);
    const Ledger l = ledger();
    // In the same order as the payment texts. Cash is neither cheque, card nor credit, and 卡内扣除
    // selects the stored flag.
    const std::function<bool(const Bill &)> kinds[]
        = {[](const Bill &b) { return !b.cheque && !b.card && !b.credit; }, [](const Bill &b) { return b.card; },
           [](const Bill &b) { return b.cheque; }, [](const Bill &b) { return b.stored; },
           [](const Bill &b) { return b.credit; }};
    const auto keep = kinds[QStringList({u"现金"_s, u"刷卡"_s, u"支票"_s, u"卡内扣除"_s, u"挂帐"_s}).indexOf(payment)];
    const Review everything = reviewOf(l, [](const Bill &) { return true; });
    const Review found = reviewOf(l, keep);
    QVERIFY(!found.numbers.isEmpty());
    // The search must leave some bills out.
    QVERIFY(found.numbers.size() < everything.numbers.size());
    QString text;
    openFromMain(u"N17_开单盘点"_s, u"tmtotaldlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Ttmtotaldlg *>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"开单盘点"_s);
        // The manager may delete and clean up.
        QVERIFY(w->ToolButton2->isVisible());
        QVERIFY(w->ToolButton1->isVisible());
        QCOMPARE(gridNumbers(*w), everything.numbers);
        QCOMPARE(totalsShown(*w), everything.totals);
        // All bills fit on one page.
        QCOMPARE(w->Label11->text(), u"总计:1页    当前第1页"_s);

        QStringList seen;
        WindowTesting::onNextModal(m_timers.get(), seen, [&](QWidget *f) {
            auto *finder = qobject_cast<Tmfinddlg *>(f);
            QVERIFY(finder);
            QCOMPARE(finder->windowTitle(), u"消费单查询"_s);
            // The payment is typed into the finder's ComboBox2 and searched; the finder then
            // closes.
            WindowTesting::typeText(finder->ComboBox2->lineEdit(), payment);
            QTest::mouseClick(finder->BitBtn1, Qt::LeftButton);
            QVERIFY(!finder->isVisible());
        });
        QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
        QCOMPARE(seen, QStringList{u"mfinddlg"_s});
        QCOMPARE(gridNumbers(*w), found.numbers);
        QCOMPARE(totalsShown(*w), found.totals);
        QVERIFY(m_prompter.messages().isEmpty());

        // The lines of the newest bill found.
        selectBill(*w, found.numbers.front());
        QStringList lines;
        Money sum;
        std::vector<std::pair<QString, QString>> expected; // (category + number, row)
        for (const Line &line : l.lines)
            if (line.bill == found.numbers.front()) {
                const Dish *d = l.dish(line.dish);
                // Sorted by category, then dish number. The \x01 after the category sorts below
                // any printable character, so a category that is the start of another comes first.
                // Quantities show two decimals.
                expected.push_back({(d ? d->big : QString()) + u'\x01' + line.dish,
                                    QStringList{d ? d->big : QString(), d ? d->name : QString(),
                                                QString::number(line.quantity, 'f', 2), line.price.format(Mask)}
                                        .join(u'|')});
                sum += line.price;
            }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto &a, const auto &b) { return QString::compare(a.first, b.first) < 0; });
        for (int r = 0; r < w->dxDBGrid2->rowCount(); ++r)
            lines << QStringList{w->dxDBGrid2->item(r, 0)->text(), w->dxDBGrid2->item(r, 1)->text(),
                                 w->dxDBGrid2->item(r, 2)->text(), w->dxDBGrid2->item(r, 3)->text()}
                         .join(u'|');
        QStringList expectedLines;
        for (const auto &e : expected)
            expectedLines << e.second;
        QCOMPARE(lines, expectedLines);
        // The footer shows the lines' sum after ￥.
        QCOMPARE(w->FooterPrice->text(), u"￥"_s + sum.format(Mask));

        if (print) {
            text = printToPdf([&] { QTest::mouseClick(w->ToolButton9, Qt::LeftButton); },
                              outPath(u"消费单统计表.pdf"_s), u"消费单统计表"_s);
            const QList<QStringList> sheet = exportTo(w->ToolButton8, outPath(u"开单盘点.xlsx"_s));
            QCOMPARE(sheet.size(), found.numbers.size() + 1);
            QCOMPARE(sheet.front().mid(0, 3), (QStringList{u"单号"_s, u"台位编号"_s, u"台位区域"_s}));
            // The export leaves out the 开单标识 column.
            QVERIFY(!sheet.front().contains(u"开单标识"_s));
            for (qsizetype i = 0; i < found.numbers.size(); ++i)
                QCOMPARE(sheet[i + 1].value(0), found.numbers[i]);
        }
        // 刷新: every bill again.
        QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
        QCOMPARE(gridNumbers(*w), everything.numbers);
        QTest::mouseClick(w->ToolButton11, Qt::LeftButton);
    });
    if (QTest::currentTestFailed() || !print)
        return;
    QVERIFY2(text.contains(u"消费单统计表"_s), qPrintable(text));
    // One row per bill found, its cells in the report's order (the date wraps in its narrow column).
    QStringList brokenDates;
    // head and tail must each appear. With all blanks removed, the date must sit between them, so
    // the row reads as one wherever its cells wrap. Failing dates are collected so that one run
    // lists them all.
    for (const QString &number : found.numbers) {
        const Bill *b = l.bill(number);
        QVERIFY(b);
        const QString head = QStringList{b->number, b->cashier, QString::number(b->guests), b->waiter}.join(u' ');
        const QString date = b->day.toString(u"yyyy-MM-dd"_s);
        const QString tail = QStringList{b->orderTime,
                                         b->paidTime,
                                         b->due.format(Mask) + u"元"_s,
                                         b->discounted.format(Mask) + u"元"_s,
                                         b->paid.format(Mask) + u"元"_s,
                                         b->credit ? u"是"_s : u"否"_s}
                                 .join(u' ');
        QVERIFY2(text.contains(head), qPrintable(head + u"\n----\n"_s + text));
        QVERIFY2(text.contains(tail), qPrintable(tail + u"\n----\n"_s + text));
        if (!unbroken(text).contains(unbroken(head + date + tail)))
            brokenDates << number + u' ' + date;
    }
    QCOMPARE(brokenDates, QStringList());
    // The six totals under their footer captions, as reviewOf formats them.
    const QStringList footer{u"光顾人数总计："_s + found.totals[0], u"应付金额总计："_s + found.totals[1],
                             u"折后金额总计："_s + found.totals[2], u"实付金额总计："_s + found.totals[3],
                             u"抹零金额总计："_s + found.totals[4], u"代金券额总计："_s + found.totals[5]};
    for (const QString &line : footer)
        QVERIFY2(text.contains(line), qPrintable(line + u"\n----\n"_s + text));
}

void TestStatisticsDemo::billReviewDeletesAndCleansUp()
{
    const Ledger before = ledger();
    // The week (Monday to Sunday) of the first debt of the history still owed, within the history.
    QDate owedDay = DemoDay;
    for (const Bill &b : before.bills)
        if (b.credit && b.day < owedDay)
            owedDay = b.day;
    QVERIFY(owedDay < DemoDay);
    // The Monday of that week: dayOfWeek is 1 for Monday, so a Thursday (4) goes back three days.
    const QDate weekFrom = owedDay.addDays(1 - owedDay.dayOfWeek());
    // Capped at the day before the demo day, so today's bills stay out of the clean-up.
    const QDate weekTo = std::min(weekFrom.addDays(6), DemoDay.addDays(-1));
    // The week's bills that stay: those still owed. (No bill of the history is left open.)
    QStringList stay, go;
    // Bills on credit or without a paid time stay; all others in the week go.
    for (const Bill &b : before.bills)
        if (within(b.day, weekFrom, weekTo))
            (b.credit || b.paidTime.isEmpty() ? stay : go) << b.number;
    QVERIFY(!stay.isEmpty());
    QVERIFY(go.size() > 50);
    stay.sort();
    openFromMain(u"N17_开单盘点"_s, u"tmtotaldlg"_s, [&](QWidget *window) {
        auto *w = qobject_cast<Ttmtotaldlg *>(window);
        QVERIFY(w);
        // Selects the bill, answers Yes to the confirmation and returns every text shown, the
        // question included.
        const auto deleteShown = [&](const QString &number) {
            selectBill(*w, number);
            m_prompter.clear();
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
            return m_prompter.texts();
        };
        // Open and on credit: refused, and nothing goes.
        QCOMPARE(deleteShown(m_openBill), (QStringList{u"确信要删除此条数据吗？"_s, u"此单尚未结帐，不能删除！"_s}));
        QCOMPARE(deleteShown(m_creditBill),
                 (QStringList{u"确信要删除此条数据吗？"_s, u"此单为挂帐单，请先结算后再删除！"_s}));
        QVERIFY(gridNumbers(*w).contains(m_openBill));
        QVERIFY(gridNumbers(*w).contains(m_creditBill));
        // The paid bill goes, with its lines; the list and its totals follow.
        QCOMPARE(deleteShown(m_cashBill), QStringList{u"确信要删除此条数据吗？"_s});
        // The deleted bill and its lines are gone, and exactly one bill fewer remains.
        const Ledger afterDelete = ledger();
        QVERIFY(!afterDelete.bill(m_cashBill));
        QVERIFY(std::none_of(afterDelete.lines.begin(), afterDelete.lines.end(),
                             [&](const Line &x) { return x.bill == m_cashBill; }));
        QCOMPARE(afterDelete.bills.size(), before.bills.size() - 1);
        const Review all = reviewOf(afterDelete, [](const Bill &) { return true; });
        QCOMPARE(gridNumbers(*w), all.numbers);
        QCOMPARE(totalsShown(*w), all.totals);

        // A past week cleaned up.
        QStringList seen;
        WindowTesting::onNextModal(m_timers.get(), seen, [&](QWidget *dialog) {
            auto *d = qobject_cast<Tselectdatedlg *>(dialog);
            QVERIFY(d);
            QCOMPARE(d->Mode, u"tmtotaldlg"_s);
            QCOMPARE(d->windowTitle(), u"数据清理"_s);
            // The dialog gets the week's dates. Its run button asks again, and the prompter
            // answers Yes.
            d->setDates(weekFrom, weekTo);
            m_prompter.clear();
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
        QCOMPARE(seen, QStringList{u"selectdatedlg"_s});
        // The question names the week's dates, and the clean-up then reports it is done.
        QCOMPARE(m_prompter.texts(),
                 (QStringList{u"您确信要删除"_s + weekFrom.toString(u"yyyy-MM-dd"_s) + u"至"_s
                                  + weekTo.toString(u"yyyy-MM-dd"_s) + u"期间的数据吗？"_s,
                              u"消费数据清理完毕！"_s}));
        const Ledger after = ledger();
        QStringList left;
        for (const Bill &b : after.bills)
            if (within(b.day, weekFrom, weekTo))
                left << b.number;
        left.sort();
        QCOMPARE(left, stay);
        for (const Line &x : after.lines)
            QVERIFY2(!go.contains(x.bill), qPrintable(x.bill));
        // The bill count drops by the number of bills in go, counted from the ledger read after
        // the single deletion.
        QCOMPARE(after.bills.size(), afterDelete.bills.size() - size_t(go.size()));
        // The debts of the week are still owed.
        QCOMPARE(after.credits.size(), before.credits.size());
        const Review shown = reviewOf(after, [](const Bill &) { return true; });
        QCOMPARE(gridNumbers(*w), shown.numbers);
        QCOMPARE(totalsShown(*w), shown.totals);
        QTest::mouseClick(w->ToolButton11, Qt::LeftButton);
    });
}

// ---- The look of the windows on the demo data ----------------------------------------------------------

void TestStatisticsDemo::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    {
        // Each window is shown in its own block and destroyed before the next; each report is
        // drawn as its first page.
        Tpayoffdlg w(context(), Tpayoffdlg::MonthMode);
        WindowTesting::showAndWait(&w);
        WindowTesting::deliverQueued();
        QVERIFY(w.grab().save(folder + u"/demo-payoffdlg.png"_s));
        ReportDocument report = w.report();
        QVERIFY(firstPage(report).save(folder + u"/demo-payoffdlg-report.png"_s));
    }
    {
        Tpaimingdlg w(context());
        WindowTesting::showAndWait(&w);
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        WindowTesting::deliverQueued();
        QVERIFY(w.grab().save(folder + u"/demo-paimingdlg.png"_s));
        QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
        WindowTesting::deliverQueued();
        QVERIFY(w.grab().save(folder + u"/demo-paimingdlg-chart.png"_s));
        ReportDocument report = w.soldReport();
        QVERIFY(firstPage(report).save(folder + u"/demo-paimingdlg-report.png"_s));
    }
    {
        Ttmtotaldlg w(context());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1366, 720);
        WindowTesting::showAndWait(&w);
        selectBill(w, m_cardBill);
        QVERIFY(w.grab().save(folder + u"/demo-tmtotaldlg.png"_s));
        QString label;
        // The review report is built from the form and the rows of the grid's current page.
        ReportDocument report(w.reportForm(), w.bills().allRows(w.page(), label));
        QVERIFY(firstPage(report).save(folder + u"/demo-tmtotaldlg-report.png"_s));
    }
    {
        Temp_andlg w(context());
        WindowTesting::showAndWait(&w);
        DateEntry::setDate(w.dxDateEdit1, QDate(2026, 12, 1));
        w.Edit1->setText(u"4"_s);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QVERIFY(w.grab().save(folder + u"/demo-emp_andlg.png"_s));
        ReportDocument report = w.report();
        QVERIFY(firstPage(report).save(folder + u"/demo-emp_andlg-report.png"_s));
    }
    {
        Ttableuseddlg w(context());
        WindowTesting::showAndWait(&w);
        DateEntry::setDate(w.dxDateEdit1, QDate(2026, 12, 1));
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QVERIFY(w.grab().save(folder + u"/demo-tableuseddlg.png"_s));
    }
    {
        Ttlistdlg w(context());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 640);
        WindowTesting::showAndWait(&w);
        QVERIFY(w.grab().save(folder + u"/demo-tlistdlg.png"_s));
        ReportDocument report = w.report();
        QVERIFY(firstPage(report).save(folder + u"/demo-tlistdlg-report.png"_s));
    }
}

LUNET_DB_TEST_MAIN(TestStatisticsDemo)
#include "tst_statisticsdemo.moc"
