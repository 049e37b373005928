#pragma once

#include "Members.h"

#include <QDialog>

#include <optional>

class AppContext;
class Prompter;
class QComboBox;
class QLineEdit;
class QPushButton;

// Topping up a member's card: the member is looked up by the number typed or read from the card,
// then the amount paid in, bonus money and bonus points are added in one go.
class Tsavingmoneydlg : public QDialog {
    Q_OBJECT
public:
    explicit Tsavingmoneydlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 会员编号
    QLineEdit *Edit2 = nullptr; // 会员姓名
    QLineEdit *Edit3 = nullptr; // 会员类型
    QLineEdit *Edit4 = nullptr; // 享受折率
    QLineEdit *Edit5 = nullptr; // 会员积分
    QLineEdit *Edit6 = nullptr; // 卡内余额
    QComboBox *ComboBox1 = nullptr; // 充值金额
    QComboBox *ComboBox2 = nullptr; // 奖励金额
    QComboBox *ComboBox3 = nullptr; // 奖励积分
    QPushButton *BitBtn3 = nullptr; // 读卡
    QPushButton *BitBtn1 = nullptr; // 充值
    QPushButton *BitBtn2 = nullptr; // 退出

    // The member the boxes show; nothing before a look-up or after a failed one.
    const std::optional<Members::Member> &lookedUp() const { return m_member; }

public Q_SLOTS:
    void Edit1Enter(); // Enter in the number box
    void BitBtn3Click();
    void BitBtn1Click();

private:
    void lookUp();
    void showMember();
    void clearEntries();
    QWidget *widgetOf(int field) const;

    AppContext &m_context;
    Prompter &m_prompter;
    std::optional<Members::Member> m_member;
};
