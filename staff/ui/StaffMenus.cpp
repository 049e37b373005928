/*
 * Registers the staff menus: a 考勤设置 item under N1 at position 110, and a 员工管理 menu on the menu bar
 * holding three items at positions 10, 20 and 30. Each item builds its dialog on the stack,
 * parented to the host window, and exec() blocks until the dialog closes, so every opening starts
 * from a fresh dialog.
 */
#include "StaffMenus.h"

#include "AppContext.h"
#include "Dutydlg.h"
#include "Employeedlg.h"
#include "Inicheckworkdlg.h"
#include "MenuRegistry.h"
#include "Worklistdlg.h"

using namespace Qt::StringLiterals;

void registerStaffMenus(MenuRegistry &r)
{
    r.item(u"N1"_s, 110, u"N1_考勤设置"_s, u"考勤设置"_s, [](MenuHost &h) {
        Tinicheckworkdlg dialog(h.context().services(), &h.hostWindow());
        dialog.exec();
    });

    // The position value orders items within their menu: the three items follow at 10, 20 and 30.
    r.menu(MenuBarName, 70, u"N2"_s, u"员工管理"_s, u"N2"_s, u"员工管理"_s);
    r.item(u"N2"_s, 10, u"N2_员工职务"_s, u"员工职务"_s, [](MenuHost &h) {
        Tdutydlg dialog(h.context().services(), &h.hostWindow());
        dialog.exec();
    });
    r.item(u"N2"_s, 20, u"N2_员工信息"_s, u"员工信息"_s, [](MenuHost &h) {
        Temployeedlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });
    r.item(u"N2"_s, 30, u"N2_考勤管理"_s, u"考勤管理"_s, [](MenuHost &h) {
        Tworklistdlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });
}
