#pragma once

#include <QDialog>
#include <QList>

class AppContext;
class Prompter;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The reminders of the front desk, one tab each: reservation due, low stock, members' birthdays and
// customer upgrades. "确定" saves the tab that is showing and leaves the window open.
class Tawakedlg : public QDialog {
    Q_OBJECT
public:
    explicit Tawakedlg(AppContext &context, QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // reservation due reminder on
    QGroupBox *GroupBox1 = nullptr; // 提示时间设置
    QList<QRadioButton *> graceChoices; // RadioButton1 .. RadioButton6, by stored index
    QCheckBox *CheckBox2 = nullptr; // low-stock alarm on
    QLineEdit *Edit2 = nullptr; // low-stock threshold
    QCheckBox *CheckBox3 = nullptr; // birthday reminder on
    QLineEdit *Edit1 = nullptr; // days ahead of the birthday
    QCheckBox *CheckBox4 = nullptr; // customer-upgrade reminder on
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 退出

public Q_SLOTS:
    void FormShow();
    void CheckBox1Click();
    void BitBtn1Click();

private:
    void enableGrace(bool on);
    int graceIndex() const;

    AppContext &m_context;
    Prompter &m_prompter;
};
