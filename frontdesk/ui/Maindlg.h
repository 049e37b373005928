#pragma once

#include "BillStore.h"
#include "Board.h"
#include "MenuRegistry.h"
#include "TableBoard.h"
#include "TableBoardView.h"
#include "Texitdlg.h"

#include <QMainWindow>
#include <QSqlRecord>

#include <functional>
#include <memory>
#include <vector>

class PeerLink;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QGroupBox;
class QWidget;
class AppContext;
class TLogin;

// The main window: the table board (TableBoardView) beside the panel of the board's actions, the
// menus and toolbar built from every subsystem's entries, the clock and the first-activation
// reminders. The operator's rights switch off what they deny.
class TMaindlg : public QMainWindow, public TableBoardWidgets, public Board, private MenuHost {
    Q_OBJECT
public:
    explicit TMaindlg(AppContext &context, QWidget *parent = nullptr);
    ~TMaindlg() override;

    // The rest of the login after a correct password: main window with the rights, workstation
    // identity, shift steps, then the main window until it closes. False when the program should end;
    // true when the login window is back for the next operator (after a handover).
    static bool runFromLogin(TLogin &login);

    // Fields other windows use.
    QString Role; // TAVRO.PORT as read when the window showed
    QString MoneyFormat; // the money mask, from the context when the window shows
    QString QuantityFormat; // TAVRO.POINT_COUNT
    QString CurrentBillNo;
    QString CurrentTableName;
    QString CancelAuthorized;
    QString CheckoutAuthorized;
    bool MayClose = false;
    bool FirstActivation = true;
    bool LargeIcons = true;

    void RebuildTableBoard() override;
    void ListView1Change() override;
    // Shows the selected table's bill in the panel below the board, as a click on the table does.
    void ListView1Click() override;
    QString OccupiedTime(const QString &billNo) const;
    // Tells the other workstations that table states or bills changed; only a server and its clients have any.
    void NotifyPeers() override;
    // F3: opens a bill on the selected free table and its ordering window.
    void Action1Execute();
    // F4: the add/return window of the selected table's bill.
    void Action2Execute();
    // F5: the checkout window of the selected table's bill.
    void Action3Execute();
    // F8: reserves the selected free table.
    void Action4Execute();
    // F9: seats a reservation on a new bill.
    void Action5Execute();
    // The ordering window of a bill just opened on `tableName`, with the board showing it occupied.
    void openOrderWindow(const QString &tableName, const BillStore::BillRef &bill, const QString &area);
    // The clock's due test: marks the reservations that became due and opens or refills the reminder.
    void checkDueReservations();
    // F6: the change window of the selected table's bill or reservation.
    void Action6Execute();
    // F7: the merge window; no table needs to be selected.
    void Action13Execute();
    // F11: cancels the bill of the selected table.
    void Action7Execute();
    // F10: cancels the reservation of the selected table.
    void Action8Execute();
    // The operator's rights, applied once when the window is created.
    void applyRights(const QSqlRecord &operatorRow);
    // Shows a table's new state on the board, as a command left it.
    void showTableState(const QString &name, const QString &state, const QString &billNo) override;
    // The table selected on the board, if any.
    QString selectedTableName() const;
    // Whether the board's actions are open to this operator.
    bool operationsAllowed() const;
    // Whether the numbered board action has its window yet.
    static bool hasBoardAction(int number);

    // The rest of the board as the windows opened from it see it.
    QWidget *boardWindow() override { return this; }
    QString currentTableName() const override { return CurrentTableName; }
    bool selectTable(const QString &name) override;
    QAction *boardAction(const QString &name) override;
    void openOrderWindow(const QString &tableName, const QString &billNo, const QString &billToken,
                         const QString &area) override;
    QString moneyFormat() const override { return MoneyFormat; }
    QString quantityFormat() const override { return QuantityFormat; }
    void setFormats(const QString &moneyFormat, const QString &quantityFormat) override;
    QString workstationName() const override;
    void runBoardAction(int number) override;
    void closeForNextOperator() override;

    // Reminder windows opened at the first activation (or, when none comes as the window shows, right
    // after the show), installed by the windows that own them.
    std::function<void()> openBirthdayReminder;
    std::function<void()> openLowStockReminder;
    std::function<void(bool reportNone)> checkCustomerUpgrades;
    // The exit dialog's backup and restart (tests put their own in place); its quit is this window's
    // own close.
    Texitdlg::Effects exitEffects = Texitdlg::programEffects();

    // Components other windows and tests rely on, besides the board's (TableBoardWidgets).
    QWidget *Panel1 = nullptr;
    QGroupBox *GroupBox1 = nullptr; // the board view
    QLabel *Label8 = nullptr;
    QLabel *DateLabel = nullptr;
    QLabel *TimeLabel = nullptr;
    QLabel *StatusOperator = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QPushButton *SpeedButton[13] = {}; // the action panel's buttons by their number (1..8, 12)

Q_SIGNALS:
    // The window has closed (after a handover, or to end the program).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the menu entries' windows get.
    AppContext &context() override;
    QWidget &hostWindow() override;
    void rebuildBoard() override;
    void shopNameChanged(const QString &name) override;
    void endProgram() override;
    Board *board() override { return this; }

    // The menu bar and toolbar from every subsystem's entries.
    void buildMenus();
    void buildBoard();
    void FormShow();
    void FormActivate();
    void tick();
    void runAction(int number);
    // The selected table's row with the action's state check passed; nullopt after a refusal, or when
    // the table-name dialog was opened because no table is selected.
    std::optional<TableBoard::Table> tableFor(int dialogMode, BillStore::Action action);

    AppContext &m_context;
    TableBoardView *m_board = nullptr;
    // The entries a right switches off.
    std::vector<GatedAction> m_gated;
    std::unique_ptr<PeerLink> m_peers;
    QTimer *m_clock = nullptr;
    bool m_endProgram = false;
    bool m_checkingDue = false;
    QString m_shopName;
};

// The main window while it exists; null otherwise.
extern TMaindlg *Maindlg;
