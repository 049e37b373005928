/*
 * Registers the front-desk commands: settings entries under N1, the operations menu N14 with the
 * board actions and their function keys, the print-settings menu, help, the toolbar buttons and
 * commands provided by name only. The helpers gate the shift features on a setting, launch outside
 * programs, wrap board actions and run the system initialisation with a progress bar. programMenus
 * builds the whole registry by calling each module's register function in turn.
 */
#include "FrontDeskMenus.h"

#include "Aboutdlg.h"
#include "AppContext.h"
#include "Awakedlg.h"
#include "Blotoutdlg.h"
#include "BoardActions.h"
#include "Checkdlg.h"
#include "Chokitchendlg.h"
#include "CommandGuard.h"
#include "CoreMenus.h"
#include "CustomerMenus.h"
#include "Drawingdlg.h"
#include "Expenddlg.h"
#include "Frmlong.h"
#include "IniIo.h"
#include "Linecontroldlg.h"
#include "Maindlg.h"
#include "MasterDataMenus.h"
#include "MenuRegistry.h"
#include "Openshiftdlg.h"
#include "Possetdlg.h"
#include "Postextdlg.h"
#include "ProgramRestart.h"
#include "ProgressWindow.h"
#include "Reckoningdlg.h"
#include "Reckoninglistdlg.h"
#include "Repinfordlg.h"
#include "ReportMenus.h"
#include "Setcarddlg.h"
#include "SettingsKeys.h"
#include "Shiftdlg.h"
#include "Shiftlistdlg.h"
#include "Sizedlg.h"
#include "StaffMenus.h"
#include "SystemInitialisation.h"
#include "WarehouseMenus.h"
#include "Xiadanpossetdlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Shared by the toolbar button and the N17_挂帐结算 command.
void openCheckdlg(MenuHost &h)
{
    Tcheckdlg(h.context(), &h.hostWindow()).exec();
}

// Tries the candidates in order; the first one found on the path that starts detached wins.
// Example: with gedit missing, findExecutable returns an empty path and mousepad is tried next.
// The message appears only when none starts.
void startProgram(MenuHost &host, const QStringList &candidates, const QString &missingText)
{
    for (const QString &program : candidates) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    host.context().prompter().information(u"提示"_s, missingText);
}

// A print setting's window, owned by the main window.
template <typename Dialog> MenuCommand printSetting()
{
    // Tfrmlong sets WA_DeleteOnClose, so that one frees itself on close; the others stay children
    // of the host window.
    return [](MenuHost &h) { (new Dialog(h.context(), &h.hostWindow()))->exec(); };
}

// Both shift commands run only when the OpenShift setting is on; otherwise the caller's text is
// shown and false is returned.
bool shiftFeatureOn(MenuHost &h, const QString &offText)
{
    if (h.context().IniIo1().ReadBool(Settings::Tavro::Section, Settings::Tavro::OpenShift))
        return true;
    h.context().prompter().information(u"提示"_s, offText);
    return false;
}

void handOver(MenuHost &h)
{
    if (!shiftFeatureOn(h, u"尚未启动交班功能！"_s))
        return;
    Tshiftdlg dialog(h.context(), &h.hostWindow());
    // The board closes only when the dialog was accepted and the hand-over really happened.
    if (dialog.exec() != QDialog::Accepted || !dialog.handedOver())
        return;
    // Back to the login window for the next operator.
    if (Board *board = h.board())
        board->closeForNextOperator();
}

void settle(MenuHost &h)
{
    if (!shiftFeatureOn(h, u"结款功能只在交班中涉及到，尚未启动交班功能，无法执行结款！"_s))
        return;
    // The dialog gets endProgram as a callback and decides itself whether to call it.
    Treckoningdlg(
        h.context(), [&h] { h.endProgram(); }, &h.hostWindow())
        .exec();
}

void openShiftSettings(MenuHost &h)
{
    Topenshiftdlg(
        h.context(),
        [&h] {
            // The restart is started before this program ends, so the new settings take effect in
            // a fresh process.
            ProgramRestart::restartThisProgram();
            h.endProgram();
        },
        &h.hostWindow())
        .exec();
}

// The progress bar's full scale.
constexpr int ProgressEnd = 10000;

