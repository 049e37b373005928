/*
 * Supports the review of consumption bills (消费单): the grid columns and select statement, totals in
 * one scan, the lines of a bill, search criteria turned into a SearchFilter, and deleting one bill
 * or a date range. BillList wraps a pager that keeps running sums, and it stores the last filter
 * so allRows and exportRows can run the same statement again. Totals are taken again after each
 * pager call. Both deletions run inside runCommand, check the operator's DeleteRight first, and
 * remove only bills that meet the Deletable condition.
 */
#include "BillReview.h"

#include "BillRecords.h"
#include "CommonTexts.h"
#include "Database.h"
#include "Operators.h"
#include "ReadSnapshot.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace BillReview {

namespace {

// The bill may go: checked out, no table holds it, and no debt is owed on it. Binds false, then
// TableStates::Occupied (see deletableValues).
const QString Deletable = u"coalesce(trim(消费单.结帐时间), '') <> '' and 消费单.是否挂帐 = ? "
                          "and not exists (select 1 from 挂帐信息 where 挂帐信息.消费单号 = 消费单.单号) "
                          "and not exists (select 1 from 台位信息 where trim(台位信息.单号) = 消费单.单号 "
                          "and 台位信息.状态 = ?)"_s;
// The order matches the two placeholders in Deletable: 是否挂帐 first, then 状态.
QVariantList deletableValues()
{
    return {false, TableStates::Occupied};
}

// A null text travels as NULL and matches nothing.
QString bound(const QString &s)
{
    // This way a null mark matches bills whose 开单标识 is NULL or empty, because the query wraps it
    // in coalesce.
    return s.isNull() ? u""_s : s;
}

QString where(const SearchFilter &filter)
{
    // An empty filter adds no where clause at all.
    return filter.isEmpty() ? QString() : u" where "_s + filter.where();
}

} // namespace

// Each pair is a field and its caption, for example 台位编号 shown as 台位. The list is built once.
const std::vector<Column> &gridColumns()
{
    static const std::vector<Column> c{
        {u"单号"_s, u"单号"_s},         {u"台位编号"_s, u"台位"_s},     {u"台位区域"_s, u"台位区域"_s},
        {u"人数"_s, u"人数"_s},         {u"服务费"_s, u"服务费"_s},     {u"应付金额"_s, u"应付金额"_s},
        {u"折扣"_s, u"折扣"_s},         {u"折后金额"_s, u"折后金额"_s}, {u"抹零金额"_s, u"抹零金额"_s},
        {u"代金券"_s, u"代金券"_s},     {u"实付金额"_s, u"实付金额"_s}, {u"开单服务员"_s, u"服务员"_s},
        {u"营业日期"_s, u"营业日期"_s}, {u"点菜时间"_s, u"点菜时间"_s}, {u"结帐时间"_s, u"结帐时间"_s},
        {u"支票结帐"_s, u"支票结帐"_s}, {u"是否挂帐"_s, u"是否挂帐"_s}, {u"是否刷卡"_s, u"银行卡支付"_s},
        {u"卡内扣除"_s, u"卡内扣除"_s}, {u"收银员"_s, u"收银员"_s},     {u"开单机器"_s, u"开单机器"_s},
        {u"备注"_s, u"备注"_s},
    };
    return c;
}

const QStringList &listFields()
{
    // The 22 grid fields come first, then 4 more fields, with MarkField last. exportRows relies on
    // the mark being last.
    static const QStringList fields = [] {
        QStringList f;
        for (const Column &c : gridColumns())
            f << c.field;
        f << u"客户编号"_s << u"当班编号"_s << u"占用时间"_s << MarkField;
        return f;
    }();
    return fields;
}

QString listStatement(const SearchFilter &filter)
{
    // 单号 is the key and begins with the day: newest first, one order on both engines.
    return u"select "_s + listFields().join(u", "_s) + u" from 消费单"_s + where(filter) + u" order by 单号 desc"_s;
}

