#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;
class QRadioButton;
class AppContext;

// The empty lines fed after a ticket on the port, and whether dish lines are spaced apart.
class Tlinecontroldlg : public QDialog {
    Q_OBJECT
public:
    explicit Tlinecontroldlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 票尾打印空行数
    QRadioButton *RadioButton1 = nullptr; // 有间距
    QRadioButton *RadioButton2 = nullptr; // 无间距
    QPushButton *BitBtn1 = nullptr; // 保存设置
    QPushButton *BitBtn2 = nullptr; // 取消返回

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

private:
    AppContext &m_context;
    Prompter &m_prompter;
};