// "系统初始化": asked first; the board and the other workstations follow once the data is gone.
void initialiseSystem(MenuHost &h)
{
    Prompter &prompter = h.context().prompter();
    // Any answer but Yes leaves everything untouched.
    if (prompter.ask(SystemInitialisation::question()) != Prompter::Yes)
        return;
    Services &services = h.context().services();
    const auto outcome = runGuardedFor(prompter, u"系统初始化没有进行，数据没有改变。"_s, [&] {
        const QString copy
            = SystemInitialisation::copyPath(services.ADOConnection1, services.IniIo1, services.clock.now());
        // The copy comes first and may take a while: the bar follows it, painted as it goes.
        ProgressScope window(u"系统初始化"_s, u"正在保存初始化前的数据库副本,请稍候......"_s, ProgressEnd,
                             &h.hostWindow());
        return SystemInitialisation::initialise(services.ADOConnection1, services.IniIo1, h.context().operatorName(),
                                                copy, [&window](qint64 done, qint64 total) {
                                                    // Skipping total = 0 avoids a division by zero. The
                                                    // product is formed in qint64: done 50 of total 100
                                                    // gives 50 * 9999 / 100 = 4999, and done = total
                                                    // gives 9999, one short of ProgressEnd.
                                                    if (total > 0)
                                                        window.window()->setValue(
                                                            int(done * (ProgressEnd - 1) / total));
                                                });
    });
    // An empty outcome means the guard already reported the failure; a refusal is shown and stops
    // the board update too.
    if (!outcome || showRefusal(prompter, outcome->refusal))
        return;
    // No area and no table is left: the board keeps only "所有台位", empty.
    if (Board *board = h.board()) {
        // Rebuild first, then tell the other workstations, so they follow the new empty board.
        board->RebuildTableBoard();
        board->NotifyPeers();
    }
    prompter.ask(SystemInitialisation::doneMessage(outcome->copy));
}

// The board's commands that exist so far; the others wait for their windows.
MenuCommand boardCommand(int action)
{
    // Actions TMaindlg cannot run get an empty command.
    if (!TMaindlg::hasBoardAction(action))
        return {};
    return [action](MenuHost &h) {
        // Without a board, the action does nothing.
        if (Board *board = h.board())
            board->runBoardAction(action);
    };
}
} // namespace

