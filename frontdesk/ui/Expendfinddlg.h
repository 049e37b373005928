#pragma once

#include "FinderWindow.h"

class QRadioButton;
class TListWindow;

// The search of the expense list: its conditions replace the rows of that list (any list of 支出入帐).
class Texpendfinddlg : public TFinderWindow {
    Q_OBJECT
public:
    // `phrases`: the descriptions the expense entry offers, for "支出说明".
    Texpendfinddlg(TListWindow &list, const QStringList &phrases);

    SearchFilter filter() const override;

    QRadioButton *RadioButton1 = nullptr; // 全部
    QRadioButton *RadioButton2 = nullptr; // 财务提款
    QRadioButton *RadioButton3 = nullptr; // 钱箱提款

public Q_SLOTS:
    void clearFields() override;
};
