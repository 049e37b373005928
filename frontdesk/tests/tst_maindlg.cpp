/*
 * Drives the main window, TMaindlg, over the small restaurant that init sets up: two areas, four
 * tables in four states, one open bill of three dish lines, and one operator. makeMain shows a
 * window with the given rights. The tests then work its tabs, filters, keys, menus and buttons,
 * and check the board, the dish grid and its footer, the labels, the prompter texts, the settings
 * and the database. Modal windows are answered by WindowTesting handlers armed before the trigger.
 * On PostgreSQL, makePeerServer and connectClient pair this window, as peer server, with a second
 * workstation's window.
 */
#include "DishPicking.h"
#include "FakeClock.h"
#include "FrontDeskMenus.h"
#include "IniIo.h"
#include "LoginFixture.h"
#include "MListDlg.h"
#include "Maindlg.h"
#include "Money.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Shifts.h"
#include "Skins.h"
#include "TempHome.h"
#include "TestData.h"
#include "WidgetPrompter.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The main window on a small restaurant: two areas, four tables, one open bill.
class TestMaindlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTitleStatusAndWorkstation();
    void focusStartsOnTheBoard();
    void boardListsAreasAndTables();
    void areaTabsListOnlyTheirTables();
    void filters_data();
    void filters();
    void iconSizeSwitch();
    void occupiedTableShowsItsDishes();
    void freeTableHidesTheDishes();
    void panelFollowsANotice_data();
    void panelFollowsANotice();
    void occupiedTimeRuns();
    void popupFollowsTheSelectedState();
    void rights_data();
    void rights();
    void withoutOperationsTheBoardIsClosed();
    void rebuildWhileAModalWindowIsOpen();
    void rebuildKeepsTheSelectionOnlyIfListed();
    void rebuildOfAnUnchangedBillKeepsThePanel();
    void firstActivationRunsRemindersOnce();
    void lowStockReminderOpensTheAlarm_data();
    void lowStockReminderOpensTheAlarm();
    void closeRule();
    void exitEntriesFollowTheCloseRule_data();
    void exitEntriesFollowTheCloseRule();
    void shiftCommandsNeedTheFeature_data();
    void shiftCommandsNeedTheFeature();
    void handoverClosesTheWindowForTheNextLogin();
    void skinChoiceIsStored();
    void loginShowsTheMainWindowAndReturns();
    void remindersAfterALoginWithoutAWindowManager();
    void passwordChangeAndLockFromTheMenus();
    void secondWorkstationFollowsAChange();
    void otherTillFollowsBeforeTheMessageCloses();
    void otherTillsPanelFollowsADishAdded();
    void otherTillsPanelFollowsAnOrder();
    void aboutBox();
    void menuItemsOpenTheirWindows_data();
    void menuItemsOpenTheirWindows();
    void everyEntryDoesSomething();
    void initialisationFromTheMenu();
    void initialisationEmptiesTheOtherBoards();
    void lookOfTheInitialisation();
    void lookOfTheWindow();

private:
    std::unique_ptr<TMaindlg> makeMain(const QSqlRecord &row = {});
    // A second workstation on the server database, its main window shown and heard by `server`,
    // which this workstation's main window becomes.
    struct Client {
        TempHome home;
        ScriptedPrompter prompter;
        // The context is built on the home's settings and on the prompter, and main on the
        // context. Members are destroyed in reverse order, so the window goes before the context
        // and the home goes last.
        std::unique_ptr<AppContext> context;
        std::unique_ptr<TMaindlg> main;
    };
    std::unique_ptr<Client> connectClient(std::unique_ptr<TMaindlg> &server);
    // This workstation's main window as the peers' server, listening on a port that `clientIni` names
    // too; null when no port could be opened.
    std::unique_ptr<TMaindlg> makePeerServer(TIniIo &clientIni);
    // A table's state is kept in its item's Qt::UserRole data. A table that is not listed gives an
    // empty text.
    static QString stateOn(TMaindlg &m, const QString &table);
    QStringList itemNames(TMaindlg &m);
    // Returns null when the window has no action of that object name.
    QAction *action(TMaindlg &m, const QString &name) { return m.findChild<QAction *>(name); }

    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<WindowFixture> m_win;
    Database &db() { return m_win->db(); }
};

void TestMaindlg::init()
{
    m_win = std::make_unique<WindowFixture>();
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅'), ('包间')"_s);
    // A02 holds the open bill. The other three tables are free, reserved and under repair, one per
    // state.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号) values "
              u"('A01', '大厅', '空闲', ''), ('A02', '大厅', '占用', '202612160001'), ('B01', '包间', '预定', ''), "
              u"('A03', '大厅', '维修', '')"_s);
    // Ordered at 09:54:50, so with the clock at 12:00:00 A02 has been occupied for 2 hours, 5
    // minutes and 10 seconds.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间) values ('202612160001', ?, '09:54:50')"_s,
              {QDate(2026, 12, 16)});
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 大类, 单价) values ('000001', '宫保鸡丁', '热菜', 28), "
              u"('000002', '拍黄瓜', '凉菜', 12), ('000003', '青岛啤酒', '酒水', 8)"_s);
    // The third line's price is 1234.5, so the bill totals 6 items and 28 + 24 + 1234.5 = 1286.50,
    // which makes the grid show a thousands separator.
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('202612160001', '000001', 1, 28), "
              u"('202612160001', '000002', 2, 24), ('202612160001', '000003', 3, 1234.5)"_s);
    // The password is stored as a hash from Secrets::hashPassword, the form in which the login and
    // the password change check it.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '老王', ?)"_s,
              {Secrets::hashPassword(u"1"_s)});
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    // PORT=SINGLE keeps the window from being a peer unless a test rewrites it. [INFO] NAME gives
    // the shop name used in the title.
    QVERIFY(m_win->start(m_prompter,
                         u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n[INFO]\nNAME=龙门酒家\n"_s,
                         m_clock));
}

void TestMaindlg::cleanup()
{
    // The handler captures locals of the finished test, so it is dropped before the next test.
    m_prompter.onAsk = nullptr;
    // The skin test sets an application-wide style sheet, which would otherwise carry into later
    // tests.
    qApp->setStyleSheet(QString());
    m_win.reset();
}

std::unique_ptr<TMaindlg> TestMaindlg::makeMain(const QSqlRecord &row)
{
    auto m = std::make_unique<TMaindlg>(m_win->context());
    // An empty row means every right: rightsWithout() with no names withholds none.
    m->applyRights(row.isEmpty() ? TestData::rightsWithout() : row);
    m->show();
    // A window that is never exposed only produces a warning, so tests that need no painting still
    // run.
    if (!QTest::qWaitForWindowExposed(m.get()))
        qWarning("main window not exposed");
    return m;
}

QStringList TestMaindlg::itemNames(TMaindlg &m)
{
    QStringList names;
    for (int i = 0; i < m.ListView1->count(); ++i)
        names << m.ListView1->item(i)->text();
    return names;
}

void TestMaindlg::focusStartsOnTheBoard()
{
    auto m = makeMain();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    // The table list gets the keyboard focus when the window first becomes active.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m->ListView1));
}

void TestMaindlg::showsTitleStatusAndWorkstation()
{
    // The session supplies the operator name that the title and the status bar show.
    m_win->context().beginSession(u"老王"_s, QSqlRecord());
    auto m = makeMain();
    // The title is the shop name from [INFO], six dashes and the operator.
    QCOMPARE(m->windowTitle(), u"龙门酒家------老王"_s);
    QCOMPARE(m->StatusOperator->text(), u"操作人员：老王"_s);
    // On SQLite the label shows the stand-alone edition. On a server it shows COMPUTERNAME from
    // the settings.
    QCOMPARE(m->Label8->text(), m_win->fx().engine() == Engine::SQLite ? u"单机版"_s : u"前台一"_s);
    QCOMPARE(m->Role, u"SINGLE"_s);
    QCOMPARE(m->MoneyFormat, u"0.00"_s);
    QCOMPARE(m->TimeLabel->text(), u"12:00:00"_s);
    QVERIFY(!m->MayClose);
    // The global Maindlg points at the live window, and it is reset to null when the window is
    // destroyed.
    QVERIFY(Maindlg == m.get());
    // The hidden dish entries stay hidden.
    QVERIFY(!action(*m, u"N11_套菜设置"_s)->isVisible());
    QVERIFY(!action(*m, u"N11_原料录入"_s)->isVisible());
    m.reset();
    QVERIFY(Maindlg == nullptr);
}

void TestMaindlg::boardListsAreasAndTables()
{
    auto m = makeMain();
    // One tab for all tables, then one tab per area, in 台位区域设置 order.
    QCOMPARE(m->PageControl1->count(), 3);
    QCOMPARE(m->PageControl1->tabText(0), u"所有台位"_s);
    QCOMPARE(m->PageControl1->tabText(1), u"大厅"_s);
    QCOMPARE(m->PageControl1->tabText(2), u"包间"_s);
    QCOMPARE(m->PageControl1->currentIndex(), 0);
    // Tables come in insert order, not sorted by name or by area.
    QCOMPARE(itemNames(*m), QStringList({u"A01"_s, u"A02"_s, u"B01"_s, u"A03"_s}));
    QCOMPARE(m->ListView1->iconSize(), QSize(64, 64));
    // Areas added meanwhile appear at the next rebuild, with all tables shown.
    m->PageControl1->setCurrentIndex(2);
    db().exec(u"insert into 台位区域设置 (区域名) values ('雅座')"_s);
    // A rebuild that finds a new area rebuilds the tabs and goes back to the all-tables tab.
    m->RebuildTableBoard();
    QCOMPARE(m->PageControl1->count(), 4);
    QCOMPARE(m->PageControl1->currentIndex(), 0);
    QCOMPARE(m->ListView1->count(), 4);
}

