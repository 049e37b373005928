/*
 * Tests the dish-ordering window (TMListDlg) with Qt Test. Before every row, init() builds a new
 * WindowFixture database holding two free tables, five categories, four dishes, two staff members
 * and one manager; it also fixes the clock, installs a recording printer and logs in. Each test
 * opens the window in one of two ways: by pressing F3 on a real main window with
 * openOrder(TMaindlg&), or by calling BillStore::openBill and putting the window on a FakeBoard
 * with openOrder(). It then drives the window with keys, clicks and popup menus and checks the
 * window's widgets, the rows in the bill tables, the prompter's recorded messages and the board's
 * recorded calls. Answers to questions are queued on the ScriptedPrompter before the step that
 * asks them, and modal dialogs are answered through onModal handlers. cleanup() closes any modal
 * dialog and the fake-board window before the fixture is destroyed, so no window outlives the
 * database it reads.
 */
#include "BillStore.h"
#include "BoardTestSupport.h"
#include "DishPicking.h"
#include "FakeClock.h"
#include "Gbk.h"
#include "MListDlg.h"
#include "Maindlg.h"
#include "RecordingPrinter.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The ordering window as the board's F3 opens it: picking dishes, the order command with its checks,
// the order ticket, and closing with and without an order. The window runs on a fake board except
// where a test looks at the main window's board.
class TestOrderWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void f3OpensTheWindowOnAFreeTable();
    void addDish_data();
    void addDish();
    void sameDishTwiceIsOneLine();
    void removeFromLine_data();
    void removeFromLine();
    void commandsNeedASelection();
    void countDialogRefuses_data();
    void countDialogRefuses();
    void orderChecks_data();
    void orderChecks();
    void orderWritesTheBill_data();
    void orderWritesTheBill();
    void orderRefusedAfterAnotherWorkstationCancelled_data();
    void orderRefusedAfterAnotherWorkstationCancelled();
    void peersHearOfAWrittenOrderOnly_data();
    void peersHearOfAWrittenOrderOnly();
    void dishLeftTheMenuIsNamed();
    void printTicket_data();
    void printTicket();
    void closeWindow_data();
    void closeWindow();
    void boardGoingAwayGivesTheTableBack();
    void boardShowsTheOrderedBill();
    void boardWindowsOpenAboveTheOrderWindow();
    void categories();
    void findersEmptyEachOther_data();
    void findersEmptyEachOther();
    void finderWithSeveralHits();
    void windowTakesKeysFirst();
    void shots();

private:
    void writeSettings(const QString &extra = QString());
    void logIn();
    std::unique_ptr<TMaindlg> makeMain();
    // F3 on A01; the ordering window it opened.
    TMListDlg *openOrder(TMaindlg &m);
    // The bill opened on A01 and its ordering window on the fake board, as F3 leaves them.
    TMListDlg *openOrder();
    void select(TMaindlg &m, const QString &table);
    // Selects the dish in the menu list.
    void pick(TMListDlg &w, const QString &name);
    void addByF8(TMListDlg &w, const QString &name);
    // Opens a quantity menu and clicks one of its items.
    void clickMenuItem(QMenu *menu, const QString &item);
    void fillHeader(TMListDlg &w, const QString &guests, const QString &waiter);
    QStringList orderLines(const TMListDlg &w) const;
    QStringList storedLines(const QString &table, const QString &bill);
    QString tableState(const QString &table);
    QString tableBill(const QString &table);
    QString boardState(TMaindlg &m, const QString &table);
    int billCount(const QString &bill);
    // Answers the next modal window with `f` once it is open.
    void onModal(std::function<void(QWidget *)> f);

    // Recreated by init() and destroyed in cleanup(). It owns the database, the settings home and
    // the application context, which every helper reaches through db() and m_win->context().
    std::unique_ptr<WindowFixture> m_win;
    // Takes the main window's place for windows made by openOrder(), recording calls such as
    // NotifyPeers in calls. It is a member of the long-lived test object, so init() assigns a
    // fresh FakeBoard before each row.
    FakeBoard m_board;
    // A QPointer because several tests close this window and it is deleted afterwards; cleanup()
    // then sees null and skips it.
    QPointer<TMListDlg> m_order; // the window on the fake board
    // Records every message the window shows and hands back queued answers in order. Tests call
    // answer() before the step that asks and clear() between steps, so that texts() holds only the
    // messages of one step.
    ScriptedPrompter m_prompter;
    // Drives the times the window shows in Edit5 and Edit7 and the order time written to 点菜时间
    // (orderWritesTheBill sets 12:07:08 and reads it back).
    FakeClock m_clock;
    // A raw pointer used only for checks: the context owns the backend after setPrinterBackend.
    // The pointer stays valid only until m_win is reset in cleanup().
    RecordingPrinter *m_rec = nullptr;
    // Scratch folder for the files that printTicket points HOTEL_DEVICE_COM2 at.
    QTemporaryDir m_devices;
    // Set by onModal once the awaited modal window has appeared. Tests check it because a handler
    // that never runs would leave its own QCOMPAREs unchecked and the test would still pass.
    bool m_modalSeen = false;
    Database &db() { return m_win->db(); }
};

// The number the tests expect the first bill of the fixed day to get. openOrder() and F3 both
// produce it, and closeWindow checks that it is handed out again after an empty bill is dropped.
const QString Bill = u"202612160001"_s;
// Message texts compared exactly with m_prompter.texts(). PrintQuestion follows a written order.
// CloseQuestion comes when closing with Esc or the cancel button. SeatWarning comes when guests
// exceed the table's 座位数. EmptyOrder comes when ordering with no lines.
const QString PrintQuestion = u"是否要打印下单小票！"_s;
const QString CloseQuestion = u"您尚未下单，确信要退出吗？按下Yes退出,按下No取消退出。"_s;
const QString SeatWarning = u"入座人数超过该台位座位数，请您加坐！"_s;
const QString EmptyOrder = u"您不能开空单，请您添加菜品！"_s;

void TestOrderWindow::writeSettings(const QString &extra)
{
    // The fixture's own settings come first, then the fixed keys, then extra, so printTicket can
    // append its [POS] section at the end. COMPUTERNAME here is the value orderWritesTheBill later
    // reads back from 开单机器.
    m_win->home().writeSettings(m_win->fx().settingsText()
                                + u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s + extra);
}

void TestOrderWindow::init()
{
    // A new fixture for each row, so database rows written by one row never reach the next.
    m_win = std::make_unique<WindowFixture>();
    writeSettings();
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    // A01 has 4 seats. This is why the rows with 6 guests get SeatWarning and the rows with 2 to 4
    // guests do not.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A01', '大厅', '空闲', '', 4), "
              u"('A02', '大厅', '空闲', '', 8)"_s);
    TestData::addCategories(db(), {u"热菜"_s, u"凉菜"_s, u"主食"_s}, {u"川菜"_s, u"家常"_s});
    // Dishes 1 and 10 are both hits when the number finder searches for 1 in
    // finderWithSeveralHits. The price 12.34 shows how amounts are rounded: the list shows 12.3
    // and 12.30 is stored.
    TestData::addDishes(db(),
                        {{u"1"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"2"_s, u"凉拌黄瓜"_s, u"LBHG"_s, 12.34, u"盘"_s, u"凉菜"_s, u"家常"_s},
                         {u"3"_s, u"鱼香肉丝"_s, u"YXRS"_s, 24, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"10"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"主食"_s, u"家常"_s}});
    // Listed by number, not by insertion.
    db().exec(u"insert into 员工信息 (编号, 姓名) values ('0002', '小张'), ('0001', '老刘')"_s);
    // The only manager row; logIn() starts its session under this name.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 运营管理, 退单) values ('0001', '老李', ?, ?, ?)"_s,
              {Secrets::hashPassword(u"2"_s), true, true});
    // The prompter, the modal flag and the board are members of the test object, which lives
    // across rows, so they are reset here by hand.
    m_prompter.clear();
    m_modalSeen = false;
    m_board = FakeBoard();
    // Set before the start, so the window opens at 2026-12-16 12:00:00 and that date is the
    // business date.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    // If the start fails, QVERIFY returns from init() and Qt Test reports the row as failed
    // without running it.
    QVERIFY(m_win->startOnWrittenSettings(m_prompter, m_clock));
    // 厨房 is the only printer the recording backend knows, so printTicket's 打印机 row must use that
    // name.
    auto rec = std::make_unique<RecordingPrinter>(QStringList{u"厨房"_s});
    // The raw pointer is taken before the move, because rec is empty once it has been moved.
    m_rec = rec.get();
    m_win->context().setPrinterBackend(std::move(rec));
    logIn();
}

void TestOrderWindow::cleanup()
{
    // The hook is cleared first, so that closing a modal below cannot call a lambda that captured
    // locals of the finished test.
    m_prompter.onAsk = nullptr;
    // A dialog left open by a failed check is closed, so the next row starts with no modal window.
    if (QWidget *w = QApplication::activeModalWidget())
        w->close();
    // Closed as the board closes it when it goes, before the database goes.
    if (m_order) {
        // Done here rather than through the board, so that the window is gone before m_win and its
        // database are destroyed.
        m_order->detachBoard();
        m_order->close();
        delete m_order;
    }
    m_win.reset();
    // Drops the device path printTicket set, so later rows see no fake port.
    qunsetenv("HOTEL_DEVICE_COM2");
}

