/*
 * Drives the front desk's reservation windows through their real widgets against a fixture
 * database: reserving a free table, seating a reservation, listing and cancelling reservations,
 * and the reminder for reservations that have come due. init builds a fresh fixture for each test,
 * with four tables, two customers and one manager. It pins the fake clock to noon of Today, starts
 * the workstation and opens a session, and cleanup tears these down in reverse order. Modal
 * windows are driven through onNextModal, whose callback runs while the call that opened the
 * window is still waiting, and whose window names are kept in m_modals for the tests to compare.
 * Results are checked through the scripted prompter's recorded texts and by direct queries on the
 * database.
 */
#include "Appeareddlg.h"
#include "BoardTestSupport.h"
#include "CommandBar.h"
#include "Customerdlg.h"
#include "FakeBoard.h"
#include "FakeClock.h"
#include "IniIo.h"
#include "MListDlg.h"
#include "Maindlg.h"
#include "Overduedlg.h"
#include "Prearrangedlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Repinfordlg.h"
#include "ReservationTestSupport.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "SettingsKeys.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The reservation windows driven as a cashier drives them, opened from the board where the board
// opens them: reserving (F8), seating (F9), the reservation list and the due reminder of the clock.
class TestReservationWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so rows written by one test never reach the next.
    void init();
    void cleanup();
    void reserveFromTheBoard();
    void cancellingTheWindowWritesNothing_data();
    void cancellingTheWindowWritesNothing();
    void reserveRefusedInTheWindow_data();
    void reserveRefusedInTheWindow();
    void filterShowsMatchingCustomers();
    void f8OnATableThatIsNotFree_data();
    void f8OnATableThatIsNotFree();
    void f9WithoutReservations();
    void seatFromTheBoardOpensTheOrderingWindow();
    void seatingTellsPeersBeforeTheMessage();
    void seatingSearch_data();
    void seatingSearch();
    void reservationListFromItsMenu();
    void reservationListCancelAndDelete();
    void popupReservesAndSeats();
    void addingACustomerListsItAgain();
    void reminderOpensOnceAndIsRefilled();
    void theClockOpensTheReminder();
    void reminderOnlyWhileSwitchedOn();
    void theClocksCheckLeavesTheCursorAlone();
    void reminderCancelsTheTickedRows();
    void reminderEscWithNothingTicked();
    void reminderLeaveAsksWhileRowsRemain();
    void renderWindows();

private:
    // Builds the board window on first use only, so tests that open a reservation window directly
    // never create it.
    TMaindlg &main();
    void select(const QString &table) { BoardTestSupport::selectTable(main(), table); }
    // Reads the stored state of one table; trimming keeps padding in the stored value from
    // breaking the comparisons.
    QString state(const QString &table)
    {
        return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
    }
    // Used with count(*) queries; the values bind to the ? placeholders in order.
    int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    // Inserts one reservation made on Today; due and cancelled are passed through as the row's
    // flags, and the new row's ID is returned so tests can compare it with the list's current row.
    qint64 addReservation(const QString &table, const QString &customer, const QDate &date, const QString &time,
                          bool due = false, bool cancelled = false);
    // Writes the reminder's switch and its integer setting into the settings file the board reads,
    // so later checks see the new values.
    void switchReminder(bool on, int grace = 0);
    // Runs `f` on the next modal window, which it leaves closed.
    void onNextModal(std::function<void(QWidget *)> f)
    {
        WindowTesting::onNextModal(m_timers.get(), m_modals, std::move(f));
    }
    // Reads the state the board's list item carries in its user role, or an empty string when no
    // item has exactly the table's name.
    QString boardState(const QString &table);

    // Owns the database and the started workstation; every helper reads through it, so cleanup
    // resets it last.
    std::unique_ptr<WindowFixture> m_win;
    // Null until main() first needs the board.
    std::unique_ptr<TMaindlg> m_main;
    // Passed to every modal watcher; cleanup resets it before the board and the fixture.
    std::unique_ptr<QObject> m_timers;
    // Answers message boxes from a queue of scripted answers and records each text it was shown,
    // in order.
    ScriptedPrompter m_prompter;
    // Pinned to noon of Today by init, so a reservation for Today at 11:xx is already past its
    // time and one for a later day is not.
    FakeClock m_clock;
    // Object names of the modal windows that were met, in the order they opened.
    QStringList m_modals;
    Database &db() { return m_win->db(); }
};

// The one day that every reservation and the clock are set against; the expected date texts in the
// tests follow from it.
const QDate Today(2026, 12, 16);

void TestReservationWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // A single hall area; every table below sits in it, and the ordering window later shows it as
    // the table's area.
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    // A01 is free with six seats, A02 is occupied with an open bill number, B01 is already
    // reserved, and B02 is free with two seats; the F8 and F9 tests depend on these states.
    db().exec(
        u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A01', '大厅', '空闲', '', 6), "
        u"('A02', '大厅', '占用', '202612160001', 4), ('B01', '大厅', '预定', '', 8), ('B02', '大厅', '空闲', '', 2)"_s);
    // Two customers, an ordinary one and a VIP one, whose fields the detail labels of the windows
    // are later compared with.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 联系电话, 类型, 电子邮箱) values "
              u"('00001', '张三', '男', '13800000001', '普通', 'zs@example.com'), "
              u"('00002', '李四', '女', '13800000002', 'VIP', 'ls@example.com')"_s);
    // The manager that beginSession logs in; the password is stored as a hash of the text "2".
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 运营管理) values ('0001', '老李', ?, ?)"_s,
              {Secrets::hashPassword(u"2"_s), true});
    m_clock.set(QDateTime(Today, QTime(12, 0)));
    // Cleared here as well as by construction, because the member lives across tests.
    m_modals.clear();
    m_timers = std::make_unique<QObject>();
    // Starts the workstation with the scripted prompter and the fake clock; the text holds the
    // settings that the start reads.
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s, m_clock));
    QVERIFY(m_win->beginSession(u"老李"_s));
}

void TestReservationWindows::cleanup()
{
    // Dropped first, so that no hook capturing a finished test's locals can still be called.
    m_prompter.onAsk = nullptr;
    // Timers go first, then the board, then the fixture that owns the database the others use.
    m_timers.reset();
    m_main.reset();
    m_win.reset();
}

TMaindlg &TestReservationWindows::main()
{
    if (!m_main)
        m_main = BoardTestSupport::showMain(m_win->context(), m_prompter, TestData::rightsWithout());
    return *m_main;
}

qint64 TestReservationWindows::addReservation(const QString &table, const QString &customer, const QDate &date,
                                              const QString &time, bool due, bool cancelled)
{
    return ReservationTestSupport::addReservation(db(), Today, table, customer, date, time, due, cancelled);
}

void TestReservationWindows::switchReminder(bool on, int grace)
{
    TIniIo &ini = m_win->context().IniIo1();
    ini.WriteBool(Settings::Prearrange::Section, Settings::Prearrange::Awake, on);
    ini.WriteInteger(Settings::Prearrange::Section, Settings::Prearrange::Time, grace);
}

QString TestReservationWindows::boardState(const QString &table)
{
    // Exact matching keeps a name from matching any other table name that contains it.
    const auto items = main().ListView1->findItems(table, Qt::MatchExactly);
    return items.isEmpty() ? QString() : items.front()->data(Qt::UserRole).toString();
}

void TestReservationWindows::reserveFromTheBoard()
{
    select(u"A01"_s);
    bool reserved = false;
    // Drives the window that F8 opens: it checks the table's name and seat count, picks the second
    // customer, sets a date two days ahead at 18:30, queues Yes for the confirmation and presses
    // reserve.
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<Tprearrangedlg *>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), u"台位预定"_s);
        QCOMPARE(dlg->DBText1->text(), u"A01"_s);
        QCOMPARE(dlg->DBText2->text(), u"6"_s);
        QCOMPARE(dlg->Label5->text(), u"2026-12-16"_s);
        QCOMPARE(dlg->DateTimePicker1->date(), Today);
        // Nothing is written while the window is open.
        QCOMPARE(state(u"A01"_s), u"空闲"_s);
        // Both customers are listed; moving to row 1 fills the detail fields from 李四's record.
        QCOMPARE(dlg->DBGrid1->rowCount(), 2);
        dlg->DBGrid1->moveTo(1);
        QCOMPARE(dlg->DBText3->text(), u"李四"_s);
        QCOMPARE(dlg->DBText4->text(), u"女"_s);
        QCOMPARE(dlg->DBText5->text(), u"13800000002"_s);
        QCOMPARE(dlg->DBText6->text(), u"VIP"_s);
        dlg->DateTimePicker1->setDate(Today.addDays(2));
        dlg->DateTimePicker2->setTime(QTime(18, 30));
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
        // The window hides itself when the reservation succeeds, so its being hidden shows that
        // the reservation went through.
        reserved = !dlg->isVisible();
    });
    // The key runs the menu's entry.
    QTest::keyClick(&main(), Qt::Key_F8);
    // Exactly one modal window opened, the reservation window.
    QCOMPARE(m_modals, QStringList{u"prearrangedlg"_s});
    QVERIFY(reserved);
    // The confirmation question comes first and names the customer and the table, then the success
    // message.
    QCOMPARE(m_prompter.texts(), (QStringList{u"请确信要为顾客“李四”预定“A01”"_s, u"预定成功！"_s}));
    QCOMPARE(state(u"A01"_s), u"预定"_s);
    const auto rows = db().rows(u"select * from 预定台位"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().value(u"顾客编号"_s).toString(), u"00002"_s);
    QCOMPARE(rows.front().value(u"定用日期"_s).toDate(), Today.addDays(2));
    // The time of day is stored as text with seconds, so 18:30 reads back as "18:30:00".
    QCOMPARE(rows.front().value(u"定用时间"_s).toString(), u"18:30:00"_s);
    // 预定日期 holds the day the reservation was made, the clock's day, not the day reserved two days
    // later.
    QCOMPARE(rows.front().value(u"预定日期"_s).toDate(), Today);
    // The board shows the table reserved, with the reserved table's actions.
    QCOMPARE(boardState(u"A01"_s), u"预定"_s);
}

