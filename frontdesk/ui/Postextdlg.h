#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QLineEdit;
class QPushButton;

// The title line and the two closing lines printed on every receipt.
class Tpostextdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tpostextdlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 第一行标题
    QLineEdit *Edit2 = nullptr; // 结束行标语1
    QLineEdit *Edit3 = nullptr; // 结束行标语2
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

private:
    AppContext &m_context;
    Prompter &m_prompter;
};
