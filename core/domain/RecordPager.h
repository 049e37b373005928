#pragma once

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class Database;
class Prompter;

// The rows of one page, as the grids show them. Sorting reorders the page in memory.
class PageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(QStringList fields, std::vector<QVariantList> rows);
    const QStringList &fields() const { return m_fields; }
    const std::vector<QVariantList> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

// A query shown in pages of 1000 rows. Only the page shown is fetched (limit and offset), never the
// whole result. The page count is counted only when asked (countPages, or Last before it is known):
// each page reads one row beyond itself, so Next knows whether there is one, and a page that holds
// the last row tells the count without counting.
class RecordPager {
public:
    static constexpr int PageSize = 1000;
    static constexpr int UnknownCount = -1;
    enum Mode { First = 0, Previous = 1, Next = 2, Last = 3 };
    enum class Outcome { Shown, Empty, AlreadyFirst, AlreadyLast };
    // Takes the rows of a page read: the statement's columns and the rows' values in their order.
    using PageSink = std::function<void(const QSqlRecord &layout, std::vector<QVariantList> rows)>;

    // `sql` is a select without a limit of its own, usually ending in its order; `values` are bound.
    RecordPager(Database &db, QString sql, QVariantList values = {});
    // A queued count holds on to lifetime(), not to the pager: a copy would not be the pager counted.
    RecordPager(const RecordPager &) = delete;
    RecordPager &operator=(const RecordPager &) = delete;

    const QString &statement() const { return m_sql; }
    const QVariantList &values() const { return m_values; }
    // Expires with the pager, for work queued after a page is shown.
    std::weak_ptr<void> lifetime() const { return m_alive; }

    // The number of pages of the query. The rows are counted without the query's final order, which
    // costs a sort of the whole result.
    int countPages();
    // The select without its final "order by" (one outside brackets and quotes); as it is when it
    // has none or its order takes a bound value.
    static QString withoutFinalOrder(const QString &sql);
    static int pagesOf(qint64 rows) { return int((rows + PageSize - 1) / PageSize); }

    // UnknownCount until counted, set by the caller or learnt from the page with the last row.
    int PageCount = UnknownCount;
    int CurrentPage = 0;
    bool pageCountKnown() const { return PageCount >= 0; }

    // Shows a page in `model` and sets `label` as the page footer. At either end it says so through
    // the prompter and leaves model and label as they are.
    Outcome show(Mode mode, PageModel &model, QString &label, Prompter &prompter);
    Outcome show(Mode mode, const PageSink &sink, QString &label, Prompter &prompter);
    // The page shown read again (the first when none is; the last there is when fewer pages are now
    // known), so that it agrees with other reads of the same moment.
    Outcome reread(PageModel &model, QString &label);
    Outcome reread(const PageSink &sink, QString &label);
    // Reads and shows page `page` (from 1) through `sink`, with `label` its footer.
    Outcome showPage(int page, const PageSink &sink, QString &label);
    // The footer of the page shown, with the page count as far as it is known.
    QString label() const { return PageCount == 0 ? EmptyLabel : pageLabel(PageCount, CurrentPage); }

    // The footer; while the count is unknown it shows the page alone.
    static QString pageLabel(int pageCount, int page);
    static const QString EmptyLabel;

    // The page shown has rows after it.
    bool hasMore() const { return m_more; }

    static PageSink sinkOf(PageModel &model);

private:
    Database &m_db;
    QString m_sql;
    QVariantList m_values;
    bool m_more = false;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

// A paged list with the count and sums of every row of it (the footers), read by one aggregate
// statement. What shows together, the page, the count and the sums, is read in one snapshot. The
// first page shows at once, whatever the size of the list: when it holds every row the totals come
// with it, otherwise they wait for settle(), which the window runs once the page is on the screen.
class PagedList {
public:
    // `sums`: columns of the list's statement summed over all its rows; a null sum counts as 0.
    PagedList(Database &db, QStringList sums);

    // A new statement: its first page, and its totals when the page holds every row.
    RecordPager::Outcome showFirst(const QString &sql, const QVariantList &values, const RecordPager::PageSink &sink,
                                   QString &label, Prompter &prompter);
    // The first page, the totals and the page count read together.
    RecordPager::Outcome list(const QString &sql, const QVariantList &values, const RecordPager::PageSink &sink,
                              QString &label, Prompter &prompter);
    // Reads the totals and the page count if they are still unread, and the page shown again with
    // them. False when nothing was pending.
    bool settle(const RecordPager::PageSink &sink, QString &label);
    bool settled() const { return !m_pager || m_settled; }
    // Another page, with the totals and the page count read again alongside.
    RecordPager::Outcome show(RecordPager::Mode mode, const RecordPager::PageSink &sink, QString &label,
                              Prompter &prompter);
    // The page shown read again with the totals (the last there is when fewer pages are left).
    RecordPager::Outcome reread(const RecordPager::PageSink &sink, QString &label);
    // Inside a snapshot: the totals and the page count as they are now, then `readPage`. They are
    // kept only when it reads a page; a failure or a move past either end keeps what was shown.
    RecordPager::Outcome readWithTotals(const std::function<RecordPager::Outcome(RecordPager &)> &readPage);
    // Lists nothing: no totals and no page.
    void clear();

    bool isOpen() const { return bool(m_pager); }
    RecordPager *pager() const { return m_pager.get(); }
    const QString &statement() const;
    const QVariantList &values() const;
    // Every row of the list, the count, and the sums in the order given; zero until settled.
    qint64 rows() const { return m_rows; }
    const QVariantList &sums() const { return m_sums; }
    int pageCount() const { return m_pager ? std::max(0, m_pager->PageCount) : 0; }
    int currentPage() const { return m_pager ? m_pager->CurrentPage : 0; }
    QString pageLabel() const { return m_pager ? m_pager->label() : RecordPager::EmptyLabel; }

private:
    void readTotals();

    Database &m_db;
    QStringList m_sumColumns;
    std::unique_ptr<RecordPager> m_pager;
    qint64 m_rows = 0;
    QVariantList m_sums;
    bool m_settled = false;
};