void TestReservationWindows::cancellingTheWindowWritesNothing_data()
{
    // Three ways of leaving without reserving: the cancel button, the close box, and answering No
    // to the reserve question.
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << u"button"_s;
    QTest::newRow("close box") << u"close"_s;
    QTest::newRow("answered No") << u"no"_s;
}

void TestReservationWindows::cancellingTheWindowWritesNothing()
{
    QFETCH(QString, how);
    // A snapshot of both tables before the window opens; a change in either one would show in the
    // comparison after it closes.
    const QStringList before = TestData::tableSnapshot(db(), {u"台位信息"_s, u"预定台位"_s});
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<Tprearrangedlg *>(w);
        QVERIFY(dlg);
        // A time is set first, so that the "no" case gets past the time check and reaches the
        // question.
        dlg->DateTimePicker2->setTime(QTime(19, 0));
        if (how == u"button"_s) {
            QTest::mouseClick(dlg->SpeedButton3, Qt::LeftButton);
        } else if (how == u"close"_s) {
            dlg->close();
        } else {
            m_prompter.answer(Prompter::No);
            QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
            // After No the window stays open; onNextModal closes it afterwards.
            QVERIFY(dlg->isVisible());
        }
    });
    // As F8 opens it on the free table.
    FakeBoard board;
    // Opened directly with a fake board, so only the window's own writes could change the tables.
    Tprearrangedlg(m_win->context(), u"A01"_s, &board).exec();
    QCOMPARE(m_modals, QStringList{u"prearrangedlg"_s});
    QCOMPARE(TestData::tableSnapshot(db(), {u"台位信息"_s, u"预定台位"_s}), before);
    QCOMPARE(state(u"A01"_s), u"空闲"_s);
}

void TestReservationWindows::reserveRefusedInTheWindow_data()
{
    QTest::addColumn<bool>("noCustomers");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("message");
    QTest::newRow("no customers") << true << QTime(18, 0)
                                  << u"没有顾客信息，无法进行台位预定，您可以按下“添加顾客信息进行添加！”"_s;
    // A time of midnight counts as no time entered.
    QTest::newRow("time 00:00:00") << false << QTime(0, 0) << u"请您填写，要定用的时间！"_s;
}

void TestReservationWindows::reserveRefusedInTheWindow()
{
    QFETCH(bool, noCustomers);
    QFETCH(QTime, time);
    QFETCH(QString, message);
    if (noCustomers)
        db().exec(u"delete from 顾客信息"_s);
    // Opened without a board, because neither refusal reaches the board.
    Tprearrangedlg w(m_win->context(), u"A01"_s, nullptr);
    w.show();
    w.DateTimePicker2->setTime(time);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QVERIFY(w.isVisible());
    // The window's Reserved flag stays false when the reservation is refused.
    QVERIFY(!w.Reserved);
    QCOMPARE(count(u"select count(*) from 预定台位"_s), 0);
    QCOMPARE(state(u"A01"_s), u"空闲"_s);
}

void TestReservationWindows::filterShowsMatchingCustomers()
{
    Tprearrangedlg w(m_win->context(), u"A01"_s, nullptr);
    WindowTesting::showAndWait(&w);
    w.Edit1->setFocus();
    // Typing filters the customer list as the text changes: "李" leaves only 李四, and finding a row
    // shows no message.
    WindowTesting::typeText(w.Edit1, u"李"_s);
    QCOMPARE(w.DBGrid1->rowCount(), 1);
    QCOMPARE(w.DBText3->text(), u"李四"_s);
    QVERIFY(m_prompter.texts().isEmpty());
    // "李x" matches nobody; the empty result is announced, focus returns to the edit and its whole
    // text is selected, so the next keystroke replaces it.
    WindowTesting::typeText(w.Edit1, u"x"_s);
    QCOMPARE(w.DBGrid1->rowCount(), 0);
    QCOMPARE(m_prompter.texts(), QStringList{u"检索结果为空"_s});
    QVERIFY(w.Edit1->hasFocus());
    QCOMPARE(w.Edit1->selectedText(), u"李x"_s);
    // With no current row, the detail fields are empty.
    QCOMPARE(w.DBText3->text(), QString());
    // Reserving with nothing listed is refused as with no customers at all.
    m_prompter.clear();
    w.DateTimePicker2->setTime(QTime(18, 0));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // An empty filtered list counts as having no customers at all.
    QCOMPARE(m_prompter.texts(), QStringList{u"没有顾客信息，无法进行台位预定，您可以按下“添加顾客信息进行添加！”"_s});
}

void TestReservationWindows::f8OnATableThatIsNotFree_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    // Each table that is not free has its own warning; no window opens for either one.
    QTest::newRow("occupied") << u"A02"_s << u"此台位已经被占用，请您选择别的台位预定！"_s;
    QTest::newRow("reserved") << u"B01"_s << u"此台位已经被预定，请您选择别的台位预定！"_s;
}

