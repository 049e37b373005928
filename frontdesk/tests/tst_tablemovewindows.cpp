/*
 * Drives the table-change window (Tchangedlg) and the merge window (Tbingtaidlg) end to end
 * against a seeded database. init builds the same hall for every test, starts the fixture on
 * written settings and opens a session for 老李. Tests that need the real board call main(), which
 * shows the main window once; the rest open the windows straight on a FakeBoard through openChange
 * and openMerge. Because exec() blocks, each test first registers an onModal callback that
 * inspects and clicks the window, then triggers it. Afterwards it compares the prompter's
 * messages, m_modals and the rows read back through state() and db().
 */
#include "Bingtaidlg.h"
#include "BoardTestSupport.h"
#include "Changedlg.h"
#include "Maindlg.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "TableMoves.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The change and merge windows as the cashier drives them from the board: two occupied tables in the
// hall, a free one there and one in the private rooms, and a reserved room. The board's keys and what
// it shows afterwards are tried on the main window; the rest runs the windows on a fake board.
class TestTableMoveWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void boardOpensTheChangeWindow_data();
    void boardOpensTheChangeWindow();
    void changeOfAFreeTableIsRefused();
    void changeOfAReservation();
    void changeWithoutATarget();
    void changeToATableTakenMeanwhile();
    void boardOpensTheMergeWindow_data();
    void boardOpensTheMergeWindow();
    void mergeMessages();
    void areaFilter();
    void mergeOfATablePaidMeanwhile();
    void peersHearBeforeTheMessage_data();
    void peersHearBeforeTheMessage();
    void screenshots();

private:
    TMaindlg &main();
    // The change window of `table` and the merge window, on the fake board, run as F6 and F7 run them.
    void openChange(const QString &table);
    void openMerge();
    void onModal(std::function<void(QWidget *)> f)
    {
        WindowTesting::onNextModal(m_timers.get(), m_modals, std::move(f));
    }
    QString state(const QString &table);
    static QStringList items(const QComboBox *box);
    static QStringList listRows(const QTreeWidget *list);
    static void tick(QTreeWidget *list, int row);
    Database &db() { return m_win->db(); }

    // Bill numbers of the two occupied hall tables: init gives Bill1 to A01 and Bill2 to A02.
    static inline const QString Bill1 = u"202612160001"_s;
    static inline const QString Bill2 = u"202612160002"_s;

    std::unique_ptr<WindowFixture> m_win;
    // Created on first use by main(); tests that only drive the windows on m_board never show the
    // main window.
    std::unique_ptr<BoardTestSupport::NoticeCountingMain> m_main;
    FakeBoard m_board;
    ScriptedPrompter m_prompter;
    // Names of the modal windows seen through onModal, cleared in init so each test compares only
    // its own.
    QStringList m_modals;
    // Parent of the timers onModal hands to WindowTesting; cleanup destroys it before the main
    // window and the fixture.
    std::unique_ptr<QObject> m_timers;
};

