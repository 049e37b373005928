#pragma once

#include "ListWindow.h"

#include <functional>

class QGroupBox;
class QLabel;

// Every reservation, by the day and time reserved for, with the customer of the clicked row beside
// them; cancels and deletes one reservation at a time.
class Trepinfordlg : public TListWindow {
    Q_OBJECT
public:
    // `rebuildBoard` shows the board's tables again after a change (empty in tests).
    Trepinfordlg(AppContext &context, std::function<void()> rebuildBoard, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // 客户信息
    QLabel *Label2 = nullptr; // 姓名
    QLabel *Label4 = nullptr; // 性别
    QLabel *Label6 = nullptr; // 类型
    QLabel *Label8 = nullptr; // 联系电话
    QLabel *Label10 = nullptr; // 电子邮箱
    QLabel *Label12 = nullptr; // 定用时间
    QLabel *Footer = nullptr; // "总计: n"

public Q_SLOTS:
    void ToolButton5Click(); // 撤消预定
    void ToolButton1Click(); // 删除
    void dxDBGrid1Click();

private:
    void changed();
    std::function<void()> m_rebuildBoard;
};