void TestReservationWindows::f8OnATableThatIsNotFree()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    select(table);
    // The board's reserve button, the same command as F8.
    QTest::mouseClick(main().SpeedButton[3], Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    // Nothing modal is left open after the warning.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestReservationWindows::f9WithoutReservations()
{
    // The only reservation is flagged as due and as cancelled, and the seat command still reports
    // that no table is reserved.
    addReservation(u"B01"_s, u"00001"_s, Today, u"18:00:00"_s, true, true);
    // Triggers the seat command's action directly instead of pressing F9.
    main().findChild<QAction *>(u"Action5"_s)->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{u"现在没有台位被预定！"_s});
    QVERIFY(!QApplication::activeModalWidget());
}

void TestReservationWindows::seatFromTheBoardOpensTheOrderingWindow()
{
    // Two reservations of B01: 张三 three days ahead at 18:00 and 李四 four days ahead at 19:30.
    addReservation(u"B01"_s, u"00001"_s, Today.addDays(3), u"18:00:00"_s);
    addReservation(u"B01"_s, u"00002"_s, Today.addDays(4), u"19:30:00"_s);
    bool seated = false;
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<Tappeareddlg *>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), u"预定入座"_s);
        QCOMPARE(dlg->DBGrid1->rowCount(), 2);
        // Latest time first.
        QCOMPARE(dlg->DBText1->text(), u"B01"_s);
        // The current row is 李四's, four days ahead, which comes first by the existing comment's
        // rule.
        QCOMPARE(dlg->DBText3->text(), u"2026-12-20"_s);
        QCOMPARE(dlg->Label6->text(), u"19:30:00"_s);
        // Seating stays disabled until a row is clicked in the grid.
        QVERIFY(!dlg->SpeedButton1->isEnabled());
        // Clicking row 1, 张三's reservation, enables seating and shows its time; DBText2 then shows
        // the day the reservation was made.
        const QRect cell = dlg->DBGrid1->visualRect(
            dlg->DBGrid1->model()->index(1, dlg->DBGrid1->recordModel()->fieldIndex(u"顾客编号"_s)));
        QTest::mouseClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(dlg->SpeedButton1->isEnabled());
        QCOMPARE(dlg->Label6->text(), u"18:00:00"_s);
        QCOMPARE(dlg->DBText2->text(), u"2026-12-16"_s);
        QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
        seated = !dlg->isVisible();
    });
    // The board's seat button, the same command as F9.
    QTest::mouseClick(main().SpeedButton[4], Qt::LeftButton);
    QCOMPARE(m_modals, QStringList{u"appeareddlg"_s});
    QVERIFY(seated);
    QCOMPARE(m_prompter.texts(), QStringList{u"成功入座！请您为此台位开单！"_s});
    QCOMPARE(state(u"B01"_s), u"占用"_s);
    // Seating takes the table and gives it a bill number, which the next lines compare with the
    // board and the ordering window.
    QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'B01'"_s).toString(), u"202612160001"_s);
    // Only 张三's reservation of the table was met.
    QCOMPARE(count(u"select count(*) from 预定台位 where 顾客编号 = '00002'"_s), 1);
    QCOMPARE(count(u"select count(*) from 预定台位"_s), 1);
    QCOMPARE(main().CurrentBillNo, u"202612160001"_s);
    QCOMPARE(main().CurrentTableName, u"B01"_s);
    // The ordering window opens without being modal, as a child of the board, and is shown for the
    // new bill with the table's area.
    const auto orders = main().findChildren<TMListDlg *>();
    QCOMPARE(orders.size(), 1);
    QVERIFY(orders.front()->isVisible());
    QCOMPARE(orders.front()->Edit3->text(), u"202612160001"_s);
    QCOMPARE(orders.front()->Label36->text(), u"大厅"_s);
    // The bill row written for the table carries the same token the ordering window holds.
    QCOMPARE(count(u"select count(*) from 消费单 where 单号 = '202612160001' and 开单标识 = ?"_s,
                   {orders.front()->BillToken}),
             1);
    // Closed here so that no ordering window is left open when cleanup runs.
    orders.front()->close();
}

void TestReservationWindows::seatingTellsPeersBeforeTheMessage()
{
    addReservation(u"B01"_s, u"00001"_s, Today.addDays(3), u"18:00:00"_s);
    FakeBoard board;
    QStringList seen;
    // At the moment the message box shows, the hook records its text together with the calls the
    // board has had so far.
    m_prompter.onAsk = [&](const Prompter::Message &m) { seen << m.text + u'|' + board.calls.join(u','); };
    Tappeareddlg w(m_win->context(), &board);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect cell
        = w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, w.DBGrid1->recordModel()->fieldIndex(u"顾客编号"_s)));
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(w.SpeedButton1->isEnabled());
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    m_prompter.onAsk = nullptr;
    // The table is taken when the box shows: the other boards were told before it.
    QCOMPARE(seen, QStringList{u"成功入座！请您为此台位开单！|NotifyPeers"_s});
    // The ordering window is opened after the peers were told.
    QCOMPARE(board.calls, (QStringList{u"NotifyPeers"_s, u"openOrderWindow B01 202612160001 大厅 (token)"_s}));
    QCOMPARE(state(u"B01"_s), u"占用"_s);
}

