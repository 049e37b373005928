#include "CustomerMenus.h"

#include "AppContext.h"
#include "Changemarkdlg.h"
#include "Jifenshezhidlg.h"
#include "MenuRegistry.h"

using namespace Qt::StringLiterals;

namespace {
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
} // namespace

void registerCustomerMenus(MenuRegistry &r)
{
    r.menu(MenuBarName, 60, u"N21"_s, u"顾客管理(&E)"_s, u"N21"_s, u"顾客管理"_s);
    r.placeholder(u"N21"_s, 10, u"N48"_s, u"顾客类型设置"_s, u"顾客类型设置"_s);
    r.item(u"N21"_s, 20, u"N87"_s, u"顾客积分设置"_s, openPointsRule, u"顾客积分设置"_s);
    int position = 30;
    for (const QString &c : {u"顾客信息管理"_s, u"顾客回访纪录"_s, u"顾客生日提醒"_s, u"顾客升级提醒"_s})
        r.placeholder(u"N21"_s, position++, u"N21_"_s + c, c);

    r.placeholder(u"N14"_s, 120, u"N31"_s, u"会员充值"_s, u"顾客充值"_s);
    r.item(u"N14"_s, 130, u"N32"_s, u"积分兑换"_s, openRedemption, u"积分兑换"_s);

    r.menu(ToolBarName, 70, u"ToolButton7"_s, u"顾客管理"_s, u"CustomerMenu"_s, u"顾客管理"_s);
    r.placeholder(u"CustomerMenu"_s, 10, u"N65"_s, u"顾客类型设置"_s, u"顾客类型设置"_s);
    r.item(u"CustomerMenu"_s, 20, u"N66"_s, u"顾客积分设置"_s, openPointsRule, u"顾客积分设置"_s);
    position = 30;
    for (const QString &c : {u"顾客信息管理"_s, u"顾客生日提醒"_s, u"顾客回访纪录"_s, u"顾客升级提醒"_s})
        r.placeholder(u"CustomerMenu"_s, position++, u"Customer_"_s + c, c);
    r.placeholder(ToolBarName, 80, u"ToolButton8"_s, u"顾客充值"_s, u"顾客充值"_s);
    r.item(ToolBarName, 90, u"ToolButton9"_s, u"积分兑换"_s, openRedemption, u"积分兑换"_s);
}
