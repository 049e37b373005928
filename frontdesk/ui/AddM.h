#pragma once

#include "OrderStore.h"

#include <QDialog>

class DishMenuPanel;
class Prompter;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class AppContext;
class Board;
class WindowKeys;
class Database;

// The add/return window of an open bill: every addition and return is written at once, recorded
// for the kitchen ticket of the changes, and a return needs the right or a supervisor and a reason.
// The other workstations hear of every change written.
class TAddM : public QDialog {
    Q_OBJECT
public:
    // The list shows money as `board` does (MoneyMask).
    TAddM(AppContext &context, Board &board, const QString &billNo, QWidget *parent = nullptr);
    ~TAddM() override;

    double Quantity = 1.0;
    QString ReturnAuthoriser;
    QString ReturnReason;
    bool ReasonChosen = false;

    void Action8Execute(); // F8 add
    void Action9Execute(); // F9 return
    void Action10Execute(); // F10 print the ticket of the changes

    QLabel *Label8 = nullptr; // bill
    QLabel *Label10 = nullptr; // table
    QLabel *Label6 = nullptr; // order time
    QLabel *Label21 = nullptr; // waiter
    QLabel *Label13 = nullptr; // guests, hidden
    QLineEdit *Edit8 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    DishMenuPanel *Menu = nullptr;
    QPushButton *BitBtn2 = nullptr; // 加菜【F8】
    QPushButton *BitBtn1 = nullptr; // 退菜【F9】
    QPushButton *BitBtn3 = nullptr; // 打 票【F10】
    QPushButton *BitBtn4 = nullptr; // 退 出【Esc】
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void fillLines();
    void setItem(QTreeWidgetItem *item, const OrderStore::BillLine &line);
    void resum();
    void withQuantity(double quantity, void (TAddM::*command)());
    void askQuantity(const QString &mode);
    bool chooseReason();

    AppContext &m_context;
    Board &m_board;
    QString m_billNo;
    OrderStore::BillRef m_bill; // the bill as it was when the window opened
    QString m_moneyFormat;
    WindowKeys *m_keys = nullptr;
    bool m_cleared = false;
};

// The add/return window while one is open.
extern TAddM *AddM;

// The reason window: the preset reasons, edited in place, and the one chosen for a return.
class Ttsdlg : public QDialog {
    Q_OBJECT
public:
    Ttsdlg(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    bool ReasonChosen = false;
    QString ReturnReason;

    QTableWidget *DBGridEh1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 选择
    QPushButton *BitBtn2 = nullptr; // 取消

    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void addRow();
    void deleteRow();
    // Stores the row's text: a new row is inserted, a changed one updated. False when refused.
    bool post(int row);

    Database &m_db;
    Prompter &m_prompter;
    bool m_loading = false;
};
