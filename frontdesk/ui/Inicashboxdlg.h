#pragma once

#include "Shifts.h"

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;

// Asks for the cash the drawer starts with after a settlement closed the last cash period. It can
// only be left by confirming an amount or by ending the program.
class Tinicashboxdlg : public QDialog {
    Q_OBJECT
public:
    Tinicashboxdlg(Shifts::Context &context, Money &startCash, Prompter &prompter, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 重置
    QPushButton *BitBtn3 = nullptr; // 退出

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    Shifts::Context &m_context;
    Money &m_startCash;
    Prompter &m_prompter;
    bool m_done = false;
};