namespace {
// The sums of 人数, 应付金额, 折后金额, 实付金额, 抹零金额, 代金券 and 服务费, in that order.
Totals totalsOf(const QVariantList &sums)
{
    // Guests are read as a double and truncated, so a sum of 12.0 gives 12. A value that cannot be
    // read gives 0.
    Totals t;
    bool ok = false;
    const double guests = sums.value(0).toDouble(&ok);
    t.guests = ok ? qint64(guests) : 0;
    t.due = Money::fromVariant(sums.value(1));
    t.discounted = Money::fromVariant(sums.value(2));
    t.paid = Money::fromVariant(sums.value(3));
    t.roundedOff = Money::fromVariant(sums.value(4));
    t.voucher = Money::fromVariant(sums.value(5));
    t.serviceCharge = Money::fromVariant(sums.value(6));
    return t;
}

// The totals and the number of bills in one scan; the count is what the pages are counted by.
Totals readTotals(Database &db, const SearchFilter &filter, qint64 *count = nullptr)
{
    // Thanks to coalesce, a filter that matches nothing gives count 0 and zero sums, not NULLs.
    const auto rows = db.rows(u"select count(*), coalesce(sum(人数), 0), coalesce(sum(应付金额), 0), "
                              "coalesce(sum(折后金额), 0), coalesce(sum(实付金额), 0), coalesce(sum(抹零金额), 0), "
                              "coalesce(sum(代金券), 0), coalesce(sum(服务费), 0) from 消费单"_s
                                  + where(filter),
                              filter.values());
    // The count is set to 0 first, so it stays 0 even if no row comes back.
    if (count)
        *count = 0;
    if (rows.empty())
        return {};
    const QSqlRecord &r = rows.front();
    if (count)
        *count = r.value(0).toLongLong();
    QVariantList sums;
    // Column 0 is the count and is skipped, so sums[0] is 人数, as totalsOf expects.
    for (int i = 1; i < r.count(); ++i)
        sums << r.value(i);
    return totalsOf(sums);
}
} // namespace

Totals totals(Database &db, const SearchFilter &filter)
{
    return readTotals(db, filter);
}

// The pager sums these seven columns in the order totalsOf reads them.
BillList::BillList(Database &db)
    : m_db(db),
      m_list(db, {u"人数"_s, u"应付金额"_s, u"折后金额"_s, u"实付金额"_s, u"抹零金额"_s, u"代金券"_s, u"服务费"_s})
{
}

void BillList::takeTotals()
{
    // Totals are filled only once the pager has settled and is open. Otherwise they are zero.
    m_totals = m_list.settled() && m_list.isOpen() ? totalsOf(m_list.sums()) : Totals{};
}

RecordPager::Outcome BillList::list(const SearchFilter &filter, PageModel &page, QString &label, Prompter &prompter)
{
    // The filter is stored and the totals are reset before listing. takeTotals afterwards sets
    // them again from the pager's state.
    m_filter = filter;
    m_totals = {};
    const auto outcome
        = m_list.list(listStatement(filter), filter.values(), RecordPager::sinkOf(page), label, prompter);
    takeTotals();
    return outcome;
}

RecordPager::Outcome BillList::showFirst(const SearchFilter &filter, PageModel &page, QString &label,
                                         Prompter &prompter)
{
    const auto outcome
        = m_list.showFirst(listStatement(filter), filter.values(), RecordPager::sinkOf(page), label, prompter);
    m_filter = filter;
    takeTotals();
    return outcome;
}

bool BillList::settle(PageModel &page, QString &label)
{
    const bool pending = m_list.settle(RecordPager::sinkOf(page), label);
    takeTotals();
    return pending;
}

RecordPager::Outcome BillList::show(RecordPager::Mode mode, PageModel &page, QString &label, Prompter &prompter)
{
    const auto outcome = m_list.show(mode, RecordPager::sinkOf(page), label, prompter);
    takeTotals();
    return outcome;
}

