/*
 * Gives QSqlQueryModel a fully fetched result: on PostgreSQL the scrollable query from Database,
 * otherwise HeldRows, an in-memory QSqlResult built by readAll or show. After each load,
 * mapColumns pairs each query column with its GridColumn by case-insensitive name. data and
 * headerData use that map for captions, formatting, check states and alignment, and pass unmapped
 * columns through unchanged.
 */
#include "RecordListModel.h"

#include "Database.h"
#include "DisplayFormat.h"
#include "Errors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

using namespace Qt::StringLiterals;

namespace {

// The driver of held rows: their number is known, so the item model takes them in one step instead of
// a block of rows at a time.
class HeldRowsDriver final : public QSqlDriver {
public:
    // Only QuerySize is reported, so the model takes the row count from HeldRows::size.
    bool hasFeature(DriverFeature feature) const override { return feature == QuerySize; }
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        // Not a connection: it never opens.
        return false;
    }
    void close() override { }
    // Creates no results; each HeldRows is constructed directly.
    QSqlResult *createResult() const override { return nullptr; }
};

const QSqlDriver *heldRowsDriver()
{
    // Never deleted: a result keeps a pointer to it for as long as its model lives.
    static const QSqlDriver *driver = new HeldRowsDriver;
    return driver;
}

// The rows of a finished statement, held as values row after row; any row is reached at once.
class HeldRows final : public QSqlResult {
public:
    HeldRows(QSqlRecord layout, QList<QVariant> values)
        : QSqlResult(heldRowsDriver()), m_layout(std::move(layout)), m_values(std::move(values)),
          m_columns(m_layout.count()), m_rows(m_columns > 0 ? int(m_values.size() / m_columns) : 0)
    {
        // An active, scrollable select placed before the first row, which is how the query model
        // expects a fresh result.
        setSelect(true);
        setForwardOnly(false);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int column) override
    {
        // Row-major: with 3 columns, row 2 column 1 is value 7. A column out of range, or no
        // current row, gives an invalid QVariant.
        return column >= 0 && column < m_columns && at() >= 0 ? m_values.at(qsizetype(at()) * m_columns + column)
                                                              : QVariant();
    }
    bool isNull(int column) override { return data(column).isNull(); }
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override
    {
        // Out of range fails and leaves the position unchanged, so fetchNext on the last row
        // returns false.
        if (row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchNext() override { return fetch(at() + 1); }
    bool fetchPrevious() override { return fetch(at() - 1); }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return m_rows; }
    // A select reports no affected rows.
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return m_layout; }

private:
    QSqlRecord m_layout;
    QList<QVariant> m_values;
    int m_columns = 0;
    int m_rows = 0;
};

// Every row of the statement, read front to back.
QSqlQuery readAll(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = db.exec(sql, values);
    QSqlRecord layout = q.record();
    // Keeps only names and types; the values come from the cells list.
    layout.clearValues();
    const int columns = layout.count();
    QList<QVariant> cells;
    // Copies the rows front to back into one row-major list, which HeldRows indexes.
    while (q.next())
        for (int c = 0; c < columns; ++c)
            cells.append(q.value(c));
    // A result cut off half way (the connection lost) is no list.
    if (const QSqlError e = q.lastError(); e.isValid())
        throw DbError(u"数据库操作失败："_s + (e.databaseText().isEmpty() ? e.text() : e.databaseText()), e.text(),
                      sql);
    return QSqlQuery(new HeldRows(std::move(layout), std::move(cells)));
}

} // namespace

RecordListModel::RecordListModel(std::vector<GridColumn> columns, QObject *parent)
    : QSqlQueryModel(parent), m_columns(std::move(columns))
{
}

