#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
struct Services;

// The one-shot authorisation: an operator holding the right of `Mode` ("maindlg" 退单,
// "jiezhang" 结帐, "addm" 退菜) types name and password; the name then goes into the opener's
// field, which the opener's next run of the action consumes.
class Ttuidanpasdlg : public QDialog {
    Q_OBJECT
public:
    // `authorizedName` is the opener's field; it is written only when the authorisation passes.
    Ttuidanpasdlg(Services &services, const QString &mode, QString &authorizedName, QWidget *parent = nullptr);

    // Set by the opener before showing.
    QString Mode;

    QComboBox *ComboBox1 = nullptr; // 用 户 名
    QLineEdit *Edit1 = nullptr; // 输入密码
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    Services &m_services;
    QString &m_authorizedName;
};