// A closed list gives no rows. While the ReadSnapshot is alive, it rereads the page and reads
// every row of the stored filter within one readWithTotals call.
std::vector<QSqlRecord> BillList::allRows(PageModel &page, QString &label)
{
    if (!m_list.isOpen())
        return {};
    std::vector<QSqlRecord> rows;
    ReadSnapshot snapshot(m_db);
    m_list.readWithTotals([&](RecordPager &p) {
        const RecordPager::Outcome outcome = p.reread(RecordPager::sinkOf(page), label);
        rows = m_db.rows(listStatement(m_filter), m_filter.values());
        return outcome;
    });
    takeTotals();
    return rows;
}

std::vector<QVariantList> BillList::exportRows()
{
    if (!m_list.isOpen())
        return {};
    // Values alone: a record per bill would carry every column's name and type along, which for a
    // year of bills is most of the memory and time.
    const int columns = int(listFields().size()) - 1; // the mark is the last
    std::vector<QVariantList> out;
    ReadSnapshot snapshot(m_db);
    const QString sql = listStatement(m_filter);
    // The query runs directly, so values can be read by index without building records.
    QSqlQuery q = m_db.exec(sql, m_filter.values());
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        out.push_back(std::move(row));
    }
    // A result cut off half way (the connection lost) is no export.
    if (const QSqlError e = q.lastError(); e.isValid())
        throw DbError(u"数据库操作失败："_s + (e.databaseText().isEmpty() ? e.text() : e.databaseText()), e.text(),
                      sql);
    return out;
}

void BillList::clear()
{
    m_list.clear();
    m_totals = {};
}

// Picks the bill by key text and mark. Lines whose dish is gone from 菜品 keep their number, and
// their name and category come out as empty text.
std::vector<Line> lines(Database &db, const QString &billNo, const QString &mark)
{
    // Joined to the menu from the outside: a dish that left it still counts, under its number.
    const auto rows
        = db.rows(u"select 消费菜品明细.菜品编号, 菜品.菜品全名, 消费菜品明细.数量, 消费菜品明细.价格, 菜品.大类 "
                  "from 消费菜品明细 join 消费单 on 消费单.单号 = 消费菜品明细.消费单号 "
                  "left join 菜品 on 菜品.菜品编号 = 消费菜品明细.菜品编号 "
                  "where 消费单.单号 = ? and coalesce(消费单.开单标识, '') = ?"_s,
                  {keyText(billNo), bound(mark)});
    std::vector<Line> out;
    out.reserve(rows.size());
    for (const QSqlRecord &r : rows)
        out.push_back({r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), r.value(2).toDouble(),
                       Money::fromVariant(r.value(3)), r.value(4).toString().trimmed()});
    // Sorted here: the engines' collations differ, code points do not.
    std::stable_sort(out.begin(), out.end(), [](const Line &a, const Line &b) {
        if (const int c = QString::compare(a.category, b.category, Qt::CaseSensitive); c != 0)
            return c < 0;
        return QString::compare(a.dishNo, b.dishNo, Qt::CaseSensitive) < 0;
    });
    return out;
}

LineTotals lineTotals(const std::vector<Line> &lines)
{
    LineTotals t;
    for (const Line &l : lines) {
        t.quantity += l.quantity;
        t.price += l.price;
    }
    return t;
}

const QStringList &paymentKinds()
{
    // These texts are the ones search compares against in its payment branches.
    static const QStringList kinds{u"现金"_s, u"刷卡"_s, u"支票"_s, u"卡内扣除"_s, u"挂帐"_s};
    return kinds;
}