void TestOrderWindow::logIn()
{
    // The name is the manager inserted in init().
    QVERIFY(m_win->beginSession(u"老李"_s));
}

std::unique_ptr<TMaindlg> TestOrderWindow::makeMain()
{
    // The caller owns the returned window. Destroying it takes the board away, which
    // boardGoingAwayGivesTheTableBack relies on.
    return BoardTestSupport::showMain(m_win->context(), m_prompter, TestData::rightsWithout());
}

void TestOrderWindow::select(TMaindlg &m, const QString &table)
{
    BoardTestSupport::selectTable(m, table);
}

TMListDlg *TestOrderWindow::openOrder(TMaindlg &m)
{
    // F3 acts on the selected table, so A01 is selected first.
    select(m, u"A01"_s);
    QTest::keyClick(&m, Qt::Key_F3);
    TMListDlg *w = m.findChild<TMListDlg *>();
    // Helpers returning a pointer cannot use QVERIFY, whose failure path is a bare return. The
    // nullptr goes back instead and the caller's QVERIFY(w) fails the test.
    if (!w || !w->isVisible()) {
        qWarning("no ordering window");
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("ordering window not exposed");
    // Activation gives the window keyboard focus, so later checks such as focusWidget() == Edit10
    // can hold.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("ordering window not active");
    return w;
}

TMListDlg *TestOrderWindow::openOrder()
{
    AppContext &context = m_win->context();
    // Opens the bill that F3 would open, but without a main window. A refusal ends here with
    // nullptr.
    const BillStore::OpenOutcome opened = BillStore::openBill(context.ADOConnection1(), context.Bast1(), u"A01"_s);
    if (opened.refusal) {
        qWarning("no bill opened");
        return nullptr;
    }
    // The fake board gets the settings the main window would read, because the window reads its
    // settings through the board.
    BoardTestSupport::readSettingsAsTheMainWindow(m_board, context);
    m_board.currentTable = u"A01"_s;
    // The fields that F3 fills are set by hand: Edit3 gets the bill number, BillToken gets the
    // token returned by openBill, and Label36 gets the area that is later written to 台位区域.
    m_order = new TMListDlg(context, &m_board);
    m_order->Edit3->setText(opened.billNo);
    m_order->BillToken = opened.token;
    m_order->Label36->setText(opened.area);
    m_order->show();
    if (!QTest::qWaitForWindowExposed(m_order.data()))
        qWarning("ordering window not exposed");
    m_order->activateWindow();
    if (!QTest::qWaitForWindowActive(m_order.data()))
        qWarning("ordering window not active");
    return m_order;
}

void TestOrderWindow::pick(TMListDlg &w, const QString &name)
{
    // Exactly one exact match in column 0 is required. A failed QVERIFY2 returns from pick() only,
    // but the row is already marked failed.
    const auto items = w.Menu->ListView2->findItems(name, Qt::MatchExactly, 0);
    QVERIFY2(items.size() == 1, qPrintable(name));
    w.Menu->ListView2->setCurrentItem(items.front());
}

void TestOrderWindow::addByF8(TMListDlg &w, const QString &name)
{
    pick(w, name);
    // F8 is sent to the menu list, where the dish was just selected.
    QTest::keyClick(w.Menu->ListView2, Qt::Key_F8);
}

void TestOrderWindow::clickMenuItem(QMenu *menu, const QString &item)
{
    // The popup may open a moment after the key or press, so its visibility is polled.
    QTRY_VERIFY(menu->isVisible());
    QAction *action = nullptr;
    // Actions are compared by text; if no action matches, QVERIFY2 names the missing item.
    for (QAction *a : menu->actions())
        if (a->text() == item)
            action = a;
    QVERIFY2(action, qPrintable(item));
    // A real click at the item's rectangle, not trigger(), so the menu closes as it would for a
    // user and the quantity arrives by the same path.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // Waits for the menu to close, so the next check sees the line the item added.
    QTRY_VERIFY(!menu->isVisible());
}

void TestOrderWindow::fillHeader(TMListDlg &w, const QString &guests, const QString &waiter)
{
    // The guests field is cleared and typed into key by key, so its validator filters the text.
    // The waiter is set straight on the editable combo, so surrounding spaces and names not in the
    // list stay as given.
    w.Edit10->clear();
    QTest::keyClicks(w.Edit10, guests);
    w.ComboBox2->setEditText(waiter);
}

// "name quantity amount unit category" per line, in list order.
QStringList TestOrderWindow::orderLines(const TMListDlg &w) const
{
    // The five columns are name, quantity, amount, unit and category, for example "宫保鸡丁 1.00 28.0
    // 份 热菜".
    QStringList out;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = w.ListView1->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << item->text(c);
        out << cells.join(u' ');
    }
    return out;
}

// "dish quantity amount" per row, sorted.
QStringList TestOrderWindow::storedLines(const QString &table, const QString &bill)
{
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品编号, 数量, 价格 from "_s + table + u" where 消费单号 = ?"_s, {bill}))
        out << r.value(0).toString().trimmed() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                + Money::fromVariant(r.value(2)).format(u"0.00"_s);
    // Sorting makes the comparison independent of the order in which the rows were written.
    out.sort();
    return out;
}

QString TestOrderWindow::tableState(const QString &table)
{
    // Compared trimmed, as is the stored bill number in tableBill().
    return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
}

QString TestOrderWindow::tableBill(const QString &table)
{
    return db().scalar(u"select 单号 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
}

QString TestOrderWindow::boardState(TMaindlg &m, const QString &table)
{
    // The board keeps each table's state in the item's UserRole data. The result is empty unless
    // exactly one item carries the name.
    const auto items = m.ListView1->findItems(table, Qt::MatchExactly);
    return items.size() == 1 ? items.front()->data(Qt::UserRole).toString() : QString();
}

int TestOrderWindow::billCount(const QString &bill)
{
    // Becomes 0 once an empty bill has been dropped, and stays 1 while it stands.
    return db().scalar(u"select count(*) from 消费单 where 单号 = ?"_s, {bill}).toInt();
}

void TestOrderWindow::onModal(std::function<void(QWidget *)> f)
{
    // m_modalSeen is handed over so the helper can flag that the handler ran. init() clears it, so
    // the flag covers the first modal awaited in a row.
    WindowTesting::onModal(this, std::move(f), &m_modalSeen);
}

// ---- Opening ---------------------------------------------------------------------------------

void TestOrderWindow::f3OpensTheWindowOnAFreeTable()
{
    auto m = makeMain();
    TMListDlg *w = openOrder(*m);
    // QCOMPARE(MListDlg, w) below checks that the global window pointer names this very window.
    QVERIFY(w);
    QCOMPARE(MListDlg, w);
    QCOMPARE(w->windowTitle(), u"开单"_s);
    // Not modal, kept on top, and no modal active: the board behind stays usable while ordering.
    QVERIFY(!w->isModal());
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(w->Edit3->text(), Bill);
    QCOMPARE(w->Edit4->text(), u"A01"_s);
    QCOMPARE(w->Label36->text(), u"大厅"_s);
    // The area is carried in a label the user never sees.
    QVERIFY(!w->Label36->isVisible());
    QCOMPARE(w->Edit7->text(), u"2026-12-16"_s);
    QCOMPARE(w->Edit5->text(), u"12:00:00"_s);
    // The total starts at 0.0, in the one-decimal form used for amounts in the window.
    QCOMPARE(w->Edit8->text(), u"0.0"_s);
    for (QLineEdit *e : {w->Edit3, w->Edit4, w->Edit5, w->Edit7, w->Edit8})
        QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
    QVERIFY(w->Edit10->text().isEmpty());
    QStringList waiters;
    for (int i = 0; i < w->ComboBox2->count(); ++i)
        waiters << w->ComboBox2->itemText(i);
    // Listed by staff number, so 0001 老刘 comes before 0002 小张 even though the rows were inserted
    // the other way round.
    QCOMPARE(waiters, QStringList({u"老刘"_s, u"小张"_s}));
    QVERIFY(w->ComboBox2->currentText().isEmpty());
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    QCOMPARE(w->Menu->ListView2->topLevelItemCount(), 4);
    QVERIFY(w->Menu->RadioButton1->isChecked());
    QVERIFY(w->BitBtn1->isEnabled());
    // The ticket button stays off until an order is written; orderWritesTheBill sees it enabled
    // afterwards.
    QVERIFY(!w->BitBtn5->isEnabled());
    QCOMPARE(w->BitBtn4->text(), u"取  消【Esc】"_s);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->Edit10));
    QVERIFY(m_prompter.messages().isEmpty());

    // The bill exists with its number only; the table holds it on the board and in the database.
    QCOMPARE(m->CurrentBillNo, Bill);
    QCOMPARE(m->CurrentTableName, u"A01"_s);
    QCOMPARE(billCount(Bill), 1);
    // 台位编号 stays empty until the order writes A01 into it (see orderWritesTheBill).
    QVERIFY(db().scalar(u"select 台位编号 from 消费单 where 单号 = ?"_s, {Bill}).toString().trimmed().isEmpty());
    QCOMPARE(tableState(u"A01"_s), u"占用"_s);
    QCOMPARE(tableBill(u"A01"_s), Bill);
    QCOMPARE(boardState(*m, u"A01"_s), u"占用"_s);
    // The time of day follows the clock.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 5, 30)));
    // QTRY, because the window picks up the new time on its own rather than in response to the set
    // call; the date is unchanged.
    QTRY_COMPARE(w->Edit5->text(), u"12:05:30"_s);
    QCOMPARE(w->Edit7->text(), u"2026-12-16"_s);
}

