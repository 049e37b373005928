#pragma once

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct Services;

// The shop's name and contact data, kept in the section INFO of the settings file.
class Tinfordlg : public QDialog {
    Q_OBJECT
public:
    explicit Tinfordlg(Services &services, QWidget *parent = nullptr);

    // The main window's title after the shop name changed: the name as typed, "------", the operator.
    static QString mainWindowTitle(const QString &shopName, const QString &operatorName);

    QLineEdit *Edit1 = nullptr; // 店铺名称
    QLineEdit *Edit2 = nullptr; // 法人代表
    QLineEdit *Edit4 = nullptr; // 联系电话
    QDateEdit *DateTimePicker1 = nullptr; // 建立时间
    QLineEdit *Edit5 = nullptr; // 联系邮箱
    QLineEdit *Edit6 = nullptr; // 联系地址
    QPlainTextEdit *Memo1 = nullptr; // 简介
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 退出

Q_SIGNALS:
    // After "确定": the shop name as typed (untrimmed), for the main window's title and heading.
    void shopNameSaved(const QString &shopName);

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Services &m_services;
};
