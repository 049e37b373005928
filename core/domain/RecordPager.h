#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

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
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_fields.size()); }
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

    // `sql` is a select without a limit of its own, usually ending in its order; `values` are bound.
    RecordPager(Database &db, QString sql, QVariantList values = {});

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
    // The page shown read again (the first when none is; the last there is when fewer pages are now
    // known), so that it agrees with other reads of the same moment.
    Outcome reread(PageModel &model, QString &label);
    // The footer of the page shown, with the page count as far as it is known.
    QString label() const { return PageCount == 0 ? EmptyLabel : pageLabel(PageCount, CurrentPage); }

    // The footer; while the count is unknown it shows the page alone.
    static QString pageLabel(int pageCount, int page);
    static const QString EmptyLabel;

private:
    Outcome showPage(int page, PageModel &model, QString &label);

    Database &m_db;
    QString m_sql;
    QVariantList m_values;
    bool m_more = false; // the page shown has rows after it
};
