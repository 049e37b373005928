#pragma once

#include "CheckoutBill.h"
#include "CheckoutModel.h"
#include "Credit.h"
#include "Payment.h"
#include "Receipt.h"

#include <QDialog>

#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class Board;
class WindowKeys;
struct CreditDraft;

// The checkout window of one occupied table: the bill's lines with their discount ticks, full price or
// a discount, a member, vouchers, a rounding-off, and the total to pay. Every figure comes from the
// totals model, fed with each input as it changes; the window only shows them. Paying closes the bill
// through Payment; the receipts print through Receipt.
class Tpayfordlg : public QDialog {
    Q_OBJECT
public:
    // Opens on the bill of `tableName` as it is now; `main` is the board it frees after paying.
    Tpayfordlg(AppContext &context, Board &main, const QString &tableName);
    ~Tpayfordlg() override;

    int GuestCount = 0;
    bool OnCredit = false;

    void Action1Execute(); // F3 full price
    void Action2Execute(); // F4 discount
    void Action3Execute(); // M pay
    void Action4Execute(); // H credit: opens the credit window
    void Action5Execute(); // P final receipt
    void Action7Execute(); // Q close
    void Action8Execute(); // F the rounding-off box
    void Action9Execute(); // N the member-number box
    void SpeedButton7Click(); // read the member card
    void SpeedButton8Click(); // S pre-bill receipt
    // Pay, credit and pre-bill buttons as `unpaid` says, the final receipt the other way.
    void SpeedButtonFlag(bool unpaid);

    // What the credit window shows: the bill, its total and the member as they are now.
    CreditDraft creditDraft() const;
    // What the credit window charges to `customerNo`: the bill and every figure as shown now.
    // Reads the shift settings; throws what they throw.
    Credit::Request creditRequest(const QString &customerNo) const;
    // After a credit: the board's table free, the paid state, the receipt's credit block, the peers told.
    void creditDone(const Credit::Outcome &outcome);

    const CheckoutModel &model() const { return m_model; }
    // The bill as it was charged, for the final receipt; none before paying.
    const std::optional<Receipt::Data> &chargedBill() const { return m_charged; }

    // Header "菜单基本信息".
    QGroupBox *GroupBox1 = nullptr;
    QLabel *BillNoLabel = nullptr, *TableLabel = nullptr, *OrderTimeLabel = nullptr, *TimeLabel = nullptr,
           *CashierLabel = nullptr, *WaiterLabel = nullptr;
    QLabel *Label41 = nullptr; // the table's area, hidden
    QLabel *Label45 = nullptr; // minimum consumption
    QLabel *Label49 = nullptr; // service charge

    QTreeWidget *ListView1 = nullptr;

    // Member panel "会员信息".
    QGroupBox *GroupBox2 = nullptr;
    QLineEdit *Edit7 = nullptr;
    QPushButton *SpeedButton7 = nullptr;
    QPushButton *SpeedButton6 = nullptr; // look-up button, hidden
    QLabel *MemberName = nullptr, *MemberType = nullptr, *MemberRate = nullptr, *MemberPoints = nullptr,
           *MemberBalance = nullptr, *ReferrerNo = nullptr, *ReferrerName = nullptr, *ReferrerType = nullptr;
    QSpinBox *dxCurrencyEdit1 = nullptr;

    // Amounts.
    QLineEdit *Edit2 = nullptr, *Edit8 = nullptr, *Edit3 = nullptr, *Edit10 = nullptr, *Edit9 = nullptr,
              *Edit4 = nullptr, *Edit6 = nullptr, *Edit1 = nullptr, *Edit5 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // vouchers
    QCheckBox *CheckBox2 = nullptr; // service charge

    // "是否打折" and "结帐方式".
    QGroupBox *GroupBox3 = nullptr;
    QRadioButton *RadioButton4 = nullptr, *RadioButton3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton5 = nullptr, *RadioButton6 = nullptr;

    QPushButton *SpeedButton8 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton1 = nullptr,
                *SpeedButton5 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildHeader();
    void buildLines();
    void buildMemberPanel();
    void buildBottom(QVBoxLayout *layout);
    void buildAmounts(QWidget *parent, class QGridLayout *grid);
    QVBoxLayout *buildChoices();
    QVBoxLayout *buildButtons();
    void wireSignals();
    void bindKeys();
    void fill();
    void FormShow();
    void Timer1Timer();
    // Puts every figure, text, tick and mode of the model into the controls.
    void showModel();
    void ListView1Changed(QTreeWidgetItem *item);
    void CheckBox1Click(bool used);
    void lookUpMember();
    // Paid or on credit: the figures as booked, and every box that changes an amount read-only.
    void showCharged();
    // What the cashier's full price does besides the model: the member number emptied, the rate box off.
    void fullPriceControls();
    Payment::Request request() const;
    Payment::Kind paymentKind() const;
    Receipt::Data receiptData() const;
    void printReceipt(Receipt::Kind kind, Receipt::Data bill);
    QWidget *widgetOf(Payment::Field field) const;

    AppContext &m_context;
    Board &m_main;
    CheckoutBill m_bill;
    CheckoutModel m_model;
    Payment::MemberPanel m_member;
    std::optional<Receipt::Data> m_charged;
    WindowKeys *m_keys = nullptr;
    QString m_shownTotal;
    // The member number is being typed: its letters are part of it, not commands on the bill.
    bool m_typingMember = false;
    // Cut in the destructor: the application's focus moves while the children are destroyed.
    QMetaObject::Connection m_focusWatch;
    bool m_showing = false;
};

// The checkout window while it is open; null otherwise.
extern Tpayfordlg *payfordlg;
