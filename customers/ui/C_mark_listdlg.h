#pragma once

#include "ListWindow.h"

#include <memory>

class QGroupBox;
class QLabel;

// The redemptions, newest first, with the member of the clicked row beside them.
class Tc_mark_listdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tc_mark_listdlg(AppContext &context, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // 客户信息
    QLabel *Label2 = nullptr; // 姓名
    QLabel *Label4 = nullptr; // 性别
    QLabel *Label6 = nullptr; // 类型
    QLabel *Label8 = nullptr; // 联系电话
    QLabel *Label10 = nullptr; // 电子邮箱
    QLabel *Footer = nullptr; // count and sum of the rows shown

public Q_SLOTS:
    void ToolButton1Click(); // 删除
    void ToolButton2Click(); // 积分兑换
    void ToolButton5Click(); // 查找
    void dxDBGrid1Click();

private:
    Tc_mark_listdlg(AppContext &context, QWidget *parent, std::shared_ptr<bool> deleted);
    void updateFooter();
    std::shared_ptr<bool> m_deleted; // set by the delete command once the row went
};