void TestOrderWindow::boardGoingAwayGivesTheTableBack()
{
    auto m = makeMain();
    QPointer<TMListDlg> w = openOrder(*m);
    QVERIFY(w);
    // Destroying the main window while the ordering window is open frees A01, removes the bill row
    // and clears MListDlg.
    m.reset();
    QCOMPARE(tableState(u"A01"_s), u"空闲"_s);
    QCOMPARE(billCount(Bill), 0);
    QVERIFY(!MListDlg);
}

void TestOrderWindow::boardShowsTheOrderedBill()
{
    auto m = makeMain();
    TMListDlg *w = openOrder(*m);
    QVERIFY(w);
    // The bill just opened is empty on the board.
    QCOMPARE(m->GridFooter->text(), u"总计：    数量 0.00    金额 ￥0.00"_s);
    pick(*w, u"宫保鸡丁"_s);
    // Ctrl+A opens PopupMenu1, and 数量=2 adds two portions at once.
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"数量=2"_s);
    addByF8(*w, u"凉拌黄瓜"_s);
    fillHeader(*w, u"2"_s, u"老刘"_s);
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 10, 0)));
    // Queued before the click: No answers PrintQuestion.
    m_prompter.answer(Prompter::No); // no ticket
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QVERIFY(w->Ordered);
    // Yes answers CloseQuestion, which still comes after an order when no ticket was printed.
    m_prompter.answer(Prompter::Yes); // leave without the ticket
    QPointer<TMListDlg> guard(w);
    QTest::keyClick(w->Edit10, Qt::Key_Escape);
    // The window is deleted after Esc, so a QPointer is polled rather than the raw pointer.
    QTRY_VERIFY(!guard);
    // The panel shows the ordered dishes without another click on the table.
    QCOMPARE(m->selectedTableName(), u"A01"_s);
    QCOMPARE(m->dxDBGrid1->rowCount(), 2);
    QStringList dishes;
    for (int r = 0; r < m->dxDBGrid1->rowCount(); ++r)
        dishes << m->dxDBGrid1->item(r, 1)->text();
    dishes.sort();
    QCOMPARE(dishes, (QStringList{u"凉拌黄瓜"_s, u"宫保鸡丁"_s}));
    // Two portions at 28 plus one at the stored 12.30 give 68.30, with 3.00 as the quantity.
    QCOMPARE(m->GridFooter->text(), u"总计：    数量 3.00    金额 ￥68.30"_s);
    QVERIFY(m->Label9->text().startsWith(u"A01当前占用时间为:"_s));
    // The label names A01 and carries a time after the colon, so its text does not end with the
    // colon.
    QVERIFY(!m->Label9->text().endsWith(u"当前占用时间为:"_s));
}

void TestOrderWindow::boardWindowsOpenAboveTheOrderWindow()
{
    auto m = makeMain();
    TMListDlg *w = openOrder(*m);
    QVERIFY(w);
    // The cashier goes back to the board while the ordering window stays open (on top).
    m->activateWindow();
    // Activation is asynchronous, so the active window is polled.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m.get()));
    // The area-settings action is found by its object name on the main window.
    QAction *areas = m->findChild<QAction *>(u"N1_区域设置"_s);
    QVERIFY(areas);
    bool onTop = false;
    QWidget *parent = nullptr;
    // The handler records the flags and parent of the dialog the action opens, then closes it so
    // trigger() can return.
    onModal([&](QWidget *d) {
        onTop = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        parent = d->parentWidget();
        d->close();
    });
    areas->trigger();
    QVERIFY(m_modalSeen);
    // The dialog must also stay on top, or it would open under the ordering window, which carries
    // WindowStaysOnTopHint.
    QVERIFY(onTop);
    QCOMPARE(parent, static_cast<QWidget *>(m.get()));
    // Closed before m is destroyed at the end of the scope.
    w->close();
}

// ---- Picking dishes --------------------------------------------------------------------------

void TestOrderWindow::addDish_data()
{
    // Each row is one way to add 宫保鸡丁 at 28 per 份, with the line and total it should give: one
    // portion gives 28.0, 数量=3 gives 84.0, a typed 2.5 gives 70.0, and the finder row with 2 gives
    // 56.0.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("total");
    const QString once = u"宫保鸡丁 1.00 28.0 份 热菜"_s;
    QTest::newRow("double click") << u"double click"_s << once << u"28.0"_s;
    QTest::newRow("F8") << u"F8"_s << once << u"28.0"_s;
    QTest::newRow("添加 button") << u"button"_s << once << u"28.0"_s;
    const QString three = u"宫保鸡丁 3.00 84.0 份 热菜"_s;
    QTest::newRow("Ctrl+A 数量=3") << u"ctrl+a"_s << three << u"84.0"_s;
    QTest::newRow("SpeedButton1 数量=3") << u"speed button"_s << three << u"84.0"_s;
    QTest::newRow("right click 数量=3") << u"right click"_s << three << u"84.0"_s;
    QTest::newRow("自己定义 2.5") << u"own"_s << u"宫保鸡丁 2.50 70.0 份 热菜"_s << u"70.0"_s;
    QTest::newRow("short-code finder, one hit") << u"finder"_s << u"宫保鸡丁 2.00 56.0 份 热菜"_s << u"56.0"_s;
}

