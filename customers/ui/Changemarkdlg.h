#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// A member redeems available points for a gift or a service.
class Tchangemarkdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tchangemarkdlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 卡号
    QToolButton *SpeedButton1 = nullptr; // 读卡
    QLabel *Label3 = nullptr; // 姓名
    QLabel *Label5 = nullptr; // 会员类型
    QLabel *Label7 = nullptr; // 联系电话
    QLabel *Label11 = nullptr; // 累计积分
    QLabel *Label13 = nullptr; // 已用积分
    QLabel *Label15 = nullptr; // 可用积分
    QLineEdit *Edit2 = nullptr; // 使用积分
    QPlainTextEdit *dxMemo1 = nullptr; // 兑换说明
    QPushButton *BitBtn1 = nullptr; // 预设说明
    QPushButton *BitBtn2 = nullptr; // 兑 换
    QPushButton *BitBtn3 = nullptr; // 退 出

    // The number of the member the labels show; empty before the first look-up.
    const QString &lookedUpNumber() const { return m_lookedUp; }

public Q_SLOTS:
    void FormShow();
    void SpeedButton1Click();
    void Edit1KeyPress(); // Enter: looks the member up
    void Edit2Change();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    // Shows the member with this number; false when there is none.
    bool showMember(const QString &number);
    void clearMember();

    AppContext &m_context;
    Prompter &m_prompter;
    QString m_lookedUp;
};
