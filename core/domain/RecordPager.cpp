/*
 * Pages through the rows of an SQL statement and hands each page to a sink, most often a
 * PageModel, with a label naming the page. RecordPager reads one row beyond the page to learn
 * whether another follows, so the number of pages is known only once a short page is reached or
 * the rows are counted. The count and totals wrap the statement with its final ORDER BY cut off
 * when that can be done. PagedList adds a row count and column sums, read in the same ReadSnapshot
 * as the page, and restores the counters it held before a read that fails or stops at either end.
 */
#include "RecordPager.h"

#include "Database.h"
#include "Errors.h"
#include "Prompter.h"
#include "ReadSnapshot.h"

#include <QCollator>
#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString RecordPager::EmptyLabel = u"总计:0页    当前第数据为空！"_s;

void PageModel::reset(QStringList fields, std::vector<QVariantList> rows)
{
    // Field names and rows change inside one model reset, so attached views reread everything at
    // once.
    beginResetModel();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    endResetModel();
}

QVariant PageModel::data(const QModelIndex &index, int role) const
{
    // The edit role answers as display does, so editors see the stored value too.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariantList &row = m_rows[size_t(index.row())];
    // A row shorter than the header gives an empty cell instead of reading past its end.
    return index.column() < row.size() ? row[index.column()] : QVariant();
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_fields.size() ? QVariant(m_fields[section]) : QVariant();
    // Vertical headers number rows from 1 within the current page, not across pages.
    return section + 1;
}

namespace {
// Orders two cells. A null comes before any value. When both texts parse as numbers they compare
// by value, so 9 comes before 10 where text would put 10 first. Two dates compare as dates, and
// anything else goes through the collator.
bool lessThan(const QVariant &a, const QVariant &b, const QCollator &collator)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    bool okA = false, okB = false;
    const double da = a.toString().toDouble(&okA), db = b.toString().toDouble(&okB);
    if (okA && okB && a.typeId() != QMetaType::QDate)
        return da < db;
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate();
    return collator.compare(a.toString(), b.toString()) < 0;
}
} // namespace

void PageModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_fields.size())
        return;
    // The collator applies the Chinese locale's rules to text cells. It is built once per sort,
    // not once per comparison.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    Q_EMIT layoutAboutToBeChanged();
    // The sort is stable, so rows equal in this column keep their earlier order; a row too short
    // for the column counts as null.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QVariantList &x, const QVariantList &y) {
        const QVariant &a = x.value(column), &b = y.value(column);
        return order == Qt::AscendingOrder ? lessThan(a, b, collator) : lessThan(b, a, collator);
    });
    Q_EMIT layoutChanged();
}

RecordPager::RecordPager(Database &db, QString sql, QVariantList values)
    : m_db(db), m_sql(std::move(sql)), m_values(std::move(values))
{
}

int RecordPager::countPages()
{
    // The statement is counted as a subquery with its final ORDER BY dropped where possible, since
    // order does not matter to a count.
    const qint64 rows
        = m_db.scalar(u"select count(*) from ("_s + withoutFinalOrder(m_sql) + u") paged"_s, m_values).toLongLong();
    return pagesOf(rows);
}

// One scan tracks quotes and bracket depth and keeps the last ORDER BY at depth 0; the statement
// is cut there. Example: "select a from t where b = ? order by a" becomes "select a from t where b
// = ?".
QString RecordPager::withoutFinalOrder(const QString &sql)
{
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    int depth = 0;
    QChar quote;
    qsizetype orderAt = -1;
    bool boundAfterOrder = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Inside quotes nothing counts, so the word order or a bracket in a string literal or
        // quoted name is ignored.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and reopens, which comes to the same
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u'?') {
            boundAfterOrder = orderAt >= 0;
            if (boundAfterOrder)
                break;
        } else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !isWordChar(sql.at(i - 1)))
                   && sql.mid(i, 5).compare(u"order"_s, Qt::CaseInsensitive) == 0
                   && (i + 5 == sql.size() || !isWordChar(sql.at(i + 5)))) {
            // ORDER must be followed by at least one blank and then the whole word BY; "orderby"
            // or "order bye" is no match.
            qsizetype j = i + 5;
            while (j < sql.size() && sql.at(j).isSpace())
                ++j;
            if (j > i + 5 && sql.mid(j, 2).compare(u"by"_s, Qt::CaseInsensitive) == 0
                && (j + 2 == sql.size() || !isWordChar(sql.at(j + 2))))
                orderAt = i;
        }
    }
    // Unbalanced brackets or an unclosed quote mean the scan may have misread the statement, which
    // is then kept whole.
    if (orderAt < 0 || boundAfterOrder || depth != 0 || !quote.isNull())
        return sql;
    // Whatever limits the rows stays with them.
    static const QRegularExpression limits(u"\\b(limit|offset|fetch)\\b"_s, QRegularExpression::CaseInsensitiveOption);
    // The search starts at the ORDER BY, so a LIMIT in an earlier subquery does not prevent the
    // cut.
    if (limits.match(sql, orderAt).hasMatch())
        return sql;
    return sql.left(orderAt).trimmed();
}