// Runs before every test function, so each one sees fresh tables, bills, a reservation and an open
// session.
void TestTableMoveWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅'), ('包间'), ('露台')"_s);
    // Five tables: A01 and A02 occupied with Bill1 and Bill2, A03 free in the hall, B01 free in
    // the private rooms and B02 reserved there. The change window's free list is therefore A03 and
    // B01, and the merge window lists only A01 and A02.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, id) values ('A01', '大厅', '占用', ?, 0), "
              u"('A02', '大厅', '占用', ?, 0), ('A03', '大厅', '空闲', '', 0), ('B01', '包间', '空闲', '', 0), "
              u"('B02', '包间', '预定', '', 0)"_s,
              {Bill1, Bill2});
    TestData::addCategories(db(), {u"热菜"_s}, {u"川菜"_s});
    TestData::addDishes(db(),
                        {{u"000001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"000002"_s, u"拍黄瓜"_s, u"PHG"_s, 12.3, u"盘"_s, u"热菜"_s, u"川菜"_s}});
    // A01's bill seats 4 and A02's seats 2, so the merge into A02 expects 4 + 2 = 6 guests.
    db().exec(
        u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 台位区域, 人数, 开单服务员, 开单标识, 备注) values "
        u"(?, ?, '11:54:50', 'A01', '大厅', 4, '小张', 'mark-1', '*'), "
        u"(?, ?, '12:10:00', 'A02', '大厅', 2, '小刘', 'mark-2', '*')"_s,
        {Bill1, QDate(2026, 12, 16), Bill2, QDate(2026, 12, 16)});
    // The same three rows go into both dish tables, which is why the merge test expects 3 rows in
    // each for Bill2. Bill1 sums 1120 + 12.3 = 1132.3 and Bill2 56, the amounts the merge list
    // shows as "1132.3元" and "56元".
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s}) {
        const QString insert = u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s;
        db().exec(insert, {Bill1, u"000001"_s, 40.0, Money::fromDouble(1120).value().toVariant()});
        db().exec(insert, {Bill1, u"000002"_s, 1.0, Money::fromDouble(12.3).value().toVariant()});
        db().exec(insert, {Bill2, u"000001"_s, 2.0, Money::fromDouble(56).value().toVariant()});
    }
    // B02's reservation, neither expired nor cancelled; changeOfAReservation expects its table to
    // follow the move to A03.
    db().exec(u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
              u"values ('B02', '00001', ?, ?, '18:30:00', ?, ?)"_s,
              {QDate(2026, 12, 15), QDate(2026, 12, 20), false, false});
    // The operator whose session beginSession opens; a merge stamps this name on the merged-away
    // bill as cashier.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 运营管理) values ('0002', '老李', ?, ?)"_s,
              {Secrets::hashPassword(u"2"_s), true});
    m_win->home().writeSettings(m_win->fx().settingsText() + u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\n"_s);
    QVERIFY(m_win->startOnWrittenSettings(m_prompter));
    QVERIFY(m_win->beginSession(u"老李"_s));
    // Reset per test so modal names and board calls, such as the NotifyPeers count, start from
    // nothing.
    m_modals.clear();
    m_board = FakeBoard();
    m_timers = std::make_unique<QObject>();
}

void TestTableMoveWindows::cleanup()
{
    // m_prompter is a member kept across tests, so any onAsk hook a test left is cleared; the
    // timers go before the main window and the fixture.
    m_prompter.onAsk = nullptr;
    m_timers.reset();
    m_main.reset();
    m_win.reset();
}

TMaindlg &TestTableMoveWindows::main()
{
    // Shown once per test and kept in m_main with the rights TestData::rightsWithout() gives, so
    // several board actions in one test reach the same window.
    if (!m_main)
        m_main = BoardTestSupport::showMain<BoardTestSupport::NoticeCountingMain>(m_win->context(), m_prompter,
                                                                                  TestData::rightsWithout());
    return *m_main;
}

void TestTableMoveWindows::openChange(const QString &table)
{
    // The same source check F6 runs before opening the window; every caller passes an occupied or
    // reserved table, so a refusal fails the test here.
    const TableMoves::SourceOutcome source = TableMoves::changeSource(db(), table);
    QVERIFY(!source.refusal);
    (new Tchangedlg(m_win->context(), m_board, source.source))->exec();
}

void TestTableMoveWindows::openMerge()
{
    (new Tbingtaidlg(m_win->context(), m_board))->exec();
}

QString TestTableMoveWindows::state(const QString &table)
{
    // Returns "status|bill" with both parts trimmed, or an empty string when no table has that
    // name. After init A01 gives "占用|202612160001" and A03 gives "空闲|".
    const auto rows = db().rows(u"select 状态, 单号 from 台位信息 where 名称 = ?"_s, {table});
    return rows.empty()
        ? QString()
        : rows.front().value(0).toString().trimmed() + u'|' + rows.front().value(1).toString().trimmed();
}

QStringList TestTableMoveWindows::items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList TestTableMoveWindows::listRows(const QTreeWidget *list)
{
    QStringList out;
    // One "name|amount" string per row, for example "A02|56元", so a whole list compares in one
    // QCOMPARE.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1);
    return out;
}

