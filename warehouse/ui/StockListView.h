#pragma once

#include <QTreeWidget>
#include <QVariant>

class Database;

// The stock rows a transfer or an issue picks from: a list with check boxes and grid lines, one row
// of 库存表 per line with its ID kept as the line's data. At most one line is ticked at a time, however
// the tick is set (mouse, keyboard, program), so a command always acts on one row.
class StockListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit StockListView(QWidget *parent = nullptr);

    // "ID", "货品名称", ... "入库时间".
    static const QStringList Captions;

    // Shows the rows of a statement over 库存表 (its columns by name), none ticked; returns how many.
    // Throws DbError, leaving the list empty.
    int fill(Database &db, const QString &sql, const QVariantList &values = {});
    // Shows the last statement again, the ticked row ticked again while it is still listed. Throws DbError.
    int reload(Database &db);
    void clearRows();

    // The ID of the ticked row; 0 when none is.
    qint64 tickedId() const;
    // The line of a row ID; null when it is not listed.
    QTreeWidgetItem *itemOf(qint64 id) const;
    static qint64 idOf(const QTreeWidgetItem *item);

private:
    void keepOneTick(QTreeWidgetItem *item, int column);

    QString m_sql;
    QVariantList m_values;
    bool m_ticking = false;
};
