#pragma once

#include <QDialog>
#include <QSqlRecord>

#include <optional>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class RecordGrid;
class RecordListModel;
struct Services;

// The supplier picker of the purchase editor: the suppliers, narrowed as the filter is typed, sorted
// by a click on a column title; "新添供货商" enters a new one without leaving the picker.
class Tsupplyerdlg : public QDialog {
    Q_OBJECT
public:
    Tsupplyerdlg(Services &services, QWidget *parent = nullptr);

    // What "确定" hands to the purchase editor: the name for "供 货 商", the ID for its SupplierId.
    struct Chosen {
        qint64 id = 0;
        QString name;
        bool operator==(const Chosen &) const = default;
    };
    // Set by "确定" or a double click on a row; empty when given up or the list was empty.
    const std::optional<Chosen> &chosen() const { return m_chosen; }

    QLineEdit *Edit1 = nullptr;
    RecordGrid *DBGridEh1 = nullptr;
    RecordListModel *ADOQuery1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消
    QPushButton *BitBtn3 = nullptr; // 新添供货商

    int rowCount() const;
    // The row shown at `row` (after sorting).
    QSqlRecord record(int row) const;

public Q_SLOTS:
    void Edit1Change();
    void BitBtn1Click();
    void BitBtn3Click();

private:
    void open(const QString &sql, const QVariantList &values);
    void showAllWith(qint64 id);

    Services &m_services;
    QSortFilterProxyModel *m_sorted = nullptr;
    std::optional<Chosen> m_chosen;
    int m_sortSection = -1; // the order of the last click on a column title
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
