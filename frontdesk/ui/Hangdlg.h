#pragma once

#include "Credit.h"

#include <QDialog>

class AppContext;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordGrid;
class RecordListModel;
class Tpayfordlg;
class WindowKeys;

// What the checkout hands its credit window when it opens: the bill as the checkout shows it.
struct CreditDraft {
    QString billNo; // 消费单号
    QString amount; // 挂帐金额, the total to pay as shown
    QString memberNo; // the member entered at the checkout; only that customer may be charged then
};

// The credit window of the checkout: the customer the bill is charged to, picked from the customer
// list (the member of the checkout only, when one was entered), a new one added on the spot. It shows
// the checkout's draft; the checkout makes the request and takes the outcome.
class Thangdlg : public QDialog {
    Q_OBJECT
public:
    Thangdlg(AppContext &context, Tpayfordlg &checkout);
    ~Thangdlg() override;

    // The number of the customer charged.
    QString CustomerNo;

    void Action1Execute(); // F2 credit
    void Action2Execute(); // F3 add a customer
    void Action3Execute(); // F4 cancel

    QLineEdit *Edit2 = nullptr; // 消费单号
    QLineEdit *Edit4 = nullptr; // 挂帐金额
    QLineEdit *Edit3 = nullptr; // 挂帐日期
    QLineEdit *Edit1 = nullptr; // the filter
    RecordGrid *DBGrid1 = nullptr;
    QLabel *CustomerName = nullptr, *CustomerSex = nullptr, *CustomerPhone = nullptr, *CustomerType = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;

private:
    void FormCreate();
    void FormShow();
    void Edit1Change(const QString &text);
    // Reads the list with `query`; false (the list empty) when the statement failed.
    bool load(const Credit::Query &query);
    void showCurrent();
    QString current(const QString &field) const;

    AppContext &m_context;
    Tpayfordlg &m_checkout;
    const CreditDraft m_draft;
    RecordListModel *m_model = nullptr;
    WindowKeys *m_keys = nullptr;
    Credit::Query m_query; // the list's current statement
    bool m_filling = false;
};
