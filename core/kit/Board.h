#pragma once

#include "Prompter.h"

#include <QString>

class QAction;
class QWidget;

// What the windows opened from the table board use of it. The main window implements it; a window
// of a lower library reaches the board through it, and a window's test can give a small fake.
class Board {
public:
    virtual ~Board() = default;

    // The window the board's dialogs are parented to; null when there is none.
    virtual QWidget *boardWindow() = 0;
    // The areas and tables drawn again from the stored rows.
    virtual void RebuildTableBoard() = 0;
    // Tells the other workstations that table states or bills changed.
    virtual void NotifyPeers() = 0;
    // A command that changed table states or a bill has committed: the other workstations are told before
    // `done` is shown, so that a box the cashier leaves open does not keep their boards behind.
    void announceChange(Prompter &prompter, const Prompter::Message &done)
    {
        NotifyPeers();
        prompter.ask(done);
    }
    // Shows a table's new state, as a command left it.
    virtual void showTableState(const QString &name, const QString &state, const QString &billNo) = 0;
    // The panel below the board follows the selected table, as a change of selection does.
    virtual void ListView1Change() = 0;
    // The selected table's bill in the panel below the board, as a click on the table shows it.
    virtual void ListView1Click() = 0;
    // The table the board's last action was for.
    virtual QString currentTableName() const = 0;
    // Selects the table of this name on the board; false when the board has none.
    virtual bool selectTable(const QString &name) = 0;
    // The board's action of this object name ("Action1" ...), if any.
    virtual QAction *boardAction(const QString &name) = 0;
    // The ordering window of a bill just opened on `tableName`, with the board showing it occupied.
    virtual void openOrderWindow(const QString &tableName, const QString &billNo, const QString &billToken,
                                 const QString &area)
        = 0;
    // The masks of the dish lists' money and quantities (MoneyMask, TAVRO.POINT_COUNT).
    virtual QString moneyFormat() const = 0;
    virtual QString quantityFormat() const = 0;
    virtual void setFormats(const QString &moneyFormat, const QString &quantityFormat) = 0;
    // The workstation's name as the board shows it.
    virtual QString workstationName() const = 0;
    // Runs the board's numbered action (1: F3 opens a bill ...).
    virtual void runBoardAction(int number) = 0;
    // Closes the board after a handover: the login window comes back for the next operator.
    virtual void closeForNextOperator() = 0;
};
