/*
 * Stands in for the board in window tests. Each action a window asks of it is appended to `calls`
 * as one line of text: the command name, then its arguments separated by blanks. Queries answer
 * from public fields the test fills in, and boardWindow and boardAction return null, so no widget
 * or action exists.
 */
#pragma once

#include "Board.h"

#include <QStringList>

// A board for the tests of the windows opened from it: it notes what they asked of it, in order.
class FakeBoard : public Board {
public:
    // Entries keep call order, so comparing the whole list checks both which calls were made and
    // their sequence.
    QStringList calls;
    QString currentTable;
    QStringList tables; // what selectTable finds
    QString money = QStringLiteral("0.00");
    QString quantity = QStringLiteral("0");
    QString workstation;

    QWidget *boardWindow() override { return nullptr; }
    void RebuildTableBoard() override { calls << QStringLiteral("RebuildTableBoard"); }
    void NotifyPeers() override { calls << QStringLiteral("NotifyPeers"); }
    void showTableState(const QString &name, const QString &state, const QString &billNo) override
    {
        calls << QStringList{QStringLiteral("showTableState"), name, state, billNo}.join(u' ');
    }
    void ListView1Change() override { calls << QStringLiteral("ListView1Change"); }
    void ListView1Click() override { calls << QStringLiteral("ListView1Click"); }
    QString currentTableName() const override { return currentTable; }
    bool selectTable(const QString &name) override
    {
        calls << QStringLiteral("selectTable ") + name;
        return tables.contains(name);
    }
    QAction *boardAction(const QString &) override { return nullptr; }
    void openOrderWindow(const QString &tableName, const QString &billNo, const QString &billToken,
                         const QString &area) override
    {
        // Only a " (token)" suffix shows that a bill token was passed, never its value. For
        // example, table A1, bill 5, area Hall and a token give "openOrderWindow A1 5 Hall
        // (token)".
        calls << QStringList{QStringLiteral("openOrderWindow"), tableName, billNo, area}.join(u' ')
                + (billToken.isEmpty() ? QString() : QStringLiteral(" (token)"));
    }
    QString moneyFormat() const override { return money; }
    QString quantityFormat() const override { return quantity; }
    // Overwrites the fields that moneyFormat and quantityFormat return, so a test can read back
    // what a window stored.
    void setFormats(const QString &moneyFormat, const QString &quantityFormat) override
    {
        money = moneyFormat;
        quantity = quantityFormat;
    }
    QString workstationName() const override { return workstation; }
    void runBoardAction(int number) override { calls << QStringLiteral("runBoardAction ") + QString::number(number); }
    void closeForNextOperator() override { calls << QStringLiteral("closeForNextOperator"); }
};
