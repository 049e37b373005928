#pragma once

#include "ListWindow.h"

class QLabel;

// The follow-up visits and calls, newest first.
class Tvisitdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tvisitdlg(AppContext &context, QWidget *parent = nullptr);

    // The grid's footer: "纪录总数: " and the rows shown.
    QLabel *Footer = nullptr;

    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton5Click(); // 查找

private:
    void updateFooter();
};