QString RecordPager::pageLabel(int pageCount, int page)
{
    // A negative page count shows as an ellipsis.
    const QString count = pageCount < 0 ? u"…"_s : QString::number(pageCount);
    return u"总计:"_s + count + u"页"_s + u"    当前第"_s + QString::number(page) + u"页"_s;
}

RecordPager::PageSink RecordPager::sinkOf(PageModel &model)
{
    // The sink holds a reference to the model, which must outlive it. Field names come from the
    // query's record layout.
    return [&model](const QSqlRecord &layout, std::vector<QVariantList> rows) {
        QStringList fields;
        for (int i = 0; i < layout.count(); ++i)
            fields << layout.fieldName(i);
        model.reset(fields, std::move(rows));
    };
}

RecordPager::Outcome RecordPager::show(Mode mode, PageModel &model, QString &label, Prompter &prompter)
{
    return show(mode, sinkOf(model), label, prompter);
}

RecordPager::Outcome RecordPager::reread(PageModel &model, QString &label)
{
    return reread(sinkOf(model), label);
}

// Chooses the page for the mode. At either end it warns and returns without reading anything.
RecordPager::Outcome RecordPager::show(Mode mode, const PageSink &sink, QString &label, Prompter &prompter)
{
    int page = 1;
    switch (mode) {
    case First:
        page = 1;
        break;
    case Previous:
        if (CurrentPage <= 1) {
            prompter.warning(u"警告"_s, u"已经是首页！"_s);
            return Outcome::AlreadyFirst;
        }
        page = CurrentPage - 1;
        break;
    case Next:
        // With the count known, the last page is that count. Otherwise the extra row of the
        // previous read tells whether another page follows.
        if (pageCountKnown() ? CurrentPage >= PageCount : !m_more) {
            prompter.warning(u"警告"_s, u"已经是尾页！"_s);
            return Outcome::AlreadyLast;
        }
        page = CurrentPage + 1;
        break;
    case Last:
        // Last needs the count, so an unknown count is read here. std::max keeps an empty result
        // on page 1.
        if (!pageCountKnown())
            PageCount = countPages();
        page = std::max(1, PageCount);
        break;
    }
    return showPage(page, sink, label);
}

RecordPager::Outcome RecordPager::reread(const PageSink &sink, QString &label)
{
    // Rows removed since may have taken the page away: then the last page there is.
    const int last = pageCountKnown() ? std::max(1, PageCount) : CurrentPage;
    // With the count unknown, the current page is kept; the clamp only lifts numbers below 1.
    return showPage(std::clamp(CurrentPage, 1, std::max(1, last)), sink, label);
}

RecordPager::Outcome RecordPager::showPage(int page, const PageSink &sink, QString &label)
{
    CurrentPage = page;

    QVariantList values = m_values;
    // One row beyond the page is asked for. With PageSize 20, page 3 reads limit 21 offset 40. The
    // offset is computed in 64 bits.
    values << PageSize + 1 << qint64(page - 1) * PageSize;
    QSqlQuery q = m_db.exec(m_sql + u" limit ? offset ?"_s, values);
    QSqlRecord record = q.record();
    // Only the record's layout goes to the sink; its values belong to whichever row the query
    // stood on.
    record.clearValues();
    std::vector<QVariantList> rows;
    rows.reserve(PageSize + 1);
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        rows.push_back(std::move(row));
    }
    // With PageSize 20, a 21st row means more rows follow and is dropped. A shorter page that
    // holds rows, or an empty first page, sets the count to this page, or to 0 for an empty first
    // page. An empty later page leaves the count unknown.
    m_more = rows.size() > size_t(PageSize);
    if (m_more)
        rows.pop_back();
    else if (!pageCountKnown() && (!rows.empty() || page == 1))
        PageCount = rows.empty() ? 0 : page;
    // A result cut off half way (the connection lost) is no page.
    if (const QSqlError e = q.lastError(); e.isValid())
        throw DbError(u"数据库操作失败："_s + (e.databaseText().isEmpty() ? e.text() : e.databaseText()), e.text(),
                      m_sql);
    // Only an empty first page counts as an empty result. An empty later page is shown with the
    // ordinary label.
    if (rows.empty() && page == 1) {
        sink(record, {});
        label = EmptyLabel;
        return Outcome::Empty;
    }
    sink(record, std::move(rows));
    label = pageLabel(PageCount, page);
    return Outcome::Shown;
}

PagedList::PagedList(Database &db, QStringList sums) : m_db(db), m_sumColumns(std::move(sums)) { }

const QString &PagedList::statement() const
{
    // With no list open, a static empty value is returned, so the reference stays valid.
    static const QString none;
    return m_pager ? m_pager->statement() : none;
}

const QVariantList &PagedList::values() const
{
    static const QVariantList none;
    return m_pager ? m_pager->values() : none;
}

