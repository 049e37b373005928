#pragma once

#include "ListWindow.h"

// The stock book: every stock row with its quantity, cost and value. Operators with the right
// 库存修改 may correct a row by hand or delete it.
class Tstocknumdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tstocknumdlg(AppContext &context, QWidget *parent = nullptr);

    // Enables " 修改 " and " 删除 " by the operator's 库存修改 as stored now.
    void ApplyStockRights();

    // The count and quantity footers beside the value total.
    QLabel *countFooter() const { return columnFooter(QStringLiteral("FooterCount")); }
    QLabel *quantityFooter() const { return columnFooter(QStringLiteral("FooterQuantity")); }

public Q_SLOTS:
    void ToolButton14Click(); //  修改
    void ToolButton2Click(); //  查询
};
