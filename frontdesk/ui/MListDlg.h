#pragma once

#include "OrderStore.h"

#include <QDialog>

class DishMenuPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class AppContext;
class Board;
class WindowKeys;

// The ordering window of a bill just opened: guests, waiter and the dishes of the first order. The
// order command writes the bill; closing without it gives the table back and deletes the empty bill.
class TMListDlg : public QDialog {
    Q_OBJECT
public:
    // `main` is the board to tell of the order, and to rebuild and tell when the table is given back.
    TMListDlg(AppContext &context, Board *main, QWidget *parent = nullptr);
    ~TMListDlg() override;

    double Quantity = 1.0;
    bool Ordered = false;
    // The mark of the bill this window opened: the number alone may come back for the next guests.
    QString BillToken;
    bool Printed = false;

    void Action1Execute(); // F8 add
    void Action2Execute(); // F9 remove
    void Action3Execute(); // F10 order
    void Action4Execute(); // F11 print the order ticket
    void Action5Execute(); // Esc close
    void ButtonFlag(bool flag);
    // The board is going away: closing gives the table back without rebuilding it.
    void detachBoard() { m_main = nullptr; }
    const OrderStore::OrderList &orderList() const { return m_list; }

    QLineEdit *Edit10 = nullptr; // guests
    QComboBox *ComboBox2 = nullptr; // waiter
    QLineEdit *Edit3 = nullptr; // bill number
    QLineEdit *Edit5 = nullptr; // time of day
    QLineEdit *Edit4 = nullptr; // table
    QLineEdit *Edit7 = nullptr; // today
    QLineEdit *Edit8 = nullptr; // total
    QLabel *Label36 = nullptr; // the table's area, hidden
    QTreeWidget *ListView1 = nullptr;
    DishMenuPanel *Menu = nullptr;
    QPushButton *BitBtn1 = nullptr; // 开  单【F10】
    QPushButton *BitBtn2 = nullptr; // 添加【F8】
    QPushButton *BitBtn3 = nullptr; // 删除【F9】
    QPushButton *BitBtn4 = nullptr; // 取  消【Esc】
    QPushButton *BitBtn5 = nullptr; // 打  票【F11】
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void FormShow();
    void refreshList(int current = -1);
    void withQuantity(double quantity, void (TMListDlg::*command)());
    void askQuantity(const QString &mode);
    void openAddMenu(const QPoint &at);
    void openRemoveMenu(const QPoint &at);
    void tick();

    AppContext &m_context;
    Board *m_main;
    OrderStore::OrderList m_list;
    WindowKeys *m_keys = nullptr;
    bool m_gaveBack = false;
};

// The ordering window while one is open; the quantity dialog reaches it through this.
extern TMListDlg *MListDlg;