void TestMaindlg::areaTabsListOnlyTheirTables()
{
    auto m = makeMain();
    m->PageControl1->setCurrentIndex(2);
    QCOMPARE(itemNames(*m), QStringList{u"B01"_s});
    m->PageControl1->setCurrentIndex(1);
    QCOMPARE(itemNames(*m), QStringList({u"A01"_s, u"A02"_s, u"A03"_s}));
    // Clicking SpeedButton9 on the hall tab keeps the hall's three tables listed.
    QTest::mouseClick(m->SpeedButton9, Qt::LeftButton);
    QCOMPARE(itemNames(*m), QStringList({u"A01"_s, u"A02"_s, u"A03"_s}));
}

void TestMaindlg::filters_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("message");
    // N89, N90 and N91 list the free, occupied and reserved tables of the current tab.
    QTest::newRow("free everywhere") << 0 << u"N89"_s << QStringList{u"A01"_s} << QString();
    QTest::newRow("occupied in the hall") << 1 << u"N90"_s << QStringList{u"A02"_s} << QString();
    QTest::newRow("reserved in the rooms") << 2 << u"N91"_s << QStringList{u"B01"_s} << QString();
    // When the filter finds nothing in the tab, the list empties and a single message says why.
    QTest::newRow("no occupied room") << 2 << u"N90"_s << QStringList() << u"没有被占用的台位！"_s;
    QTest::newRow("no free room") << 2 << u"N89"_s << QStringList() << u"无空闲台位可用！"_s;
    QTest::newRow("no reserved table in the hall") << 1 << u"N91"_s << QStringList() << u"没有预定的台位！"_s;
}

void TestMaindlg::filters()
{
    QFETCH(int, tab);
    QFETCH(QString, filter);
    QFETCH(QStringList, tables);
    QFETCH(QString, message);
    auto m = makeMain();
    m->PageControl1->setCurrentIndex(tab);
    // The filter actions are found by object name inside FilterMenu.
    m->FilterMenu->findChild<QAction *>(filter)->trigger();
    QCOMPARE(itemNames(*m), tables);
    QCOMPARE(m_prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestMaindlg::iconSizeSwitch()
{
    auto m = makeMain();
    // T switches between 64 and 32 pixel icons and relabels SpeedButton11 each time.
    QTest::keyClick(m.get(), Qt::Key_T);
    QCOMPARE(m->SpeedButton11->text(), u"切换大图表(T)"_s);
    QCOMPARE(m->ListView1->iconSize(), QSize(32, 32));
    QVERIFY(!m->LargeIcons);
    QTest::keyClick(m.get(), Qt::Key_T);
    QCOMPARE(m->SpeedButton11->text(), u"切换小图标(T)"_s);
    QCOMPARE(m->ListView1->iconSize(), QSize(64, 64));
    m->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(m->SpeedButton11, Qt::LeftButton);
    QCOMPARE(m->SpeedButton11->text(), u"切换大图标(T)"_s);
    // Changing tab and then clicking the button keeps the tab's listing: the hall still shows its
    // three tables.
    QCOMPARE(m->ListView1->count(), 3);
}

void TestMaindlg::occupiedTableShowsItsDishes()
{
    auto m = makeMain();
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    QVERIFY(m->dxDBGrid1->isVisible());
    QCOMPARE(m->GridBand->text(), u"A02消费清单"_s);
    // Three grid rows, one for each dish line of the open bill.
    QCOMPARE(m->dxDBGrid1->rowCount(), 3);
    QStringList categories;
    for (int r = 0; r < 3; ++r)
        categories << m->dxDBGrid1->item(r, 0)->text();
    QStringList sorted = categories;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(categories, sorted); // grouped by big category
    bool found = false;
    for (int r = 0; r < 3; ++r) {
        if (m->dxDBGrid1->item(r, 1)->text() == u"青岛啤酒"_s) {
            QCOMPARE(m->dxDBGrid1->item(r, 2)->text(), u"3"_s);
            // Column 2 holds the quantity and column 3 the line amount, with a currency sign and a
            // thousands separator.
            QCOMPARE(m->dxDBGrid1->item(r, 3)->text(), u"￥1,234.50"_s);
            found = true;
        }
    }
    QVERIFY(found);
    QVERIFY(m->GridFooter->text().startsWith(u"总计："_s));
    // The footer sums the quantities, 1 + 2 + 3 = 6.00, and the amounts, 28 + 24 + 1234.5 =
    // ￥1,286.50.
    QVERIFY(m->GridFooter->text().contains(u"6.00"_s));
    QVERIFY(m->GridFooter->text().contains(u"￥1,286.50"_s));
    QCOMPARE(m->Label9->text(), u"A02当前占用时间为: 2小时5分10秒"_s);
}

void TestMaindlg::panelFollowsANotice_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("tableAdded"); // the board is listed anew, not only its states
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("footer");
    const QString added
        = u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('202612160001', '000001', 2, 56)"_s;
    const QString returned = u"delete from 消费菜品明细 where 菜品编号 = '000003'"_s;
    // Two more of the first dish at 56 give four rows, a quantity of 6 + 2 = 8.00 and an amount of
    // 1286.50 + 56 = 1342.50.
    QTest::newRow("dish added") << added << false << 4 << u"总计：    数量 8.00    金额 ￥1,342.50"_s;
    // Removing the third dish leaves two rows, a quantity of 1 + 2 = 3.00 and an amount of 28 + 24
    // = 52.00.
    QTest::newRow("dish returned") << returned << false << 2 << u"总计：    数量 3.00    金额 ￥52.00"_s;
    // With a table added the board is listed anew, and the panel must still follow the same bill.
    QTest::newRow("dish added, table added") << added << true << 4 << u"总计：    数量 8.00    金额 ￥1,342.50"_s;
}

void TestMaindlg::panelFollowsANotice()
{
    QFETCH(QString, change);
    QFETCH(bool, tableAdded);
    QFETCH(int, rows);
    QFETCH(QString, footer);
    auto m = makeMain();
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    QCOMPARE(m->dxDBGrid1->rowCount(), 3);
    // Another workstation changes the bill, then its notice rebuilds this board.
    db().exec(change);
    if (tableAdded)
        db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号) values ('A04', '大厅', '空闲', '')"_s);
    // A minute later, so the rebuild moves the occupied time from 2h5m10s to 2h6m10s.
    m_clock.set(m_clock.now().addSecs(60));
    m->RebuildTableBoard();
    // The selection of A02 survives the rebuild, and the dish panel with it.
    QCOMPARE(m->selectedTableName(), u"A02"_s);
    QCOMPARE(m->dxDBGrid1->rowCount(), rows);
    QCOMPARE(m->GridFooter->text(), footer);
    QCOMPARE(m->Label9->text(), u"A02当前占用时间为: 2小时6分10秒"_s);
}

void TestMaindlg::occupiedTimeRuns()
{
    auto m = makeMain();
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    QCOMPARE(m->Label9->text(), u"A02当前占用时间为: 2小时5分10秒"_s);
    // The clock's next second shows the time as it is then.
    m_clock.set(m_clock.now().addSecs(65));
    // QTRY, because the label is refreshed on the clock's next tick rather than at once: 65
    // seconds on gives 2h6m15s, and another hour gives 3h6m15s.
    QTRY_COMPARE(m->Label9->text(), u"A02当前占用时间为: 2小时6分15秒"_s);
    m_clock.set(m_clock.now().addSecs(3600));
    QTRY_COMPARE(m->Label9->text(), u"A02当前占用时间为: 3小时6分15秒"_s);
    // A free table has no time to run.
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A01"_s, Qt::MatchExactly).front());
    QVERIFY(!m->Label9->isVisible());
}

void TestMaindlg::freeTableHidesTheDishes()
{
    auto m = makeMain();
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    QVERIFY(m->dxDBGrid1->isVisible());
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A01"_s, Qt::MatchExactly).front());
    QVERIFY(!m->dxDBGrid1->isVisible());
    QVERIFY(!m->Label9->isVisible());
    QCOMPARE(m->ListView1->selectedItems().size(), 1); // one selected table at a time
}

void TestMaindlg::popupFollowsTheSelectedState()
{
    using TableBoard::popupItemsFor;
    // With no table selected, the popup offers none of the table commands.
    const auto none = popupItemsFor(std::nullopt);
    QVERIFY(!none.open && !none.pay && !none.change && !none.seat);
    const auto free = popupItemsFor(u"空闲"_s);
    // A free table may be opened or reserved. The commands for a bill stay off.
    QVERIFY(free.open && free.reserve && !free.pay && !free.change && !free.addReturn);
    const auto busy = popupItemsFor(u"占用"_s);
    QVERIFY(busy.addReturn && busy.pay && busy.cancelBill && busy.change && !busy.open && !busy.seat);
    const auto reserved = popupItemsFor(u"预定"_s);
    QVERIFY(reserved.change && reserved.seat && reserved.cancelReservation && !reserved.open && !reserved.pay);
    const auto other = popupItemsFor(u"维修"_s);
    // A state that the board has no commands for, such as 维修, offers none of these.
    QVERIFY(!other.open && !other.change && !other.seat && !other.pay);
}

