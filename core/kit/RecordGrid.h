#pragma once

#include <QTableView>

class RecordListModel;

// The read-only grid of a back-office window: whole rows selected, one at a time; shows only the
// model's configured columns, in their order and widths.
class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(const QString &objectName, QWidget *parent = nullptr);

    // `shown` is what the grid displays when it is not the model itself (a filter over it).
    void setRecordModel(RecordListModel *model, QAbstractItemModel *shown = nullptr);
    RecordListModel *recordModel() const { return m_model; }
    // Lays the columns out again after the model loaded a statement.
    void applyColumns();

    int rowCount() const;
    // The current row; -1 when the list is empty.
    int currentRow() const;
    // Makes `row` current (clamped to the rows there are) and shows it.
    void moveTo(int row);

private:
    RecordListModel *m_model = nullptr;
};
