#pragma once

#include "BillReview.h"

#include <QDialog>

class AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QWidget;
class Ttmtotaldlg;

// The bill review's finder: twelve conditions joined with "and"; the bills found and their totals go
// to the review that opened it.
class Tmfinddlg : public QDialog {
    Q_OBJECT
public:
    Tmfinddlg(AppContext &context, Ttmtotaldlg &review, QWidget *parent = nullptr);

    QString MoneyFormat;
    QLineEdit *Edit1 = nullptr; // 单号
    QLineEdit *Edit2 = nullptr; // 客户编号
    QComboBox *ComboBox1 = nullptr; // 收银员
    QLineEdit *Edit3 = nullptr; // 台位名称
    QLineEdit *Edit4 = nullptr, *Edit5 = nullptr; // 应付金额
    QLineEdit *Edit6 = nullptr, *Edit7 = nullptr; // 折后金额
    QLineEdit *Edit8 = nullptr, *Edit11 = nullptr; // 实付金额
    QDateEdit *dxDateEdit1 = nullptr, *dxDateEdit2 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 营业时间
    QTimeEdit *dxTimeEdit1 = nullptr, *dxTimeEdit2 = nullptr;
    QComboBox *ComboBox2 = nullptr; // 付款方式
    QComboBox *ComboBox3 = nullptr; // 台位区域
    QComboBox *ComboBox4 = nullptr; // 服务员
    QPushButton *BitBtn1 = nullptr; // 查找
    QPushButton *BitBtn3 = nullptr; // 清空
    QPushButton *BitBtn2 = nullptr; // 退出

    BillReview::Criteria criteria() const;
    void find();
    void clearFields();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *widgetOf(BillReview::Field field) const;
    void fillLists();

    AppContext &m_context;
    Ttmtotaldlg &m_review;
};