void TestMaindlg::rights_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("disabled"); // menus or items
    QTest::addColumn<QStringList>("hidden"); // tool buttons
    // Each row gives the withheld right, the menus or actions that must then be disabled, and the
    // tool buttons whose toolbar actions (name plus Action) must be hidden.
    QTest::newRow("系统管理") << u"系统管理"_s << QStringList{u"N1"_s} << QStringList();
    QTest::newRow("菜品管理") << u"菜品管理"_s << QStringList{u"N11"_s} << QStringList();
    // Withholding 运营管理 disables the operations menu and two more actions, and hides six tool
    // buttons.
    QTest::newRow("运营管理") << u"运营管理"_s << QStringList{u"N14"_s, u"Action1"_s, u"Action7"_s}
                              << QStringList{u"ToolButton16"_s, u"ToolButton2"_s, u"ToolButton10"_s,
                                             u"ToolButton5"_s,  u"ToolButton3"_s, u"ToolButton4"_s};
    QTest::newRow("库房管理") << u"库房管理"_s << QStringList{u"N106"_s} << QStringList();
    QTest::newRow("查询统计") << u"查询统计"_s << QStringList{u"N17"_s} << QStringList{u"ToolButton6"_s};
    QTest::newRow("顾客管理") << u"顾客管理"_s << QStringList{u"N21"_s} << QStringList{u"ToolButton7"_s};
    QTest::newRow("顾客类型设置") << u"顾客类型设置"_s << QStringList{u"N48"_s, u"N65"_s} << QStringList();
    QTest::newRow("顾客积分设置") << u"顾客积分设置"_s << QStringList{u"N87"_s, u"N66"_s} << QStringList();
    QTest::newRow("顾客充值") << u"顾客充值"_s << QStringList{u"N31"_s} << QStringList{u"ToolButton8"_s};
    QTest::newRow("积分兑换") << u"积分兑换"_s << QStringList{u"N32"_s} << QStringList{u"ToolButton9"_s};
    QTest::newRow("员工管理") << u"员工管理"_s << QStringList{u"N2"_s} << QStringList();
    QTest::newRow("数据备份") << u"数据备份"_s << QStringList{u"N28"_s} << QStringList();
    QTest::newRow("数据还原") << u"数据还原"_s << QStringList{u"N29"_s} << QStringList();
    QTest::newRow("数据清理") << u"数据清理"_s << QStringList{u"N74"_s} << QStringList();
    QTest::newRow("打印设置") << u"打印设置"_s << QStringList{u"POS1"_s} << QStringList();
}

void TestMaindlg::rights()
{
    QFETCH(QString, right);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, hidden);
    auto full = makeMain();
    auto denied = std::make_unique<TMaindlg>(m_win->context());
    denied->applyRights(TestData::rightsWithout({right}));
    denied->show();
    // A name may belong to a menu, which is checked through its menu action, or to a plain action.
    auto enabled = [](TMaindlg &m, const QString &name) {
        if (auto *menu = m.findChild<QMenu *>(name))
            return menu->menuAction()->isEnabled();
        return m.findChild<QAction *>(name)->isEnabled();
    };
    for (const QString &name : disabled)
        QVERIFY2(!enabled(*denied, name), qPrintable(name));
    for (const QString &name : hidden) {
        QVERIFY2(!denied->findChild<QAction *>(name + u"Action"_s)->isVisible(), qPrintable(name));
        // Each hidden button must stay visible in the full-rights window, which shows that the
        // withheld right is what hides it.
        QVERIFY2(full->findChild<QAction *>(name + u"Action"_s)->isVisible(), qPrintable(name));
    }
    // Everything else stays as it was for an operator with every right.
    for (const QString &menu :
         {u"N1"_s, u"N11"_s, u"N14"_s, u"N106"_s, u"N17"_s, u"N21"_s, u"N2"_s, u"POS1"_s, u"N27"_s})
        if (!disabled.contains(menu))
            QVERIFY2(enabled(*denied, menu), qPrintable(menu));
    // Panel1 is hidden only when 运营管理 is withheld.
    QCOMPARE(denied->Panel1->isHidden(), right == u"运营管理"_s);
    // N27 and the exit button stay available whichever right is withheld.
    QVERIFY(enabled(*denied, u"N27"_s));
    QVERIFY(denied->findChild<QAction *>(u"ToolButton11Action"_s)->isVisible());
}

void TestMaindlg::withoutOperationsTheBoardIsClosed()
{
    auto m = makeMain(TestData::rightsWithout({u"运营管理"_s}));
    QVERIFY(!m->operationsAllowed());
    QVERIFY(!m->Panel1->isVisible());
    QListWidgetItem *free = m->ListView1->findItems(u"A01"_s, Qt::MatchExactly).front();
    m->ListView1->setCurrentItem(free);
    // The popup does not open.
    const QRect r = m->ListView1->visualItemRect(free);
    // The context-menu signal is raised directly, as a right click on the item would raise it.
    QMetaObject::invokeMethod(m->ListView1, "customContextMenuRequested", Q_ARG(QPoint, r.center()));
    QVERIFY(!m->PopupMenu1->isVisible());
    // Keys and double click do nothing.
    QTest::keyClick(m.get(), Qt::Key_F3);
    // F3 and a double click on the free table are ignored: no message appears and A01 stays free.
    QTest::mouseDClick(m->ListView1->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(db().scalar(u"select 状态 from 台位信息 where 名称 = 'A01'"_s).toString(), u"空闲"_s);
    // The board's own keys still work.
    QTest::keyClick(m.get(), Qt::Key_T);
    QVERIFY(!m->LargeIcons);
}

void TestMaindlg::rebuildWhileAModalWindowIsOpen()
{
    auto m = makeMain();
    QDialog modal(m.get());
    modal.setModal(true);
    modal.show();
    // Another workstation marks A01 occupied while a modal dialog is open over the window.
    db().exec(u"update 台位信息 set 状态 = '占用' where 名称 = 'A01'"_s);
    m->RebuildTableBoard();
    // The rebuild still runs and stores the new state in the item's Qt::UserRole, and it leaves
    // the modal dialog open.
    QCOMPARE(m->ListView1->findItems(u"A01"_s, Qt::MatchExactly).front()->data(Qt::UserRole).toString(), u"占用"_s);
    QVERIFY(modal.isVisible());
}

void TestMaindlg::rebuildKeepsTheSelectionOnlyIfListed()
{
    auto m = makeMain();
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    m->RebuildTableBoard();
    QCOMPARE(m->selectedTableName(), u"A02"_s);
    db().exec(u"delete from 台位信息 where 名称 = 'A02'"_s);
    m->RebuildTableBoard();
    // Once A02 is gone from 台位信息, the rebuild drops the selection and hides the dish grid.
    QCOMPARE(m->selectedTableName(), QString());
    QVERIFY(!m->dxDBGrid1->isVisible());
}

void TestMaindlg::rebuildOfAnUnchangedBillKeepsThePanel()
{
    auto m = makeMain();
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    m->RebuildTableBoard();
    const QTableWidgetItem *first = m->dxDBGrid1->item(0, 1);
    const QString text = first->text();
    const QString footer = m->GridFooter->text();
    Database &conn = m_win->context().ADOConnection1();
    // The connection's count of prepared statements, taken before the second rebuild.
    const qint64 prepared = conn.prepareCount();
    m_clock.set(m_clock.now().addSecs(1));
    m->RebuildTableBoard();
    // The same lines read again: the grid keeps its cells, and no statement is prepared anew.
    QCOMPARE(m->dxDBGrid1->item(0, 1), first);
    QCOMPARE(first->text(), text);
    QCOMPARE(m->GridFooter->text(), footer);
    // The occupied time still follows the clock, one second on to 2h5m11s.
    QCOMPARE(m->Label9->text(), u"A02当前占用时间为: 2小时5分11秒"_s);
    QCOMPARE(conn.prepareCount(), prepared);
}

void TestMaindlg::firstActivationRunsRemindersOnce()
{
    // All three reminders are switched on: birthdays WARNDATE 3 days ahead, stock below STORENUM
    // 5, and customer upgrades.
    m_win->context().IniIo1().WriteBool(u"TAVRO"_s, u"BIRTHWARN"_s, true);
    m_win->context().IniIo1().WriteInteger(u"TAVRO"_s, u"WARNDATE"_s, 3);
    m_win->context().IniIo1().WriteBool(u"TAVRO"_s, u"STORE"_s, true);
    m_win->context().IniIo1().WriteInteger(u"TAVRO"_s, u"STORENUM"_s, 5);
    m_win->context().IniIo1().WriteBool(u"TAVRO"_s, u"UPTYPE"_s, true);
    // A birthday three days after the clock's day and stock of 2, below the threshold of 5, make
    // the first two reminders due.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 生日) values ('00001', '李四', ?)"_s, {QDate(1990, 12, 19)});
    db().exec(u"insert into 库存表 (货名, 存货数量) values ('鸡肉', 2)"_s);
    int birthdays = 0, stock = 0, upgrades = 0;
    auto m = std::make_unique<TMaindlg>(m_win->context());
    m->applyRights(TestData::rightsWithout());
    // The reminder windows are replaced by counters, so the test sees each run without opening a
    // window.
    m->openBirthdayReminder = [&] { ++birthdays; };
    m->openLowStockReminder = [&] { ++stock; };
    m->checkCustomerUpgrades = [&](bool reportNone) {
        // On first activation the upgrade check runs with reportNone false.
        QVERIFY(!reportNone);
        ++upgrades;
    };
    m->show();
    QApplication::setActiveWindow(m.get());
    // QTRY, because the reminders run from the event loop after the window becomes active.
    QTRY_COMPARE(birthdays, 1);
    QCOMPARE(stock, 1);
    QCOMPARE(upgrades, 1);
    QDialog other;
    other.show();
    // Another window takes the activation and then gives it back, so the main window is activated
    // a second time.
    QApplication::setActiveWindow(&other);
    other.close();
    QApplication::setActiveWindow(m.get());
    QVERIFY(m->isActiveWindow());
    // Queued calls are delivered, so a second run of the reminders would already have happened.
    // The counts stay at one.
    WindowTesting::deliverQueued();
    QCOMPARE(birthdays, 1);
    QCOMPARE(upgrades, 1);
}

void TestMaindlg::lowStockReminderOpensTheAlarm_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<bool>("opens");
    // Stock must be strictly below the threshold: 4.99 under 5 opens the alarm, while 5 at 5 does
    // not.
    QTest::newRow("below") << u"4.99"_s << u"5"_s << true;
    QTest::newRow("at") << u"5"_s << u"5"_s << false;
    QTest::newRow("above") << u"5.5"_s << u"5"_s << false;
    // Compared as decimals: 0.1 is not below 0.1, while 2.4999 is below 2.5.
    QTest::newRow("a tenth at a tenth") << u"0.1"_s << u"0.1"_s << false;
    QTest::newRow("below a decimal threshold") << u"2.4999"_s << u"2.5"_s << true;
}

