/*
 * A query model for a list whose columns are described by GridColumn entries. load runs a
 * scrollable query, fetches every row inside one model reset, and maps each result column to the
 * GridColumn whose field matches it without regard to case. data and headerData look that map up
 * through columnAt: mapped columns get formatted text, check states, alignment and captions, while
 * unmapped ones fall back to QSqlQueryModel. value reads the stored display value by field name or
 * column index, and close empties the model and the map.
 */
#include "RecordListModel.h"

#include "Database.h"
#include "DisplayFormat.h"

using namespace Qt::StringLiterals;

RecordListModel::RecordListModel(std::vector<GridColumn> columns, QObject *parent)
    : QSqlQueryModel(parent), m_columns(std::move(columns))
{
}

void RecordListModel::load(Database &db, const QString &sql, const QVariantList &values)
{
    // One reset for the whole list: what follows it (footers, the grid) sees every row, not the first
    // batch that setQuery() fetches (the SQLite driver reports no size).
    beginResetModel();
    // The catch ends the reset before rethrowing, so beginResetModel and endResetModel stay paired
    // even when the query or the fetch fails.
    try {
        // Clearing first means a failed load leaves an empty, closed model with no map from an
        // earlier query.
        close();
        QSqlQuery query = db.execScrollable(sql, values);
        setQuery(std::move(query));
        while (canFetchMore())
            fetchMore();
        const QSqlRecord rec = record();
        // Every result column starts as -1, meaning it has no GridColumn; for result fields ID,
        // Name and columns {name}, the map becomes [-1, 0].
        m_columnOfSection.assign(size_t(rec.count()), -1);
        for (int c = 0; c < rec.count(); ++c) {
            for (size_t i = 0; i < m_columns.size(); ++i) {
                if (m_columns[i].field.compare(rec.fieldName(c), Qt::CaseInsensitive) == 0) {
                    m_columnOfSection[size_t(c)] = int(i);
                    // The first GridColumn with a matching field wins, so a duplicate field later
                    // in m_columns is never used.
                    break;
                }
            }
        }
        m_open = true;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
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
    // A field that fieldIndex does not find arrives here as -1 and yields an empty QVariant, as
    // does a row outside the list.
    if (column < 0 || row < 0 || row >= rowCount())
        return {};
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

const GridColumn *RecordListModel::columnAt(int section) const
{
    if (section < 0 || size_t(section) >= m_columnOfSection.size() || m_columnOfSection[size_t(section)] < 0)
        return nullptr;
    return &m_columns[size_t(m_columnOfSection[size_t(section)])];
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    const GridColumn *col = columnAt(index.column());
    if (!col)
        return QSqlQueryModel::data(index, role);
    // The stored value is always read in the display role, whatever role was asked for, and then
    // formatted for that role.
    const QVariant stored = QSqlQueryModel::data(index, Qt::DisplayRole);
    switch (role) {
    case Qt::DisplayRole:
        // A check column shows no text; its state comes only through the check-state role below.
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
        // An empty caption falls back to the field name; unmapped sections get the base class's
        // header.
        if (const GridColumn *col = columnAt(section))
            return col->caption.isEmpty() ? col->field : col->caption;
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}
