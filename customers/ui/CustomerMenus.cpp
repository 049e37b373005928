/*
 * Registers the customer-management entries with a menu registry: a 顾客管理 menu on the menu bar and
 * a CustomerMenu on the tool bar, each listing the same six windows, plus top-up and points
 * redemption under N14 and as tool bar items. Each entry is a function that takes the MenuHost and
 * opens its window with the host window as parent. Most build the dialog on the stack and run
 * exec, so the call returns only after the window closes and the dialog is destroyed then.
 * Birthdays and upgrades are handed to their own functions.
 */
#include "CustomerMenus.h"

#include "AppContext.h"
#include "Cgradedlg.h"
#include "Changemarkdlg.h"
#include "Cumgradefdlg.h"
#include "Jifenshezhidlg.h"
#include "MenuRegistry.h"
#include "Savingmoneydlg.h"
#include "UpTypedlg.h"
#include "Visitdlg.h"
#include "Warningbirthdlg.h"

using namespace Qt::StringLiterals;

namespace {

// The types window takes only the context's services, not the whole context.
void openTypes(MenuHost &h)
{
    Tcgradedlg dialog(h.context().services(), &h.hostWindow());
    dialog.exec();
}

void openCustomers(MenuHost &h)
{
    Tcumgradefdlg dialog(h.context(), &h.hostWindow());
    dialog.exec();
}

void openPointsRule(MenuHost &h)
{
    Tjifenshezhidlg dialog(h.context(), &h.hostWindow());
    dialog.exec();
}

void openRedemption(MenuHost &h)
{
    Tchangemarkdlg dialog(h.context(), &h.hostWindow());
    dialog.exec();
}

// The top-up window frees itself when it closes.
void openTopUp(MenuHost &h)
{
    (new Tsavingmoneydlg(h.context(), &h.hostWindow()))->exec();
}

void openVisits(MenuHost &h)
{
    Tvisitdlg dialog(h.context(), &h.hostWindow());
    dialog.exec();
}

void openBirthdays(MenuHost &h)
{
    OpenBirthdayReminder(h.context(), &h.hostWindow());
}

void checkUpgrades(MenuHost &h)
{
    // The third argument is passed as true from this menu entry.
    CheckCustomerUpgrades(h.context(), &h.hostWindow(), true);
}

} // namespace

void registerCustomerMenus(MenuRegistry &r)
{
    // The menu-bar entries come first; the tool bar repeats the same handler functions under other
    // object names.
    r.menu(MenuBarName, 60, u"N21"_s, u"顾客管理(&E)"_s, u"N21"_s, u"顾客管理"_s);
    r.item(u"N21"_s, 10, u"N48"_s, u"顾客类型设置"_s, openTypes, u"顾客类型设置"_s);
    r.item(u"N21"_s, 20, u"N87"_s, u"顾客积分设置"_s, openPointsRule, u"顾客积分设置"_s);
    r.item(u"N21"_s, 30, u"N21_顾客信息管理"_s, u"顾客信息管理"_s, openCustomers);
    r.item(u"N21"_s, 31, u"N21_顾客回访纪录"_s, u"顾客回访纪录"_s, openVisits);
    r.item(u"N21"_s, 32, u"N21_顾客生日提醒"_s, u"顾客生日提醒"_s, openBirthdays);
    r.item(u"N21"_s, 33, u"N21_顾客升级提醒"_s, u"顾客升级提醒"_s, checkUpgrades);

    // These two join the N14 menu, which this function does not create.
    r.item(u"N14"_s, 120, u"N31"_s, u"会员充值"_s, openTopUp, u"顾客充值"_s);
    r.item(u"N14"_s, 130, u"N32"_s, u"积分兑换"_s, openRedemption, u"积分兑换"_s);

    r.menu(ToolBarName, 70, u"ToolButton7"_s, u"顾客管理"_s, u"CustomerMenu"_s, u"顾客管理"_s);
    r.item(u"CustomerMenu"_s, 10, u"N65"_s, u"顾客类型设置"_s, openTypes, u"顾客类型设置"_s);
    r.item(u"CustomerMenu"_s, 20, u"N66"_s, u"顾客积分设置"_s, openPointsRule, u"顾客积分设置"_s);
    r.item(u"CustomerMenu"_s, 30, u"Customer_顾客信息管理"_s, u"顾客信息管理"_s, openCustomers);
    r.item(u"CustomerMenu"_s, 31, u"Customer_顾客生日提醒"_s, u"顾客生日提醒"_s, openBirthdays);
    r.item(u"CustomerMenu"_s, 32, u"Customer_顾客回访纪录"_s, u"顾客回访纪录"_s, openVisits);
    r.item(u"CustomerMenu"_s, 33, u"Customer_顾客升级提醒"_s, u"顾客升级提醒"_s, checkUpgrades);
    r.item(ToolBarName, 80, u"ToolButton8"_s, u"顾客充值"_s, openTopUp, u"顾客充值"_s);
    r.item(ToolBarName, 90, u"ToolButton9"_s, u"积分兑换"_s, openRedemption, u"积分兑换"_s);
}
