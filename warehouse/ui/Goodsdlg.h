#pragma once

#include <QDialog>
#include <QSqlRecord>

#include <optional>

class QLineEdit;
class QPushButton;
class RecordGrid;
class RecordListModel;
struct Services;

// The goods picker: the stock rows, narrowed as the filter is typed, from which the purchase editor
// ("instocka") and the correction editor ("stockedit") take over an existing row.
class Tgoodsdlg : public QDialog {
    Q_OBJECT
public:
    Tgoodsdlg(Services &services, const QString &mode, QWidget *parent = nullptr);

    QString Mode; // "instocka" or "stockedit"

    // What "确定" hands to the opener: each value that the mode copies; a field without a value is
    // left as it was. With an empty list the purchase editor still gets its price, type, warehouse
    // and unit fields emptied.
    struct Taken {
        std::optional<QString> goods; // 货名 into the goods name
        std::optional<QString> unitPrice; // 进货单价 into the unit price (then focused, text selected)
        std::optional<QString> goodsType; // 货品类型
        std::optional<QString> warehouse; // 存货库房
        std::optional<QString> unit; // 存货单位
    };
    static Taken takenFrom(const QString &mode, const QSqlRecord &row);
    // Set by "确定" or a double click; empty when the picker was given up.
    const std::optional<Taken> &taken() const { return m_taken; }

    QLineEdit *Edit1 = nullptr;
    RecordGrid *DBGrid1 = nullptr;
    RecordListModel *ADOQuery1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void Edit1Change();
    void BitBtn1Click();

private:
    void open(const QString &sql, const QVariantList &values);

    Services &m_services;
    std::optional<Taken> m_taken;
};