void TestOrderWindow::addDish()
{
    QFETCH(QString, how);
    QFETCH(QString, line);
    QFETCH(QString, total);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    QTreeWidget *menu = w->Menu->ListView2;
    // The finder row selects the dish by searching, so nothing is picked beforehand.
    if (how != u"finder"_s)
        pick(*w, u"宫保鸡丁"_s);
    const QRect row = menu->visualItemRect(menu->currentItem());
    if (how == u"double click"_s) {
        WindowTesting::doubleClick(menu->viewport(), row.center());
    } else if (how == u"F8"_s) {
        QTest::keyClick(menu, Qt::Key_F8);
    } else if (how == u"button"_s) {
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    } else if (how == u"ctrl+a"_s) {
        QTest::keyClick(menu, Qt::Key_A, Qt::ControlModifier);
        clickMenuItem(w->PopupMenu1, u"数量=3"_s);
    } else if (how == u"speed button"_s) {
        // Only a press is sent; clickMenuItem then waits for PopupMenu1 to show.
        QTest::mousePress(w->SpeedButton1, Qt::LeftButton);
        clickMenuItem(w->PopupMenu1, u"数量=3"_s);
    } else if (how == u"right click"_s) {
        // A context-menu event at the row's centre, sent to the viewport as a right click would
        // be, opens the same PopupMenu1.
        QContextMenuEvent e(QContextMenuEvent::Mouse, row.center(), menu->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(menu->viewport(), &e);
        clickMenuItem(w->PopupMenu1, u"数量=3"_s);
    } else if (how == u"own"_s) {
        // 自己定义 opens countdlg in 添加 mode. selectAll makes the typed 2.5 replace the dialog's
        // starting text.
        onModal([](QWidget *d) {
            QCOMPARE(d->objectName(), u"countdlg"_s);
            QCOMPARE(static_cast<Tcountdlg *>(d)->Mode, u"添加"_s);
            auto *edit = d->findChild<QLineEdit *>(u"Edit1"_s);
            edit->selectAll();
            QTest::keyClicks(edit, u"2.5"_s);
            QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        QTest::keyClick(menu, Qt::Key_A, Qt::ControlModifier);
        clickMenuItem(w->PopupMenu1, u"自己定义"_s);
        QVERIFY(m_modalSeen);
    } else if (how == u"finder"_s) {
        // The dialog starts at 1; setting 2 and pressing Enter confirms it without the button.
        onModal([](QWidget *d) {
            QCOMPARE(static_cast<Tcountdlg *>(d)->Mode, u"添加"_s);
            auto *edit = d->findChild<QLineEdit *>(u"Edit1"_s);
            QCOMPARE(edit->text(), u"1"_s);
            edit->setText(u"2"_s);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // F7 goes to the short-code finder. The lower-case gbjd still finds GBJD, and a single hit
        // opens the quantity dialog.
        QTest::keyClick(w, Qt::Key_F7);
        QTest::keyClicks(w->Menu->Edit6, u"gbjd"_s);
        QTest::keyClick(w->Menu->Edit6, Qt::Key_Return);
        QVERIFY(m_modalSeen);
        // After the search the list holds only the hit, already selected, and the finder text is
        // selected so that the next search overwrites it.
        QCOMPARE(menu->topLevelItemCount(), 1);
        QVERIFY(menu->topLevelItem(0)->isSelected());
        QCOMPARE(w->Menu->Edit6->selectedText(), u"gbjd"_s);
    }
    QCOMPARE(orderLines(*w), QStringList({line}));
    QCOMPARE(w->Edit8->text(), total);
    // Quantity goes back to 1.0 after every add, whatever quantity was used.
    QCOMPARE(w->Quantity, 1.0);
    QVERIFY(m_prompter.messages().isEmpty());
    // Nothing is written before the order.
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), QStringList());
}

void TestOrderWindow::sameDishTwiceIsOneLine()
{
    TMListDlg *w = openOrder();
    QVERIFY(w);
    addByF8(*w, u"凉拌黄瓜"_s);
    // 12.34 is shown and kept as 12.3.
    QCOMPARE(orderLines(*w), QStringList({u"凉拌黄瓜 1.00 12.3 盘 凉菜"_s}));
    // A second dish between the two adds of 凉拌黄瓜 shows that the repeated dish merges into its
    // existing line and does not append a new one.
    addByF8(*w, u"宫保鸡丁"_s);
    pick(*w, u"凉拌黄瓜"_s);
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"数量=2"_s);
    // 12.3 + 2 × 12.34 = 36.98, shown 37.0; the line keeps its place.
    QCOMPARE(orderLines(*w), QStringList({u"凉拌黄瓜 3.00 37.0 盘 凉菜"_s, u"宫保鸡丁 1.00 28.0 份 热菜"_s}));
    // 36.98 + 28 = 64.98, shown as 65.0.
    QCOMPARE(w->Edit8->text(), u"65.0"_s);
}

void TestOrderWindow::removeFromLine_data()
{
    // Every row starts from 宫保鸡丁 ×3 (84.0) and 米饭 ×1 (2.0), total 86.0. F9, the button and double
    // click each take one portion (58.0). 数量=2 leaves one portion (30.0). 3 or 5 remove the whole
    // line without a message. Removing 0.5 leaves 2.5 (70.0 + 2.0 = 72.0).
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    const QString rice = u"米饭 1.00 2.0 碗 主食"_s;
    QTest::newRow("F9 one") << u"F9"_s << QStringList{u"宫保鸡丁 2.00 56.0 份 热菜"_s, rice} << u"58.0"_s;
    QTest::newRow("删除 button one") << u"button"_s << QStringList{u"宫保鸡丁 2.00 56.0 份 热菜"_s, rice} << u"58.0"_s;
    QTest::newRow("double click one") << u"double click"_s << QStringList{u"宫保鸡丁 2.00 56.0 份 热菜"_s, rice}
                                      << u"58.0"_s;
    QTest::newRow("Ctrl+S 数量=2") << u"数量=2"_s << QStringList{u"宫保鸡丁 1.00 28.0 份 热菜"_s, rice} << u"30.0"_s;
    QTest::newRow("数量=3 takes the line") << u"数量=3"_s << QStringList{rice} << u"2.0"_s;
    QTest::newRow("数量=5 takes the line") << u"数量=5"_s << QStringList{rice} << u"2.0"_s;
    QTest::newRow("自己定义 0.5") << u"own"_s << QStringList{u"宫保鸡丁 2.50 70.0 份 热菜"_s, rice} << u"72.0"_s;
    QTest::newRow("right click 数量=1") << u"right click"_s << QStringList{u"宫保鸡丁 2.00 56.0 份 热菜"_s, rice}
                                        << u"58.0"_s;
}

void TestOrderWindow::removeFromLine()
{
    QFETCH(QString, how);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    pick(*w, u"宫保鸡丁"_s);
    // 数量=3 makes the first line three portions, so every removal above has something to take.
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"数量=3"_s);
    addByF8(*w, u"米饭"_s);
    QCOMPARE(w->Edit8->text(), u"86.0"_s);

    QTreeWidget *list = w->ListView1;
    // Removal acts on the current line, which is the first line here.
    list->setCurrentItem(list->topLevelItem(0));
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    if (how == u"F9"_s) {
        QTest::keyClick(list, Qt::Key_F9);
    } else if (how == u"button"_s) {
        QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    } else if (how == u"double click"_s) {
        WindowTesting::doubleClick(list->viewport(), row.center());
    } else if (how == u"own"_s) {
        onModal([](QWidget *d) {
            QCOMPARE(static_cast<Tcountdlg *>(d)->Mode, u"删除"_s);
            d->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"0.5"_s);
            QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        // SpeedButton2 opens PopupMenu2, and its 自己定义 shows countdlg in 删除 mode.
        QTest::mousePress(w->SpeedButton2, Qt::LeftButton);
        clickMenuItem(w->PopupMenu2, u"自己定义"_s);
        QVERIFY(m_modalSeen);
    } else if (how == u"right click"_s) {
        // A right click on a line opens the remove menu PopupMenu2, not the add menu.
        QContextMenuEvent e(QContextMenuEvent::Mouse, row.center(), list->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(list->viewport(), &e);
        clickMenuItem(w->PopupMenu2, u"数量=1"_s);
    } else {
        // For the remaining rows, Ctrl+S opens PopupMenu2 and the row's how value is the item to
        // click.
        QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
        clickMenuItem(w->PopupMenu2, how);
    }
    QCOMPARE(orderLines(*w), lines);
    QCOMPARE(w->Edit8->text(), total);
    QCOMPARE(w->Quantity, 1.0);
    // No message comes even when more portions are removed than the line holds.
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestOrderWindow::commandsNeedASelection()
{
    TMListDlg *w = openOrder();
    QVERIFY(w);
    // Keys sent to Edit10 reach the window's handlers while neither list has a selection: F8 then
    // asks for a menu dish, and F9 asks for an order line.
    QTest::keyClick(w->Edit10, Qt::Key_F8);
    QCOMPARE(m_prompter.texts(), QStringList({u"请您从菜谱中选择菜品！"_s}));
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    m_prompter.clear();
    QTest::keyClick(w->Edit10, Qt::Key_F9);
    QCOMPARE(m_prompter.texts(), QStringList({u"请您从点菜单选择要删除的菜品！"_s}));
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
}

void TestOrderWindow::countDialogRefuses_data()
{
    // Each row is a quantity the dialog must refuse, with its exact message. Empty or blank text
    // asks for a number. Any other bad text, including 0, is quoted back in the message.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << u"请您输入数量！"_s;
    QTest::newRow("blanks") << u"  "_s << u"请您输入数量！"_s;
    QTest::newRow("not a number") << u"1.2.3"_s << u"“1.2.3”不是有效的数量！"_s;
    QTest::newRow("letters") << u"abc"_s << u"“abc”不是有效的数量！"_s;
    QTest::newRow("zero") << u"0"_s << u"“0”不是有效的数量！"_s;
}

void TestOrderWindow::countDialogRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    pick(*w, u"宫保鸡丁"_s);
    // In each case the dialog stays open with focus back on Edit1. BitBtn2 then cancels it, so
    // nothing is added and Quantity stays 1.0.
    onModal([this, text, message](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>(u"Edit1"_s);
        // Typed letters never reach the box.
        edit->clear();
        QTest::keyClicks(edit, u"x-y"_s);
        QCOMPARE(edit->text(), QString());
        // setText skips the validator that just dropped x-y, so texts such as abc can reach the
        // dialog's own check.
        edit->setText(text);
        QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList({message}));
        QVERIFY(d->isVisible());
        QCOMPARE(d->focusWidget(), static_cast<QWidget *>(edit));
        QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
    });
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"自己定义"_s);
    QVERIFY(m_modalSeen);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    QCOMPARE(w->Quantity, 1.0);
}

// ---- The order command -----------------------------------------------------------------------

void TestOrderWindow::orderChecks_data()
{
    // Columns: the guests typed, the waiter, whether a dish is added, the expected messages, and
    // the widget that should get focus (empty when focus is not checked). The checks run in a
    // fixed order: guests before waiter, whole number before seats (9.5 exceeds A01's 4 seats yet
    // only the whole-number message comes), and the seat warning before the empty-list refusal.
    QTest::addColumn<QString>("guests");
    QTest::addColumn<QString>("waiter");
    QTest::addColumn<bool>("dishes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no guests") << QString() << u"老刘"_s << true << QStringList{u"请您输入入座人数！"_s} << u"Edit10"_s;
    QTest::newRow("no guests nor waiter")
        << QString() << QString() << false << QStringList{u"请您输入入座人数！"_s} << u"Edit10"_s;
    QTest::newRow("no waiter") << u"4"_s << QString() << true << QStringList{u"请开单服务员签名！"_s} << u"ComboBox2"_s;
    QTest::newRow("blank waiter") << u"4"_s << u"   "_s << true << QStringList{u"请开单服务员签名！"_s}
                                  << u"ComboBox2"_s;
    QTest::newRow("not whole") << u"2.5"_s << u"老刘"_s << true << QStringList{u"“2.5”不是有效的人数，请您输入整数！"_s}
                               << u"Edit10"_s;
    QTest::newRow("not whole, too many") << u"9.5"_s << u"老刘"_s << false
                                         << QStringList{u"“9.5”不是有效的人数，请您输入整数！"_s} << u"Edit10"_s;
    QTest::newRow("empty list") << u"4"_s << u"老刘"_s << false << QStringList{EmptyOrder} << QString();
    QTest::newRow("seat warning, then empty list")
        << u"6"_s << u"老刘"_s << false << QStringList{SeatWarning, EmptyOrder} << QString();
}

void TestOrderWindow::orderChecks()
{
    QFETCH(QString, guests);
    QFETCH(QString, waiter);
    QFETCH(bool, dishes);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    if (dishes)
        addByF8(*w, u"宫保鸡丁"_s);
    fillHeader(*w, guests, waiter);
    // Confirms the validator let 2.5 and 9.5 through, so the refusals come from the order check
    // and not from typing.
    QCOMPARE(w->Edit10->text(), guests);
    // F10 is sent to the menu list, so the order key works whichever child has focus.
    QTest::keyClick(w->Menu->ListView2, Qt::Key_F10);
    QCOMPARE(m_prompter.texts(), messages);
    for (const Prompter::Message &msg : m_prompter.messages())
        QCOMPARE(msg.caption, u"提示"_s);
    if (!focus.isEmpty())
        QCOMPARE(w->focusWidget()->objectName(), focus);
    // A refused order leaves the window as it was and writes nothing: no 备注, no 台位编号 and no dish
    // rows.
    QVERIFY(!w->Ordered);
    QVERIFY(w->BitBtn1->isEnabled());
    QVERIFY(!w->BitBtn5->isEnabled());
    QVERIFY(w->BitBtn2->isEnabled());
    QCOMPARE(w->BitBtn4->text(), u"取  消【Esc】"_s);
    QVERIFY(db().scalar(u"select 备注 from 消费单 where 单号 = ?"_s, {Bill}).toString().trimmed().isEmpty());
    QVERIFY(db().scalar(u"select 台位编号 from 消费单 where 单号 = ?"_s, {Bill}).toString().trimmed().isEmpty());
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), QStringList());
    QCOMPARE(storedLines(u"消费菜品明细"_s, Bill), QStringList());
}