// A refusal names the field at fault, and its filter is left empty. An amount range adds a
// condition only when both ends are given.
Search search(const Criteria &c)
{
    Search s;
    const auto refuse = [&](const QString &text, Field field) {
        s.refusal = Refusal{Prompter::Message::error(text), field, true};
        s.filter = SearchFilter();
        return s;
    };
    // Texts first: one that cannot be searched for stops everything.
    const std::pair<const QString *, Field> texts[] = {{&c.billNo, Field::BillNo},   {&c.customerNo, Field::CustomerNo},
                                                       {&c.cashier, Field::Cashier}, {&c.table, Field::Table},
                                                       {&c.area, Field::Area},       {&c.waiter, Field::Waiter}};
    for (const auto &[text, field] : texts)
        if (const QString problem = SearchFilter::textProblem(*text); !problem.isEmpty())
            return refuse(problem, field);

    struct Range {
        const QString *from, *to;
        Field fromField, toField;
        QString column;
    };
    const Range ranges[]
        = {{&c.dueFrom, &c.dueTo, Field::DueFrom, Field::DueTo, u"应付金额"_s},
           {&c.discountedFrom, &c.discountedTo, Field::DiscountedFrom, Field::DiscountedTo, u"折后金额"_s},
           {&c.paidFrom, &c.paidTo, Field::PaidFrom, Field::PaidTo, u"实付金额"_s}};
    std::optional<Money> amounts[3][2];
    for (int i = 0; i < 3; ++i) {
        const Range &r = ranges[i];
        const std::pair<const QString *, Field> ends[] = {{r.from, r.fromField}, {r.to, r.toField}};
        for (int e = 0; e < 2; ++e) {
            // An end that is only whitespace counts as empty and is skipped.
            const QString typed = ends[e].first->trimmed();
            if (typed.isEmpty())
                continue;
            amounts[i][e] = Money::parse(typed);
            if (!amounts[i][e])
                return refuse(u"“"_s + typed + u"”不是有效的数值"_s, ends[e].second);
        }
    }

    SearchFilter &f = s.filter;
    f.contains(u"单号"_s, c.billNo);
    f.contains(u"客户编号"_s, c.customerNo);
    f.contains(u"收银员"_s, c.cashier);
    f.contains(u"台位编号"_s, c.table);
    for (int i = 0; i < 3; ++i) {
        if (!amounts[i][0] || !amounts[i][1])
            continue; // a range needs both of its ends
        // Compared in whole ten-thousandths: REAL noise on the file database never drops a bound.
        f.add(exactCompare(ranges[i].column, u">="_s) + u" and "_s + exactCompare(ranges[i].column, u"<="_s),
              {exactValue(*amounts[i][0]), exactValue(*amounts[i][1])});
    }
    f.dateRange(u"营业日期"_s, c.dateFrom, c.dateTo);
    // Used only when the window flag is set and both times are valid. Times are compared as
    // hh:mm:ss text.
    if (c.timeWindow && c.timeFrom.isValid() && c.timeTo.isValid())
        f.add(u"点菜时间 >= ? and 点菜时间 <= ?"_s,
              {c.timeFrom.toString(u"hh:mm:ss"_s), c.timeTo.toString(u"hh:mm:ss"_s)});
    const QString payment = c.payment.trimmed();
    // 现金 means none of the check, card or credit flags is set. Any other payment text adds no
    // condition.
    if (payment == u"现金"_s)
        f.add(u"支票结帐 = ? and 是否刷卡 = ? and 是否挂帐 = ?"_s, {false, false, false});
    else if (payment == u"刷卡"_s)
        f.add(u"是否刷卡 = ?"_s, {true});
    else if (payment == u"支票"_s)
        f.add(u"支票结帐 = ?"_s, {true});
    else if (payment == u"卡内扣除"_s)
        f.add(u"卡内扣除 = ?"_s, {true});
    else if (payment == u"挂帐"_s)
        f.add(u"是否挂帐 = ?"_s, {true});
    f.contains(u"台位区域"_s, c.area);
    f.contains(u"开单服务员"_s, c.waiter);
    return s;
}