void TestTableMoveWindows::tick(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    QVERIFY(item);
    // Making the row current first lets the space bar act on this row rather than on whichever row
    // had focus.
    list->setCurrentItem(item);
    // The space bar ticks the current row, as a click on its box does.
    QTest::keyClick(list, Qt::Key_Space);
}

void TestTableMoveWindows::boardOpensTheChangeWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key F6") << u"key"_s;
    QTest::newRow("panel button") << u"button"_s;
    QTest::newRow("menu item") << u"menu"_s;
    QTest::newRow("popup item") << u"popup"_s;
}

void TestTableMoveWindows::boardOpensTheChangeWindow()
{
    QFETCH(QString, how);
    TMaindlg &m = main();
    BoardTestSupport::selectTable(m, u"A01"_s);
    QString title, source, group;
    QStringList free;
    int chosen = 0;
    bool modal = false, readOnly = false;
    // Records what the window shows on opening, then picks B01 and confirms, which closes the
    // window and lets exec() return.
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tchangedlg *>(w);
        QVERIFY(d);
        title = d->windowTitle();
        modal = d->isModal();
        group = d->GroupBox1->title();
        source = d->Edit1->text();
        readOnly = d->Edit1->isReadOnly();
        free = items(d->DBLookupComboBox1);
        chosen = d->DBLookupComboBox1->currentIndex();
        QCOMPARE(d->SpeedButton1->text(), u"换台"_s);
        QCOMPARE(d->SpeedButton2->text(), u"取消"_s);
        d->DBLookupComboBox1->setCurrentIndex(d->DBLookupComboBox1->findText(u"B01"_s));
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    });
    // The same window opens from F6, panel button 6, menu action Action6 and the board popup's 换台
    // item.
    if (how == u"key"_s)
        QTest::keyClick(&m, Qt::Key_F6);
    else if (how == u"button"_s)
        QTest::mouseClick(m.SpeedButton[6], Qt::LeftButton);
    else if (how == u"menu"_s)
        m.findChild<QAction *>(u"Action6"_s)->trigger();
    else
        m.PopupMenu1->findChild<QAction *>(u"Popup_换台"_s)->trigger();
    QCOMPARE(m_modals, QStringList{u"changedlg"_s});
    QCOMPARE(title, u"换台"_s);
    QVERIFY(modal);
    QCOMPARE(group, u"台位信息"_s);
    QCOMPARE(source, u"A01"_s);
    QVERIFY(readOnly);
    // Only free tables are offered: B02 is reserved and the occupied ones are left out. Index -1
    // means no target was preselected.
    QCOMPARE(free, (QStringList{u"A03"_s, u"B01"_s}));
    QCOMPARE(chosen, -1);
    QCOMPARE(m_prompter.texts(), QStringList{u"成功换台！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(state(u"A01"_s), u"空闲|"_s);
    QCOMPARE(state(u"B01"_s), u"占用|"_s + Bill1);
    QCOMPARE(db().scalar(u"select 台位编号 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"B01"_s);
    // The bill takes B01 as its table but keeps the area 大厅, although B01 lies in 包间.
    QCOMPARE(db().scalar(u"select 台位区域 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"大厅"_s);
    // The board shows the move.
    BoardTestSupport::selectTable(m, u"B01"_s);
    // QTRY_VERIFY retries until the board has caught up; the checkout item enabled on B01 shows
    // B01 now holds a bill.
    QTRY_VERIFY(m.PopupMenu1->findChild<QAction *>(u"Popup_买单"_s)->isEnabled());
}

void TestTableMoveWindows::changeOfAFreeTableIsRefused()
{
    TMaindlg &m = main();
    BoardTestSupport::selectTable(m, u"A03"_s);
    onModal([](QWidget *) {});
    QTest::keyClick(&m, Qt::Key_F6);
    QTRY_COMPARE(m_modals, QStringList{u"<none>"_s});
    QCOMPARE(m_prompter.texts(), QStringList{u"此台位处于空闲中，请您选择要换台的台位！"_s});
}

void TestTableMoveWindows::changeOfAReservation()
{
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tchangedlg *>(w);
        QVERIFY(d);
        QCOMPARE(d->Edit1->text(), u"B02"_s);
        d->DBLookupComboBox1->setCurrentIndex(d->DBLookupComboBox1->findText(u"A03"_s));
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    });
    openChange(u"B02"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"成功换台！"_s});
    QCOMPARE(state(u"B02"_s), u"空闲|"_s);
    // A reservation moves without a bill: the target becomes reserved with an empty bill and the
    // source turns free.
    QCOMPARE(state(u"A03"_s), u"预定|"_s);
    QCOMPARE(db().scalar(u"select 台位编号 from 预定台位"_s).toString(), u"A03"_s);
}

void TestTableMoveWindows::changeWithoutATarget()
{
    bool stayed = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tchangedlg *>(w);
        QVERIFY(d);
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        // Clicking change with no target chosen shows the message but leaves the window open;
        // cancel then closes it.
        stayed = d->isVisible();
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
    });
    openChange(u"A01"_s);
    QVERIFY(stayed);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您选则要换到的台位！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(state(u"A01"_s), u"占用|"_s + Bill1);
}

