#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Services;

// Batch entry of tables: a prefix and a range of numbers make one table each.
class Tbatchdlg : public QDialog {
    Q_OBJECT
public:
    // `added` runs after the batch is stored, before the success message (the table editor reloads).
    Tbatchdlg(Services &services, std::function<void()> added, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // prefix
    QLineEdit *Edit2 = nullptr; // seats
    QComboBox *DBLookupComboBox1 = nullptr; // area
    QLineEdit *Edit3 = nullptr; // first number
    QLineEdit *Edit4 = nullptr; // last number
    QCheckBox *CheckBox1 = nullptr; // 启用最低消费设置
    QLineEdit *Edit5 = nullptr; // rule name, filled by the rule picker
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label5 = nullptr; // id of the picked rule
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

    void BitBtn1Click();
    void SpeedButton1Click();

private:
    void CheckBox1Click();

    Services &m_services;
    std::function<void()> m_added;
};
