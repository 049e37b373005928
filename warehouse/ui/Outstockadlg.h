#pragma once

#include "StockMoveDialog.h"

// The issue dialog: a quantity of the ticked stock row leaves the stock for good.
class Toutstockadlg : public StockMoveDialog {
    Q_OBJECT
public:
    Toutstockadlg(Services &services, QWidget *parent = nullptr);

public Q_SLOTS:
    void ComboBox1Change(); // 部门过滤

protected:
    QStringList firstChoices() override; // the warehouses
    StockMoves::Result move(StockMoves &moves, const StockMoves::Request &request, const QDate &today) override;
    Prompter::Message doneMessage() const override { return StockMoves::issueDoneMessage(); }
    void listAfterMove() override; // every row, the filters not applied again
};
