#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class AppContext;

// The logged-in operator changes the password. From then on the checks of this run (lock, unlock,
// a further change) use the new one.
class TMPasdlg : public QDialog {
    Q_OBJECT
public:
    explicit TMPasdlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 原 口 令
    QLineEdit *Edit2 = nullptr; // 新 口 令
    QLineEdit *Edit3 = nullptr; // 确认口令
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    AppContext &m_context;
};
