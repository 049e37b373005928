/*
 * Registers the 查询统计 menu with sixteen items, the ranking tool button, and the profit drop-down
 * under a second tool button. The menu items are numbered from position 10 in the listed order,
 * and each takes its command from the opens table. A caption missing from that table gets a
 * default-constructed command. The drop-down reuses the menu's three profit commands, so both
 * paths open the same windows.
 */
#include "ReportMenus.h"

#include "AppContext.h"
#include "C_consumedlg.h"
#include "C_mark_listdlg.h"
#include "Datechoosedlg.h"
#include "Emp_andlg.h"
#include "Markrecorddlg.h"
#include "MenuRegistry.h"
#include "Paimingdlg.h"
#include "Payoffdlg.h"
#include "Savinglistdlg.h"
#include "Tableuseddlg.h"
#include "Tlistdlg.h"
#include "Tmtotaldlg.h"

#include <QHash>

using namespace Qt::StringLiterals;

void registerReportMenus(MenuRegistry &r)
{
    // The menu sits at position 50 of the menu bar, and its name N17 is the parent of the items
    // below.
    r.menu(MenuBarName, 50, u"N17"_s, u"查询统计(&C)"_s, u"N17"_s, u"查询统计"_s);
    // The lists that exist open their window; the others are greyed until theirs arrives.
    const QHash<QString, MenuCommand> opens = {
        {u"充值明细"_s, [](MenuHost &h) { Tsavinglistdlg(h.context(), &h.hostWindow()).exec(); }},
        {u"积分记录"_s, [](MenuHost &h) { Tmarkrecorddlg(h.context(), &h.hostWindow()).exec(); }},
        {u"积分兑换"_s, [](MenuHost &h) { Tc_mark_listdlg(h.context(), &h.hostWindow()).exec(); }},
        {u"开单盘点"_s, [](MenuHost &h) { Ttmtotaldlg(h.context(), &h.hostWindow()).exec(); }},
        {u"今日营利"_s, [](MenuHost &h) { OpenProfitStatistics(h.context(), &h.hostWindow(), Tpayoffdlg::TodayMode); }},
        {u"本月营利"_s, [](MenuHost &h) { OpenProfitStatistics(h.context(), &h.hostWindow(), Tpayoffdlg::MonthMode); }},
        {u"历史营利"_s, [](MenuHost &h) { OpenProfitPeriod(h.context(), &h.hostWindow()); }},
        {u"退菜记录"_s, [](MenuHost &h) { Ttlistdlg(h.context(), &h.hostWindow()).exec(); }},
        {u"翻台统计"_s, [](MenuHost &h) { Ttableuseddlg(h.context(), &h.hostWindow()).exec(); }},
        {u"员工业绩"_s, [](MenuHost &h) { Temp_andlg(h.context(), &h.hostWindow()).exec(); }},
        {u"会员消费"_s, [](MenuHost &h) { Tc_consumedlg(h.context(), &h.hostWindow()).exec(); }},
    };
    // For example, 预定明细 gets position 10 and the name N17_预定明细, and the last item, 历史营利, gets
    // position 25.
    int position = 10;
    for (const QString &c : {u"预定明细"_s, u"开单盘点"_s, u"退菜记录"_s, u"挂帐结算"_s, u"交班明细"_s, u"结款明细"_s,
                             u"支出明细"_s, u"充值明细"_s, u"积分记录"_s, u"积分兑换"_s, u"翻台统计"_s, u"员工业绩"_s,
                             u"会员消费"_s, u"今日营利"_s, u"本月营利"_s, u"历史营利"_s})
        r.item(u"N17"_s, position++, u"N17_"_s + c, c, opens.value(c));

    // The ranking window opens modally over the host window.
    r.item(
        ToolBarName, 50, u"ToolButton5"_s, u"排名统计"_s,
        [](MenuHost &h) { Tpaimingdlg(h.context(), &h.hostWindow()).exec(); }, u"运营管理"_s);
    // ToolButton6 is a menu whose items are registered under the name ProfitMenu.
    r.menu(ToolBarName, 60, u"ToolButton6"_s, u"营利统计"_s, u"ProfitMenu"_s, u"查询统计"_s);
    // The drop-down opens the same windows as the menu's profit items.
    r.item(u"ProfitMenu"_s, 10, u"Profit_今日统计"_s, u"今日统计"_s, opens.value(u"今日营利"_s));
    r.item(u"ProfitMenu"_s, 11, u"Profit_本月统计"_s, u"本月统计"_s, opens.value(u"本月营利"_s));
    r.item(u"ProfitMenu"_s, 12, u"Profit_区间统计"_s, u"区间统计"_s, opens.value(u"历史营利"_s));
}