void RecordListModel::load(Database &db, const QString &sql, const QVariantList &values)
{
    // One reset for the whole list: what follows it (footers, the grid) sees every row.
    beginResetModel();
    try {
        // If anything below throws, the model stays cleared and m_open stays false.
        close();
        // The server's result is already a store of every row that any row is reached in, whose
        // values are converted only when shown; SQLite's steps forward only.
        setQuery(db.engine() == Engine::PostgreSQL ? db.execScrollable(sql, values) : readAll(db, sql, values));
        // Fetches until nothing is left, so rowCount covers the whole result.
        while (canFetchMore())
            fetchMore();
        // Runs after setQuery because record() now describes the new query.
        mapColumns();
        m_open = true;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void RecordListModel::show(const QSqlRecord &layout, std::vector<QVariantList> rows)
{
    beginResetModel();
    close();
    QList<QVariant> cells;
    cells.reserve(qsizetype(rows.size()) * layout.count());
    for (QVariantList &row : rows) {
        // Each row is made exactly as long as the layout: with 3 fields, {a} becomes {a, null,
        // null} and longer rows are cut. Without this the row-major arithmetic of HeldRows would
        // shift.
        row.resize(layout.count());
        cells.append(std::move(row));
    }
    // The moved-from rows are only empty shells by now.
    rows.clear();
    QSqlRecord empty = layout;
    empty.clearValues();
    setQuery(QSqlQuery(new HeldRows(std::move(empty), std::move(cells))));
    while (canFetchMore())
        fetchMore();
    mapColumns();
    m_open = true;
    endResetModel();
}

void RecordListModel::mapColumns()
{
    const QSqlRecord rec = record();
    // Every query column starts unmapped (−1).
    m_columnOfSection.assign(size_t(rec.count()), -1);
    for (int c = 0; c < rec.count(); ++c) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // The first configured column with that name wins; later duplicates are never used.
            if (m_columns[i].field.compare(rec.fieldName(c), Qt::CaseInsensitive) == 0) {
                m_columnOfSection[size_t(c)] = int(i);
                break;
            }
        }
    }
}

void RecordListModel::close()
{
    clear();
    m_columnOfSection.clear();
    m_open = false;
}

int RecordListModel::fieldIndex(const QString &field) const
{
    const QSqlRecord rec = record();
    // The first case-insensitive match is used; −1 when the query has no such field.
    for (int c = 0; c < rec.count(); ++c)
        if (rec.fieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant RecordListModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QVariant RecordListModel::value(int row, int column) const
{
    // A row outside the list gives an invalid QVariant rather than reading past the result.
    if (column < 0 || row < 0 || row >= rowCount())
        return {};
    // Calls the base class, so the value is raw and not formatted by this model's data.
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

const GridColumn *RecordListModel::columnAt(int section) const
{
    // A query column that is out of range or has no configured column gives null.
    if (section < 0 || size_t(section) >= m_columnOfSection.size() || m_columnOfSection[size_t(section)] < 0)
        return nullptr;
    return &m_columns[size_t(m_columnOfSection[size_t(section)])];
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    const GridColumn *col = columnAt(index.column());
    if (!col)
        return QSqlQueryModel::data(index, role);
    // The raw value is read once and then serves every role below.
    const QVariant stored = QSqlQueryModel::data(index, Qt::DisplayRole);
    switch (role) {
    case Qt::DisplayRole:
        // A Check column shows only its check state, no text.
        if (col->kind == GridColumn::Kind::Check)
            return QVariant();
        return DisplayFormat::text(stored, col->kind, col->mask);
    case Qt::CheckStateRole:
        if (col->kind == GridColumn::Kind::Check)
            return stored.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (col->kind == GridColumn::Kind::Number || col->kind == GridColumn::Kind::Money)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (col->kind == GridColumn::Kind::Check)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QSqlQueryModel::data(index, role);
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const GridColumn *col = columnAt(section))
            return col->caption.isEmpty() ? col->field : col->caption;
    }
    // Vertical headers, other roles and unmapped columns come from QSqlQueryModel.
    return QSqlQueryModel::headerData(section, orientation, role);
}
