/*
 * Transfer variant of the stock move dialog: the constructor gives the base its names and
 * captions, and the overrides supply the destinations, run StockMoves::transfer and refresh the
 * list.
 */
#include "Allotadlg.h"

#include "Services.h"
#include "StockLedger.h"
#include "WarehouseLists.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

Tallotadlg::Tallotadlg(Services &services, QWidget *parent)
    : StockMoveDialog(services,
                      {u"allotadlg"_s, u"存货调拨"_s, u"调往部门"_s, u"调拨数量"_s, u"确定调拨"_s, u"diaobo"_s}, parent)
{
}

QStringList Tallotadlg::firstChoices()
{
    QStringList names{StockLedger::FrontDesk};
    for (const WarehouseLists::Item &i :
         WarehouseLists(services().ADOConnection1).items(WarehouseLists::List::Warehouses))
        names << i.name;
    return names;
}

StockMoves::Result Tallotadlg::move(StockMoves &moves, const StockMoves::Request &request, const QDate &today)
{
    return moves.transfer(request, today);
}

void Tallotadlg::listAfterMove()
{
    // A blank or whitespace-only type filter relists all stock; otherwise the filter is applied
    // again.
    if (ComboBox2->currentText().trimmed().isEmpty())
        listAll();
    else
        ComboBox2Change();
}
