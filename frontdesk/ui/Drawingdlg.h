#pragma once

#include "Expenses.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Books an expense, paid by the finance office or out of the cash drawer.
class Tdrawingdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tdrawingdlg(AppContext &context, QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr; // 财务提款
    QRadioButton *RadioButton2 = nullptr; // 钱箱提款
    QLineEdit *Edit1 = nullptr; // 入账编号
    QComboBox *ComboBox1 = nullptr; // 当班收银员
    QLineEdit *Edit2 = nullptr; // 支出金额
    QComboBox *ComboBox2 = nullptr; // 支出说明
    QDateEdit *DateTimePicker1 = nullptr; // 支出日期
    QLineEdit *Edit3 = nullptr; // 提款人
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

    void BitBtn1Click();
    void BitBtn2Click();
    void ComboBox2Change();

    // The phrase list followed by "编辑".
    void fillDescriptions(const QStringList &phrases);

private:
    QWidget *fieldWidget(Expenses::Field field) const;

    AppContext &m_context;
    QString m_workstation;
};
