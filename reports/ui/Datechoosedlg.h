#pragma once

#include "DateRangeDialog.h"

class AppContext;

// 时间区间选择: asks for the period of a statistic, then opens the statistic on it.
class Tdatechoosedlg : public TDateRangeDialog {
    Q_OBJECT
public:
    static const QString ProfitMode; // 营利: the period goes to the profit statistics

    Tdatechoosedlg(AppContext &context, const QString &mode, QWidget *parent = nullptr);

    const QString Mode;
};

// The period chooser of the profit statistics, modal over `owner`.
void OpenProfitPeriod(AppContext &context, QWidget *owner);
