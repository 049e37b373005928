#pragma once

#include "ListWindow.h"

class QLabel;

// The stored expenses and withdrawals (支出入帐), newest first.
class Texpenddlg : public TListWindow {
    Q_OBJECT
public:
    explicit Texpenddlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Band = nullptr;   // "支出明细表", over the grid
    QLabel *Footer = nullptr; // " 总额:0.00元", the sum of 支出金额

public Q_SLOTS:
    void ToolButton5Click(); // 查找
};
