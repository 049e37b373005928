#pragma once

#include "ListWindow.h"

class QLabel;

// The records of the top-ups, each with its member; deleting one leaves the balance as it is.
class Tsavinglistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tsavinglistdlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *AmountFooter = nullptr; // "总计充值金额: 0.00元"
    QLabel *BonusFooter = nullptr; // "总计奖励金额0.00元"

public Q_SLOTS:
    void ToolButton1Click(); // 查询

private:
    void updateFooters();
};
