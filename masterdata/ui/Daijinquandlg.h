#pragma once

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;
struct Services;

// The big dish categories whose dishes vouchers may pay for, ticked in a list.
class Tdaijinquandlg : public QDialog {
    Q_OBJECT
public:
    explicit Tdaijinquandlg(Services &services, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QPushButton *BitBtn2 = nullptr; // 重置
    QPushButton *BitBtn4 = nullptr; // 保存
    QPushButton *BitBtn5 = nullptr; // 退出

    void BitBtn2Click();
    void BitBtn4Click();

private:
    Services &m_services;
};
