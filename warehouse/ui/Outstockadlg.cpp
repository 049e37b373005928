/*
 * Issue variant of StockMoveDialog. The Texts give its object name, captions and search mode
 * "chuhuo". The first combo lists warehouses and filters the stock rows by 存货库房. The move is
 * StockMoves::issue, and after a successful issue every stock row is listed again.
 */
#include "Outstockadlg.h"

#include "Services.h"
#include "WarehouseLists.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

Toutstockadlg::Toutstockadlg(Services &services, QWidget *parent)
    : StockMoveDialog(services,
                      {u"outstockadlg"_s, u"出货"_s, u"部门过滤"_s, u"出货数量"_s, u"确定出货"_s, u"chuhuo"_s}, parent)
{
    // onUserChange reacts only to the user picking or typing, not to the combo being filled.
    onUserChange(ComboBox1, [this] { ComboBox1Change(); });
}

QStringList Toutstockadlg::firstChoices()
{
    QStringList names;
    for (const WarehouseLists::Item &i :
         WarehouseLists(services().ADOConnection1).items(WarehouseLists::List::Warehouses))
        names << i.name;
    return names;
}

void Toutstockadlg::ComboBox1Change()
{
    listWhere(u"存货库房"_s, ComboBox1->currentText());
}

StockMoves::Result Toutstockadlg::move(StockMoves &moves, const StockMoves::Request &request, const QDate &today)
{
    return moves.issue(request, today);
}

void Toutstockadlg::listAfterMove()
{
    listAll();
}
