#pragma once

#include "ListWindow.h"

// The stored expenses and withdrawals (支出入帐), newest first, under the band "支出明细表" and over
// the total of 支出金额.
class Texpenddlg : public TListWindow {
    Q_OBJECT
public:
    explicit Texpenddlg(AppContext &context, QWidget *parent = nullptr);

public Q_SLOTS:
    void ToolButton5Click(); // 查找
};