void TestReservationWindows::seatingSearch_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("enabled");
    // An unknown number and a customer with no reservation are both refused; the list keeps both
    // rows and seating stays disabled.
    QTest::newRow("unknown") << u"99999"_s << u"您输入的顾客编号有误，请您重新输入！"_s << 2 << false;
    QTest::newRow("without") << u"00002"_s << u"顾客编号为00002的顾客没有预定台位！"_s << 2 << false;
    // Spaces around the number are trimmed: " 00001 " finds 张三's one reservation and enables
    // seating.
    QTest::newRow("found") << u" 00001 "_s << QString() << 1 << true;
}

void TestReservationWindows::seatingSearch()
{
    QFETCH(QString, number);
    QFETCH(QString, message);
    QFETCH(int, rows);
    QFETCH(bool, enabled);
    addReservation(u"B01"_s, u"00001"_s, Today, u"18:00:00"_s);
    // A third customer with only a number and a name, reserving B02, so that a match can narrow
    // the list from two rows to one.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名) values ('00003', '王五')"_s);
    addReservation(u"B02"_s, u"00003"_s, Today, u"18:00:00"_s);
    Tappeareddlg w(m_win->context(), nullptr);
    WindowTesting::showAndWait(&w);
    w.Edit1->setFocus();
    WindowTesting::typeText(w.Edit1, number);
    // Return runs the search.
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(m_prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(w.DBGrid1->rowCount(), rows);
    QCOMPARE(w.SpeedButton1->isEnabled(), enabled);
    if (number == u"99999"_s)
        QCOMPARE(w.Edit1->selectedText(), number);
    QVERIFY(w.isVisible());
}

void TestReservationWindows::reservationListFromItsMenu()
{
    addReservation(u"B01"_s, u"00001"_s, Today.addDays(1), u"18:00:00"_s);
    // A01's reservation is due and cancelled, yet it is still listed: the count is 2.
    addReservation(u"A01"_s, u"00002"_s, Today, u"12:15:00"_s, true, true);
    auto *entry = main().findChild<QAction *>(u"N17_预定明细"_s);
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    onNextModal([&](QWidget *w) {
        auto *list = qobject_cast<Trepinfordlg *>(w);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), u"台位预定信息"_s);
        // The list opens maximized.
        QVERIFY(list->windowState() & Qt::WindowMaximized);
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->Footer->text(), u"总计: 2"_s);
        // The first row is A01's reservation.
        QCOMPARE(list->currentValue(u"台位编号"_s).toString(), u"A01"_s);
        const int tableColumn = list->model()->fieldIndex(u"台位编号"_s);
        // The model's column 台位编号 is shown under the header 台位名称.
        QCOMPARE(list->model()->headerData(tableColumn, Qt::Horizontal).toString(), u"台位名称"_s);
        const QRect cell = list->grid()->visualRect(list->grid()->model()->index(1, tableColumn));
        // Clicking row 1, B01's reservation, fills the detail labels from 张三's record and shows
        // the time without its seconds.
        QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(list->Label2->text(), u"张三"_s);
        QCOMPARE(list->Label4->text(), u"男"_s);
        QCOMPARE(list->Label6->text(), u"普通"_s);
        QCOMPARE(list->Label8->text(), u"13800000001"_s);
        QCOMPARE(list->Label10->text(), u"zs@example.com"_s);
        QCOMPARE(list->Label12->text(), u"18:00"_s);
        // Each command the list offers is looked up by name and must carry its caption.
        for (const auto &[name, caption] :
             std::initializer_list<std::pair<QString, QString>>{{u"ToolButton5"_s, u"撤消预定"_s},
                                                                {u"ToolButton6"_s, u"刷新"_s},
                                                                {u"ToolButton1"_s, u"删除"_s},
                                                                {u"ToolButton12"_s, u"第一条"_s},
                                                                {u"ToolButton14"_s, u"上一条"_s},
                                                                {u"ToolButton13"_s, u"下一条"_s},
                                                                {u"ToolButton15"_s, u"最后一条"_s},
                                                                {u"ToolButton11"_s, u"退出"_s}}) {
            QVERIFY2(list->command(name), qPrintable(name));
            QCOMPARE(list->command(name)->text(), caption);
        }
        // The exit command closes the list.
        QTest::mouseClick(list->command(u"ToolButton11"_s), Qt::LeftButton);
        QVERIFY(!list->isVisible());
    });
    entry->trigger();
    QCOMPARE(m_modals, QStringList{u"repinfordlg"_s});
}

