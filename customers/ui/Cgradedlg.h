#pragma once

#include "EditorWindow.h"

class QCheckBox;
class QLineEdit;

// The customer type editor: name, discount rate and the points range of each membership grade.
class Tcgradedlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit Tcgradedlg(Services &services, QWidget *parent = nullptr);

    QLineEdit *DBEdit1 = nullptr; // 类型
    QLineEdit *DBEdit2 = nullptr; // 折率
    QCheckBox *CheckBox1 = nullptr;
    QLineEdit *DBEdit3 = nullptr; // 积分下限
    QLineEdit *DBEdit4 = nullptr; // 积分上限

private:
    void CheckBox1Click();
};