void TestMaindlg::lowStockReminderOpensTheAlarm()
{
    QFETCH(QString, quantity);
    QFETCH(QString, threshold);
    QFETCH(bool, opens);
    TIniIo &ini = m_win->context().IniIo1();
    ini.WriteBool(u"TAVRO"_s, u"STORE"_s, true);
    ini.WriteString(u"TAVRO"_s, u"STORENUM"_s, threshold);
    db().exec(u"insert into 库存表 (货名, 存货库房, 存货数量) values ('鸡肉', '前台', ?)"_s, {quantity});
    // An operator without the warehouse right sees the alarm all the same.
    auto m = std::make_unique<TMaindlg>(m_win->context());
    // Withholding 库房管理 does not stop the alarm.
    m->applyRights(TestData::rightsWithout({u"库房管理"_s}));
    QStringList seen, listed;
    m->show();
    QApplication::setActiveWindow(m.get());
    // Armed before the first activation's reminders run, which happens once events flow again.
    WindowTesting::onNextModal(m.get(), seen, [&](QWidget *w) {
        if (auto *grid = w->findChild<RecordGrid *>(u"DBGrid1"_s))
            for (int r = 0; r < grid->rowCount(); ++r)
                listed << grid->recordModel()->value(r, u"货名"_s).toString();
    });
    // FirstActivation clears once the reminders of the first activation have run.
    QTRY_VERIFY(!m->FirstActivation);
    QTRY_VERIFY(!seen.isEmpty());
    QCOMPARE(seen, QStringList{opens ? u"warningstoredlg"_s : u"<none>"_s});
    // What the window lists is what made the reminder open it.
    QCOMPARE(listed, opens ? QStringList{u"鸡肉"_s} : QStringList{});
}

void TestMaindlg::closeRule()
{
    auto m = makeMain();
    QSignalSpy closed(m.get(), &TMaindlg::closed);
    TIniIo &ini = m_win->context().IniIo1();
    QStringList seen;
    // Arms a handler for the next modal window, which must be the exit dialog, and presses the
    // named button or Escape in it.
    const auto press = [this, &seen](const QString &button) {
        WindowTesting::onNextModal(this, seen, [button](QWidget *w) {
            QCOMPARE(w->windowTitle(), u"退出对话"_s);
            if (button == u"Esc"_s)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
        });
    };
    // Feature off: the exit dialog, whatever the shift flag says (a fresh install has none).
    ini.WriteBool(u"TAVRO"_s, u"SHIFT"_s, false);
    // BitBtn4 cancels, so the window stays and no message is shown.
    press(u"BitBtn4"_s);
    m->close();
    QVERIFY(m->isVisible());
    QCOMPARE(seen, QStringList{u"exitdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList());
    // An open shift of this workstation keeps the window.
    ini.WriteBool(u"TAVRO"_s, u"OPENSHIFT"_s, true);
    ini.WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"前台一"_s);
    m_win->db().exec(u"insert into 交班表 (编号, 客户机编号, 是否交班) values ('0001', '前台一', ?)"_s, {false});
    seen.clear();
    press(u"BitBtn3"_s);
    m->close();
    QTRY_COMPARE(seen, QStringList{u"<none>"_s});
    QVERIFY(m->isVisible());
    QCOMPARE(m_prompter.texts(), QStringList{u"尚未交班或者结款，无法退出！请您交班或结款！"_s});
    m_prompter.clear();
    // After the handover of the shift the dialog comes again; Esc goes back, "直接退出" leaves.
    m_win->context().IniIo1().WriteBool(u"TAVRO"_s, u"SHIFT"_s, true);
    seen.clear();
    press(u"Esc"_s);
    m->close();
    QVERIFY(m->isVisible());
    // BitBtn3 closes the window, and closed is emitted once.
    press(u"BitBtn3"_s);
    m->close();
    QCOMPARE(seen, (QStringList{u"exitdlg"_s, u"exitdlg"_s}));
    QVERIFY(!m->isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_prompter.texts(), QStringList());
    // After a handover the window closes without asking.
    auto again = makeMain();
    m_prompter.clear();
    // MayClose skips both the dialog and the shift check.
    again->MayClose = true;
    again->close();
    QVERIFY(!again->isVisible());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestMaindlg::exitEntriesFollowTheCloseRule_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("shiftOpen");
    QTest::addColumn<QString>("button"); // of the exit dialog
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<bool>("closes");
    const QString refused = u"尚未交班或者结款，无法退出！请您交班或结款！"_s;
    // While the shift is open, both exit entries are refused with the message and no dialog
    // appears.
    QTest::newRow("退出 while a shift is open") << u"N1_退出"_s << true << QString() << QStringList() << false;
    QTest::newRow("退出系统 while a shift is open") << u"ToolButton11"_s << true << QString() << QStringList() << false;
    // BitBtn1 backs up and then exits, BitBtn2 restarts for another user, BitBtn3 only exits, and
    // BitBtn4 goes back.
    QTest::newRow("退出, 备份退出") << u"N1_退出"_s << false << u"BitBtn1"_s << QStringList{u"backup"_s} << true;
    QTest::newRow("退出系统, 备份退出") << u"ToolButton11"_s << false << u"BitBtn1"_s << QStringList{u"backup"_s}
                                        << true;
    QTest::newRow("退出, 切换用户") << u"N1_退出"_s << false << u"BitBtn2"_s << QStringList{u"restart"_s} << true;
    QTest::newRow("退出系统, 切换用户") << u"ToolButton11"_s << false << u"BitBtn2"_s << QStringList{u"restart"_s}
                                        << true;
    QTest::newRow("退出系统, 直接退出") << u"ToolButton11"_s << false << u"BitBtn3"_s << QStringList() << true;
    QTest::newRow("退出, 取消返回") << u"N1_退出"_s << false << u"BitBtn4"_s << QStringList() << false;
}

void TestMaindlg::exitEntriesFollowTheCloseRule()
{
    QFETCH(QString, entry);
    QFETCH(bool, shiftOpen);
    QFETCH(QString, button);
    QFETCH(QStringList, effects);
    QFETCH(bool, closes);
    TIniIo &ini = m_win->context().IniIo1();
    // The feature on, the workstation's shift open or handed over.
    ini.WriteBool(u"TAVRO"_s, u"OPENSHIFT"_s, true);
    ini.WriteBool(u"TAVRO"_s, u"SHIFT"_s, !shiftOpen);
    ini.WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"前台一"_s);
    m_win->db().exec(u"insert into 交班表 (编号, 客户机编号, 是否交班) values ('0001', '前台一', ?)"_s, {!shiftOpen});
    auto m = makeMain();
    QSignalSpy closed(m.get(), &TMaindlg::closed);
    QStringList done;
    // The program's own effects are kept, so the backup wrapper can record the call and still
    // write the real file.
    const Texitdlg::Effects program = m->exitEffects;
    m->exitEffects.backUp = [&done, program](const DatabaseBackup &backup, QWidget *parent, bool *cancelled) {
        done << u"backup"_s;
        return program.backUp(backup, parent, cancelled);
    };
    // The restart is only recorded and reported as done, so the test process does not restart.
    m->exitEffects.restart = [&done] {
        done << u"restart"_s;
        return true;
    };
    m_prompter.clear();
    QStringList seen;
    WindowTesting::onNextModal(this, seen, [button](QWidget *w) {
        QCOMPARE(w->windowTitle(), u"退出对话"_s);
        QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    // ToolButton11 is a tool button, while N1_退出 is a menu action.
    if (auto *tool = m->findChild<QToolButton *>(entry)) {
        QCOMPARE(tool->text(), u"退出系统"_s);
        tool->click();
    } else {
        QAction *a = action(*m, entry);
        QVERIFY(a && a->isEnabled());
        QCOMPARE(a->text(), u"退出"_s);
        a->trigger();
    }
    QTRY_COMPARE(seen, QStringList{button.isEmpty() ? u"<none>"_s : u"exitdlg"_s});
    QCOMPARE(m_prompter.texts(),
             shiftOpen ? QStringList{u"尚未交班或者结款，无法退出！请您交班或结款！"_s} : QStringList());
    QCOMPARE(done, effects);
    QCOMPARE(m->isVisible(), !closes);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    // The backup file sits in the home's backup folder, named after the clock's day. It exists
    // only when the backup effect ran.
    const QString backup = m_win->home().path() + u"/backup/2026-12-16备份文件"_s;
    QCOMPARE(QFileInfo::exists(backup), effects.contains(u"backup"_s));
}

void TestMaindlg::shiftCommandsNeedTheFeature_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    // With OPENSHIFT not set, both the handover and the settlement entries only show their
    // message, and the window stays.
    QTest::newRow("交班 button") << u"ToolButton16"_s << u"尚未启动交班功能！"_s;
    QTest::newRow("交班 menu") << u"N14_交班"_s << u"尚未启动交班功能！"_s;
    QTest::newRow("结款 button") << u"ToolButton2"_s << u"结款功能只在交班中涉及到，尚未启动交班功能，无法执行结款！"_s;
    QTest::newRow("结款 menu") << u"N14_结款"_s << u"结款功能只在交班中涉及到，尚未启动交班功能，无法执行结款！"_s;
}

void TestMaindlg::shiftCommandsNeedTheFeature()
{
    QFETCH(QString, entry);
    auto m = makeMain();
    m_prompter.clear();
    if (auto *button = m->findChild<QToolButton *>(entry))
        button->click();
    else
        action(*m, entry)->trigger();
    QTEST(m_prompter.texts().join(u'/'), "text");
    QVERIFY(m->isVisible());
}

void TestMaindlg::handoverClosesTheWindowForTheNextLogin()
{
    TIniIo &ini = m_win->context().IniIo1();
    ini.WriteBool(u"TAVRO"_s, u"OPENSHIFT"_s, true);
    ini.WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"前台一"_s);
    // An open shift of this workstation that started with 100 in the cash box.
    m_win->db().exec(
        u"insert into 交班表 (编号, 客户机编号, 当班时钱箱初始金额, 是否交班) values ('0001', '前台一', 100, ?)"_s,
        {false});
    auto m = makeMain();
    m_prompter.clear();
    bool seen = false;
    WindowTesting::onModal(
        m.get(),
        [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), u"交班"_s);
            // Yes is queued for the confirmation that the handover asks for.
            m_prompter.answer(Prompter::Yes);
            // BitBtn1 confirms the handover dialog.
            QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        },
        &seen);
    m->findChild<QToolButton *>(u"ToolButton16"_s)->click();
    QVERIFY(seen);
    QVERIFY(m->MayClose);
    QVERIFY(!m->isVisible());
    QCOMPARE(m_prompter.texts(), QStringList{u"交班后您将失去对软件的操作权，您确信要交班？"_s});
    // REMAIN becomes the shift's initial 100.
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"REMAIN"_s), u"100"_s);
}