void registerFrontDeskMenus(MenuRegistry &r)
{
    r.item(u"N1"_s, 80, u"N1_结帐设置"_s, u"结帐设置"_s,
           [](MenuHost &h) { (new Tblotoutdlg(h.context(), &h.hostWindow(), h.board()))->exec(); });
    r.item(u"N1"_s, 90, u"N1_提示设置"_s, u"提示设置"_s, printSetting<Tawakedlg>());
    r.item(u"N1"_s, 100, u"N1_交班设置"_s, u"交班设置"_s, openShiftSettings);

    r.menu(MenuBarName, 30, u"N14"_s, u"运营管理(&O)"_s, u"N14"_s, u"运营管理"_s);
    // Board actions take consecutive positions from 10, ahead of the separator at 100 as long as
    // there are fewer than 90 actions.
    int position = 10;
    for (const BoardAction &a : boardActions) {
        MenuEntry e;
        e.menu = u"N14"_s;
        e.position = position++;
        // The entry name comes from the action number, e.g. Action5 for action 5.
        e.name = u"Action"_s + QString::number(a.action);
        e.caption = QString::fromUtf16(a.menuCaption);
        // The function keys live on these entries: they go with the right to run the board.
        e.right = u"运营管理"_s;
        e.open = boardCommand(a.action);
        e.key = QKeySequence(a.key);
        r.add(std::move(e));
    }
    r.separator(u"N14"_s, 100);
    r.item(u"N14"_s, 110, u"N14_额外支出"_s, u"额外支出"_s,
           [](MenuHost &h) { Tdrawingdlg(h.context(), &h.hostWindow()).exec(); });
    r.item(u"N14"_s, 140, u"N14_交班"_s, u"交班"_s, handOver);
    r.item(u"N14"_s, 150, u"N14_结款"_s, u"结款"_s, settle);
    r.item(u"N14"_s, 160, u"N88"_s, u"打开钱箱"_s, [](MenuHost &h) { h.context().OpenCashDrawer(); });
    r.separator(u"N14"_s, 170);
    r.item(u"N14"_s, 180, u"N14_记事本"_s, u"记事本"_s, [](MenuHost &h) {
        startProgram(h,
                     {u"gnome-text-editor"_s, u"gedit"_s, u"mousepad"_s, u"kate"_s, u"kwrite"_s, u"xed"_s, u"pluma"_s,
                      u"featherpad"_s, u"leafpad"_s},
                     u"没有找到记事本程序！"_s);
    });
    r.item(u"N14"_s, 190, u"N14_计算器"_s, u"计算器"_s, [](MenuHost &h) {
        startProgram(
            h, {u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s, u"qalculate-gtk"_s, u"mate-calc"_s, u"xcalc"_s},
            u"没有找到计算器程序！"_s);
    });

    r.menu(MenuBarName, 90, u"POS1"_s, u"打印设置(&P)"_s, u"POS1"_s, u"打印设置"_s);
    // Empty: the setting's window is still to come.
    const std::pair<QString, MenuCommand> printSettings[] = {
        {u"结帐打印机端口设置"_s, printSetting<Tpossetdlg>()},
        {u"下单打印机端口设置"_s, printSetting<Txiadanpossetdlg>()},
        {u"跨页打印设置"_s, printSetting<Tfrmlong>()},
        {u"小票字体大小设置"_s, printSetting<Tsizedlg>()},
        {u"票头打印内容设置"_s, printSetting<Tpostextdlg>()},
        {u"票据行距参数设置"_s, printSetting<Tlinecontroldlg>()},
        {u"下单分厨打印设置"_s, printSetting<Tchokitchendlg>()},
        {u"读卡器端口设置"_s, printSetting<Tsetcarddlg>()},
    };
    // Positions 10, 20, … 80 in table order, each named by POS1_ plus its caption.
    position = 10;
    for (const auto &[caption, open] : printSettings) {
        r.item(u"POS1"_s, position, u"POS1_"_s + caption, caption, open);
        position += 10;
    }

    r.menu(MenuBarName, 100, u"N100"_s, u"帮助(&H)"_s, u"N100"_s);
    r.item(u"N100"_s, 10, u"N100_使用帮助"_s, u"使用帮助"_s, [](MenuHost &h) {
        const QString file = HomePaths::helpFile(h.context().services().home);
        // A missing file and a failed open both give the same message.
        if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            h.context().prompter().information(u"提示"_s, u"没有找到帮助文件！"_s);
    });
    r.item(u"N100"_s, 20, u"N100_访问Lunet"_s, u"访问Lunet"_s,
           [](MenuHost &) { QDesktopServices::openUrl(QUrl(u"https://lunet.example"_s)); });
    r.item(u"N100"_s, 30, u"N100_关于我们"_s, u"关于我们"_s,
           [](MenuHost &h) { TAboutdlg::instance(&h.hostWindow()).exec(); });

    // Commands given with provide are only named here, with no menu, position or caption.
    r.provide(u"N014"_s, initialiseSystem);
    r.provide(u"N17_预定明细"_s, [](MenuHost &h) {
        Trepinfordlg(
            h.context(), [&h] { h.rebuildBoard(); }, &h.hostWindow())
            .exec();
    });

    // The toolbar buttons need the same 运营管理 right as the board commands.
    r.item(ToolBarName, 10, u"ToolButton16"_s, u"交班"_s, handOver, u"运营管理"_s);
    r.item(ToolBarName, 20, u"ToolButton2"_s, u"结款"_s, settle, u"运营管理"_s);
    r.item(
        ToolBarName, 30, u"ToolButton3"_s, u"额外支出"_s,
        [](MenuHost &h) { Tdrawingdlg(h.context(), &h.hostWindow()).exec(); }, u"运营管理"_s);
    r.item(ToolBarName, 40, u"ToolButton4"_s, u"挂帐结算"_s, openCheckdlg, u"运营管理"_s);
    r.provide(u"N17_挂帐结算"_s, openCheckdlg); // the 查询统计 entry; its library lies below this window
    r.provide(u"N17_交班明细"_s, [](MenuHost &h) { Tshiftlistdlg(h.context(), &h.hostWindow()).exec(); });
    r.provide(u"N17_结款明细"_s, [](MenuHost &h) { Treckoninglistdlg(h.context(), &h.hostWindow()).exec(); });
    r.provide(u"N17_支出明细"_s, [](MenuHost &h) { Texpenddlg(h.context(), &h.hostWindow()).exec(); });
}

// The modules register in a fixed order, with the front desk last.
MenuRegistry programMenus()
{
    MenuRegistry r;
    registerCoreMenus(r);
    registerMasterDataMenus(r);
    registerWarehouseMenus(r);
    registerCustomerMenus(r);
    registerStaffMenus(r);
    registerReportMenus(r);
    registerFrontDeskMenus(r);
    return r;
}
