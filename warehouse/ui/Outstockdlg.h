#pragma once

#include "MoveLogWindow.h"

// The issue log: every issue in the order made. "出货" opens the issue dialog.
class Toutstockdlg : public MoveLogWindow {
    Q_OBJECT
public:
    explicit Toutstockdlg(AppContext &context, QWidget *parent = nullptr);

    static ListWindowConfig logConfig();

public Q_SLOTS:
    void ToolButton13Click(); // 出货
};