void TestMaindlg::skinChoiceIsStored()
{
    auto m = makeMain();
    // Skin 2 turns the skin flag on, stores its number and applies Skins::styleSheet(2) to the
    // whole application.
    action(*m, u"Skin_镁铝合金"_s)->trigger();
    QCOMPARE(m_win->context().IniIo1().ReadBool(u"SKIN"_s, u"FLAG"_s), true);
    QCOMPARE(m_win->context().IniIo1().ReadInteger(u"SKIN"_s, u"KIND"_s), 2);
    QCOMPARE(qApp->styleSheet(), Skins::styleSheet(2));
    // The default skin clears the flag but keeps the last number, and it removes the style sheet.
    action(*m, u"Skin_默认皮肤"_s)->trigger();
    QCOMPARE(m_win->context().IniIo1().ReadBool(u"SKIN"_s, u"FLAG"_s), false);
    QCOMPARE(m_win->context().IniIo1().ReadInteger(u"SKIN"_s, u"KIND"_s), 2);
    QCOMPARE(qApp->styleSheet(), QString());
}

void TestMaindlg::loginShowsTheMainWindowAndReturns()
{
    const std::unique_ptr<TLogin> login = openLogin(*m_win, m_prompter, m_clock);
    QVERIFY(login);
    // With SHIFT set, no open shift holds up the close. COMPUTERNAME "0" leaves the identity for
    // the login to store.
    login->IniIo1().WriteBool(u"TAVRO"_s, u"SHIFT"_s, true);
    login->IniIo1().WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"0"_s);
    bool goOn = true;
    // runFromLogin runs the main window in its own loop and returns whether the program goes on.
    // The hook records that result.
    login->openMainWindow = [&](TLogin &l) { goOn = TMaindlg::runFromLogin(l); };
    login->show();
    login->context().beginSession(u"老王"_s, QSqlRecord());
    login->Edit1->setText(u"1"_s);
    bool sawMain = false;
    // Looks every few milliseconds, from inside the loop that runs the main window, until it is up.
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    look.setInterval(10);
    // Polls every 10 ms for up to 5 seconds. Once the window is up, it arms BitBtn3 of the exit
    // dialog and closes the window, which ends the main window's loop.
    connect(&look, &QTimer::timeout, this, [&] {
        if (!(Maindlg && Maindlg->isVisible()) && waited.elapsed() < 5000)
            return;
        look.stop();
        // The login window must be hidden while the main window is shown.
        sawMain = Maindlg && Maindlg->isVisible() && !login->isVisible();
        if (Maindlg) {
            WindowTesting::onModal(
                this, [](QWidget *w) { QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn3"_s), Qt::LeftButton); });
            Maindlg->close();
        }
    });
    look.start();
    // The click returns only after the main window's loop has ended.
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QVERIFY(sawMain);
    // runFromLogin returned false after the main window was closed by a direct exit.
    QVERIFY(!goOn); // the program ends
    QVERIFY(Maindlg == nullptr);
    const QString identity = login->IniIo1().ReadString(u"TAVRO"_s, u"COMPUTERNAME"_s);
    // The login stores the identity: stand-alone for the embedded kind, and "0" kept on a server
    // with the SINGLE role.
    QCOMPARE(identity, m_win->fx().engine() == Engine::SQLite ? u"stand-alone"_s : u"0"_s);
}

void TestMaindlg::remindersAfterALoginWithoutAWindowManager()
{
    const std::unique_ptr<TLogin> login = openLogin(*m_win, m_prompter, m_clock);
    QVERIFY(login);
    TIniIo &ini = login->IniIo1();
    ini.WriteBool(u"TAVRO"_s, u"BIRTHWARN"_s, true);
    ini.WriteInteger(u"TAVRO"_s, u"WARNDATE"_s, 3);
    ini.WriteBool(u"TAVRO"_s, u"STORE"_s, true);
    ini.WriteInteger(u"TAVRO"_s, u"STORENUM"_s, 5);
    ini.WriteBool(u"TAVRO"_s, u"UPTYPE"_s, true);
    // switchOn turns the shift feature on, so the settlement button opens its window instead of
    // the message that shiftCommandsNeedTheFeature expects.
    Shifts::switchOn(ini, true, Money::fromYuan(100));
    db().exec(u"update 管理员设置 set 运营管理 = ? where 姓名 = '老王'"_s, {true});
    // 李四 has a birthday in three days and is due for type B; the chicken is below 5.
    db().exec(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values ('A', 9, ?, 0, 99), "
              u"('B', 9, ?, 100, 499)"_s,
              {true, true});
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 生日) values ('00001', '李四', 'A', 120, ?)"_s,
              {QDate(1990, 12, 19)});
    // Stock of 2 is below STORENUM 5.
    db().exec(u"insert into 库存表 (货名, 存货数量) values ('鸡肉', 2)"_s);

    // noWindowManager holds back the main window's activation until arrive() is called in drive.
    WindowTesting::WithheldActivation noWindowManager(u"Maindlg"_s);
    // Each reminder as it opens, however many come, answered as the cashier does.
    QStringList reminders;
    const QStringList reminderNames{u"warningbirthdlg"_s, u"warningstoredlg"_s, u"UpTypedlg"_s};
    QTimer answering;
    answering.setInterval(10);
    // Every 10 ms the timer answers the active modal window if it is one of the three reminders.
    // It records the title, confirms the single customer in the upgrade window, and closes any
    // reminder still open.
    connect(&answering, &QTimer::timeout, this, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !reminderNames.contains(w->objectName()) || !w->isVisible())
            return;
        reminders << w->windowTitle();
        if (w->objectName() == u"UpTypedlg"_s) {
            auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
            QVERIFY(list && list->topLevelItemCount() == 1);
            list->topLevelItem(0)->setCheckState(0, Qt::Checked);
            QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        }
        if (w->isVisible())
            w->close();
    });
    answering.start();

    QStringList afterReminders, settlement, later;
    bool goOn = false;
    login->openMainWindow = [&](TLogin &l) { goOn = TMaindlg::runFromLogin(l); };
    const auto drive = [&](TMaindlg &m) {
        // The reminders already answered when the window first comes up.
        afterReminders = reminders;
        // The first click on "结款" activates the window; the settlement opens, and stays on top.
        WindowTesting::onNextModal(this, settlement, [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), u"结款操作"_s);
            WindowTesting::deliverQueued();
            QCOMPARE(QApplication::activeModalWidget(), w);
        });
        // The withheld activation arrives only now, together with the click on the settlement
        // button.
        noWindowManager.arrive(&m);
        QTest::mouseClick(m.findChild<QToolButton *>(u"ToolButton2"_s), Qt::LeftButton);
        WindowTesting::deliverQueued();
        // Taken after the settlement, to show that the reminders did not run a second time.
        later = reminders;
    };
    // The main window is up once its reminders have run and no window of theirs is open: the main
    // window's own loop is the innermost, one above the test's.
    const int testLevel = QThread::currentThread()->loopLevel();
    // The window counts as up when it is visible, past its first activation, has no modal open,
    // and runs its loop one level above the test's.
    const auto up = [testLevel] {
        return Maindlg && Maindlg->isVisible() && !Maindlg->FirstActivation && !QApplication::activeModalWidget()
            && QThread::currentThread()->loopLevel() == testLevel + 1;
    };
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        if (!up() && waited.elapsed() < 10000)
            return;
        look.stop();
        // drive runs only if the window came up within 10 seconds. Either way everything is
        // closed, so logInThroughWindow can return.
        if (up())
            drive(*Maindlg);
        // Nothing left open keeps the main window's loop from ending.
        while (QWidget *w = QApplication::activeModalWidget())
            w->close();
        if (Maindlg) {
            Maindlg->MayClose = true;
            Maindlg->close();
        }
    });
    look.start();
    login->show();
    m_prompter.clear();
    logInThroughWindow(*login, u"老王"_s, u"1"_s);
    QVERIFY(goOn);
    const QStringList expected{u"会员生日提醒"_s, u"低于库存预警数量的库存数据"_s, u"顾客类型升级提醒"_s};
    QCOMPARE(afterReminders, expected);
    QCOMPARE(settlement, QStringList{u"reckoningdlg"_s});
    QCOMPARE(later, expected);
    // The only message is the upgrade's completion.
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成!"_s});
    // The confirmed upgrade moved the customer to type B.
    QCOMPARE(db().scalar(u"select 类型 from 顾客信息 where 顾客编号 = '00001'"_s).toString(), u"B"_s);
}