void PagedList::readTotals()
{
    // The columns summed are the list's own, never typed text.
    QString sql = u"select count(*)"_s;
    // One query returns the row count in its first column and then one sum per listed column.
    // coalesce turns a sum over no rows, or over nulls only, into 0.
    for (const QString &c : m_sumColumns)
        sql += u", coalesce(sum("_s + c + u"), 0)"_s;
    sql += u" from ("_s + RecordPager::withoutFinalOrder(m_pager->statement()) + u") listed"_s;
    const std::vector<QSqlRecord> found = m_db.rows(sql, m_pager->values());
    m_rows = 0;
    m_sums.clear();
    // A sum is kept for each column even when no row comes back, so m_sums matches m_sumColumns in
    // length.
    for (qsizetype i = 0; i < m_sumColumns.size(); ++i)
        m_sums << (found.empty() ? QVariant(0) : found.front().value(int(i) + 1));
    if (!found.empty())
        m_rows = found.front().value(0).toLongLong();
}

// Reads the totals and the page in one ReadSnapshot, so the count, sums and rows all come from the
// same state. The page count is set from the totals before readPage runs, so Next and Last act on
// the fresh count. The earlier counters are copied first so they can be put back.
RecordPager::Outcome PagedList::readWithTotals(const std::function<RecordPager::Outcome(RecordPager &)> &readPage)
{
    const qint64 rows = m_rows;
    const QVariantList sums = m_sums;
    const int pageCount = m_pager->PageCount;
    const bool settled = m_settled;
    const auto keepWhatWasShown = [&] {
        m_rows = rows;
        m_sums = sums;
        m_pager->PageCount = pageCount;
        m_settled = settled;
    };
    try {
        ReadSnapshot snapshot(m_db);
        readTotals();
        m_pager->PageCount = RecordPager::pagesOf(m_rows);
        m_settled = true;
        const RecordPager::Outcome outcome = readPage(*m_pager);
        // At either end the page stays: so do the totals and the count that were read with it.
        if (outcome == RecordPager::Outcome::AlreadyFirst || outcome == RecordPager::Outcome::AlreadyLast)
            keepWhatWasShown();
        return outcome;
    } catch (...) {
        keepWhatWasShown();
        throw;
    }
}

RecordPager::Outcome PagedList::showFirst(const QString &sql, const QVariantList &values,
                                          const RecordPager::PageSink &sink, QString &label, Prompter &prompter)
{
    // The new pager goes in at once, while the old one waits in `pager` so that a failure can swap
    // it back.
    auto pager = std::make_unique<RecordPager>(m_db, sql, values);
    std::swap(pager, m_pager);
    const qint64 rows = m_rows;
    const QVariantList sums = m_sums;
    const bool settled = m_settled;
    try {
        ReadSnapshot snapshot(m_db);
        m_settled = false;
        // The first page is read without counting. If that page proves it holds every row, the
        // totals are read as well. Otherwise the list stays unsettled, with zero totals, until
        // settle reads them.
        const RecordPager::Outcome outcome = m_pager->show(RecordPager::First, sink, label, prompter);
        // A page that holds every row cost the whole scan already: the totals come along.
        if (m_pager->pageCountKnown()) {
            readTotals();
            m_settled = true;
        } else {
            m_rows = 0;
            m_sums = QVariantList(m_sumColumns.size(), 0);
        }
        return outcome;
    } catch (...) {
        // A failed read keeps the list that was shown.
        std::swap(pager, m_pager);
        m_rows = rows;
        m_sums = sums;
        m_settled = settled;
        throw;
    }
}

RecordPager::Outcome PagedList::list(const QString &sql, const QVariantList &values, const RecordPager::PageSink &sink,
                                     QString &label, Prompter &prompter)
{
    // Unlike showFirst, the earlier pager is dropped before reading. A failure therefore leaves
    // the new statement in place with zero totals.
    m_pager = std::make_unique<RecordPager>(m_db, sql, values);
    m_rows = 0;
    m_sums = QVariantList(m_sumColumns.size(), 0);
    m_settled = false;
    return readWithTotals([&](RecordPager &p) { return p.show(RecordPager::First, sink, label, prompter); });
}

// Reads the totals that showFirst left out and rereads the current page with them. Returns false
// when the totals were already read.
bool PagedList::settle(const RecordPager::PageSink &sink, QString &label)
{
    if (settled())
        return false;
    readWithTotals([&](RecordPager &p) { return p.reread(sink, label); });
    return true;
}

RecordPager::Outcome PagedList::show(RecordPager::Mode mode, const RecordPager::PageSink &sink, QString &label,
                                     Prompter &prompter)
{
    // Without a statement nothing is read or shown, and the answer is Empty.
    if (!m_pager)
        return RecordPager::Outcome::Empty;
    return readWithTotals([&](RecordPager &p) { return p.show(mode, sink, label, prompter); });
}

RecordPager::Outcome PagedList::reread(const RecordPager::PageSink &sink, QString &label)
{
    if (!m_pager)
        return RecordPager::Outcome::Empty;
    return readWithTotals([&](RecordPager &p) { return p.reread(sink, label); });
}

void PagedList::clear()
{
    // The statement is forgotten along with the totals; show and reread answer Empty until a new
    // list is opened.
    m_pager.reset();
    m_rows = 0;
    m_sums.clear();
    m_settled = false;
}
