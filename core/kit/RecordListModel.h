#pragma once

#include "GridColumn.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <vector>

class Database;

// The rows of one statement as a back-office grid shows them: every column of the query (so that an
// export has them all), captioned and formatted as the window's columns say. All rows are fetched,
// so the row count and the last row are known, in one step: on SQLite the rows are read once, front
// to back, and held by the model itself (the driver's own row cache grows by small steps and is taken
// a block at a time); the server's result holds them already, its size known.
class RecordListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit RecordListModel(std::vector<GridColumn> columns, QObject *parent = nullptr);

    // Runs the statement and shows its rows. Throws DbError; the model is then empty.
    void load(Database &db, const QString &sql, const QVariantList &values = {});
    // Shows rows already read (a page of a longer list) with the statement's columns.
    void show(const QSqlRecord &layout, std::vector<QVariantList> rows);
    // An empty list, as after a search without conditions.
    void close();
    bool isOpen() const { return m_open; }

    const std::vector<GridColumn> &columns() const { return m_columns; }
    // The query column of a field; -1 when the query has none.
    int fieldIndex(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    // The same by query column (fieldIndex), for a loop over every row.
    QVariant value(int row, int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapColumns();
    const GridColumn *columnAt(int section) const;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_columnOfSection; // configured column per query column, -1 for none
    bool m_open = false;
};