void TestReservationWindows::reservationListCancelAndDelete()
{
    // B02 is set to reserved so the test can show that cancelling B01 leaves B02 reserved.
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'B02'"_s);
    const qint64 b01 = addReservation(u"B01"_s, u"00001"_s, Today, u"18:00:00"_s);
    addReservation(u"B02"_s, u"00002"_s, Today.addDays(1), u"18:00:00"_s);
    int rebuilt = 0;
    // The callback counts how often the list asks for the board to be rebuilt.
    Trepinfordlg w(m_win->context(), [&] { ++rebuilt; });
    w.show();
    QCOMPARE(w.currentValue(u"ID"_s).toLongLong(), b01);

    // Deleting a reservation that stands is refused after the question.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确信要删除B01的预定信息？"_s, u"B01的预定状态尚未撤消，无法删除！"_s}));
    QCOMPARE(count(u"select count(*) from 预定台位"_s), 2);
    QCOMPARE(rebuilt, 0);

    m_prompter.clear();
    // No to the cancel question changes nothing.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要撤消B01的预定？"_s});
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {true}), 0);

    m_prompter.clear();
    // Yes cancels B01's reservation and frees B01, rebuilds the board once, and keeps the
    // cancelled row listed, so there are still two rows.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要撤消B01的预定？"_s});
    QCOMPARE(count(u"select count(*) from 预定台位 where ID = ? and 是否撤消 = ?"_s, {b01, true}), 1);
    QCOMPARE(state(u"B01"_s), u"空闲"_s);
    QCOMPARE(state(u"B02"_s), u"预定"_s);
    QCOMPARE(rebuilt, 1);
    QCOMPARE(w.rowCount(), 2);

    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    // Back on B01's row, which is now cancelled, so the delete goes through after the one question
    // and rebuilds the board again.
    w.moveFirst();
    QCOMPARE(w.currentValue(u"ID"_s).toLongLong(), b01);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除B01的预定信息？"_s});
    QCOMPARE(count(u"select count(*) from 预定台位"_s), 1);
    QCOMPARE(rebuilt, 2);
    QCOMPARE(w.Footer->text(), u"总计: 1"_s);

    // Emptying the table behind the window and refreshing leaves nothing current, and both
    // commands then report that there is no data.
    db().exec(u"delete from 预定台位"_s);
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    for (const QString &button : {u"ToolButton5"_s, u"ToolButton1"_s}) {
        m_prompter.clear();
        QTest::mouseClick(w.command(button), Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以执行操作的数据！"_s});
    }
}

void TestReservationWindows::popupReservesAndSeats()
{
    select(u"A01"_s);
    // On a free table the popup's reserve entry is enabled.
    QAction *reserve = main().PopupMenu1->findChild<QAction *>(u"Popup_台位预定"_s);
    QVERIFY(reserve && reserve->isEnabled());
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<Tprearrangedlg *>(w);
        QVERIFY(dlg);
        dlg->DateTimePicker2->setTime(QTime(18, 0));
        m_prompter.answer(Prompter::Yes);
        // A double click on the customer reserves as "预定" does.
        const QRect cell = dlg->DBGrid1->visualRect(
            dlg->DBGrid1->model()->index(0, dlg->DBGrid1->recordModel()->fieldIndex(u"顾客名"_s)));
        WindowTesting::doubleClick(dlg->DBGrid1->viewport(), cell.center());
    });
    reserve->trigger();
    QCOMPARE(m_modals, QStringList{u"prearrangedlg"_s});
    QCOMPARE(m_prompter.texts(), (QStringList{u"请确信要为顾客“张三”预定“A01”"_s, u"预定成功！"_s}));
    QCOMPARE(state(u"A01"_s), u"预定"_s);

    // On the reserved table the popup seats.
    select(u"A01"_s);
    QAction *seat = main().PopupMenu1->findChild<QAction *>(u"Popup_预定入座"_s);
    QVERIFY(seat && seat->isEnabled());
    m_prompter.clear();
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<Tappeareddlg *>(w);
        QVERIFY(dlg);
        const QRect cell = dlg->DBGrid1->visualRect(
            dlg->DBGrid1->model()->index(0, dlg->DBGrid1->recordModel()->fieldIndex(u"顾客名"_s)));
        WindowTesting::doubleClick(dlg->DBGrid1->viewport(), cell.center());
    });
    seat->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{u"成功入座！请您为此台位开单！"_s});
    QCOMPARE(state(u"A01"_s), u"占用"_s);
    // Closes every ordering window that seating opened, before cleanup.
    for (TMListDlg *order : main().findChildren<TMListDlg *>())
        order->close();
}

void TestReservationWindows::addingACustomerListsItAgain()
{
    Tprearrangedlg w(m_win->context(), u"A01"_s, nullptr);
    WindowTesting::showAndWait(&w);
    QStringList opened;
    onNextModal([&](QWidget *entry) {
        auto *dlg = qobject_cast<Tcustomerdlg *>(entry);
        QVERIFY(dlg);
        // The customer window is told it was opened from reserving.
        QCOMPARE(dlg->Opener, u"预定"_s);
        // Another workstation adds a customer meanwhile.
        db().exec(u"insert into 顾客信息 (顾客编号, 顾客名) values ('00003', '王五')"_s);
        dlg->close();
    });
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    QCOMPARE(m_modals, QStringList{u"customerdlg"_s});
    QCOMPARE(w.DBGrid1->rowCount(), 3);
}

