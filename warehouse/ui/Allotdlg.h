#pragma once

#include "MoveLogWindow.h"

// The transfer log: every transfer in the order made. "调拨" opens the transfer dialog.
class Tallotdlg : public MoveLogWindow {
    Q_OBJECT
public:
    explicit Tallotdlg(AppContext &context, QWidget *parent = nullptr);

    static ListWindowConfig logConfig();

public Q_SLOTS:
    void ToolButton13Click(); // 调拨
};
