#include "WarehouseMenus.h"

#include "AppContext.h"
#include "Deportdlg.h"
#include "MenuRegistry.h"
#include "Stocknumdlg.h"

using namespace Qt::StringLiterals;

void registerWarehouseMenus(MenuRegistry &r)
{
    r.menu(MenuBarName, 40, u"N106"_s, u"库房管理"_s, u"N106"_s, u"库房管理"_s);
    r.item(u"N106"_s, 10, u"N106_基本设置"_s, u"基本设置"_s, [](MenuHost &h) {
        Tdeportdlg dialog(h.context().services(), &h.hostWindow());
        dialog.exec();
    });
    r.item(u"N106"_s, 31, u"N106_库存明细"_s, u"库存明细"_s, [](MenuHost &h) {
        Tstocknumdlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });
    int position = 30;
    for (const QString &c : {u"购买入库"_s, u"库存明细"_s, u"存货调拨"_s, u"物品出库"_s, u"库存报警"_s, u"供货商"_s, u"库存消耗"_s})
        if (const int at = position++; c != u"库存明细"_s)
            r.placeholder(u"N106"_s, at, u"N106_"_s + c, c);
}
