#pragma once

#include "StockMoveDialog.h"

// The transfer dialog: a quantity of the ticked stock row goes to another warehouse or to "前台".
class Tallotadlg : public StockMoveDialog {
    Q_OBJECT
public:
    Tallotadlg(Services &services, QWidget *parent = nullptr);

protected:
    QStringList firstChoices() override; // "前台", then the warehouses
    StockMoves::Result move(StockMoves &moves, const StockMoves::Request &request, const QDate &today) override;
    Prompter::Message doneMessage() const override { return StockMoves::transferDoneMessage(); }
    void listAfterMove() override; // the type filter still applied when it is filled
};
