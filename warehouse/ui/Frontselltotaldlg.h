#pragma once

#include "ListWindow.h"

class QLabel;

// What the checkout took out of stock, per day, item and area: searched, deleted row by row and
// cleaned up by days. Under the grid, the count of rows, the quantity and the cost, each under its
// column.
class Tfrontselltotaldlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tfrontselltotaldlg(AppContext &context, QWidget *parent = nullptr);
    ~Tfrontselltotaldlg() override;

    QLabel *FooterCount = nullptr; // under 消耗日期
    QLabel *FooterQuantity = nullptr; // under 数量
    QLabel *FooterCost = nullptr; // under 成本合计

    // Title click: ascending, descending, then back to the newest day first.
    void DBGridEh1TitleBtnClick(int section);
    void ToolButton2Click(); // 查询
    void ToolButton13Click(); // 数据清理

private:
    void statementShown();

    // The statement the sort orders, and the sort: column and direction (none while unsorted).
    QString m_unsorted;
    QVariantList m_unsortedValues;
    QString m_sortedStatement;
    int m_sortSection = -1;
    bool m_descending = false;
};
