#pragma once

#include "PurchaseStore.h"

#include <QDialog>
#include <QSqlRecord>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Services;

// The purchase editor: a new purchase (its row and the stock it brings in, stored together), or the
// payment of what a stored purchase still owes (mode "edit"). Modal, freed by its opener.
class Tinstockadlg : public QDialog {
    Q_OBJECT
public:
    Tinstockadlg(Services &services, QWidget *parent);

    QString Mode; // "edit" while a balance is paid, empty for new purchases
    qint64 SupplierId = 0; // the supplier picked for the current purchase

    // Runs after every stored change, so that the list reloads.
    void setOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }
    // Pays off the balance of the stored purchase: mode "edit", its figures shown and locked.
    void load(const QSqlRecord &stored);

    // True: "下一条" enabled and "保存" disabled (a purchase was saved); false the reverse.
    void SetSaved(bool saved);
    // Every field empty, "已付金额" "0", no supplier.
    void ClearFields();

    QGroupBox *GroupBox1 = nullptr; // 基本信息
    QLineEdit *Edit1 = nullptr; // 物品名称
    QToolButton *SpeedButton1 = nullptr; // the goods picker
    QComboBox *ComboBox1 = nullptr; // 物品类型
    QComboBox *ComboBox2 = nullptr; // 存储库房
    QComboBox *ComboBox3 = nullptr; // 入库单位
    QComboBox *ComboBox4 = nullptr; // 经 手 人
    QLineEdit *Edit3 = nullptr; // 入库数量
    QLineEdit *Edit4 = nullptr; // 物品单价
    QLineEdit *Edit5 = nullptr; // 总 金 额
    QLineEdit *Edit6 = nullptr; // 供 货 商
    QToolButton *SpeedButton2 = nullptr; // the supplier picker
    QLineEdit *Edit7 = nullptr; // 已付金额
    QLineEdit *Edit8 = nullptr; // 赊欠金额
    QLineEdit *Edit9 = nullptr; // 当前支付
    QDateEdit *dxDateEdit1 = nullptr; // 入库日期
    QPushButton *BitBtn1 = nullptr; // 下一条
    QPushButton *BitBtn2 = nullptr; // 保存
    QPushButton *BitBtn3 = nullptr; // 退出 / 取消

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Edit3Change();
    void Edit5Change();
    void Edit9Change();

private:
    PurchaseStore::Draft draft() const;
    QWidget *widgetOf(PurchaseStore::Field field) const;
    // The payment set back to what is owed.
    void paymentBack(bool select);
    void savePayment(const PurchaseStore::Draft &d);
    void saveNew(const PurchaseStore::Draft &d);
    void showOwed(const QSqlRecord &stored);

    Services &m_services;
    qint64 m_purchaseId = 0; // the purchase paid off
    std::function<void()> m_onSaved;
};