void TestOrderWindow::orderWritesTheBill_data()
{
    // storedWaiter is the name as written. Typed text is trimmed, and a name not in the staff list
    // is accepted as typed.
    QTest::addColumn<QString>("guests");
    QTest::addColumn<QString>("waiter");
    QTest::addColumn<QString>("storedWaiter");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("waiter from the list") << u"4"_s << u"老刘"_s << u"老刘"_s << QStringList{PrintQuestion};
    QTest::newRow("typed waiter, trimmed") << u"3"_s << u" 王五 "_s << u"王五"_s << QStringList{PrintQuestion};
    QTest::newRow("more guests than seats")
        << u"6"_s << u"小张"_s << u"小张"_s << QStringList{SeatWarning, PrintQuestion};
}

void TestOrderWindow::orderWritesTheBill()
{
    QFETCH(QString, guests);
    QFETCH(QString, waiter);
    QFETCH(QString, storedWaiter);
    QFETCH(QStringList, messages);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    pick(*w, u"宫保鸡丁"_s);
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"数量=2"_s);
    addByF8(*w, u"凉拌黄瓜"_s);
    addByF8(*w, u"米饭"_s);
    // A line taken off again is not written.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(2));
    QTest::keyClick(w->ListView1, Qt::Key_F9);
    fillHeader(*w, guests, waiter);
    // Moving the clock after opening shows that 点菜时间 is the order time; QTRY waits until the
    // window shows it.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 7, 8)));
    QTRY_COMPARE(w->Edit5->text(), u"12:07:08"_s);
    // Answers: OK to the seat warning when it comes, No to printing.
    for (int i = 1; i < messages.size(); ++i)
        m_prompter.answer(Prompter::Ok);
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), messages);
    const Prompter::Message &question = m_prompter.messages().back();
    // PrintQuestion is a Yes/No question; the No answer queued above leaves the ticket unprinted.
    QCOMPARE(question.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(question.icon, Prompter::Icon::Question);

    const auto header = db().rows(u"select 人数, 台位编号, 台位区域, 开单机器, 开单服务员, 点菜时间, 营业日期, 备注 "
                                  u"from 消费单 where 单号 = ?"_s,
                                  {Bill});
    QCOMPARE(header.size(), 1);
    const QSqlRecord &r = header.front();
    QCOMPARE(r.value(0).toInt(), guests.toInt());
    QCOMPARE(r.value(1).toString().trimmed(), u"A01"_s);
    QCOMPARE(r.value(2).toString().trimmed(), u"大厅"_s);
    QCOMPARE(r.value(3).toString().trimmed(), u"前台一"_s);
    QCOMPARE(r.value(4).toString(), storedWaiter);
    QCOMPARE(r.value(5).toString().trimmed(), u"12:07:08"_s);
    QCOMPARE(r.value(6).toDate(), QDate(2026, 12, 16));
    // 备注 becomes * on a written order, while orderChecks finds it empty after a refusal.
    QCOMPARE(r.value(7).toString().trimmed(), u"*"_s);
    // 宫保鸡丁 ×2 = 56.00 and 凉拌黄瓜 at the rounded 12.30, with no 米饭. Both tables receive the same
    // rows.
    const QStringList lines{u"1 2 56.00"_s, u"2 1 12.30"_s};
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), lines);
    QCOMPARE(storedLines(u"消费菜品明细"_s, Bill), lines);

    // Ordered: only the ticket and closing are left.
    QVERIFY(w->Ordered);
    QVERIFY(!w->Printed);
    QVERIFY(!w->BitBtn1->isEnabled());
    QVERIFY(w->BitBtn5->isEnabled());
    QVERIFY(w->BitBtn4->isEnabled());
    QCOMPARE(w->BitBtn4->text(), u"退  出[Esc]"_s);
    // After ordering, every control that could add or remove lines is disabled.
    for (QWidget *c : {static_cast<QWidget *>(w->ListView1), static_cast<QWidget *>(w->Menu->ListView2),
                       static_cast<QWidget *>(w->BitBtn2), static_cast<QWidget *>(w->BitBtn3),
                       static_cast<QWidget *>(w->SpeedButton1), static_cast<QWidget *>(w->SpeedButton2)})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // The header is as written, so the ticket matches the bill.
    QVERIFY(!w->ComboBox2->isEnabled());
    // The guests field no longer accepts typing.
    QTest::keyClicks(w->Edit10, u"9"_s);
    QCOMPARE(w->Edit10->text(), guests);
    // The commands' keys do nothing any more.
    m_prompter.clear();
    QTest::keyClick(w->Edit10, Qt::Key_F10);
    QTest::keyClick(w->Edit10, Qt::Key_F8);
    QTest::keyClick(w->Edit10, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!w->PopupMenu1->isVisible());
    QVERIFY(m_prompter.messages().isEmpty());
    // The list still holds its two lines, and the stored rows are unchanged after the keys.
    QCOMPARE(orderLines(*w).size(), 2);
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), lines);
    QCOMPARE(tableState(u"A01"_s), u"占用"_s);
    QCOMPARE(tableBill(u"A01"_s), Bill);
}

void TestOrderWindow::orderRefusedAfterAnotherWorkstationCancelled_data()
{
    QTest::addColumn<QString>("other");
    // The other workstation's bill takes the next number.
    QTest::newRow("next number") << u"202612160002"_s;
    // The day's number comes back after a cancellation: the next guests' bill has this window's number.
    QTest::newRow("same number") << u"202612160001"_s;
}

void TestOrderWindow::orderRefusedAfterAnotherWorkstationCancelled()
{
    QFETCH(QString, other);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    addByF8(*w, u"宫保鸡丁"_s);
    fillHeader(*w, u"2"_s, u"老刘"_s);
    // Another workstation cancels the bill and opens the table again for a new one.
    {
        // A second connection changes the database behind the window's back and is closed when the
        // block ends. It deletes this window's bill, inserts the other bill marked next guests,
        // and points A01 at it.
        auto peer = m_win->fx().openAnother();
        peer->exec(u"delete from 消费单 where 单号 = ?"_s, {Bill});
        peer->exec(u"insert into 消费单 (单号, 开单标识) values (?, 'next guests')"_s, {other});
        peer->exec(u"update 台位信息 set 状态 = '占用', 单号 = ? where 名称 = 'A01'"_s, {other});
    }
    // True while the other bill is still exactly as inserted, with 备注 still null. This shows the
    // refused order wrote nothing to it, even when it carries this window's number.
    const auto nextGuestsUntouched = [&] {
        return m_win->db()
                   .scalar(
                       u"select count(*) from 消费单 where 单号 = ? and 开单标识 = 'next guests' and 备注 is null"_s,
                       {other})
                   .toInt()
            == 1;
    };
    QTest::keyClick(w->Edit10, Qt::Key_F10);
    // The refusal names this window's own number, and peers are not told of anything.
    QCOMPARE(m_prompter.texts(),
             QStringList({u"“202612160001”号单已经结帐、退单或被其他工作站改变，请您刷新台位后重新操作！"_s}));
    QVERIFY(!w->Ordered);
    QVERIFY(w->BitBtn1->isEnabled());
    QCOMPARE(m_board.calls.count(u"NotifyPeers"_s), 0);
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), QStringList());
    QCOMPARE(storedLines(u"消费菜品"_s, other), QStringList());
    QVERIFY(nextGuestsUntouched());

    // Closing leaves the other workstation's bill and table alone.
    m_prompter.clear();
    QPointer<TMListDlg> guard(w);
    // Yes answers CloseQuestion, which comes because no order was written.
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(w->Edit10, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_prompter.texts(), QStringList({CloseQuestion}));
    // Unlike closeWindow, where closing without an order frees A01, here the table keeps the other
    // workstation's state and bill.
    QCOMPARE(tableState(u"A01"_s), u"占用"_s);
    QCOMPARE(tableBill(u"A01"_s), other);
    QVERIFY(nextGuestsUntouched());
}