void TestTableMoveWindows::changeToATableTakenMeanwhile()
{
    QStringList after;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tchangedlg *>(w);
        QVERIFY(d);
        // Another workstation seats guests at A03 while the window is open.
        db().exec(u"update 台位信息 set 状态 = '占用', 单号 = '202612160009' where 名称 = 'A03'"_s);
        d->DBLookupComboBox1->setCurrentIndex(d->DBLookupComboBox1->findText(u"A03"_s));
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        // Read after the refusal: the list was reloaded, so A03, now taken, has dropped out and
        // only B01 remains.
        after = items(d->DBLookupComboBox1);
    });
    openChange(u"A01"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"台位“A03”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s});
    QCOMPARE(after, QStringList{u"B01"_s});
    QCOMPARE(state(u"A01"_s), u"占用|"_s + Bill1);
    QCOMPARE(state(u"A03"_s), u"占用|202612160009"_s);
}

void TestTableMoveWindows::boardOpensTheMergeWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key F7") << u"key"_s;
    QTest::newRow("panel button") << u"button"_s;
    QTest::newRow("menu item") << u"menu"_s;
}

void TestTableMoveWindows::boardOpensTheMergeWindow()
{
    QFETCH(QString, how);
    TMaindlg &m = main();
    QString title, startTotal, target, totalOne, totalBoth;
    QStringList rows, targets, areas, captions;
    // Reads the initial list, targets and total, ticks both tables to watch the total grow, then
    // merges into the target at index 1.
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tbingtaidlg *>(w);
        QVERIFY(d);
        title = d->windowTitle();
        startTotal = d->Label6->text();
        rows = listRows(d->ListView1);
        captions = QStringList{d->ListView1->headerItem()->text(0), d->ListView1->headerItem()->text(1)};
        targets = items(d->ComboBox2);
        target = d->ComboBox2->currentText();
        areas = items(d->ComboBox1);
        QCOMPARE(d->ComboBox1->currentText(), u"所有台位"_s);
        QCOMPARE(d->BitBtn1->text(), u"并台"_s);
        QCOMPARE(d->BitBtn2->text(), u"取消"_s);
        // Ticking A01 alone gives 1132.3, shown as "1,132元" with a group separator and no
        // decimals; adding A02's 56 gives 1188.3, shown as "1,188元".
        tick(d->ListView1, 0);
        totalOne = d->Label6->text();
        tick(d->ListView1, 1);
        totalBoth = d->Label6->text();
        // Index 1 is A02, so A01's bill is merged into Bill2.
        d->ComboBox2->setCurrentIndex(1);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    // F7 maps to panel button 12 and to menu action Action13.
    if (how == u"key"_s)
        QTest::keyClick(&m, Qt::Key_F7);
    else if (how == u"button"_s)
        QTest::mouseClick(m.SpeedButton[12], Qt::LeftButton);
    else
        m.findChild<QAction *>(u"Action13"_s)->trigger();
    QCOMPARE(m_modals, QStringList{u"bingtaidlg"_s});
    QCOMPARE(title, u"并台"_s);
    QCOMPARE(startTotal, u"0元"_s);
    QCOMPARE(captions, (QStringList{u"台位名称"_s, u"金额"_s}));
    QCOMPARE(rows, (QStringList{u"A01|1132.3元"_s, u"A02|56元"_s}));
    // The target list holds the occupied tables with A01 first, and A01 starts selected.
    QCOMPARE(targets, (QStringList{u"A01"_s, u"A02"_s}));
    QCOMPARE(target, u"A01"_s);
    QCOMPARE(areas, (QStringList{u"所有台位"_s, u"大厅"_s, u"包间"_s, u"露台"_s}));
    QCOMPARE(totalOne, u"1,132元"_s);
    QCOMPARE(totalBoth, u"1,188元"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"并台成功！"_s});
    // A01 is freed while A02 keeps Bill2, which now carries 2 + 1 = 3 dish rows in each dish table
    // and 6 guests; Bill1 is closed with "*" as checkout time and the session's operator as
    // cashier.
    QCOMPARE(state(u"A01"_s), u"空闲|"_s);
    QCOMPARE(state(u"A02"_s), u"占用|"_s + Bill2);
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {Bill2}).toInt(), 3);
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {Bill2}).toInt(), 3);
    QCOMPARE(db().scalar(u"select 人数 from 消费单 where 单号 = ?"_s, {Bill2}).toInt(), 6);
    QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"*"_s);
    QCOMPARE(db().scalar(u"select 收银员 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"老李"_s);
    // The board was rebuilt: A01 is free there.
    BoardTestSupport::selectTable(m, u"A01"_s);
    // The open-bill item enabled on A01 shows the rebuilt board counts it free.
    QTRY_VERIFY(m.PopupMenu1->findChild<QAction *>(u"Popup_开单"_s)->isEnabled());
}

void TestTableMoveWindows::mergeMessages()
{
    QStringList texts;
    QWidget *focused = nullptr;
    QComboBox *targetBox = nullptr;
    bool progressGone = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tbingtaidlg *>(w);
        QVERIFY(d);
        targetBox = d->ComboBox2;
        // Three refused clicks in order: nothing ticked, one table ticked, then two ticked but the
        // target cleared to index -1. Each gives its own message, and the window stays open until
        // Escape.
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        tick(d->ListView1, 0);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        tick(d->ListView1, 1);
        d->ComboBox2->setCurrentIndex(-1);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        // After the missing-target message the focus sits on the target box and no progress window
        // remains.
        focused = QApplication::focusWidget();
        texts = m_prompter.texts();
        progressGone = d->ProgressWindow == nullptr;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    openMerge();
    QCOMPARE(texts,
             (QStringList{u"请您选择所有执行并台操作的台位，在选中的台位前打钩！"_s,
                          u"您只选择了一个台位，无需并台！并台操作需要选择两个以上的台位！"_s,
                          u"请您在被选中的台位中选择一个台位，其他被选中的台位的帐单将并至到该台位帐单上！"_s}));
    for (const Prompter::Message &message : m_prompter.messages())
        QCOMPARE(message.icon, Prompter::Icon::Information);
    QCOMPARE(focused, targetBox);
    QVERIFY(progressGone);
    QCOMPARE(state(u"A01"_s), u"占用|"_s + Bill1);
    QCOMPARE(m_modals, QStringList{u"bingtaidlg"_s});
}

void TestTableMoveWindows::areaFilter()
{
    QStringList roomRows, hallRows, hallTargets;
    QString hallTarget, total;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tbingtaidlg *>(w);
        QVERIFY(d);
        tick(d->ListView1, 0);
        // With A01 ticked, filtering on 包间 finds no occupied table there: the message shows, the
        // list and targets empty and the total falls back to "0元".
        d->ComboBox1->setCurrentText(u"包间"_s);
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        roomRows = listRows(d->ListView1) + items(d->ComboBox2);
        total = d->Label6->text();
        // Enter in the area box filters as the button does.
        d->ComboBox1->setCurrentText(u"大厅"_s);
        d->ComboBox1->setFocus();
        QTest::keyClick(d->ComboBox1, Qt::Key_Return);
        hallRows = listRows(d->ListView1);
        hallTargets = items(d->ComboBox2);
        // After the hall filter the rows come back unticked and no target is chosen, so
        // currentText is empty.
        hallTarget = d->ComboBox2->currentText();
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    });
    openMerge();
    QCOMPARE(m_prompter.texts(), QStringList{u"包间没有开单的台位，无法并台！"_s});
    QCOMPARE(roomRows, QStringList());
    QCOMPARE(total, u"0元"_s);
    QCOMPARE(hallRows, (QStringList{u"A01|1132.3元"_s, u"A02|56元"_s}));
    QCOMPARE(hallTargets, (QStringList{u"A01"_s, u"A02"_s}));
    QCOMPARE(hallTarget, QString());
}

