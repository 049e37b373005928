#pragma once

#include "Money.h"
#include "Prompter.h"
#include "RecordPager.h"
#include "Refusal.h"
#include "SearchFilter.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;

// The review of the stored bills: the list in pages with the totals of the same bills, the lines of
// one bill, the finder's conditions, and the two deletions (one bill, the bills of some days).
namespace BillReview {

// The right that allows both deletions, a column of 管理员设置.
inline const QString DeleteRight = QStringLiteral("开单数据删除");

// ---- The list -------------------------------------------------------------------------------

struct Column {
    QString field;
    QString caption;
};
// The bill grid's columns in order (22).
const std::vector<Column> &gridColumns();
// Every column the list statement selects: the grid's, then 客户编号, 当班编号, 占用时间 and last the
// bill's mark (开单标识), which is for telling bills apart and never exported.
const QStringList &listFields();
inline const QString MarkField = QStringLiteral("开单标识");

// The bills that meet `filter` (every bill without conditions), newest first.
QString listStatement(const SearchFilter &filter);

// The sums over the listed bills; a sum that is null counts as 0.
struct Totals {
    qint64 guests = 0;
    Money due; // 应付金额
    Money discounted; // 折后金额
    Money paid; // 实付金额
    Money roundedOff; // 抹零金额
    Money voucher; // 代金券
    Money serviceCharge; // 服务费
    bool operator==(const Totals &) const = default;
};
Totals totals(Database &db, const SearchFilter &filter);

// The listed bills: their totals and pages. What shows together, the page, the totals and the page
// count, is read in one snapshot, so that another workstation's writes never set them apart.
class BillList {
public:
    explicit BillList(Database &db);

    // The first page, the totals and the page count, all in one snapshot.
    RecordPager::Outcome list(const SearchFilter &filter, PageModel &page, QString &label, Prompter &prompter);
    // The first page at once, whatever the number of bills. When it holds every bill the totals are
    // read with it; otherwise they and the page count wait for settle(), which the window runs once
    // the page shows, and `label` shows the page without the count.
    RecordPager::Outcome showFirst(const SearchFilter &filter, PageModel &page, QString &label, Prompter &prompter);
    // Reads the totals and the page count if they are still unread, and the page shown again with
    // them. False when nothing was pending.
    bool settle(PageModel &page, QString &label);
    bool settled() const { return m_list.settled(); }
    // The footer of the page shown, with the page count once it is known.
    QString pageLabel() const { return m_list.pageLabel(); }
    // Another page of the same bills, with the totals and the page count read again alongside.
    RecordPager::Outcome show(RecordPager::Mode mode, PageModel &page, QString &label, Prompter &prompter);
    // Every listed bill, in the list's order, for the report: read in one snapshot with the totals,
    // the page count and the page shown, which it replaces, so that the report and the window agree.
    std::vector<QSqlRecord> allRows(PageModel &page, QString &label);
    // The same bills' values of listFields() but the mark, in that order: for the export.
    std::vector<QVariantList> exportRows();
    // Lists nothing: the totals zero and no page (a search that matched nothing).
    void clear();

    const Totals &totals() const { return m_totals; }
    const SearchFilter &filter() const { return m_filter; }
    int pageCount() const { return m_list.pageCount(); }
    int currentPage() const { return m_list.currentPage(); }

private:
    // The totals as the list's sums read them.
    void takeTotals();

    Database &m_db;
    SearchFilter m_filter;
    Totals m_totals;
    PagedList m_list;
};

// ---- The lines of a bill --------------------------------------------------------------------

struct Line {
    QString dishNo; // 菜品编号
    QString name; // 菜品全名; empty when the dish has left the menu
    double quantity = 0;
    Money price; // 价格 (the line's amount)
    QString category; // 大类; empty when the dish has left the menu
};
// The kept lines of the bill with this number and mark (none when the number now names another
// bill), ordered by 大类 and then 菜品编号, compared by code point.
std::vector<Line> lines(Database &db, const QString &billNo, const QString &mark);

struct LineTotals {
    double quantity = 0;
    Money price;
};
LineTotals lineTotals(const std::vector<Line> &lines);

// ---- The finder -----------------------------------------------------------------------------

// The finder's boxes as typed.
struct Criteria {
    QString billNo, customerNo, cashier, table;
    QString dueFrom, dueTo, discountedFrom, discountedTo, paidFrom, paidTo;
    QDate dateFrom, dateTo; // invalid: empty
    bool timeWindow = false;
    QTime timeFrom, timeTo;
    QString payment; // "现金", "刷卡", "支票", "卡内扣除", "挂帐"; anything else: no condition
    QString area, waiter;
};

enum class Field {
    None,
    BillNo,
    CustomerNo,
    Cashier,
    Table,
    DueFrom,
    DueTo,
    DiscountedFrom,
    DiscountedTo,
    PaidFrom,
    PaidTo,
    Area,
    Waiter
};
using Refusal = FieldRefusal<Field>;

struct Search {
    std::optional<Refusal> refusal; // a box that cannot be searched by
    SearchFilter filter; // one condition per filled box; empty when none is filled
};
// The condition of the filled boxes. An amount box that does not hold a number is refused
// ("“abc”不是有效的数值"), also when the window's keys let it through; a range needs both ends.
Search search(const Criteria &criteria);

// "现金", "刷卡", "支票", "卡内扣除", "挂帐".
const QStringList &paymentKinds();

// ---- Deleting ---------------------------------------------------------------------------------

Prompter::Message emptyListMessage(); // "数据为空，没有可以删除的数据！"
Prompter::Message deleteQuestion(); // "确信要删除此条数据吗？", Yes and No, Enter answers No
Prompter::Message openBillMessage(); // "此单尚未结帐，不能删除！"
Prompter::Message creditBillMessage(); // "此单为挂帐单，请先结算后再删除！"
Prompter::Message noRightMessage(); // "您没有删除开单数据的权限！"
Prompter::Message billGoneMessage(); // the bill is no longer there (another workstation)

// Deletes one bill: its header, kept lines and any live lines or scratch rows left, as one command.
// Refused when the operator does not hold the right as stored now, when the number with this mark no
// longer names a bill, when the bill is still open (not checked out, or its table still holds it) or on
// credit. Its returned dishes stay. Throws DbError; nothing is deleted then.
std::optional<Prompter::Message> deleteBill(Database &db, const QString &operatorName, const QString &billNo,
                                            const QString &mark);

// Deletes the bills whose 营业日期 lies from `from` to `to`, both included, with their kept and live
// lines and scratch rows, as one command; open bills and bills on credit stay. Refused without the
// right as stored now. Throws DbError; nothing is deleted then.
std::optional<Prompter::Message> cleanUp(Database &db, const QString &operatorName, const QDate &from, const QDate &to);

} // namespace BillReview
