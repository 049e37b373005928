/*
 * Registers the warehouse menu and its entries with the menu registry. Each entry's action builds
 * its window on the stack over the host window and runs it modally. The window is therefore
 * destroyed when the user closes it. The numbers passed give the position among siblings.
 */
#include "WarehouseMenus.h"

#include "Allotdlg.h"
#include "AppContext.h"
#include "Deportdlg.h"
#include "Frontselltotaldlg.h"
#include "Instockdlg.h"
#include "MenuRegistry.h"
#include "Outstockdlg.h"
#include "Stocknumdlg.h"
#include "Supplyerlistdlg.h"
#include "Warningstoredlg.h"

using namespace Qt::StringLiterals;

void registerWarehouseMenus(MenuRegistry &r)
{
    // The top menu sits under the menu bar at position 40, keyed N106, and the entries below
    // attach to that key.
    r.menu(MenuBarName, 40, u"N106"_s, u"库房管理"_s, u"N106"_s, u"库房管理"_s);
    r.item(u"N106"_s, 10, u"N106_基本设置"_s, u"基本设置"_s, [](MenuHost &h) {
        Tdeportdlg dialog(h.context().services(), &h.hostWindow());
        dialog.exec();
    });
    // One line per entry, in menu order; an entry still without its window stays greyed.
    r.item(u"N106"_s, 30, u"N106_购买入库"_s, u"购买入库"_s, [](MenuHost &h) {
        Tinstockdlg list(h.context(), &h.hostWindow());
        list.exec();
    });
    r.item(u"N106"_s, 31, u"N106_库存明细"_s, u"库存明细"_s, [](MenuHost &h) {
        Tstocknumdlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });
    r.item(u"N106"_s, 32, u"N106_存货调拨"_s, u"存货调拨"_s, [](MenuHost &h) {
        Tallotdlg log(h.context(), &h.hostWindow());
        log.exec();
    });
    r.item(u"N106"_s, 33, u"N106_物品出库"_s, u"物品出库"_s, [](MenuHost &h) {
        Toutstockdlg log(h.context(), &h.hostWindow());
        log.exec();
    });
    r.item(u"N106"_s, 34, u"N106_库存报警"_s, u"库存报警"_s,
           [](MenuHost &h) { OpenStockAlarm(h.context(), &h.hostWindow()); });
    r.item(u"N106"_s, 35, u"N106_供货商"_s, u"供货商"_s, [](MenuHost &h) {
        Tsupplyerlistdlg list(h.context(), &h.hostWindow());
        list.exec();
    });
    r.item(u"N106"_s, 36, u"N106_库存消耗"_s, u"库存消耗"_s, [](MenuHost &h) {
        Tfrontselltotaldlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });
}
