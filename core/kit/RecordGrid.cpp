/*
 * Sets a QTableView up for read-only, single, whole-row selection and lays its columns out from
 * the RecordListModel's GridColumn list. Row counting and moving work on whatever model it
 * displays, including a filter proxy.
 */
#include "RecordGrid.h"

#include "RecordListModel.h"

#include <QHeaderView>

#include <algorithm>

RecordGrid::RecordGrid(const QString &objectName, QWidget *parent) : QTableView(parent)
{
    setObjectName(objectName);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // A row is the font's height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(24);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void RecordGrid::setRecordModel(RecordListModel *model, QAbstractItemModel *shown)
{
    m_model = model;
    // m_model stays the record model for the column layout even when a proxy is displayed.
    setModel(shown ? shown : model);
}

void RecordGrid::applyColumns()
{
    if (!m_model)
        return;
    QHeaderView *header = horizontalHeader();
    const int sections = m_model->columnCount();
    // Hides every query column first, so the columns that are not configured stay hidden while the
    // model still holds them.
    for (int c = 0; c < sections; ++c)
        setColumnHidden(c, true);
    int visual = 0;
    for (const GridColumn &col : m_model->columns()) {
        const int c = m_model->fieldIndex(col.field);
        if (c < 0 || !col.visible)
            continue;
        setColumnHidden(c, false);
        setColumnWidth(c, col.width);
        // Moves each shown column to the next visual place, in configured order.
        header->moveSection(header->visualIndex(c), visual++);
    }
}

int RecordGrid::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int RecordGrid::currentRow() const
{
    if (rowCount() == 0)
        return -1;
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RecordGrid::moveTo(int row)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    row = std::clamp(row, 0, rows - 1);
    int column = 0;
    // Starts from the first visible column so that the current cell is on screen; it stops at the
    // last column even when that column is hidden.
    while (column < model()->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex i = model()->index(row, column);
    setCurrentIndex(i);
    selectRow(row);
    scrollTo(i);
}
