#pragma once

#include "ListWindow.h"

// The stored cash settlements, newest first, under the band "借款明细" and over the total of 结款金额.
class Treckoninglistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Treckoninglistdlg(AppContext &context, QWidget *parent = nullptr);

public Q_SLOTS:
    void ToolButton5Click(); // 查找
};