void TestTableMoveWindows::mergeOfATablePaidMeanwhile()
{
    QStringList after;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tbingtaidlg *>(w);
        QVERIFY(d);
        tick(d->ListView1, 0);
        tick(d->ListView1, 1);
        // Another workstation checks A02 out while the window is open.
        db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A02'"_s);
        db().exec(u"update 消费单 set 结帐时间 = '12:40:00' where 单号 = ?"_s, {Bill2});
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        // The refused merge reloads the list, so A02, now checked out, is gone, and A01 stays
        // untouched with its two dish rows.
        after = listRows(d->ListView1);
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    });
    openMerge();
    QCOMPARE(m_prompter.texts(), QStringList{u"台位“A02”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s});
    QCOMPARE(after, QStringList{u"A01|1132.3元"_s});
    QCOMPARE(state(u"A01"_s), u"占用|"_s + Bill1);
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {Bill1}).toInt(), 2);
}

void TestTableMoveWindows::peersHearBeforeTheMessage_data()
{
    QTest::addColumn<bool>("merge");
    QTest::newRow("change") << false;
    QTest::newRow("merge") << true;
}

void TestTableMoveWindows::peersHearBeforeTheMessage()
{
    QFETCH(bool, merge);
    QStringList seen;
    // Each entry of seen pairs a shown message with the number of peer notices counted when it
    // showed, so "|1" means one notice went out before the box.
    BoardTestSupport::noteNoticesAtMessages(m_prompter, m_board, seen);
    if (merge) {
        onModal([&](QWidget *w) {
            auto *d = qobject_cast<Tbingtaidlg *>(w);
            QVERIFY(d);
            tick(d->ListView1, 0);
            tick(d->ListView1, 1);
            d->ComboBox2->setCurrentIndex(1);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        openMerge();
    } else {
        onModal([&](QWidget *w) {
            auto *d = qobject_cast<Tchangedlg *>(w);
            QVERIFY(d);
            d->DBLookupComboBox1->setCurrentIndex(d->DBLookupComboBox1->findText(u"B01"_s));
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        });
        openChange(u"A01"_s);
    }
    // Committed when the box shows: the other boards were told then, and only once.
    QCOMPARE(seen, QStringList{(merge ? u"并台成功！"_s : u"成功换台！"_s) + u"|1"_s});
    QCOMPARE(m_board.calls.count(u"NotifyPeers"_s), 1);
    m_prompter.onAsk = nullptr;
}

void TestTableMoveWindows::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tchangedlg *>(w);
        QVERIFY(d);
        // Picks the first free table so the image shows a filled window, then cancels, so nothing
        // has changed before the merge window is shot.
        d->DBLookupComboBox1->setCurrentIndex(0);
        QVERIFY(d->grab().save(folder + u"/changedlg.png"_s));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
    });
    openChange(u"A01"_s);
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<Tbingtaidlg *>(w);
        QVERIFY(d);
        tick(d->ListView1, 0);
        tick(d->ListView1, 1);
        QVERIFY(d->grab().save(folder + u"/bingtaidlg.png"_s));
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    });
    openMerge();
    // Both windows opened and were cancelled, one after the other.
    QCOMPARE(m_modals, (QStringList{u"changedlg"_s, u"bingtaidlg"_s}));
}

QTEST_MAIN(TestTableMoveWindows)
#include "tst_tablemovewindows.moc"