void TestOrderWindow::peersHearOfAWrittenOrderOnly_data()
{
    // Each seen entry reads message|count, where count is the number of NotifyPeers calls made
    // when the message showed. PrintQuestion at 1 means peers are told before the ticket question;
    // SeatWarning at 0 means the warning comes before anything is written.
    QTest::addColumn<QString>("guests");
    QTest::addColumn<bool>("dishes");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<QStringList>("seen"); // each message, and how many notices had gone when it showed
    QTest::addColumn<QStringList>("lines");
    const QStringList written{u"1 1 28.00"_s};
    QTest::newRow("written") << u"4"_s << true << false << QStringList{PrintQuestion + u"|1"_s} << written;
    // The warning comes before the order is written.
    QTest::newRow("written after the seat warning")
        << u"6"_s << true << false << QStringList{SeatWarning + u"|0"_s, PrintQuestion + u"|1"_s} << written;
    QTest::newRow("refused") << QString() << true << false << QStringList{u"请您输入入座人数！|0"_s} << QStringList();
    QTest::newRow("empty") << u"4"_s << false << false << QStringList{EmptyOrder + u"|0"_s} << QStringList();
    // In the failure row the connection fails at its second statement. The window reports that the
    // bill was not changed, tells no peer and writes no rows.
    QTest::newRow("failed") << u"4"_s << true << true
                            << QStringList{u"下单没有成功，消费单没有改变：\n数据库操作失败：连接中断。|0"_s}
                            << QStringList();
}

void TestOrderWindow::peersHearOfAWrittenOrderOnly()
{
    QFETCH(QString, guests);
    QFETCH(bool, dishes);
    QFETCH(bool, failure);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, lines);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    if (dishes)
        addByF8(*w, u"宫保鸡丁"_s);
    fillHeader(*w, guests, u"老刘"_s);
    QStringList notes;
    // From here on, each message the prompter shows is noted together with the board's count of
    // notices at that moment.
    BoardTestSupport::noteNoticesAtMessages(m_prompter, m_board, notes);
    // One Ok for each message before the last; a row whose last message is the print question gets
    // the No below for it.
    for (int i = 1; i < seen.size(); ++i)
        m_prompter.answer(Prompter::Ok);
    m_prompter.answer(Prompter::No); // no ticket
    // The failure is armed only around F10 and set back to 0 right after, so the checks' own
    // queries below run normally.
    if (failure)
        m_win->context().ADOConnection1().failAtStatement(2);
    QTest::keyClick(w->Edit10, Qt::Key_F10);
    m_win->context().ADOConnection1().failAtStatement(0);
    // The hook captured the local notes, so it is cleared before they go out of scope.
    m_prompter.onAsk = nullptr;
    QCOMPARE(notes, seen);
    // A written order gives exactly one notice; every other case gives none.
    QCOMPARE(m_board.calls.count(u"NotifyPeers"_s), lines.isEmpty() ? 0 : 1);
    QCOMPARE(w->Ordered, !lines.isEmpty());
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), lines);
    QCOMPARE(storedLines(u"消费菜品明细"_s, Bill), lines);
}

void TestOrderWindow::dishLeftTheMenuIsNamed()
{
    TMListDlg *w = openOrder();
    QVERIFY(w);
    addByF8(*w, u"宫保鸡丁"_s);
    addByF8(*w, u"米饭"_s);
    // 米饭 is removed from the menu after it was already on the list.
    db().exec(u"delete from 菜品 where 菜品全名 = '米饭'"_s);
    fillHeader(*w, u"2"_s, u"老刘"_s);
    // Ok answers the warning about the removed dish and No answers PrintQuestion.
    m_prompter.answer(Prompter::Ok);
    m_prompter.answer(Prompter::No);
    QTest::keyClick(w->Edit10, Qt::Key_F10);
    // The warning names the dish left out, and the order is still written with the remaining line.
    QCOMPARE(m_prompter.texts(), QStringList({u"以下菜品已经从菜谱中删除，没有写入消费单：\n米饭"_s, PrintQuestion}));
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QVERIFY(w->Ordered);
    QCOMPARE(storedLines(u"消费菜品"_s, Bill), QStringList({u"1 1 28.00"_s}));
    QCOMPARE(storedLines(u"消费菜品明细"_s, Bill), QStringList({u"1 1 28.00"_s}));
}

// ---- The order ticket ------------------------------------------------------------------------

void TestOrderWindow::printTicket_data()
{
    // port writes the ticket to a file set as the COM2 device. port missing points COM2 at a path
    // under a folder that was never created. printer prints on the recording printer 厨房, and
    // printer fails makes its start fail. byQuestion answers PrintQuestion with Yes; otherwise the
    // test answers No and presses F11.
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("byQuestion");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("port file, by the question") << u"port"_s << true << true << QStringList{};
    QTest::newRow("port file, by F11") << u"port"_s << false << true << QStringList{};
    QTest::newRow("port not ready") << u"port missing"_s << false << false << QStringList{u"小票打印设置未准备好！"_s};
    QTest::newRow("kitchen printer, by the question") << u"printer"_s << true << true << QStringList{};
    QTest::newRow("kitchen printer, by F11") << u"printer"_s << false << true << QStringList{};
    QTest::newRow("kitchen printer fails")
        << u"printer fails"_s << false << false << QStringList{u"尚未发现安装打印机！"_s};
}

void TestOrderWindow::printTicket()
{
    QFETCH(QString, output);
    QFETCH(bool, byQuestion);
    QFETCH(bool, printed);
    QFETCH(QStringList, messages);
    // A new file name for each row, made unique by the current time.
    const QString device = m_devices.filePath(u"com2-"_s + QString::number(QDateTime::currentMSecsSinceEpoch()));
    if (output.startsWith(u"port"_s)) {
        // Port rows write XPRINTKIND=1 and a [POS] section naming COM2; printer rows write
        // XPRINTKIND=0.
        writeSettings(u"XPRINTKIND=1\n[POS]\nPORT1=COM2\nXPOS=58\n"_s);
        qputenv("HOTEL_DEVICE_COM2",
                QFile::encodeName(output == u"port"_s ? device : m_devices.filePath(u"none/com2"_s)));
    } else {
        writeSettings(u"XPRINTKIND=0\n"_s);
        // One 下单 printer named 厨房 for this workstation's shown name, with 热菜 as its only category.
        // The page should therefore carry 宫保鸡丁 but not 凉拌黄瓜, which is 凉菜.
        const QString station = Workstation::shownName(m_win->context().IniIo1()).trimmed();
        db().exec(u"insert into 打印机 (打印机名称, 打印类型, 菜品类型, 序号) values ('厨房', '下单', ?, 0)"_s,
                  {station});
        // The printer's ID is taken as the largest ID, which is the row just inserted.
        const int id = db().scalar(u"select max(ID) from 打印机"_s).toInt();
        db().exec(u"insert into 打印类别 (打印机, 类型) values (?, '热菜')"_s, {id});
        if (output == u"printer fails"_s)
            m_rec->failBegin(u"打印机脱机"_s);
    }
    TMListDlg *w = openOrder();
    QVERIFY(w);
    addByF8(*w, u"宫保鸡丁"_s);
    addByF8(*w, u"凉拌黄瓜"_s);
    fillHeader(*w, u"2"_s, u"老刘"_s);
    if (byQuestion) {
        m_prompter.answer(Prompter::Yes);
        QTest::keyClick(w->Edit10, Qt::Key_F10);
    } else {
        m_prompter.answer(Prompter::No);
        QTest::keyClick(w->Edit10, Qt::Key_F10);
        // After No to the question the order is written but not printed; F11 then prints
        // separately.
        QVERIFY(w->Ordered);
        QVERIFY(!w->Printed);
        m_prompter.clear();
        QTest::keyClick(w->Edit10, Qt::Key_F11);
    }
    QStringList seen = m_prompter.texts();
    // With byQuestion the first message is PrintQuestion itself, so it is taken off before
    // comparing the rest.
    if (byQuestion)
        QCOMPARE(seen.takeFirst(), PrintQuestion);
    QCOMPARE(seen, messages);
    QVERIFY(w->Ordered);
    QCOMPARE(w->Printed, printed);
    QCOMPARE(w->BitBtn4->text(), u"退  出[Esc]"_s);
    // "打  票" stays for a reprint either way.
    QVERIFY(w->BitBtn5->isEnabled());

    if (output == u"port"_s) {
        QFile f(device);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file starts with the bill-number line and then the table-and-guests line,
        // GBK-encoded and CRLF-ended. Both dish names and a line of 32 dashes follow somewhere
        // after.
        const QByteArray head
            = QByteArray(Gbk::encode(u"单号:"_s + Bill)) + "\r\n" + Gbk::encode(u"台号:A01 人数:2"_s) + "\r\n";
        QVERIFY(bytes.startsWith(head));
        QVERIFY(bytes.contains(Gbk::encode(u"宫保鸡丁"_s)));
        QVERIFY(bytes.contains(Gbk::encode(u"凉拌黄瓜"_s)));
        QVERIFY(bytes.contains(QByteArray(QByteArray(32, '-') + "\r\n")));
        // The port path never uses the printer backend.
        QVERIFY(m_rec->jobs().isEmpty());
    } else if (output == u"port missing"_s) {
        QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
        QVERIFY(m_rec->jobs().isEmpty());
    } else if (output == u"printer"_s) {
        QCOMPARE(m_rec->jobs().size(), 1);
        const RecordingPrinter::Job &job = m_rec->lastJob();
        QCOMPARE(job.printer, u"厨房"_s);
        // A finished job ends in the Ended state, and protocolErrors stays empty.
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
        const QString page = job.lines().join(u'\n');
        QVERIFY(page.contains(u"单号:"_s + Bill));
        // Only the categories routed to the printer.
        QVERIFY(page.contains(u"宫保鸡丁"_s));
        QVERIFY(!page.contains(u"凉拌黄瓜"_s));
        QVERIFY(m_rec->protocolErrors().isEmpty());
    } else {
        QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
        // The failed start is recorded once, for 厨房, and the window shows a message captioned 提示.
        QCOMPARE(m_rec->failedBegins(), QStringList({u"厨房"_s}));
    }

    // Closing: at once when printed, else after the question; the bill stays either way.
    m_prompter.clear();
    QPointer<TMListDlg> guard(w);
    // Yes is queued only when the close question will come, that is when nothing was printed.
    if (!printed)
        m_prompter.answer(Prompter::Yes);
    QTest::keyClick(w->Edit10, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_prompter.texts(), printed ? QStringList() : QStringList{CloseQuestion});
    QCOMPARE(billCount(Bill), 1);
    QCOMPARE(tableState(u"A01"_s), u"占用"_s);
}

