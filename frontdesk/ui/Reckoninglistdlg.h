#pragma once

#include "ListWindow.h"

class QLabel;

// The stored cash settlements, newest first.
class Treckoninglistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Treckoninglistdlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Band = nullptr;   // "借款明细", over the grid
    QLabel *Footer = nullptr; // "总额: 0.00元", the sum of 结款金额

public Q_SLOTS:
    void ToolButton5Click(); // 查找
};
