#pragma once

#include "ListWindow.h"

class QLabel;

// The supplier list, in the order the suppliers were entered.
class Tsupplyerlistdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tsupplyerlistdlg(AppContext &context, QWidget *parent = nullptr);

    // Under the grid: "总记: " and the rows shown, "条".
    QLabel *Footer = nullptr;

public Q_SLOTS:
    void ToolButton13Click(); //  添加
    void ToolButton14Click(); //  修改
    void ToolButton2Click(); //  查询

private:
    void updateFooter();
    void runEditor(class Tsupplyerlistadlg &editor);
};