// ---- Closing ---------------------------------------------------------------------------------

void TestOrderWindow::closeWindow_data()
{
    // answer is 0 where no answer is queued; those are the close-box rows, where no question comes
    // whether or not an order was written. Esc and the cancel button always ask CloseQuestion, and
    // No keeps the window open.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ordered");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closes");
    const QStringList asked{CloseQuestion};
    QTest::newRow("Esc, Yes") << u"Esc"_s << false << int(Prompter::Yes) << asked << true;
    QTest::newRow("Esc, No") << u"Esc"_s << false << int(Prompter::No) << asked << false;
    QTest::newRow("取  消, Yes") << u"button"_s << false << int(Prompter::Yes) << asked << true;
    QTest::newRow("取  消, No") << u"button"_s << false << int(Prompter::No) << asked << false;
    QTest::newRow("close box") << u"close box"_s << false << 0 << QStringList{} << true;
    QTest::newRow("ordered, Esc, Yes") << u"Esc"_s << true << int(Prompter::Yes) << asked << true;
    QTest::newRow("ordered, Esc, No") << u"Esc"_s << true << int(Prompter::No) << asked << false;
    QTest::newRow("ordered, close box") << u"close box"_s << true << 0 << QStringList{} << true;
}

void TestOrderWindow::closeWindow()
{
    QFETCH(QString, how);
    QFETCH(bool, ordered);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, closes);
    auto m = makeMain();
    TMListDlg *w = openOrder(*m);
    QVERIFY(w);
    QCOMPARE(boardState(*m, u"A01"_s), u"占用"_s);
    addByF8(*w, u"宫保鸡丁"_s);
    if (ordered) {
        fillHeader(*w, u"2"_s, u"老刘"_s);
        m_prompter.answer(Prompter::No);
        QTest::keyClick(w->Edit10, Qt::Key_F10);
        QVERIFY(w->Ordered);
        m_prompter.clear();
    }
    QPointer<TMListDlg> guard(w);
    // The int from the data column is turned back into a Prompter button.
    if (answer != 0)
        m_prompter.answer(Prompter::Button(answer));
    // Esc goes to the order list, the button row clicks BitBtn4, and other rows call close() as
    // the close box does.
    if (how == u"Esc"_s)
        QTest::keyClick(w->ListView1, Qt::Key_Escape);
    else if (how == u"button"_s)
        QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    else
        w->close();
    QCOMPARE(m_prompter.texts(), messages);
    if (!messages.isEmpty()) {
        const Prompter::Message &q = m_prompter.messages().front();
        // The close question is captioned 系统提示 and offers Yes and No.
        QCOMPARE(q.caption, u"系统提示"_s);
        QCOMPARE(q.icon, Prompter::Icon::Question);
        QCOMPARE(q.buttons, Prompter::Yes | Prompter::No);
    }
    // On No the window stays and is still MListDlg, and the bill and the table keep their state.
    if (!closes) {
        QVERIFY(w->isVisible());
        QCOMPARE(MListDlg, w);
        QCOMPARE(billCount(Bill), 1);
        QCOMPARE(tableState(u"A01"_s), u"占用"_s);
        return;
    }
    // The window is deleted after the event returns, so the guard is polled.
    QTRY_VERIFY(guard.isNull());
    QVERIFY(MListDlg == nullptr);
    if (ordered) {
        QCOMPARE(billCount(Bill), 1);
        QCOMPARE(tableState(u"A01"_s), u"占用"_s);
        QCOMPARE(tableBill(u"A01"_s), Bill);
        // A written order keeps the table occupied on the board as well as in the database.
        QCOMPARE(boardState(*m, u"A01"_s), u"占用"_s);
        QCOMPARE(storedLines(u"消费菜品"_s, Bill), QStringList({u"1 1 28.00"_s}));
    } else {
        // The table is given back and the empty bill goes.
        QCOMPARE(billCount(Bill), 0);
        QCOMPARE(tableState(u"A01"_s), u"空闲"_s);
        QCOMPARE(tableBill(u"A01"_s), QString());
        QCOMPARE(boardState(*m, u"A01"_s), u"空闲"_s);
        // The same number is handed out again.
        select(*m, u"A01"_s);
        m_prompter.clear();
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.get()));
        QTest::keyClick(m.get(), Qt::Key_F3);
        TMListDlg *again = m->findChild<TMListDlg *>();
        QVERIFY(again);
        QCOMPARE(again->Edit3->text(), Bill);
    }
}

// ---- The menu --------------------------------------------------------------------------------

void TestOrderWindow::categories()
{
    TMListDlg *w = openOrder();
    QVERIFY(w);
    DishMenuPanel *p = w->Menu;
    auto shown = [p] {
        QStringList names;
        for (int i = 0; i < p->ListView2->topLevelItemCount(); ++i)
            names << p->ListView2->topLevelItem(i)->text(0);
        names.sort();
        return names;
    };
    // The first row shows the name in column 0, the big category in column 1 and the unit in
    // column 3.
    QCOMPARE(p->ListView2->topLevelItem(0)->text(0), u"宫保鸡丁"_s);
    QCOMPARE(p->ListView2->topLevelItem(0)->text(1), u"热菜"_s);
    QCOMPARE(p->ListView2->topLevelItem(0)->text(3), u"份"_s);

    // "全部显示" disables the category boxes; F3 and F4 say so.
    QTest::keyClick(w->Edit10, Qt::Key_F1);
    QVERIFY(p->RadioButton2->isChecked());
    QVERIFY(!p->DBLookupComboBox1->isEnabled());
    QVERIFY(!p->DBLookupComboBox2->isEnabled());
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4}) {
        m_prompter.clear();
        QTest::keyClick(w->Edit10, key);
        QCOMPARE(m_prompter.texts(), QStringList({u"请您先选择分类显示！"_s}));
        QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    }
    // With all shown, all four dishes are listed.
    QCOMPARE(shown().size(), 4);

    // "分类显示": a big category, then a small one within it.
    m_prompter.clear();
    // F2 goes back to category view. F3 then focuses the big-category combo, and each Down steps
    // to the next category: 热菜, then 凉菜.
    QTest::keyClick(w->Edit10, Qt::Key_F2);
    QVERIFY(p->RadioButton1->isChecked());
    QTest::keyClick(w->Edit10, Qt::Key_F3);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(p->DBLookupComboBox1));
    QTest::keyClick(p->DBLookupComboBox1, Qt::Key_Down);
    QCOMPARE(p->DBLookupComboBox1->currentText(), u"热菜"_s);
    QCOMPARE(shown(), QStringList({u"宫保鸡丁"_s, u"鱼香肉丝"_s}));
    QTest::keyClick(p->DBLookupComboBox1, Qt::Key_Down);
    QCOMPARE(shown(), QStringList({u"凉拌黄瓜"_s}));
    // F4 moves to the small-category combo, and its Down steps filter within the big category
    // already chosen.
    QTest::keyClick(p->DBLookupComboBox1, Qt::Key_F4);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(p->DBLookupComboBox2));
    QTest::keyClick(p->DBLookupComboBox2, Qt::Key_Down);
    QCOMPARE(p->DBLookupComboBox2->currentText(), u"川菜"_s);
    // 凉菜 has no 川菜 dish, so the list is empty.
    QCOMPARE(shown(), QStringList());
    QTest::keyClick(p->DBLookupComboBox2, Qt::Key_Down);
    // 家常 within 凉菜: not 米饭 (主食).
    QCOMPARE(shown(), QStringList({u"凉拌黄瓜"_s}));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestOrderWindow::findersEmptyEachOther_data()
{
    // Each row names the finder typed into; typing there must empty the other two.
    QTest::addColumn<QString>("typedIn");
    QTest::newRow("菜品编号") << u"Edit1"_s;
    QTest::newRow("菜品名称") << u"Edit2"_s;
    QTest::newRow("菜品简称") << u"Edit6"_s;
}

