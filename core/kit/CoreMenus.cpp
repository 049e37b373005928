/*
 * Registers the system menu, the maintenance menu and two toolbar buttons with a MenuRegistry.
 * Each entry gets a parent, an order number, an object name, a caption and a handler that receives
 * the MenuHost it runs in. The handlers below reach settings, prompts and the host window only
 * through that host.
 */
#include "CoreMenus.h"

#include "Admdlg.h"
#include "AppContext.h"
#include "BackupCommand.h"
#include "CommandGuard.h"
#include "IniIo.h"
#include "Login.h"
#include "MPasdlg.h"
#include "MenuRegistry.h"
#include "Pausedlg.h"
#include "ProgramRestart.h"
#include "RestoreCommand.h"
#include "SettingsKeys.h"

using namespace Qt::StringLiterals;

namespace {
// A negative kind switches the skin flag off and applies no skin. A kind of 0 or more turns the
// flag on if it is off, stores the kind and applies that skin. A failing write is shown by
// runGuarded rather than thrown.
void chooseSkin(MenuHost &host, int kind)
{
    TIniIo &ini = host.context().IniIo1();
    namespace Skin = Settings::Skin;
    runGuarded(host.context().prompter(), [&] {
        if (kind < 0) {
            ini.WriteBool(Skin::Section, Skin::Flag, false);
            TLogin::applySkin(false, -1);
        } else {
            if (!ini.ReadBool(Skin::Section, Skin::Flag))
                ini.WriteBool(Skin::Section, Skin::Flag, true);
            ini.WriteInteger(Skin::Section, Skin::Kind, kind);
            TLogin::applySkin(true, kind);
        }
    });
}

void reconfigure(MenuHost &host)
{
    Prompter &prompter = host.context().prompter();
    // The default answer is No, and on No nothing is written.
    if (!prompter.yesNo(Prompter::Icon::Question, u"确认"_s,
                        u"您确信要重新配制系统？这样软件将自动关闭，您需要重新启动软件！确信请按Yes,退出请按No！"_s,
                        Prompter::No))
        return;
    namespace Tavro = Settings::Tavro;
    // The program ends only after the first-run flag was written; if the write fails, the failure
    // is shown and the program stays open.
    if (!runGuarded(prompter, [&] { host.context().IniIo1().WriteBool(Tavro::Section, Tavro::IsFirstRun, true); }))
        return;
    host.endProgram();
}

void lockScreen(MenuHost &host)
{
    TPausedlg dialog(host.context(), &host.hostWindow());
    dialog.exec();
}

void closeWindow(MenuHost &host)
{
    host.hostWindow().close();
}
} // namespace

void registerCoreMenus(MenuRegistry &r)
{
    r.menu(MenuBarName, 10, u"N1"_s, u"系统管理"_s, u"N1"_s, u"系统管理"_s);
    r.menu(u"N1"_s, 10, QString(), u"选择皮肤"_s, u"N1_选择皮肤"_s);
    r.item(u"N1_选择皮肤"_s, 10, u"Skin_默认皮肤"_s, u"默认皮肤"_s, [](MenuHost &h) { chooseSkin(h, -1); });
    const QStringList skinNames{u"数字国度"_s, u"机械世界"_s, u"镁铝合金"_s, u"金秋时节"_s, u"橡木丛林"_s};
    // The five skins get orders 20 to 24 and kinds 0 to 4, so their place in the menu matches the
    // kind passed to chooseSkin.
    for (int i = 0; i < skinNames.size(); ++i)
        r.item(u"N1_选择皮肤"_s, 20 + i, u"Skin_"_s + skinNames[i], skinNames[i],
               [i](MenuHost &h) { chooseSkin(h, i); });
    r.item(u"N1"_s, 20, u"N1_管理员设置"_s, u"管理员设置"_s, [](MenuHost &h) {
        TAdmdlg dialog(h.context().services(), &h.hostWindow());
        dialog.exec();
    });
    r.item(u"N1"_s, 120, u"N1_系统配制"_s, u"系统配制"_s, reconfigure);
    r.placeholder(u"N1"_s, 130, u"N014"_s, u"系统初始化"_s); // the front desk empties the data and its board
    r.separator(u"N1"_s, 140);
    r.item(u"N1"_s, 150, u"N1_退出"_s, u"退出"_s, closeWindow);

    r.menu(MenuBarName, 80, u"N27"_s, u"系统维护(&I)"_s, u"N27"_s);
    r.item(
        u"N27"_s, 10, u"N28"_s, u"数据备份"_s,
        [](MenuHost &h) { BackupCommand::backUpFromMenu(h.context(), &h.hostWindow()); }, u"数据备份"_s);
    r.item(
        u"N27"_s, 20, u"N29"_s, u"数据还原"_s,
        [](MenuHost &h) {
            // The restore is given one callback that restarts this program and another that ends
            // it through the host.
            RestoreCommand::restoreFromMenu(
                h.context(), &h.hostWindow(), [] { return ProgramRestart::restartThisProgram(); },
                [&h] { h.endProgram(); });
        },
        u"数据还原"_s);
    r.item(u"N27"_s, 40, u"N27_离开挂起"_s, u"离开挂起"_s, lockScreen);
    r.item(u"N27"_s, 50, u"N27_口令修改"_s, u"口令修改"_s, [](MenuHost &h) {
        TMPasdlg dialog(h.context(), &h.hostWindow());
        dialog.exec();
    });

    // The toolbar buttons reuse the menu handlers, so locking and quitting work the same from
    // either place.
    r.item(ToolBarName, 100, u"ToolButton10"_s, u"离开挂起"_s, lockScreen, u"运营管理"_s);
    r.item(ToolBarName, 110, u"ToolButton11"_s, u"退出系统"_s, closeWindow);
}
