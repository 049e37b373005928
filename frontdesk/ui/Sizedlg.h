#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QLineEdit;
class QPushButton;

// The font size of receipts and tickets printed on system printers; it applies at once.
class Tsizedlg : public QDialog {
    Q_OBJECT
public:
    explicit Tsizedlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 退出

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

private:
    AppContext &m_context;
    Prompter &m_prompter;
};
