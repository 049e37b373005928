#include "CustomerMenus.h"

#include "AppContext.h"
#include "MenuRegistry.h"
#include "Savingmoneydlg.h"

using namespace Qt::StringLiterals;

namespace {
MenuCommand openTopUp()
{
    return [](MenuHost &h) { (new Tsavingmoneydlg(h.context(), &h.hostWindow()))->exec(); };
}
} // namespace

void registerCustomerMenus(MenuRegistry &r)
{
    r.menu(MenuBarName, 60, u"N21"_s, u"顾客管理(&E)"_s, u"N21"_s, u"顾客管理"_s);
    r.placeholder(u"N21"_s, 10, u"N48"_s, u"顾客类型设置"_s, u"顾客类型设置"_s);
    r.placeholder(u"N21"_s, 20, u"N87"_s, u"顾客积分设置"_s, u"顾客积分设置"_s);
    int position = 30;
    for (const QString &c : {u"顾客信息管理"_s, u"顾客回访纪录"_s, u"顾客生日提醒"_s, u"顾客升级提醒"_s})
        r.placeholder(u"N21"_s, position++, u"N21_"_s + c, c);

    r.item(u"N14"_s, 120, u"N31"_s, u"会员充值"_s, openTopUp(), u"顾客充值"_s);
    r.placeholder(u"N14"_s, 130, u"N32"_s, u"积分兑换"_s, u"积分兑换"_s);

    r.menu(ToolBarName, 70, u"ToolButton7"_s, u"顾客管理"_s, u"CustomerMenu"_s, u"顾客管理"_s);
    r.placeholder(u"CustomerMenu"_s, 10, u"N65"_s, u"顾客类型设置"_s, u"顾客类型设置"_s);
    r.placeholder(u"CustomerMenu"_s, 20, u"N66"_s, u"顾客积分设置"_s, u"顾客积分设置"_s);
    position = 30;
    for (const QString &c : {u"顾客信息管理"_s, u"顾客生日提醒"_s, u"顾客回访纪录"_s, u"顾客升级提醒"_s})
        r.placeholder(u"CustomerMenu"_s, position++, u"Customer_"_s + c, c);
    r.item(ToolBarName, 80, u"ToolButton8"_s, u"顾客充值"_s, openTopUp(), u"顾客充值"_s);
    r.placeholder(ToolBarName, 90, u"ToolButton9"_s, u"积分兑换"_s, u"积分兑换"_s);
}
