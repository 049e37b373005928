#pragma once

#include "ListWindow.h"

class QLabel;

// The stored shifts, newest first.
class Tshiftlistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tshiftlistdlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Footer = nullptr; // the row count and the sums of 当班营利额 and 开单数

public Q_SLOTS:
    void ToolButton5Click(); // 查找

private:
    void updateFooter();
};