void TestMaindlg::passwordChangeAndLockFromTheMenus()
{
    // 老王 (password 1) is logged in, so that the operator's row is known.
    QVERIFY(m_win->beginSession(u"老王"_s));
    auto m = makeMain();
    // Handlers are armed on qApp, so each one answers whichever window opens next, including a
    // window opened from inside another handler.
    auto onModal = [](std::function<void(QWidget *)> f) { WindowTesting::onModal(qApp, std::move(f)); };
    onModal([](QWidget *w) {
        QCOMPARE(w->windowTitle(), u"口令修改"_s);
        // The old password, then the new one and its repetition.
        w->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"1"_s);
        w->findChild<QLineEdit *>(u"Edit2"_s)->setText(u"新口令"_s);
        w->findChild<QLineEdit *>(u"Edit3"_s)->setText(u"新口令"_s);
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    action(*m, u"N27_口令修改"_s)->trigger();
    QCOMPARE(m_prompter.lastText(), u"您的新口令已经生效，请您记牢！"_s);
    const QString stored = db().scalar(u"select 密码 from 管理员设置 where 姓名 = '老王'"_s).toString();
    // The stored hash now matches the new password and not the old one.
    QVERIFY(Secrets::verifyPassword(u"新口令"_s, stored));
    QVERIFY(!Secrets::verifyPassword(u"1"_s, stored));

    // The lock takes the new password.
    m_prompter.clear();
    // The lock dialog's handler arms the next handler before clicking, so the wake dialog that
    // then opens is also answered with the new password.
    onModal([onModal](QWidget *w) {
        QCOMPARE(w->windowTitle(), u"挂起离开"_s);
        w->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"新口令"_s);
        onModal([](QWidget *wake) {
            QCOMPARE(wake->windowTitle(), u"系统挂起中……"_s);
            wake->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"新口令"_s);
            QTest::mouseClick(wake->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    QTest::mouseClick(m->findChild<QToolButton *>(u"ToolButton10"_s), Qt::LeftButton);
    QVERIFY2(m_prompter.texts().contains(u"系统已经成功挂起，您可以放心离开！"_s),
             qPrintable(m_prompter.texts().join(u'|')));
    // No modal window is left once the system has woken.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestMaindlg::secondWorkstationFollowsAChange()
{
    if (m_win->fx().engine() != Engine::PostgreSQL)
        QSKIP("workstations share a server database only");
    // The fixture's settings describe the server workstation; a second home is the client.
    TempHome clientHome;
    // PORT=CLIENT makes the second workstation a peer client.
    clientHome.writeSettings(m_win->fx().settingsText() + u"PORT=CLIENT\n"_s);
    ScriptedPrompter clientPrompter;
    const std::unique_ptr<AppContext> client
        = WindowFixture::startContext(clientHome, m_win->fx(), clientPrompter, m_clock);
    QVERIFY(client);

    auto server = makePeerServer(client->IniIo1());
    QVERIFY(server);
    QTRY_VERIFY(m_prompter.texts().contains(u"服务器成功打开！"_s));
    TMaindlg clientMain(*client);
    clientMain.applyRights(TestData::rightsWithout());
    clientMain.show();
    // The client reports its connection through its own prompter.
    QTRY_VERIFY(clientPrompter.texts().contains(u"客户端连接成功！"_s));

    // The client opens a table and tells its peers: the server's board follows.
    auto stateOn = [](TMaindlg &m, const QString &table) {
        const auto items = m.ListView1->findItems(table, Qt::MatchExactly);
        return items.isEmpty() ? QString() : items.front()->data(Qt::UserRole).toString();
    };
    QCOMPARE(stateOn(*server, u"A01"_s), u"空闲"_s);
    db().exec(u"update 台位信息 set 状态 = '占用' where 名称 = 'A01'"_s);
    // The client changes A01 and tells its peers. Both boards must then show A01 occupied: the
    // server's and the client's own.
    clientMain.NotifyPeers();
    QTRY_COMPARE(stateOn(*server, u"A01"_s), u"占用"_s);
    QTRY_COMPARE(stateOn(clientMain, u"A01"_s), u"占用"_s);

    // And the other way round.
    db().exec(u"update 台位信息 set 状态 = '空闲' where 名称 = 'A01'"_s);
    // The server rebuilds its own board before it tells the client.
    server->RebuildTableBoard();
    server->NotifyPeers();
    QTRY_COMPARE(stateOn(clientMain, u"A01"_s), u"空闲"_s);
}

QString TestMaindlg::stateOn(TMaindlg &m, const QString &table)
{
    const auto items = m.ListView1->findItems(table, Qt::MatchExactly);
    return items.isEmpty() ? QString() : items.front()->data(Qt::UserRole).toString();
}

// A loaded machine may take its time to connect two workstations; the waits end as soon as they are.
constexpr int PeerWaitMs = 30000;

std::unique_ptr<TMaindlg> TestMaindlg::makePeerServer(TIniIo &clientIni)
{
    // The server listens on every address, so the port is one free on every address: one free on
    // 127.0.0.1 alone may be held on another loopback address. Another program may still take it
    // before the server listens; the server says so as it shows, and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        quint16 port = 0;
        {
            // The probe binds port 0 on every address, so the system picks a free port. The probe
            // is closed at the end of the block, before the window listens on that port.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::Any, 0))
                return nullptr;
            port = probe.serverPort();
        }
        // SVER makes this window the peer server on PEERPORT, and the client's settings get the
        // same port.
        m_win->context().IniIo1().WriteString(u"TAVRO"_s, u"PORT"_s, u"SVER"_s);
        m_win->context().IniIo1().WriteInteger(u"TAVRO"_s, u"PEERPORT"_s, int(port));
        clientIni.WriteInteger(u"TAVRO"_s, u"PEERPORT"_s, int(port));
        m_prompter.clear();
        auto server = makeMain();
        // Showing the window opens the server, which reports success through the prompter.
        // Otherwise the warning records the texts and the loop tries a new port.
        if (m_prompter.texts().contains(u"服务器成功打开！"_s))
            return server;
        qWarning("peer port %d: %s", int(port), qPrintable(m_prompter.texts().join(u'|')));
    }
    // After five failed ports the result is null, which callers check.
    return nullptr;
}

std::unique_ptr<TestMaindlg::Client> TestMaindlg::connectClient(std::unique_ptr<TMaindlg> &server)
{
    auto client = std::make_unique<Client>();
    // The client shares the fixture's database settings, with the CLIENT role.
    client->home.writeSettings(m_win->fx().settingsText() + u"PORT=CLIENT\n"_s);
    client->context = WindowFixture::startContext(client->home, m_win->fx(), client->prompter, m_clock);
    // Each failed step returns null. server may already be set when that happens.
    if (!client->context)
        return nullptr;
    server = makePeerServer(client->context->IniIo1());
    if (!server)
        return nullptr;
    if (!QTest::qWaitFor([&] { return m_prompter.texts().contains(u"服务器成功打开！"_s); }, PeerWaitMs))
        return nullptr;
    client->main = std::make_unique<TMaindlg>(*client->context);
    client->main->applyRights(TestData::rightsWithout());
    client->main->show();
    if (!QTest::qWaitFor([&] { return client->prompter.texts().contains(u"客户端连接成功！"_s); }, PeerWaitMs))
        return nullptr;
    // The server has heard the client once it relays the client's own notice, and nothing is left
    // pending once the client has heard it back.
    db().exec(u"update 台位信息 set 状态 = '维修' where 名称 = 'A01'"_s);
    client->main->NotifyPeers();
    if (!QTest::qWaitFor(
            [&] { return stateOn(*server, u"A01"_s) == u"维修"_s && stateOn(*client->main, u"A01"_s) == u"维修"_s; },
            PeerWaitMs))
        return nullptr;
    // Texts left from connecting are cleared, so each test compares only its own.
    m_prompter.clear();
    return client;
}

void TestMaindlg::otherTillFollowsBeforeTheMessageCloses()
{
    if (m_win->fx().engine() != Engine::PostgreSQL)
        QSKIP("workstations share a server database only");
    std::unique_ptr<TMaindlg> server;
    const auto client = connectClient(server);
    QVERIFY(client);
    QCOMPARE(stateOn(*client->main, u"B01"_s), u"预定"_s);
    const QString done = u"B01的预定信息已经被撤消！"_s;
    bool followedWhileShown = false;
    // onAsk runs while the scripted message is up. Waiting there for up to 10 seconds shows that
    // the client's board follows before the box closes.
    m_prompter.onAsk = [&](const Prompter::Message &m) {
        // While the box is open its event loop runs, as a real box's does: the other board follows.
        if (m.text == done)
            followedWhileShown = QTest::qWaitFor([&] { return stateOn(*client->main, u"B01"_s) == u"空闲"_s; }, 10000);
    };
    server->ListView1->setCurrentItem(server->ListView1->findItems(u"B01"_s, Qt::MatchExactly).front());
    // Yes answers the confirmation that comes before the cancellation.
    m_prompter.answer(Prompter::Yes);
    // F10 on this till; the other till's window is the active one.
    action(*server, u"Action8"_s)->trigger();
    m_prompter.onAsk = nullptr;
    // The confirmation comes first, then the done message.
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要撤消对B01的预定吗？"_s, done}));
    QVERIFY(followedWhileShown);
}

void TestMaindlg::otherTillsPanelFollowsADishAdded()
{
    if (m_win->fx().engine() != Engine::PostgreSQL)
        QSKIP("workstations share a server database only");
    std::unique_ptr<TMaindlg> server;
    const auto client = connectClient(server);
    QVERIFY(client);
    TMaindlg &there = *client->main;
    there.ListView1->setCurrentItem(there.ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    // Three rows before the change, one for each dish line of the bill.
    QCOMPARE(there.dxDBGrid1->rowCount(), 3);
    // This till adds a dish and tells the others; the other till's panel shows the bill as it is now.
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('202612160001', '000001', 2, 56)"_s);
    server->NotifyPeers();
    // Four rows and totals of 8.00 and 1342.50, as in panelFollowsANotice.
    QTRY_COMPARE(there.dxDBGrid1->rowCount(), 4);
    QCOMPARE(there.GridFooter->text(), u"总计：    数量 8.00    金额 ￥1,342.50"_s);
    QCOMPARE(there.selectedTableName(), u"A02"_s);
}

void TestMaindlg::otherTillsPanelFollowsAnOrder()
{
    if (m_win->fx().engine() != Engine::PostgreSQL)
        QSKIP("workstations share a server database only");
    std::unique_ptr<TMaindlg> server;
    const auto client = connectClient(server);
    QVERIFY(client);
    TMaindlg &there = *client->main;
    // Connecting left A01 under repair; free again, it is selected on the other till.
    db().exec(u"update 台位信息 set 状态 = '空闲', 座位数 = 4 where 名称 = 'A01'"_s);
    server->RebuildTableBoard();
    server->NotifyPeers();
    QTRY_COMPARE(stateOn(there, u"A01"_s), u"空闲"_s);
    there.ListView1->setCurrentItem(there.ListView1->findItems(u"A01"_s, Qt::MatchExactly).front());

    // This till opens A01: the other till's panel shows the bill, still without dishes.
    server->ListView1->setCurrentItem(server->ListView1->findItems(u"A01"_s, Qt::MatchExactly).front());
    // Action1 opens the selected free table and leaves the order window open as a child of the
    // server window.
    action(*server, u"Action1"_s)->trigger();
    TMListDlg *order = server->findChild<TMListDlg *>();
    QVERIFY(order);
    QTRY_VERIFY(stateOn(there, u"A01"_s) == u"占用"_s && there.dxDBGrid1->isVisible());
    // The opened bill has no dish lines yet, so the client's grid is empty and its totals are
    // zero.
    QCOMPARE(there.dxDBGrid1->rowCount(), 0);
    QCOMPARE(there.GridFooter->text(), u"总计：    数量 0.00    金额 ￥0.00"_s);

    // The order is written: the other till's panel shows its dish and total within a second.
    order->Menu->ListView2->setCurrentItem(order->Menu->ListView2->findItems(u"宫保鸡丁"_s, Qt::MatchExactly).front());
    // BitBtn2 adds the selected dish to the order.
    QTest::mouseClick(order->BitBtn2, Qt::LeftButton);
    QTest::keyClicks(order->Edit10, u"2"_s);
    order->ComboBox2->setEditText(u"老刘"_s);
    m_prompter.clear();
    // No is queued for the question whether to print an order ticket.
    m_prompter.answer(Prompter::No); // no ticket
    // BitBtn1 writes the order.
    QTest::mouseClick(order->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"是否要打印下单小票！"_s});
    QVERIFY(order->Ordered);
    const auto shown = [&] {
        return there.dxDBGrid1->rowCount() == 1 && there.GridFooter->text() == u"总计：    数量 1.00    金额 ￥28.00"_s;
    };
    // The client's panel must show the one dish at 28.00 within 1000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 1000);
    QCOMPARE(there.dxDBGrid1->item(0, 1)->text(), u"宫保鸡丁"_s);
    QCOMPARE(there.dxDBGrid1->item(0, 3)->text(), u"￥28.00"_s);
    QCOMPARE(there.GridBand->text(), u"A01消费清单"_s);
    QCOMPARE(there.selectedTableName(), u"A01"_s);
}

void TestMaindlg::aboutBox()
{
    auto m = makeMain();
    QString title;
    WindowTesting::onModal(m.get(), [&](QWidget *w) {
        // The handler may be called without a window, and that call is ignored.
        if (!w)
            return;
        title = w->windowTitle();
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    action(*m, u"N100_关于我们"_s)->trigger();
    QCOMPARE(title, u"关于"_s);
}

void TestMaindlg::menuItemsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::newRow("operators") << u"N1_管理员设置"_s << u"管理员设置"_s;
    QTest::newRow("shop") << u"N1_店铺信息"_s << u"店面信息"_s;
    QTest::newRow("areas") << u"N1_区域设置"_s << u"台位所属区域设置"_s;
    QTest::newRow("tables") << u"N1_台位设置"_s << u"台位设置"_s;
    QTest::newRow("rules") << u"N1_最低消费设置"_s << u"最低消费设置"_s;
    QTest::newRow("vouchers") << u"N1_代金券设置"_s << u"代金券使用设置"_s;
    QTest::newRow("big categories") << u"N11_菜品大类"_s << u"菜品大类设置"_s;
    QTest::newRow("small categories") << u"N11_菜品小类"_s << u"菜品小类设置"_s;
    QTest::newRow("units") << u"N11_菜品单位"_s << u"单位设置"_s;
    QTest::newRow("dishes") << u"N11_菜品录入"_s << u"菜品录入"_s;
    QTest::newRow("warehouse lists") << u"N106_基本设置"_s << u"基本设置"_s;
    QTest::newRow("stock deduction") << u"N106_库存扣除设置"_s << u"库存扣除设置"_s;
    QTest::newRow("suppliers") << u"N106_供货商"_s << u"供货商明细"_s;
    QTest::newRow("stock alarm") << u"N106_库存报警"_s << u"低于库存预警数量的库存数据"_s;
    QTest::newRow("stock consumed") << u"N106_库存消耗"_s << u"库存消耗明细"_s;
    QTest::newRow("stock book") << u"N106_库存明细"_s << u"库存明细"_s;
    QTest::newRow("purchases") << u"N106_购买入库"_s << u"货品入库"_s;
    QTest::newRow("transfers") << u"N106_存货调拨"_s << u"存货调拨明细"_s;
    QTest::newRow("goods issued") << u"N106_物品出库"_s << u"货品出库"_s;
    QTest::newRow("duties") << u"N2_员工职务"_s << u"职务设置"_s;
    QTest::newRow("employees") << u"N2_员工信息"_s << u"员工目录"_s;
    QTest::newRow("attendance settings") << u"N1_考勤设置"_s << u"考勤设置"_s;
    QTest::newRow("attendance list") << u"N2_考勤管理"_s << u"考勤管理"_s;
    QTest::newRow("bill review") << u"N17_开单盘点"_s << u"开单盘点"_s;
    QTest::newRow("profit today") << u"N17_今日营利"_s << u"营利统计"_s;
    QTest::newRow("profit of the month") << u"N17_本月营利"_s << u"营利统计"_s;
    QTest::newRow("profit of a period") << u"N17_历史营利"_s << u"时间区间选择"_s;
    // The profit tool entries open the same windows as the matching menu items.
    QTest::newRow("profit button today") << u"Profit_今日统计"_s << u"营利统计"_s;
    QTest::newRow("profit button month") << u"Profit_本月统计"_s << u"营利统计"_s;
    QTest::newRow("profit button period") << u"Profit_区间统计"_s << u"时间区间选择"_s;
    QTest::newRow("password") << u"N27_口令修改"_s << u"口令修改"_s;
    QTest::newRow("data purge") << u"N74"_s << u"数据清理"_s;
    QTest::newRow("dish ranking") << u"ToolButton5"_s << u"菜品销售明细"_s;
}

void TestMaindlg::menuItemsOpenTheirWindows()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    auto m = makeMain();
    // A tool button that opens a window directly is clicked; the other entries are actions.
    auto *button = m->findChild<QToolButton *>(item);
    QAction *a = button ? nullptr : action(*m, item);
    QVERIFY(button || a);
    QVERIFY(button ? button->isEnabled() : a->isEnabled());
    QString seen;
    WindowTesting::onModal(m.get(), [&](QWidget *w) {
        if (w) {
            seen = w->windowTitle();
            // Dialogs are rejected and other windows are closed, so nothing is saved.
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
        }
    });
    if (button)
        button->click();
    else
        a->trigger();
    QCOMPARE(seen, caption);
}

void TestMaindlg::initialisationFromTheMenu()
{
    // The operator gets the system right, so the initialisation entry is enabled.
    db().exec(u"update 管理员设置 set 系统管理 = ? where 姓名 = '老王'"_s, {true});
    QVERIFY(m_win->beginSession(u"老王"_s));
    auto m = makeMain();
    QAction *entry = action(*m, u"N014"_s);
    QVERIFY(entry && entry->isEnabled());
    QCOMPARE(entry->text(), u"系统初始化"_s);
    const QString question = u"您确信要进行系统初始化操作吗？这样数据库中的数据将会被一次清空！"_s;
    // No keeps everything; Yes while A02 has guests is refused.
    m_prompter.answer(Prompter::No);
    entry->trigger();
    m_prompter.answer(Prompter::Yes);
    entry->trigger();
    // A02 is still occupied, which blocks the initialisation, and the message names that table.
    QCOMPARE(m_prompter.texts(),
             QStringList(
                 {question, question, u"尚有台位正在使用（A02），不能进行系统初始化！请先为这些台位结帐或退单。"_s}));
    // The three dishes are kept and the board is unchanged.
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 3);
    QCOMPARE(m->PageControl1->count(), 3);
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    QVERIFY(m->dxDBGrid1->isVisible());

    // The guests of A02 have paid at another workstation.
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A02'"_s);
    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    entry->trigger();
    // The data before it is kept beside the database, named after the moment.
    const QString copy = m_win->home().databaseFolder() + u'/'
        + (m_win->fx().engine() == Engine::PostgreSQL ? m_win->fx().databaseName() : u"food"_s) + u"-初始化前-"_s
        + m_clock.now().toString(u"yyyyMMddHHmmss"_s)
        + (m_win->fx().engine() == Engine::PostgreSQL ? u".backup"_s : u".db"_s);
    // The copy's name starts with the database name on PostgreSQL or with food otherwise, and it
    // ends in .backup or .db.
    QCOMPARE(m_prompter.texts(),
             QStringList({question,
                          u"系统初始化完毕！为了系统安全，管理员表仍为默认值，您可以在[管理员设置]中进行添加、"
                          u"修改和删除！其他数据已经被清空！\n初始化前的数据保存在：\n"_s
                              + copy + u"\n需要时可以用“数据还原”把它还原。"_s}));
    QVERIFY(QFileInfo(copy).isFile());
    QCOMPARE(m_prompter.messages().back().caption, u"完成"_s);
    // Areas and tables are gone: one tab, no items and no dish grid.
    QCOMPARE(m->PageControl1->count(), 1);
    QCOMPARE(m->PageControl1->tabText(0), u"所有台位"_s);
    QCOMPARE(m->ListView1->count(), 0);
    QVERIFY(!m->dxDBGrid1->isVisible());
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 0);

    // The operator still logs in.
    const std::unique_ptr<TLogin> login = openLogin(*m_win, m_prompter, m_clock);
    QVERIFY(login);
    logInThroughWindow(*login, u"老王"_s, u"1"_s);
    // The operator table survives initialisation, so the same name and password still log in.
    QCOMPARE(login->context().operatorName(), u"老王"_s);
    QCOMPARE(login->ADOQuery2().value(u"姓名"_s).toString(), u"老王"_s);
}

void TestMaindlg::initialisationEmptiesTheOtherBoards()
{
    if (m_win->fx().engine() != Engine::PostgreSQL)
        QSKIP("workstations share a server database only");
    // All tables are freed first, so the initialisation is not refused.
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
    db().exec(u"update 管理员设置 set 系统管理 = ? where 姓名 = '老王'"_s, {true});
    QVERIFY(m_win->beginSession(u"老王"_s));
    TempHome clientHome;
    clientHome.writeSettings(m_win->fx().settingsText() + u"PORT=CLIENT\n"_s);
    ScriptedPrompter clientPrompter;
    const std::unique_ptr<AppContext> client
        = WindowFixture::startContext(clientHome, m_win->fx(), clientPrompter, m_clock);
    QVERIFY(client);
    auto server = makePeerServer(client->IniIo1());
    QVERIFY(server);
    QTRY_VERIFY(m_prompter.texts().contains(u"服务器成功打开！"_s));
    TMaindlg clientMain(*client);
    clientMain.applyRights(TestData::rightsWithout());
    clientMain.show();
    QTRY_VERIFY(clientPrompter.texts().contains(u"客户端连接成功！"_s));
    // The client lists the four tables before the initialisation.
    QCOMPARE(clientMain.ListView1->count(), 4);

    m_prompter.answer(Prompter::Yes);
    // The server runs the initialisation, and the client's board must empty without being touched.
    action(*server, u"N014"_s)->trigger();
    QCOMPARE(server->ListView1->count(), 0);
    // The client's board follows without anyone touching it.
    QTRY_COMPARE(clientMain.ListView1->count(), 0);
    QCOMPARE(clientMain.PageControl1->count(), 1);
    QCOMPARE(clientMain.PageControl1->tabText(0), u"所有台位"_s);
}

void TestMaindlg::lookOfTheInitialisation()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
    db().exec(u"update 管理员设置 set 系统管理 = ? where 姓名 = '老王'"_s, {true});
    QVERIFY(m_win->beginSession(u"老王"_s));
    auto m = makeMain();
    m->resize(1280, 800);
    m_prompter.answer(Prompter::Yes);
    action(*m, u"N014"_s)->trigger();
    // Queued work is delivered, so the screenshot shows the emptied board.
    WindowTesting::deliverQueued();
    QVERIFY(m->grab().save(folder + u"/main-initialised.png"_s));
    // The question and the closing message as the boxes show them.
    WidgetPrompter boxes(m.get());
    int n = 0;
    for (const Prompter::Message &message : m_prompter.messages()) {
        const QString file = folder + u"/initialisation-%1.png"_s.arg(++n);
        WindowTesting::onModal(this, [file](QWidget *w) {
            QVERIFY(w->grab().save(file));
            qobject_cast<QMessageBox *>(w)->defaultButton()->click();
        });
        boxes.ask(message);
    }
    // Two boxes: the question and the closing message.
    QCOMPARE(n, 2);
}

void TestMaindlg::lookOfTheWindow()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    auto m = makeMain();
    m->resize(1280, 800);
    m->ListView1->setCurrentItem(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front());
    WindowTesting::deliverQueued();
    QVERIFY(m->grab().save(folder + u"/main.png"_s));
}

void TestMaindlg::everyEntryDoesSomething()
{
    // No entry of the program's menus and toolbar is left greyed for want of its window; the only
    // entries without a command are those the main window never shows.
    auto m = makeMain();
    QStringList idle;
    // programMenus lists every entry the program defines. Items that have their own open command
    // are skipped.
    const MenuRegistry menus = programMenus();
    for (const MenuEntry &e : menus.entries()) {
        if (e.kind != MenuEntry::Kind::Item || e.open)
            continue;
        const QAction *a = action(*m, e.name);
        // An item without a command must be absent from the window or hidden. Otherwise it is
        // added to idle.
        if (!a || a->isVisible())
            idle << e.name;
    }
    // Joined into one text, so a failure prints every idle entry.
    QCOMPARE(idle.join(u' '), QString());
}

LUNET_DB_TEST_MAIN(TestMaindlg)
#include "tst_maindlg.moc"
