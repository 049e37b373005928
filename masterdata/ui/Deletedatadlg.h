#pragma once

#include "DataPurge.h"

#include <QDialog>

#include <utility>
#include <vector>

class AppContext;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// "数据清理": the period and the items to purge, opened from the maintenance menu.
class Tdeletedatadlg : public QDialog {
    Q_OBJECT
public:
    explicit Tdeletedatadlg(AppContext &context, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // 选择所要清理数据的时期区间
    QDateEdit *dxDateEdit1 = nullptr;
    QDateEdit *dxDateEdit2 = nullptr;
    QGroupBox *GroupBox1 = nullptr; // 清理项目
    QCheckBox *CheckBox1 = nullptr; // 开单数据
    QCheckBox *CheckBox2 = nullptr; // 交班记录
    QCheckBox *CheckBox3 = nullptr; // 预定记录
    QCheckBox *CheckBox4 = nullptr; // 入库记录
    QCheckBox *CheckBox6 = nullptr; // 结款记录
    QCheckBox *CheckBox7 = nullptr; // 前台销售
    QCheckBox *CheckBox8 = nullptr; // 调拨记录
    QCheckBox *CheckBox9 = nullptr; // 支出记录
    QCheckBox *CheckBox10 = nullptr; // 挂帐记录
    QCheckBox *CheckBox11 = nullptr; // 考勤记录
    QPushButton *BitBtn1 = nullptr; // 清理
    QPushButton *BitBtn2 = nullptr; // 退出

    // The period and the ticked items as the window holds them.
    DataPurge::Request request() const;

public Q_SLOTS:
    void BitBtn1Click();

private:
    AppContext &m_context;
    std::vector<std::pair<QCheckBox *, DataPurge::Item>> m_items;
};
