/*
 * Registers the master-data menu entries with a MenuRegistry. Each item names a parent menu key, a
 * position number, an object name and a caption, and carries a handler that opens its editor
 * modally over the host window. Two editors get a callback that rebuilds the host's table board,
 * and the shop editor passes a saved shop name on to the host. N11 is the only menu created here;
 * the other parent keys are used as they are.
 */
#include "MasterDataMenus.h"

#include "AppContext.h"
#include "Autodecdlg.h"
#include "Daijinquandlg.h"
#include "Deletedatadlg.h"
#include "Infordlg.h"
#include "MBsetdlg.h"
#include "MInputdlg.h"
#include "MSsetdlg.h"
#include "M_countdlg.h"
#include "MenuRegistry.h"
#include "Positiondlg.h"
#include "SetDishdlg.h"
#include "Tabledlg.h"
#include "Unitesetdlg.h"

using namespace Qt::StringLiterals;

void registerMasterDataMenus(MenuRegistry &r)
{
    // The connection's context object is the host window, and the lambda holds the host by
    // reference. exec runs the dialog modally, so the handler returns only after it closes.
    r.item(u"N1"_s, 30, u"N1_店铺信息"_s, u"店铺信息"_s, [](MenuHost &h) {
        Tinfordlg dialog(h.context().services(), &h.hostWindow());
        QObject::connect(&dialog, &Tinfordlg::shopNameSaved, &h.hostWindow(),
                         [&h](const QString &name) { h.shopNameChanged(name); });
        dialog.exec();
    });
    r.item(u"N1"_s, 40, u"N1_区域设置"_s, u"区域设置"_s, [](MenuHost &h) {
        // The temporary dialog lives until the end of the full expression, so exec finishes before
        // it is destroyed. The callback lets the editor rebuild the board once it closes.
        Tpositiondlg(
            h.context(), [&h] { h.rebuildBoard(); }, &h.hostWindow())
            .exec();
    });
    r.item(u"N1"_s, 50, u"N1_台位设置"_s, u"台位设置"_s, [](MenuHost &h) {
        TTabledlg(
            h.context(), [&h] { h.rebuildBoard(); }, &h.hostWindow())
            .exec();
    });
    r.item(u"N1"_s, 60, u"N1_最低消费设置"_s, u"最低消费设置"_s,
           [](MenuHost &h) { Tm_countdlg(h.context(), &h.hostWindow()).exec(); });
    r.item(u"N1"_s, 70, u"N1_代金券设置"_s, u"代金券设置"_s,
           [](MenuHost &h) { Tdaijinquandlg(h.context().services(), &h.hostWindow()).exec(); });

    // Puts the dish menu at position 20 of the menu bar; the items below attach to it through the
    // key N11.
    r.menu(MenuBarName, 20, u"N11"_s, u"菜品管理(&M)"_s, u"N11"_s, u"菜品管理"_s);
    r.item(u"N11"_s, 10, u"N11_菜品大类"_s, u"菜品大类"_s,
           [](MenuHost &h) { TMBsetdlg(h.context().services(), &h.hostWindow()).exec(); });
    r.item(u"N11"_s, 20, u"N11_菜品小类"_s, u"菜品小类"_s,
           [](MenuHost &h) { TMSsetdlg(h.context().services(), &h.hostWindow()).exec(); });
    r.item(u"N11"_s, 30, u"N11_菜品单位"_s, u"菜品单位"_s,
           [](MenuHost &h) { TUnitesetdlg(h.context().services(), &h.hostWindow()).exec(); });
    r.item(u"N11"_s, 40, u"N11_菜品录入"_s, u"菜品录入"_s, [](MenuHost &h) {
        TMInputdlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });
    // Kept but never shown: the front desk sells dishes only.
    r.separator(u"N11"_s, 50, u"N11_分隔"_s);
    // A placeholder has a position and a caption but no handler, so choosing it opens nothing.
    r.placeholder(u"N11"_s, 60, u"N11_原料录入"_s, u"原料录入"_s);
    r.item(u"N11"_s, 70, u"N11_套菜设置"_s, u"套菜设置"_s,
           [](MenuHost &h) { TSetDishdlg(h.context(), &h.hostWindow()).exec(); });
    r.placeholder(u"N11"_s, 80, u"N11_设置配菜"_s, u"设置配菜"_s);

    r.item(u"N106"_s, 20, u"N106_库存扣除设置"_s, u"库存扣除设置"_s, [](MenuHost &h) {
        Tautodecdlg dialog(h.context().services(), &h.hostWindow());
        dialog.exec();
    });

    // Unlike the others, this item passes one more caption after its handler. Its object name N74
    // does not carry its menu key as a prefix.
    r.item(
        u"N27"_s, 30, u"N74"_s, u"数据清理"_s, [](MenuHost &h) { Tdeletedatadlg(h.context(), &h.hostWindow()).exec(); },
        u"数据清理"_s);
}