void TestOrderWindow::findersEmptyEachOther()
{
    QFETCH(QString, typedIn);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    QList<QLineEdit *> finders{w->Menu->Edit1, w->Menu->Edit2, w->Menu->Edit6};
    for (QLineEdit *f : finders)
        f->setText(u"x"_s);
    QLineEdit *typed = w->Menu->findChild<QLineEdit *>(typedIn);
    QVERIFY(typed);
    // Backspace removes the only character, so all three finders end up empty.
    QTest::keyClick(typed, Qt::Key_End);
    QTest::keyClick(typed, Qt::Key_Backspace);
    for (QLineEdit *f : finders)
        QVERIFY2(f->text().isEmpty(), qPrintable(f->objectName()));
    for (QLineEdit *f : finders)
        f->setText(u"x"_s);
    // Typing 1 gives x1 in the typed finder and empties the others.
    QTest::keyClicks(typed, u"1"_s);
    for (QLineEdit *f : finders)
        QCOMPARE(f->text(), f == typed ? u"x1"_s : QString());
    // Also a key that changes no text.
    for (QLineEdit *f : finders)
        f->setText(u"x"_s);
    // Home changes no text, yet the others are still emptied: the emptying follows any key, not a
    // text change.
    QTest::keyClick(typed, Qt::Key_Home);
    for (QLineEdit *f : finders)
        QCOMPARE(f->text(), f == typed ? u"x"_s : QString());
}

void TestOrderWindow::finderWithSeveralHits()
{
    TMListDlg *w = openOrder();
    QVERIFY(w);
    DishMenuPanel *p = w->Menu;
    // F5 focuses the number finder Edit1.
    QTest::keyClick(w->Edit10, Qt::Key_F5);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(p->Edit1));
    // The surrounding spaces do not stop the search from finding dish 1, and the typed text stays
    // as it was, selected for the next search.
    QTest::keyClicks(p->Edit1, u" 1 "_s);
    QTest::keyClick(p->Edit1, Qt::Key_Return);
    // Numbers 1 and 10: the list shows both and no quantity dialog opens.
    QStringList names;
    for (int i = 0; i < p->ListView2->topLevelItemCount(); ++i)
        names << p->ListView2->topLevelItem(i)->text(0);
    names.sort();
    QCOMPARE(names, QStringList({u"宫保鸡丁"_s, u"米饭"_s}));
    // With two hits nothing is selected, so nothing is added.
    QVERIFY(!p->hasSelection());
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(p->Edit1));
    QCOMPARE(p->Edit1->selectedText(), u" 1 "_s);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);

    // The search button of the name finder does what Enter does; one hit opens the quantity dialog.
    QTest::keyClick(w->Edit10, Qt::Key_F6);
    WindowTesting::typeText(p->Edit2, u"肉丝"_s);
    QVERIFY(p->Edit1->text().isEmpty());
    // 肉丝 matches only 鱼香肉丝, so the quantity dialog opens; its default of 1 is confirmed.
    onModal([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton); });
    QTest::mouseClick(p->SpeedButton3, Qt::LeftButton);
    QVERIFY(m_modalSeen);
    QCOMPARE(orderLines(*w), QStringList({u"鱼香肉丝 1.00 24.0 份 热菜"_s}));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestOrderWindow::windowTakesKeysFirst()
{
    TMListDlg *w = openOrder();
    QVERIFY(w);
    pick(*w, u"米饭"_s);
    // Ctrl+A in an entry opens the add menu instead of selecting the entry's text.
    w->Edit10->setFocus();
    // The cursor is put mid-text, so a plain Ctrl+A would visibly select the text; none is
    // selected and PopupMenu1 opens instead.
    QTest::keyClicks(w->Edit10, u"12"_s);
    w->Edit10->setCursorPosition(1);
    QTest::keyClick(w->Edit10, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!w->Edit10->hasSelectedText());
    clickMenuItem(w->PopupMenu1, u"数量=4"_s);
    // 4 × 2 = 8.0.
    QCOMPARE(orderLines(*w), QStringList({u"米饭 4.00 8.0 碗 主食"_s}));

    // Ctrl+S from a finder opens the remove menu.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    // Focus is in the name finder while the current line stays on the order list, and the removal
    // acts on that line.
    WindowTesting::typeText(w->Menu->Edit2, u"饭"_s);
    QTest::keyClick(w->Menu->Edit2, Qt::Key_S, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu2, u"数量=1"_s);
    // One portion fewer: 3 × 2 = 6.0.
    QCOMPARE(orderLines(*w), QStringList({u"米饭 3.00 6.0 碗 主食"_s}));

    // Ctrl+N and Ctrl+M go to the header fields with their text selected.
    w->ComboBox2->setEditText(u"老刘"_s);
    QTest::keyClick(w->Menu->ListView2, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->Edit10));
    // Edit10 still holds the 12 typed earlier, now fully selected.
    QCOMPARE(w->Edit10->selectedText(), u"12"_s);
    QTest::keyClick(w->Edit10, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(w->ComboBox2->lineEdit()->selectedText(), u"老刘"_s);
    // Ctrl+Q and Ctrl+W select the first row of the menu and the order list.
    w->Menu->ListView2->clearSelection();
    QTest::keyClick(w->Edit10, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->Menu->ListView2));
    QVERIFY(w->Menu->ListView2->topLevelItem(0)->isSelected());
    w->ListView1->clearSelection();
    QTest::keyClick(w->Edit10, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->ListView1));
    QVERIFY(w->ListView1->topLevelItem(0)->isSelected());
    QVERIFY(m_prompter.messages().isEmpty());
    // The guests field takes digits and the decimal point only.
    w->Edit10->clear();
    QTest::keyClicks(w->Edit10, u"a3-b.5"_s);
    // Letters and the minus sign are dropped, and the decimal point is kept.
    QCOMPARE(w->Edit10->text(), u"3.5"_s);

    // Enter in an entry neither adds nor orders: no button is the window's default.
    fillHeader(*w, u"2"_s, u"老刘"_s);
    pick(*w, u"米饭"_s);
    // Return is tried in the guests field, in the waiter's edit and in the menu list; none of them
    // adds a line, orders or shows a message.
    QTest::keyClick(w->Edit10, Qt::Key_Return);
    QTest::keyClick(w->ComboBox2->lineEdit(), Qt::Key_Return);
    QTest::keyClick(w->Menu->ListView2, Qt::Key_Return);
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(!w->Ordered);
    QCOMPARE(orderLines(*w), QStringList({u"米饭 3.00 6.0 碗 主食"_s}));
}

// ---- Pictures --------------------------------------------------------------------------------

void TestOrderWindow::shots()
{
    // The macro supplies dir, the folder the pictures are saved to.
    LUNET_SCREENSHOT_FOLDER(dir);
    QDir().mkpath(dir);
    TMListDlg *w = openOrder();
    QVERIFY(w);
    pick(*w, u"宫保鸡丁"_s);
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"数量=2"_s);
    addByF8(*w, u"凉拌黄瓜"_s);
    addByF8(*w, u"米饭"_s);
    fillHeader(*w, u"4"_s, u"老刘"_s);
    // The window with three lines and a filled header, before ordering.
    QVERIFY(w->grab().save(QDir(dir).filePath(u"orderwindow.png"_s)));
    // Pictures the quantity dialog, then cancels it, so 鱼香肉丝 is not added.
    onModal([dir](QWidget *d) {
        QVERIFY(d->grab().save(QDir(dir).filePath(u"countdlg.png"_s)));
        QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
    });
    pick(*w, u"鱼香肉丝"_s);
    QTest::keyClick(w->Menu->ListView2, Qt::Key_A, Qt::ControlModifier);
    clickMenuItem(w->PopupMenu1, u"自己定义"_s);
    QVERIFY(m_modalSeen);
    // No to PrintQuestion; the last picture shows the window after ordering, with its editing
    // controls disabled.
    m_prompter.answer(Prompter::No);
    QTest::keyClick(w->Edit10, Qt::Key_F10);
    QVERIFY(w->grab().save(QDir(dir).filePath(u"orderwindow-ordered.png"_s)));
}

LUNET_DB_TEST_MAIN(TestOrderWindow)
#include "tst_orderwindow.moc"
