#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class AppContext;

// The screen lock: with the logged-in operator's password the work goes behind the wake-up window,
// shown modally over this window's parent (the main window).
class TPausedlg : public QDialog {
    Q_OBJECT
public:
    explicit TPausedlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 口令
    QPushButton *BitBtn1 = nullptr; // 挂起
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    AppContext &m_context;
};
