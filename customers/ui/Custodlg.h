#pragma once

#include "CustomerStore.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QComboBox;
class QToolButton;
class Tcumgradefdlg;

// The customer editor of the customer list, in the mode the list opened it with (its EditMode). It
// is not modal and frees itself when it closes.
class Tcustodlg : public QDialog {
    Q_OBJECT
public:
    explicit Tcustodlg(Tcumgradefdlg &list);
    ~Tcustodlg() override;

    bool isModifying() const { return m_modify; }
    // Add mode: an empty row with the next number, the name focused and selected.
    void startNew();
    // Modify mode: the stored row of the customer with this number.
    void load(const QString &number);
    void focusNumber();
    // "保存" enabled with true, "下一条" with false.
    void ButtonFlag(bool flag);

    // The referrer of the stored row, taken when modifying begins; empty when adding.
    CustomerStore::Referrer OldReferrer;

    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Edit1 = nullptr; // 顾客编号
    QLineEdit *DBEdit1 = nullptr; // 顾客名
    QLineEdit *DBEdit3 = nullptr; // 联系电话
    QLineEdit *DBEdit4 = nullptr; // 电子邮箱
    QComboBox *DBLookupComboBox1 = nullptr; // 类型
    QDateEdit *dxDBDateEdit1 = nullptr; // 生日
    QLineEdit *DBEdit5 = nullptr; // 邮编
    QLineEdit *DBEdit6 = nullptr; // 通信地址
    QLineEdit *DBEdit7 = nullptr; // 工作单位
    QLineEdit *DBEdit8 = nullptr; // 兴趣
    QLineEdit *DBEdit9 = nullptr; // 爱好
    QLineEdit *DBEdit13 = nullptr; // 身份证号
    QPlainTextEdit *DBMemo1 = nullptr; // 备注
    QRadioButton *RadioButton1 = nullptr; // 男
    QRadioButton *RadioButton2 = nullptr; // 女
    QPushButton *Button1 = nullptr; // 写卡[F9]
    QGroupBox *GroupBox2 = nullptr;
    QLineEdit *DBEdit10 = nullptr; // 推荐人编号
    QLineEdit *DBEdit2 = nullptr; // 推荐人姓名
    QLineEdit *DBEdit12 = nullptr; // 推荐人性别
    QLineEdit *DBEdit11 = nullptr; // 推荐人类型
    QToolButton *SpeedButton1 = nullptr; // 读卡
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn3 = nullptr; // 下一条
    QPushButton *BitBtn2 = nullptr; // 退出 / 取消

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn3Click();
    void Button1Click();
    void SpeedButton1Click();

private:
    CustomerStore store();
    CustomerStore::Customer draft() const;
    void showCustomer(const CustomerStore::Customer &c);
    void showReferrer(const CustomerStore::Referrer &r);
    void fillTypes();
    QWidget *widgetOf(CustomerStore::Field field) const;
    void save();

    Tcumgradefdlg &m_list;
    bool m_modify = false;
    QString m_number; // the key of the row being modified
    QString m_storedNumber; // the number of the row stored by this editor, for the card
};