void TestReservationWindows::reminderOpensOnceAndIsRefilled()
{
    // The board first: its first tick would open the reminder before the test can answer it.
    main();
    // Reminder on with the integer setting 1; at noon an 11:55 reservation for Today is due.
    switchReminder(true, 1);
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:55:00"_s);
    QPointer<Toverduedlg> first;
    int windows = 0;
    onNextModal([&](QWidget *w) {
        first = qobject_cast<Toverduedlg *>(w);
        QVERIFY(first);
        // The global overduedlg pointer points at the open reminder.
        QCOMPARE(overduedlg, first.data());
        QCOMPARE(first->windowTitle(), u"预定到期提示"_s);
        QCOMPARE(first->ListView1->topLevelItemCount(), 1);
        const QTreeWidgetItem *item = first->ListView1->topLevelItem(0);
        QStringList texts;
        // Six columns: table, date, time, customer number, phone and name.
        for (int c = 0; c < 6; ++c)
            texts << item->text(c);
        QCOMPARE(texts,
                 (QStringList{u"B01"_s, u"2026-12-16"_s, u"11:55:00"_s, u"00001"_s, u"13800000001"_s, u"张三"_s}));
        QCOMPARE(item->checkState(0), Qt::Unchecked);
        // A later tick that finds another due reservation refills the open reminder.
        addReservation(u"B02"_s, u"00002"_s, Today, u"11:50:00"_s);
        main().checkDueReservations();
        windows = int(main().findChildren<Toverduedlg *>().size());
        QCOMPARE(first->ListView1->topLevelItemCount(), 2);
        QCOMPARE(first->ListView1->topLevelItem(0)->text(0), u"B02"_s);
        QCOMPARE(QApplication::activeModalWidget(), first.data());
        // Yes answers the leave question that BitBtn2 asks while rows remain.
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(first->BitBtn2, Qt::LeftButton);
    });
    main().checkDueReservations();
    QCOMPARE(m_modals, QStringList{u"overduedlg"_s});
    QCOMPARE(windows, 1);
    // Once closed the reminder is deleted, so the QPointer is null and so is the global pointer.
    QVERIFY(!first);
    QCOMPARE(overduedlg, nullptr);
    // Both rows were added without the due flag; the checks set it, which is why the count is 2.
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否过期 = ?"_s, {true}), 2);
    // Nothing new: no reminder.
    main().checkDueReservations();
    QCOMPARE(overduedlg, nullptr);
}

void TestReservationWindows::theClockOpensTheReminder()
{
    main();
    // One second before the clock's noon, so the first tick finds it due.
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:59:59"_s);
    switchReminder(true, 0);
    bool seen = false;
    // The clock ticks every second.
    WindowTesting::onModal(
        m_timers.get(),
        [&](QWidget *w) {
            QCOMPARE(w->objectName(), u"overduedlg"_s);
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(qobject_cast<Toverduedlg *>(w)->BitBtn2, Qt::LeftButton);
        },
        &seen, 1300);
    // The board's own timer, not a direct call, has to open the reminder within five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(seen, 5000);
    QTRY_COMPARE(overduedlg, nullptr);
    // The timer's check flagged the one reservation.
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否过期 = ?"_s, {true}), 1);
}