Prompter::Message emptyListMessage()
{
    return Prompter::Message::warning(u"数据为空，没有可以删除的数据！"_s);
}

Prompter::Message deleteQuestion()
{
    return {Prompter::Icon::Warning, u"警告"_s, u"确信要删除此条数据吗？"_s, Prompter::Yes | Prompter::No,
            Prompter::No};
}

Prompter::Message openBillMessage()
{
    return Prompter::Message::warning(u"此单尚未结帐，不能删除！"_s);
}

Prompter::Message creditBillMessage()
{
    return Prompter::Message::warning(u"此单为挂帐单，请先结算后再删除！"_s);
}

Prompter::Message noRightMessage()
{
    return Prompter::Message::warning(u"您没有删除开单数据的权限！"_s);
}

Prompter::Message billGoneMessage()
{
    return Prompter::Message::warning(u"此单已被其他工作站删除或更改，请您刷新后重新选择！"_s);
}

// The state read here decides which message is shown: no row means the bill is gone, an open or
// occupied bill cannot be deleted, and a bill with credit must be settled first. A guarded remove
// that does not delete exactly one bill is reported as gone and is never committed.
std::optional<Prompter::Message> deleteBill(Database &db, const QString &operatorName, const QString &billNo,
                                            const QString &mark)
{
    const QString number = keyText(billNo);
    const QVariantList bill{number, bound(mark)};
    return runCommand(db, [&](Transaction &tx) -> std::optional<Prompter::Message> {
        if (!Operators::holdsRight(db, operatorName, DeleteRight))
            return noRightMessage();
        const auto rows
            = db.rows(u"select coalesce(trim(结帐时间), ''), 是否挂帐, "
                      "(select count(*) from 挂帐信息 where 挂帐信息.消费单号 = 消费单.单号), "
                      "(select count(*) from 台位信息 where trim(台位信息.单号) = 消费单.单号 and 台位信息.状态 = ?) "
                      "from 消费单 where 单号 = ? and coalesce(开单标识, '') = ?"_s,
                      QVariantList{TableStates::Occupied} + bill);
        if (rows.empty())
            return billGoneMessage();
        const QSqlRecord &r = rows.front();
        if (r.value(0).toString().isEmpty() || r.value(3).toInt() > 0)
            return openBillMessage();
        if (r.value(1).toBool() || r.value(2).toInt() > 0)
            return creditBillMessage();
        // The state read above decides; the guard repeats it, so the bill goes only as it was read. A
        // checked-out bill keeps no live lines; any left over would join the next bill of this number.
        const BillRecords::Bills guarded = BillRecords::Bills::where(
            u"消费单.单号 = ? and coalesce(消费单.开单标识, '') = ? and "_s + Deletable, bill + deletableValues());
        if (BillRecords::remove(db, guarded, BillRecords::Reviewed) != 1)
            return billGoneMessage();
        tx.commit();
        return std::nullopt;
    });
}

// Removes every deletable bill with a 营业日期 in [from, to], both ends included. Bills that fail
// Deletable stay where they are, and the number removed is not checked. If from is later than to,
// nothing matches.
std::optional<Prompter::Message> cleanUp(Database &db, const QString &operatorName, const QDate &from, const QDate &to)
{
    const QString bills = u"消费单.营业日期 >= ? and 消费单.营业日期 <= ? and "_s + Deletable;
    // The dates come first, then the Deletable values, in the order of the placeholders.
    const QVariantList values = QVariantList{QVariant(from), QVariant(to)} + deletableValues();
    return runCommand(db, [&](Transaction &tx) -> std::optional<Prompter::Message> {
        if (!Operators::holdsRight(db, operatorName, DeleteRight))
            return noRightMessage();
        BillRecords::remove(db, BillRecords::Bills::where(bills, values), BillRecords::Reviewed);
        tx.commit();
        return std::nullopt;
    });
}

} // namespace BillReview
