#pragma once

#include "ListWindow.h"

#include <QTime>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

// The bills on credit still owed, searched and settled one at a time.
class Tcheckdlg : public TListWindow {
    Q_OBJECT
public:
    explicit Tcheckdlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // "当前时间："
    QLineEdit *Edit2 = nullptr; // "挂帐总金额："
    QTimer *Timer1 = nullptr;
    QGroupBox *GroupBox1 = nullptr; // "挂帐信息", the current row
    QPushButton *SpeedButton1 = nullptr; // "结算"

public Q_SLOTS:
    void SpeedButton1Click(); // 结算 (also a double click on the grid)
    void ToolButton5Click(); // 查找
    void ToolButton6Click(); // 全部
    void Timer1Timer(); // the clock, every second

private:
    void showCurrent();
    void updateTotal();
    std::vector<std::pair<QString, QLineEdit *>> m_details; // field, box
    QTime m_shown; // the time the clock shows; invalid before its first tick
};
