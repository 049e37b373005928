#pragma once

#include "ListWindow.h"

class QLabel;
class QTreeWidget;

// The purchases into stock: new purchases are entered here, what was left owing is paid off, and
// under the grid the supplier of the current purchase is shown. Deleting a purchase or paying it
// off never moves stock.
class Tinstockdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tinstockdlg(AppContext &context, QWidget *parent = nullptr);
    ~Tinstockdlg() override;

    // Under the grid, each under its column: the count (ID), the quantity (数量) and the sums of the
    // amount, the paid and the owed amounts.
    QLabel *FooterCount = nullptr;
    QLabel *FooterQuantity = nullptr;
    QLabel *FooterAmount = nullptr;
    QLabel *FooterPaid = nullptr;
    QLabel *FooterOwed = nullptr;
    // The supplier of the current purchase, in one line.
    QTreeWidget *ListView1 = nullptr;

public Q_SLOTS:
    void ToolButton13Click(); //  添加
    void ToolButton14Click(); // 支付余额
    void ToolButton2Click(); //  查询
    void DataSource1DataChange();
};