void TestReservationWindows::reminderOnlyWhileSwitchedOn()
{
    // No reminder setting has been written yet, and this check flags nothing.
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:00:00"_s);
    main().checkDueReservations();
    switchReminder(false, 0);
    // Switched off explicitly, it still flags nothing.
    main().checkDueReservations();
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否过期 = ?"_s, {true}), 0);
    // A reservation for next week is not due today, whatever its time of day.
    switchReminder(true, 0);
    // Moved to next week, the 11:00 time has passed today, yet the reservation is not due.
    db().exec(u"update 预定台位 set 定用日期 = ?"_s, {Today.addDays(7)});
    main().checkDueReservations();
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否过期 = ?"_s, {true}), 0);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestReservationWindows::theClocksCheckLeavesTheCursorAlone()
{
    main();
    switchReminder(true, 0);
    // Next week's reservation makes the check query without anything becoming due.
    addReservation(u"B01"_s, u"00001"_s, Today.addDays(7), u"11:00:00"_s);
    // Every second: a wait cursor for it would flicker under the cashier's hand.
    QStringList underTheCursor;
    Database &connection = m_win->context().ADOConnection1();
    // Records the application's override cursor at each statement the connection runs during the
    // check.
    connection.setStatementObserver([&](const QString &) {
        const QCursor *c = QGuiApplication::overrideCursor();
        underTheCursor << (c ? QString::number(c->shape()) : u"none"_s);
    });
    main().checkDueReservations();
    connection.setStatementObserver({});
    QVERIFY(!underTheCursor.isEmpty());
    // Each entry must be "none": no statement ran under an override cursor.
    QCOMPARE(underTheCursor, QStringList(underTheCursor.size(), u"none"_s));
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否过期 = ?"_s, {true}), 0);
}

void TestReservationWindows::reminderCancelsTheTickedRows()
{
    // B02 reserved, so the test can follow its state through the cancels.
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'B02'"_s);
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    // B01 also has a later reservation that is not due; the reminder lists only the two due rows.
    const qint64 laterOfB01 = addReservation(u"B01"_s, u"00002"_s, Today.addDays(1), u"18:00:00"_s);
    addReservation(u"B02"_s, u"00002"_s, Today, u"11:30:00"_s, true);
    FakeBoard board;
    Toverduedlg w(m_win->context(), &board);
    w.show();
    QCOMPARE(w.ListView1->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    // Yes for B01, then No ends the command at once.
    m_prompter.answer(Prompter::Yes);
    m_prompter.answer(Prompter::No);
    // BitBtn1 runs the cancel over the ticked rows: B01 is asked and cancelled, then the No for
    // B02 ends the command.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要撤消对B01的预定吗？"_s, u"您确信要撤消对B02的预定吗？"_s}));
    // Only the due reservation went: the table stays reserved for the later one.
    QCOMPARE(count(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {true}), 1);
    QCOMPARE(count(u"select count(*) from 预定台位 where ID = ? and 是否撤消 = ?"_s, {laterOfB01, false}), 1);
    QCOMPARE(state(u"B01"_s), u"预定"_s);
    QCOMPARE(state(u"B02"_s), u"预定"_s);
    // The list is not refilled after No; the board shows the cancel and tells the peers.
    QCOMPARE(w.ListView1->topLevelItemCount(), 2);
    QCOMPARE(board.calls, (QStringList{u"RebuildTableBoard"_s, u"NotifyPeers"_s}));

    m_prompter.clear();
    // Refilling drops the cancelled B01 row and leaves B02 alone.
    w.refill();
    QCOMPARE(w.ListView1->topLevelItemCount(), 1);
    w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // Cancelling the last due row frees B02, empties the list and announces that all were
    // cancelled.
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要撤消对B02的预定吗？"_s, u"预定过期的台位已经全部撤消！"_s}));
    QCOMPARE(state(u"B02"_s), u"空闲"_s);
    QCOMPARE(w.ListView1->topLevelItemCount(), 0);
    // The second cancel added one more rebuild and one more notify.
    QCOMPARE(board.calls.size(), 4);
    // Leaving an empty reminder asks nothing.
    m_prompter.clear();
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(m_prompter.texts().isEmpty());
    QVERIFY(!w.isVisible());
}

void TestReservationWindows::reminderEscWithNothingTicked()
{
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    Toverduedlg w(m_win->context(), nullptr);
    WindowTesting::showAndWait(&w);
    // Esc with nothing ticked asks the user to pick a row, and the window stays open.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您选择要撤消预定的台位！"_s});
    QVERIFY(w.isVisible());
}

void TestReservationWindows::reminderLeaveAsksWhileRowsRemain()
{
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    Toverduedlg w(m_win->context(), nullptr);
    w.show();
    // With rows left, leaving asks first: No keeps the window, Yes closes it.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"尚有预定到期的台位没有撤消预定，您取信要退出吗？"_s});
    QVERIFY(w.isVisible());
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void TestReservationWindows::renderWindows()
{
    // Declares folder as the directory for the screenshots.
    LUNET_SCREENSHOT_FOLDER(folder);
    addReservation(u"B01"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    // One due reservation and one cancelled reservation for tomorrow, so the list and the reminder
    // have rows to show.
    addReservation(u"B02"_s, u"00002"_s, Today.addDays(1), u"18:30:00"_s, false, true);
    {
        Tprearrangedlg w(m_win->context(), u"A01"_s, nullptr);
        w.show();
        QVERIFY(w.grab().save(folder + u"/prearrangedlg.png"_s));
    }
    {
        Tappeareddlg w(m_win->context(), nullptr);
        w.show();
        QVERIFY(w.grab().save(folder + u"/appeareddlg.png"_s));
    }
    {
        Trepinfordlg w(m_win->context(), {});
        // Not maximized and of a fixed size, so the saved image always has the same size.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1000, 500);
        w.show();
        w.grid()->moveTo(0);
        const QRect cell = w.grid()->visualRect(w.grid()->model()->index(0, w.model()->fieldIndex(u"台位编号"_s)));
        // Clicks row 0 so the detail labels are filled in the image.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(w.grab().save(folder + u"/repinfordlg.png"_s));
    }
    {
        Toverduedlg w(m_win->context(), nullptr);
        w.show();
        // Ticks the first row so the image shows a ticked row.
        w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QVERIFY(w.grab().save(folder + u"/overduedlg.png"_s));
    }
}

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestReservationWindows)
#include "tst_reservationwindows.moc"
