/*
 * Tests the add/return window TAddM, its reason window Ttsdlg and quantity window Tcountdlg, and
 * the board's F4 and F10. init() seeds the database with four tables, two open bills, three
 * dishes, two return reasons and two users, only one of whom holds the return right. A modal
 * window is driven by an action queued with onModal() before the key or click that opens it.
 * m_modals lists the windows met and m_prompter every message shown, so a test can check both
 * their order and their wording. Results are read back through the window's list and total, and
 * through stored(), scratch() and returnLog(), which give the bill rows, the scratch rows and the
 * return log as sorted text. The fake clock fixes the time of returns and tickets, and the print
 * tests send tickets either to a file named by HOTEL_DEVICE_COM2 or to a RecordingPrinter.
 */
#include "AddM.h"
#include "BoardTestSupport.h"
#include "DishPicking.h"
#include "FakeClock.h"
#include "Gbk.h"
#include "Maindlg.h"
#include "RecordingPrinter.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "TestData.h"
#include "Tickets.h"
#include "Tuidanpasdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The add/return window and its reason window, driven as the cashier does, and the board's F4 and
// F10 on a restaurant with two open bills and a reserved table.
class TestAddReturnWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void boardOpensTheWindow_data();
    void boardOpensTheWindow();
    void focusStartsOnTheDishFinder();
    void boardRefusesTablesWithoutABill_data();
    void boardRefusesTablesWithoutABill();
    void add_data();
    void add();
    void addWithoutADishSelected();
    void returnWithTheRight_data();
    void returnWithTheRight();
    void returnRefused_data();
    void returnRefused();
    void returnWithoutTheRightAsksOncePerReturn();
    void returnRightReadWhenTheReturnRuns_data();
    void returnRightReadWhenTheReturnRuns();
    void wholeReturnOnAMergedBillDeletesTheShownRow();
    void anotherWindowsChangeIsKept();
    void refusedWhenTheBillClosedMeanwhile_data();
    void refusedWhenTheBillClosedMeanwhile();
    void peersHearOfWrittenChangesOnly_data();
    void peersHearOfWrittenChangesOnly();
    void reasonWindowChoice_data();
    void reasonWindowChoice();
    void reasonGridEditing();
    void printToThePort();
    void printToATicketPrinter();
    void printWithoutChanges();
    void closingDeletesOnlyThisBillsScratchRows();
    void cancelReservationRefused_data();
    void cancelReservationRefused();
    void cancelReservation();
    void screenshots();

private:
    // Rewrites the settings file with the fixed test keys, followed by any `tavro` and `more`
    // lines.
    void writeSettings(const QString &tavro = QString(), const QString &more = QString());
    void logIn(const QString &name);
    std::unique_ptr<TMaindlg> makeMain();
    void select(TMaindlg &m, const QString &table);
    // The window shown on its own, for the tests that do not need the board.
    TAddM *openWindow(const QString &bill = Bill1);
    // Acts on the next modal window once it is open, and closes it if `f` left it open, so that a
    // failed check cannot leave a modal loop running.
    void onModal(std::function<void(QWidget *)> f);
    // Gives an action for the reason window that picks `reason` by its exact text and presses 选择.
    static std::function<void(QWidget *)> chooseReason(const QString &reason);
    static void selectDish(TAddM &w, const QString &name);
    static void selectLine(TAddM &w, int index);
    QStringList listLines(const TAddM &w) const;
    QStringList stored(const QString &table, const QString &bill);
    QStringList scratch(const QString &bill);
    QStringList returnLog(const QString &bill);
    QString state(const QString &table);

    // Bill1 is A02's bill, with 3 宫保鸡丁 and 1 拍黄瓜; Bill2 is A05's bill, whose only line is 2 宫保鸡丁.
    static inline const QString Bill1 = u"202612160001"_s;
    static inline const QString Bill2 = u"202612160002"_s;

    std::unique_ptr<WindowFixture> m_win;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    FakeBoard m_board; // the board of the window shown on its own
    // Held as a QPointer, so cleanup() sees null once the window has closed and deleted itself.
    QPointer<TAddM> m_window;
    QStringList m_modals; // object names of the modal windows met, in order
    std::unique_ptr<QObject> m_timers; // owns the pending modal actions of one test
    // Holds the file that printToThePort() has COM2's bytes written to.
    QTemporaryDir m_dir;
    Database &db() { return m_win->db(); }
};

// The `tavro` lines follow the fixed TAVRO keys directly, so they belong to that section; `more`
// can open sections of its own, as [POS] does.
void TestAddReturnWindow::writeSettings(const QString &tavro, const QString &more)
{
    m_win->home().writeSettings(m_win->fx().settingsText()
                                + u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s + tavro + more);
}

void TestAddReturnWindow::init()
{
    // Each test starts on a fresh fixture, so rows written by one test never reach the next.
    m_win = std::make_unique<WindowFixture>();
    writeSettings();
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    // A01 is free, A02 and A05 are occupied by Bill1 and Bill2, and B01 is reserved with no bill.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号) values ('A01', '大厅', '空闲', ''), "
              u"('A02', '大厅', '占用', ?), ('B01', '大厅', '预定', ''), ('A05', '大厅', '占用', ?)"_s,
              {Bill1, Bill2});
    TestData::addCategories(db(), {u"热菜"_s, u"凉菜"_s, u"主食"_s}, {u"川菜"_s, u"家常"_s});
    TestData::addDishes(db(),
                        {{u"000001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"000002"_s, u"拍黄瓜"_s, u"PHG"_s, 12.3, u"盘"_s, u"凉菜"_s, u"家常"_s},
                         {u"000003"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"主食"_s, u"家常"_s}});
    // A02: 3 宫保鸡丁 and 1 拍黄瓜; A05: 2 宫保鸡丁 only.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 人数, 开单服务员) values "
              u"(?, ?, '09:54:50', 'A02', 4, '小张'), (?, ?, '10:20:00', 'A05', 2, '小刘')"_s,
              {Bill1, QDate(2026, 12, 16), Bill2, QDate(2026, 12, 16)});
    // Both bill tables get the same rows, and the tests expect them to stay equal after every
    // change.
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s}) {
        const QString insert = u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s;
        // 价格 holds the line's amount, not the unit price: 3 宫保鸡丁 at 28 are stored as 84.
        db().exec(insert, {Bill1, u"000001"_s, 3.0, Money::fromDouble(84).value().toVariant()});
        db().exec(insert, {Bill1, u"000002"_s, 1.0, Money::fromDouble(12.3).value().toVariant()});
        db().exec(insert, {Bill2, u"000001"_s, 2.0, Money::fromDouble(56).value().toVariant()});
    }
    for (const QString &r : {u"上菜太慢"_s, u"客人不要了"_s})
        db().exec(u"insert into 退菜原因 (退菜原因) values (?)"_s, {r});
    // 老王 runs the board without 退菜; 老李 holds it.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 运营管理, 退菜) values ('0001', '老王', ?, ?, ?), "
              u"('0002', '老李', ?, ?, ?)"_s,
              {Secrets::hashPassword(u"1"_s), true, false, Secrets::hashPassword(u"2"_s), true, true});
    m_prompter.clear();
    m_modals.clear();
    // A fresh fake board, so its call list holds only this test's notices.
    m_board = FakeBoard();
    m_timers = std::make_unique<QObject>();
    // The clock is set before the context starts, so every time read from it in a test is this one
    // moment.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 30, 15)));
    // If the start fails here, QtTest skips the test function that would follow.
    QVERIFY(m_win->startOnWrittenSettings(m_prompter, m_clock));
}

void TestAddReturnWindow::cleanup()
{
    // The note actions capture locals of the finished test by reference; left set, the next
    // message would write through them.
    m_prompter.onAsk = nullptr;
    // A window still open is closed and deleted here, before the fixture its context comes from.
    if (m_window) {
        m_window->close();
        delete m_window;
    }
    // An action whose window never opened must not act on the next test's windows.
    m_timers.reset();
    m_win.reset();
    // Clears the device path that printToThePort() sets, so it does not carry into the next test.
    qunsetenv("HOTEL_DEVICE_COM2");
}

void TestAddReturnWindow::logIn(const QString &name)
{
    // A failed session start fails the test at once.
    QVERIFY(m_win->beginSession(name));
}

std::unique_ptr<TMaindlg> TestAddReturnWindow::makeMain()
{
    // The board is shown with TestData::rightsWithout(), and the prompter is cleared of whatever
    // showing it said.
    return BoardTestSupport::showMain(m_win->context(), m_prompter, TestData::rightsWithout());
}

void TestAddReturnWindow::select(TMaindlg &m, const QString &table)
{
    BoardTestSupport::selectTable(m, table);
}

TAddM *TestAddReturnWindow::openWindow(const QString &bill)
{
    // The window gets m_board as its board, so the notices it sends appear in m_board.calls.
    m_window = new TAddM(m_win->context(), m_board, bill);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.data()))
        qWarning("add/return window not exposed");
    // Messages shown while opening are cleared, so each test counts only its own.
    m_prompter.clear();
    return m_window;
}

void TestAddReturnWindow::onModal(std::function<void(QWidget *)> f)
{
    // The queued action belongs to m_timers, so cleanup() can drop an action whose window never
    // opened.
    WindowTesting::onNextModal(m_timers.get(), m_modals, std::move(f));
}

std::function<void(QWidget *)> TestAddReturnWindow::chooseReason(const QString &reason)
{
    return [reason](QWidget *w) {
        auto *d = qobject_cast<Ttsdlg *>(w);
        QVERIFY(d);
        // The reason must appear exactly once in the grid; otherwise the check fails inside the
        // modal window and onModal() closes it.
        const auto found = d->DBGridEh1->findItems(reason, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        d->DBGridEh1->setCurrentItem(found.front());
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    };
}

void TestAddReturnWindow::selectDish(TAddM &w, const QString &name)
{
    // Exactly one menu item may carry the name.
    const auto items = w.Menu->ListView2->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    w.Menu->ListView2->setCurrentItem(items.front());
}

void TestAddReturnWindow::selectLine(TAddM &w, int index)
{
    // The selection is checked because a return acts on the selected line.
    QTreeWidgetItem *item = w.ListView1->topLevelItem(index);
    QVERIFY(item);
    w.ListView1->setCurrentItem(item);
    QVERIFY(item->isSelected());
}

QStringList TestAddReturnWindow::listLines(const TAddM &w) const
{
    QStringList out;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        QStringList cells;
        // Five columns: name, quantity, amount, unit and category, for example "宫保鸡丁 3.00 84.00 份
        // 热菜".
        for (int c = 0; c < 5; ++c)
            cells << w.ListView1->topLevelItem(i)->text(c);
        out << cells.join(u' ');
    }
    return out;
}

// "dish quantity amount", sorted.
QStringList TestAddReturnWindow::stored(const QString &table, const QString &bill)
{
    // Numbers go through QString::number, so 3.0 reads as "3" and 84.00 as "84"; sorting makes the
    // comparison independent of row order.
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品编号, 数量, 价格 from "_s + table + u" where 消费单号 = ?"_s, {bill}))
        out << r.value(0).toString().trimmed() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                + QString::number(Money::fromVariant(r.value(2)).toDouble());
    out.sort();
    return out;
}

// "name quantity unit state category", sorted.
QStringList TestAddReturnWindow::scratch(const QString &bill)
{
    // Blanks are trimmed, so fixed-width columns compare as their bare text.
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜名, 数量, 单位, 状态, 类型 from 加菜退菜零时表 where 单号 = ?"_s, {bill}))
        out << QStringList{r.value(0).toString().trimmed(), QString::number(r.value(1).toDouble()),
                           r.value(2).toString().trimmed(), r.value(3).toString().trimmed(),
                           r.value(4).toString().trimmed()}
                   .join(u' ');
    out.sort();
    return out;
}

// "name quantity reason time", sorted.
QStringList TestAddReturnWindow::returnLog(const QString &bill)
{
    // The time is formatted to the second so it can be compared with the fake clock.
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品名称, 退菜数量, 退菜原因, 退菜时间 from 退菜记录 where 所属单号 = ?"_s, {bill}))
        out << QStringList{r.value(0).toString().trimmed(), QString::number(r.value(1).toDouble()),
                           r.value(2).toString().trimmed(), r.value(3).toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s)}
                   .join(u' ');
    out.sort();
    return out;
}

QString TestAddReturnWindow::state(const QString &table)
{
    return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
}

// ---- The board's F4 ----------------------------------------------------------------------------

void TestAddReturnWindow::boardOpensTheWindow_data()
{
    // The rows differ only in the VIRTUAL money mask: with "0" the amounts show as 84 and 12 and
    // total 96.0, while with "0.0" or "0.00" 84 and 12.3 make 96.3.
    QTest::addColumn<QString>("moneyFormat");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("riceLine");
    // The total adds the amounts as the list shows them.
    QTest::newRow("0.00") << u"0.00"_s << QStringList{u"宫保鸡丁 3.00 84.00 份 热菜"_s, u"拍黄瓜 1.00 12.30 盘 凉菜"_s}
                          << u"96.3"_s << u"米饭 1.00 2.00 碗 主食"_s;
    QTest::newRow("0") << u"0"_s << QStringList{u"宫保鸡丁 3.00 84 份 热菜"_s, u"拍黄瓜 1.00 12 盘 凉菜"_s} << u"96.0"_s
                       << u"米饭 1.00 2 碗 主食"_s;
    QTest::newRow("0.0") << u"0.0"_s << QStringList{u"宫保鸡丁 3.00 84.0 份 热菜"_s, u"拍黄瓜 1.00 12.3 盘 凉菜"_s}
                         << u"96.3"_s << u"米饭 1.00 2.0 碗 主食"_s;
}

void TestAddReturnWindow::focusStartsOnTheDishFinder()
{
    // The window is activated first, because only the active window's widget holds the focus.
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Menu->Edit1));
    // Space types into the finder; the window stays open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(w->isVisible());
}

void TestAddReturnWindow::boardOpensTheWindow()
{
    QFETCH(QString, moneyFormat);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    QFETCH(QString, riceLine);
    // The money mask is written before logging in, so the board and the window read it when they
    // show.
    m_win->home().writeSettings(m_win->fx().settingsText() + u"VIRTUAL="_s + moneyFormat
                                + u"\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s);
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, u"A02"_s);
    // A02's bill shows two dish rows on the board before F4.
    QCOMPARE(m->dxDBGrid1->rowCount(), 2);
    bool seen = false;
    // Runs while F4's modal window is open, so every check on the window happens inside this
    // action.
    onModal([&](QWidget *w) {
        auto *a = qobject_cast<TAddM *>(w);
        QVERIFY(a);
        seen = true;
        // AddM names the add/return window that is open.
        QCOMPARE(AddM, a);
        QVERIFY(a->isModal());
        QCOMPARE(a->windowTitle(), u"加菜"_s);
        QCOMPARE(a->Label8->text(), Bill1);
        QCOMPARE(a->Label10->text(), u"A02"_s);
        QCOMPARE(a->Label6->text(), u"09:54:50"_s);
        QCOMPARE(a->Label21->text(), u"小张"_s);
        QCOMPARE(a->Label13->text(), u"4"_s);
        // The guest count is filled in but hidden.
        QVERIFY(!a->Label13->isVisibleTo(a));
        QCOMPARE(listLines(*a), lines);
        QCOMPARE(a->Edit8->text(), total);
        QCOMPARE(a->Quantity, 1.0);
        // No return authorisation is carried in when the window opens.
        QVERIFY(a->ReturnAuthoriser.isEmpty());
        // Every dish is on the menu, categories enabled.
        QCOMPARE(a->Menu->ListView2->topLevelItemCount(), 3);
        QVERIFY(a->Menu->RadioButton1->isChecked());
        QVERIFY(a->Menu->DBLookupComboBox1->isEnabled());

        selectDish(*a, u"米饭"_s);
        // F8 adds the selected dish with the default quantity of 1 and reports success.
        QTest::keyClick(a, Qt::Key_F8);
        QCOMPARE(m_prompter.texts(), QStringList{u"“米饭”成功添加！"_s});
        QCOMPARE(listLines(*a), lines + QStringList{riceLine});
        // Escape closes the modal window, and control returns to F4's key press.
        QTest::keyClick(a, Qt::Key_Escape);
    });
    QTest::keyClick(m.get(), Qt::Key_F4);
    QVERIFY(seen);
    QCOMPARE(m_modals, QStringList{u"AddM"_s});
    // AddM may be cleared only after this point, so the check waits for it.
    QTRY_VERIFY(AddM == nullptr);
    // Closing removes the bill's scratch rows, while the added 米饭 stays on the bill.
    QVERIFY(scratch(Bill1).isEmpty());
    QCOMPARE(stored(u"消费菜品"_s, Bill1), (QStringList{u"000001 3 84"_s, u"000002 1 12.3"_s, u"000003 1 2"_s}));
    // The board's dish grid shows the new line at once.
    QCOMPARE(m->dxDBGrid1->rowCount(), 3);
    QStringList dishes;
    for (int r = 0; r < m->dxDBGrid1->rowCount(); ++r)
        dishes << m->dxDBGrid1->item(r, 1)->text();
    QVERIFY2(dishes.contains(u"米饭"_s), qPrintable(dishes.join(u',')));
}

void TestAddReturnWindow::boardRefusesTablesWithoutABill_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    // Free and reserved tables have no bill to change, and each has its own refusal text.
    QTest::newRow("空闲") << u"A01"_s << u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s;
    QTest::newRow("预定") << u"B01"_s << u"此台位处于预定状态，尚未开单，请您选择开单台位！"_s;
}

void TestAddReturnWindow::boardRefusesTablesWithoutABill()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, table);
    const QString before = state(table);
    QTest::keyClick(m.get(), Qt::Key_F4);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Ok);
    // No window was created at all, neither the global one nor a child of the board, and the
    // table's state is unchanged.
    QVERIFY(AddM == nullptr);
    QVERIFY(m->findChild<TAddM *>() == nullptr);
    QCOMPARE(state(table), before);
}

// ---- Adding ------------------------------------------------------------------------------------

void TestAddReturnWindow::add_data()
{
    QTest::addColumn<QString>("dish");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("scratchRow");
    // The window's lines at opening, reused wherever a line stays as it was.
    const QStringList before{u"宫保鸡丁 3.00 84.00 份 热菜"_s, u"拍黄瓜 1.00 12.30 盘 凉菜"_s};
    const QString cucumber = u"000002 1 12.3"_s;
    const QString chicken = u"000001 3 84"_s;
    // A dish on the bill: its line and rows grow.
    QTest::newRow("existing, F8") << u"宫保鸡丁"_s << u"F8"_s
                                  << QStringList{u"宫保鸡丁 4.00 112.00 份 热菜"_s, before[1]} << u"124.3"_s
                                  << QStringList{u"000001 4 112"_s, cucumber} << u"宫保鸡丁 1 份 加菜 热菜"_s;
    // One more 拍黄瓜 makes 2 at 12.3 each, 24.60, and the total becomes 84 + 24.6 = 108.6.
    QTest::newRow("existing, button") << u"拍黄瓜"_s << u"button"_s
                                      << QStringList{before[0], u"拍黄瓜 2.00 24.60 盘 凉菜"_s} << u"108.6"_s
                                      << QStringList{chicken, u"000002 2 24.6"_s} << u"拍黄瓜 1 盘 加菜 凉菜"_s;
    // The third popup item adds 3, making 3 + 3 = 6 宫保鸡丁 at 168.00.
    QTest::newRow("existing, menu 3") << u"宫保鸡丁"_s << u"menu 3"_s
                                      << QStringList{u"宫保鸡丁 6.00 168.00 份 热菜"_s, before[1]} << u"180.3"_s
                                      << QStringList{u"000001 6 168"_s, cucumber} << u"宫保鸡丁 3 份 加菜 热菜"_s;
    // Typing into Edit2 and pressing Return opens the quantity window, which is answered with 2.5.
    QTest::newRow("existing, finder") << u"拍黄瓜"_s << u"finder Edit2 黄瓜"_s
                                      << QStringList{before[0], u"拍黄瓜 3.50 43.10 盘 凉菜"_s} << u"127.1"_s
                                      << QStringList{chicken, u"000002 3.5 43.1"_s} << u"拍黄瓜 2.5 盘 加菜 凉菜"_s;
    // Searching Edit1 for 000001 with SpeedButton6 adds 2.5: 5.5 at 28 is 154.00, and the total is
    // 166.3. The scratch row holds only the 2.5 added.
    QTest::newRow("existing, search button")
        << u"宫保鸡丁"_s << u"finder Edit1 000001 SpeedButton6"_s
        << QStringList{u"宫保鸡丁 5.50 154.00 份 热菜"_s, before[1]} << u"166.3"_s
        << QStringList{u"000001 5.5 154"_s, cucumber} << u"宫保鸡丁 2.5 份 加菜 热菜"_s;
    // A new dish: a line at the end and a live and a kept row.
    const QStringList both{chicken, cucumber};
    // 1 米饭 at 2 raises the total from 96.3 to 98.3.
    QTest::newRow("new, double click") << u"米饭"_s << u"double click"_s
                                       << before + QStringList{u"米饭 1.00 2.00 碗 主食"_s} << u"98.3"_s
                                       << both + QStringList{u"000003 1 2"_s} << u"米饭 1 碗 加菜 主食"_s;
    // Ctrl+A opens the popup, whose second item adds 2.
    QTest::newRow("new, Ctrl+A menu 2") << u"米饭"_s << u"ctrl menu 2"_s
                                        << before + QStringList{u"米饭 2.00 4.00 碗 主食"_s} << u"100.3"_s
                                        << both + QStringList{u"000003 2 4"_s} << u"米饭 2 碗 加菜 主食"_s;
    // The popup's own-quantity item asks for the quantity: 2.5 米饭 come to 5.00.
    QTest::newRow("new, own quantity") << u"米饭"_s << u"own 2.5"_s << before + QStringList{u"米饭 2.50 5.00 碗 主食"_s}
                                       << u"101.3"_s << both + QStringList{u"000003 2.5 5"_s}
                                       << u"米饭 2.5 碗 加菜 主食"_s;
    // Edit6 takes the short code, typed here in lower case.
    QTest::newRow("new, short code finder")
        << u"米饭"_s << u"finder Edit6 mf"_s << before + QStringList{u"米饭 2.50 5.00 碗 主食"_s} << u"101.3"_s
        << both + QStringList{u"000003 2.5 5"_s} << u"米饭 2.5 碗 加菜 主食"_s;
}

void TestAddReturnWindow::add()
{
    QFETCH(QString, dish);
    QFETCH(QString, way);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    QFETCH(QStringList, rows);
    QFETCH(QString, scratchRow);
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    QCOMPARE(w->Edit8->text(), u"96.3"_s);
    // Queues an answer for the quantity window, which must open in 加菜 mode.
    auto typeQuantity = [this](const QString &quantity) {
        onModal([quantity](QWidget *d) {
            auto *count = qobject_cast<Tcountdlg *>(d);
            QVERIFY(count);
            QCOMPARE(count->Mode, u"加菜"_s);
            count->Edit1->setText(quantity);
            QTest::mouseClick(count->BitBtn1, Qt::LeftButton);
        });
    };
    if (way.startsWith(u"finder"_s)) {
        const QStringList parts = way.split(u' ');
        auto *finder = w->Menu->findChild<QLineEdit *>(parts[1]);
        QVERIFY(finder);
        finder->setFocus();
        finder->setText(parts[2]);
        // Queued before the key or click, because the search opens the quantity window modally.
        typeQuantity(u"2.5"_s);
        if (parts.size() > 3)
            QTest::mouseClick(w->Menu->findChild<QToolButton *>(parts[3]), Qt::LeftButton);
        else
            QTest::keyClick(finder, Qt::Key_Return);
        QCOMPARE(m_modals, QStringList{u"countdlg"_s});
        // The search leaves only the found dish on the menu.
        QCOMPARE(w->Menu->ListView2->topLevelItemCount(), 1);
    } else {
        selectDish(*w, dish);
        if (way == u"F8"_s) {
            QTest::keyClick(w, Qt::Key_F8);
        } else if (way == u"button"_s) {
            QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        } else if (way == u"double click"_s) {
            QTreeWidget *list = w->Menu->ListView2;
            const QRect r = list->visualItemRect(list->currentItem());
            WindowTesting::doubleClick(list->viewport(), r.center());
        } else if (way == u"menu 3"_s) {
            // Triggered directly, without showing the popup; the item's object name picks the
            // quantity.
            w->PopupMenu1->findChild<QAction *>(u"PopupMenu1_3"_s)->trigger();
        } else if (way == u"ctrl menu 2"_s) {
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            // The test waits until Ctrl+A has shown the popup before using its item.
            QTRY_VERIFY(w->PopupMenu1->isVisible());
            w->PopupMenu1->findChild<QAction *>(u"PopupMenu1_2"_s)->trigger();
            w->PopupMenu1->hide();
        } else if (way == u"own 2.5"_s) {
            typeQuantity(u"2.5"_s);
            w->PopupMenu1->findChild<QAction *>(u"PopupMenu1_自己定义"_s)->trigger();
            QCOMPARE(m_modals, QStringList{u"countdlg"_s});
        } else {
            QFAIL("unknown way");
        }
    }
    // The single message names the dish, whatever way it was added.
    QCOMPARE(m_prompter.texts().join(u'|'), u"“"_s + dish + u"”成功添加！"_s);
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(listLines(*w), lines);
    QCOMPARE(w->Edit8->text(), total);
    QCOMPARE(stored(u"消费菜品"_s, Bill1), rows);
    // Both bill tables change alike.
    QCOMPARE(stored(u"消费菜品明细"_s, Bill1), rows);
    // The scratch table gets one row with only the quantity added and the state 加菜, for the
    // ticket.
    QCOMPARE(scratch(Bill1), QStringList{scratchRow});
    // The quantity falls back to 1 after each addition.
    QCOMPARE(w->Quantity, 1.0);
    // One command adds once.
    QCOMPARE(m_prompter.messages().size(), 1);
}

void TestAddReturnWindow::addWithoutADishSelected()
{
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    // With no dish selected, F8 and the add button each refuse with a message, and nothing is
    // written.
    w->Menu->ListView2->clearSelection();
    QTest::keyClick(w, Qt::Key_F8);
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"请您选择菜品！"_s, u"请您选择菜品！"_s}));
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(stored(u"消费菜品"_s, Bill1), (QStringList{u"000001 3 84"_s, u"000002 1 12.3"_s}));
    QVERIFY(scratch(Bill1).isEmpty());
}

// ---- Returning ---------------------------------------------------------------------------------

void TestAddReturnWindow::returnWithTheRight_data()
{
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("scratchRow");
    QTest::addColumn<QString>("logRow");
    const QString cucumberLine = u"拍黄瓜 1.00 12.30 盘 凉菜"_s;
    // Return log rows carry the fake clock's time.
    const QString at = u"2026-12-16 12:30:15"_s;
    // Returning 2 of 3 leaves 1 at 28.00, so the total is 28 + 12.3 = 40.3.
    QTest::newRow("part, menu 2") << Bill1 << u"menu 2"_s << QStringList{u"宫保鸡丁 1.00 28.00 份 热菜"_s, cucumberLine}
                                  << u"40.3"_s << QStringList{u"000001 1 28"_s, u"000002 1 12.3"_s}
                                  << u"宫保鸡丁 2 份 退菜 热菜"_s << u"宫保鸡丁 2 客人不要了 "_s + at;
    // F9 returns 1.
    QTest::newRow("part, F9") << Bill1 << u"F9"_s << QStringList{u"宫保鸡丁 2.00 56.00 份 热菜"_s, cucumberLine}
                              << u"68.3"_s << QStringList{u"000001 2 56"_s, u"000002 1 12.3"_s}
                              << u"宫保鸡丁 1 份 退菜 热菜"_s << u"宫保鸡丁 1 客人不要了 "_s + at;
    // The third item returns all 3: the line goes, and only 拍黄瓜's 12.3 remains.
    QTest::newRow("whole, menu 3") << Bill1 << u"menu 3"_s << QStringList{cucumberLine} << u"12.3"_s
                                   << QStringList{u"000002 1 12.3"_s} << u"宫保鸡丁 3 份 退菜 热菜"_s
                                   << u"宫保鸡丁 3 客人不要了 "_s + at;
    // More than the line holds: the line goes and the log keeps the quantity asked for.
    QTest::newRow("more, own 4.56") << Bill1 << u"own 4.56"_s << QStringList{cucumberLine} << u"12.3"_s
                                    << QStringList{u"000002 1 12.3"_s} << u"宫保鸡丁 4.56 份 退菜 热菜"_s
                                    << u"宫保鸡丁 4.6 客人不要了 "_s + at;
    // Bill2's only line may be returned in part: 2 − 1 leaves 1 at 28.00.
    QTest::newRow("part of the only line, double click")
        << Bill2 << u"double click"_s << QStringList{u"宫保鸡丁 1.00 28.00 份 热菜"_s} << u"28.0"_s
        << QStringList{u"000001 1 28"_s} << u"宫保鸡丁 1 份 退菜 热菜"_s << u"宫保鸡丁 1 客人不要了 "_s + at;
}

void TestAddReturnWindow::returnWithTheRight()
{
    QFETCH(QString, bill);
    QFETCH(QString, way);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    QFETCH(QStringList, rows);
    QFETCH(QString, scratchRow);
    QFETCH(QString, logRow);
    // This user holds the return right, so no authorisation window appears.
    logIn(u"老李"_s);
    TAddM *w = openWindow(bill);
    selectLine(*w, 0);
    if (way == u"F9"_s) {
        onModal(chooseReason(u"客人不要了"_s));
        QTest::keyClick(w, Qt::Key_F9);
    } else if (way == u"double click"_s) {
        onModal(chooseReason(u"客人不要了"_s));
        const QRect r = w->ListView1->visualItemRect(w->ListView1->topLevelItem(0));
        WindowTesting::doubleClick(w->ListView1->viewport(), r.center());
    } else if (way.startsWith(u"menu "_s)) {
        onModal(chooseReason(u"客人不要了"_s));
        // The popup item's object name carries the quantity from the way, so "menu 2" gives
        // PopupMenu2_2.
        w->PopupMenu2->findChild<QAction *>(u"PopupMenu2_"_s + way.mid(5))->trigger();
    } else if (way.startsWith(u"own "_s)) {
        const QString quantity = way.mid(4);
        // The quantity window opens in 退菜 mode; the reason action is queued inside it because the
        // reason window opens only after the quantity window's OK.
        onModal([this, quantity](QWidget *d) {
            auto *count = qobject_cast<Tcountdlg *>(d);
            QVERIFY(count);
            QCOMPARE(count->Mode, u"退菜"_s);
            count->Edit1->setText(quantity);
            onModal(chooseReason(u"客人不要了"_s));
            QTest::mouseClick(count->BitBtn1, Qt::LeftButton);
        });
        // Ctrl+S has to show the return popup; it is then hidden again, and its own-quantity item
        // is triggered directly.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(w->PopupMenu2->isVisible());
        w->PopupMenu2->hide();
        w->PopupMenu2->findChild<QAction *>(u"PopupMenu2_自己定义"_s)->trigger();
    }
    QVERIFY(!m_modals.isEmpty());
    // Whatever the way, the reason window is the last modal window met.
    QCOMPARE(m_modals.last(), u"tsdlg"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"“宫保鸡丁”成功退掉！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(listLines(*w), lines);
    QCOMPARE(w->Edit8->text(), total);
    QCOMPARE(stored(u"消费菜品"_s, bill), rows);
    QCOMPARE(stored(u"消费菜品明细"_s, bill), rows);
    // The scratch row records the quantity asked for, with the state 退菜, even when it exceeds the
    // line, as 4.56 does.
    QCOMPARE(scratch(bill), QStringList{scratchRow});
    // For that 4.56 return, the log row reads back as 4.6.
    QCOMPARE(returnLog(bill), QStringList{logRow});
    QCOMPARE(w->Quantity, 1.0);
}

void TestAddReturnWindow::returnRefused_data()
{
    QTest::addColumn<QString>("bill");
    QTest::addColumn<int>("line"); // -1: none selected
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("warning");
    // Cancelling the reason window is reported as information with the caption 系统提示.
    QTest::newRow("reason cancelled") << Bill1 << 0 << 1 << false << u"退菜操作取消！"_s << u"系统提示"_s << false;
    QTest::newRow("no line selected") << Bill1 << -1 << 1 << true << u"请您从点菜单选择要退掉的菜品！"_s << u"提示"_s
                                      << false;
    // Bill2 holds a single line of 2, so returning 2 or 5 would leave an empty bill and is refused
    // with a warning.
    const QString empties
        = u"“202612160002”号单上仅剩下宫保鸡丁一个菜品，退掉该菜将成为空单，系统将禁止这一操作！您可以退出选择退单！"_s;
    QTest::newRow("all of the only line") << Bill2 << 0 << 2 << true << empties << u"提示"_s << true;
    QTest::newRow("more than the only line") << Bill2 << 0 << 5 << true << empties << u"提示"_s << true;
}

void TestAddReturnWindow::returnRefused()
{
    QFETCH(QString, bill);
    QFETCH(int, line);
    QFETCH(int, quantity);
    QFETCH(bool, choose);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(bool, warning);
    logIn(u"老李"_s);
    TAddM *w = openWindow(bill);
    const QStringList before = listLines(*w);
    const QStringList rows = stored(u"消费菜品"_s, bill);
    // A negative line clears the selection instead of selecting a line.
    if (line >= 0)
        selectLine(*w, line);
    else
        w->ListView1->clearSelection();
    // The reason window either picks a reason or has its cancel button, BitBtn2, pressed.
    if (choose)
        onModal(chooseReason(u"上菜太慢"_s));
    else
        onModal([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); });
    // The quantity goes into the popup item's object name, so 5 gives PopupMenu2_5.
    w->PopupMenu2->findChild<QAction *>(u"PopupMenu2_"_s + QString::number(quantity))->trigger();
    // The reason is asked for first, whatever is refused after it.
    QCOMPARE(m_modals, QStringList{u"tsdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, caption);
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Ok);
    QCOMPARE(m_prompter.messages().front().icon, warning ? Prompter::Icon::Warning : Prompter::Icon::Information);
    // Nothing has changed: not the list, the two bill tables, the scratch rows or the log.
    QCOMPARE(listLines(*w), before);
    QCOMPARE(stored(u"消费菜品"_s, bill), rows);
    QCOMPARE(stored(u"消费菜品明细"_s, bill), rows);
    QVERIFY(scratch(bill).isEmpty());
    QVERIFY(returnLog(bill).isEmpty());
}

void TestAddReturnWindow::returnWithoutTheRightAsksOncePerReturn()
{
    // This user lacks the return right, so F9 opens the authorisation window first.
    logIn(u"老王"_s);
    TAddM *w = openWindow();
    selectLine(*w, 0);
    // The first F9 only authorises.
    onModal([](QWidget *d) {
        auto *a = qobject_cast<Ttuidanpasdlg *>(d);
        QVERIFY(a);
        QCOMPARE(a->Mode, u"addm"_s);
        // An authoriser who holds the right is chosen, and that user's password is typed.
        a->ComboBox1->setCurrentText(u"老李"_s);
        a->Edit1->setText(u"2"_s);
        QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
    });
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(m_modals, QStringList{u"tuidanpasdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList{u"密码已经确认，可以执行一次退菜操作！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"通过"_s);
    // The authoriser's name stays on the window until one return spends it.
    QCOMPARE(w->ReturnAuthoriser, u"老李"_s);
    QVERIFY(returnLog(Bill1).isEmpty());

    // Cancelled in the reason window: the authorisation stays.
    m_prompter.clear();
    m_modals.clear();
    onModal([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); });
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(m_modals, QStringList{u"tsdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList{u"退菜操作取消！"_s});
    QCOMPARE(w->ReturnAuthoriser, u"老李"_s);

    // The next F9 returns without asking for the right, and spends the authorisation.
    m_prompter.clear();
    m_modals.clear();
    onModal(chooseReason(u"上菜太慢"_s));
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(m_modals, QStringList{u"tsdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList{u"“宫保鸡丁”成功退掉！"_s});
    QVERIFY(w->ReturnAuthoriser.isEmpty());
    QCOMPARE(returnLog(Bill1), QStringList{u"宫保鸡丁 1 上菜太慢 2026-12-16 12:30:15"_s});

    // A further return needs a new authorisation; cancelling it changes nothing.
    m_prompter.clear();
    m_modals.clear();
    onModal([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); });
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(m_modals, QStringList{u"tuidanpasdlg"_s});
    // Cancelling the authorisation shows no message.
    QVERIFY(m_prompter.texts().isEmpty());
    QVERIFY(w->ReturnAuthoriser.isEmpty());
    // Only the one authorised return happened: 宫保鸡丁 went from 3 to 2.
    QCOMPARE(stored(u"消费菜品"_s, Bill1), (QStringList{u"000001 2 56"_s, u"000002 1 12.3"_s}));
}

void TestAddReturnWindow::returnRightReadWhenTheReturnRuns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightNow");
    // The right changes after login, so only a check made when F9 runs sees the new value.
    QTest::newRow("revoked since the login") << u"老李"_s << false;
    QTest::newRow("granted since the login") << u"老王"_s << true;
}

void TestAddReturnWindow::returnRightReadWhenTheReturnRuns()
{
    QFETCH(QString, name);
    QFETCH(bool, rightNow);
    logIn(name);
    TAddM *w = openWindow();
    selectLine(*w, 0);
    // Another workstation changes the right while the window is open.
    m_win->fx().openAnother()->exec(u"update 管理员设置 set 退菜 = ? where 姓名 = ?"_s, {rightNow, name});
    // When the right is now granted, the reason window comes straight away; when it is not, the
    // authorisation window opens and is cancelled.
    if (rightNow) {
        onModal(chooseReason(u"上菜太慢"_s));
    } else {
        onModal([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); });
    }
    QTest::keyClick(w, Qt::Key_F9);
    if (rightNow) {
        QCOMPARE(m_modals, QStringList{u"tsdlg"_s});
        QCOMPARE(m_prompter.texts(), QStringList{u"“宫保鸡丁”成功退掉！"_s});
    } else {
        QCOMPARE(m_modals, QStringList{u"tuidanpasdlg"_s});
        QVERIFY(m_prompter.texts().isEmpty());
        QVERIFY(returnLog(Bill1).isEmpty());
    }
}

void TestAddReturnWindow::wholeReturnOnAMergedBillDeletesTheShownRow()
{
    // A merge left two rows of 宫保鸡丁 on the bill; the list shows both.
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        db().exec(u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, '000001', 2, ?)"_s,
                  {Bill1, Money::fromDouble(56).value().toVariant()});
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    QCOMPARE(listLines(*w),
             (QStringList{u"宫保鸡丁 3.00 84.00 份 热菜"_s, u"拍黄瓜 1.00 12.30 盘 凉菜"_s,
                          u"宫保鸡丁 2.00 56.00 份 热菜"_s}));
    selectLine(*w, 2);
    onModal(chooseReason(u"上菜太慢"_s));
    w->PopupMenu2->findChild<QAction *>(u"PopupMenu2_2"_s)->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{u"“宫保鸡丁”成功退掉！"_s});
    QCOMPARE(listLines(*w), (QStringList{u"宫保鸡丁 3.00 84.00 份 热菜"_s, u"拍黄瓜 1.00 12.30 盘 凉菜"_s}));
    // The total drops by that row's 56, back to 96.3.
    QCOMPARE(w->Edit8->text(), u"96.3"_s);
    // The first row's 3 at 84 is untouched in both tables.
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        QCOMPARE(stored(table, Bill1), (QStringList{u"000001 3 84"_s, u"000002 1 12.3"_s}));
}

void TestAddReturnWindow::anotherWindowsChangeIsKept()
{
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    // Another workstation added 2 宫保鸡丁 after this window opened.
    auto other = m_win->fx().openAnother();
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        other->exec(u"update "_s + table + u" set 数量 = 5, 价格 = ? where 消费单号 = ? and 菜品编号 = '000001'"_s,
                    {Money::fromDouble(140).value().toVariant(), Bill1});
    // The window still shows 3, but the addition must build on the 5 stored, giving 6 at 168.
    selectDish(*w, u"宫保鸡丁"_s);
    QTest::keyClick(w, Qt::Key_F8);
    QCOMPARE(m_prompter.texts(), QStringList{u"“宫保鸡丁”成功添加！"_s});
    // After adding, the list shows the stored result.
    QCOMPARE(listLines(*w).front(), u"宫保鸡丁 6.00 168.00 份 热菜"_s);
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        QCOMPARE(stored(table, Bill1), (QStringList{u"000001 6 168"_s, u"000002 1 12.3"_s}));
}

void TestAddReturnWindow::refusedWhenTheBillClosedMeanwhile_data()
{
    QTest::addColumn<bool>("returning");
    QTest::newRow("add") << false;
    QTest::newRow("return") << true;
}

void TestAddReturnWindow::refusedWhenTheBillClosedMeanwhile()
{
    QFETCH(bool, returning);
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    const QStringList before = listLines(*w);
    // Another workstation checked the bill out.
    auto other = m_win->fx().openAnother();
    // Freeing A02 and clearing its bill number closes the bill for the open window.
    other->exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A02'"_s);
    if (returning) {
        selectLine(*w, 0);
        onModal(chooseReason(u"上菜太慢"_s));
        QTest::keyClick(w, Qt::Key_F9);
    } else {
        selectDish(*w, u"宫保鸡丁"_s);
        QTest::keyClick(w, Qt::Key_F8);
    }
    // One refusal message, whether adding or returning.
    QCOMPARE(m_prompter.texts(),
             QStringList{u"“202612160001”号单已经结帐、退单或被其他工作站改变，请您刷新台位后重新操作！"_s});
    QCOMPARE(listLines(*w), before);
    QCOMPARE(w->Edit8->text(), u"96.3"_s);
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        QCOMPARE(stored(table, Bill1), (QStringList{u"000001 3 84"_s, u"000002 1 12.3"_s}));
    QVERIFY(scratch(Bill1).isEmpty());
    QVERIFY(returnLog(Bill1).isEmpty());
}

void TestAddReturnWindow::peersHearOfWrittenChangesOnly_data()
{
    QTest::addColumn<bool>("returning");
    QTest::addColumn<QString>("meanwhile"); // what happens before the command writes
    QTest::addColumn<QString>("seen"); // the message, and how many notices had gone when it showed
    QTest::addColumn<int>("notices");
    // "|0" means the message showed before any notice went out; "|1" in the success rows means the
    // notice went before the message.
    const QString changed = u"“202612160001”号单已经结帐、退单或被其他工作站改变，请您刷新台位后重新操作！|0"_s;
    const QString failed = u"没有成功，消费单没有改变：\n数据库操作失败：连接中断。|0"_s;
    QTest::newRow("added") << false << QString() << u"“宫保鸡丁”成功添加！|1"_s << 1;
    QTest::newRow("returned") << true << QString() << u"“宫保鸡丁”成功退掉！|1"_s << 1;
    QTest::newRow("add refused") << false << u"checked out"_s << changed << 0;
    QTest::newRow("return refused") << true << u"checked out"_s << changed << 0;
    // A database failure names the command, 加菜 or 退菜, before the common text.
    QTest::newRow("add failed") << false << u"failure"_s << u"加菜"_s + failed << 0;
    QTest::newRow("return failed") << true << u"failure"_s << u"退菜"_s + failed << 0;
    // A return whose reason window is cancelled writes nothing and sends nothing.
    QTest::newRow("return without a reason") << true << u"no reason"_s << u"退菜操作取消！|0"_s << 0;
}

void TestAddReturnWindow::peersHearOfWrittenChangesOnly()
{
    QFETCH(bool, returning);
    QFETCH(QString, meanwhile);
    QFETCH(QString, seen);
    QFETCH(int, notices);
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    QStringList notes;
    // Each message is noted with the number of notices m_board had been asked to send by then.
    BoardTestSupport::noteNoticesAtMessages(m_prompter, m_board, notes);
    // The connection on which failAtStatement() makes a chosen statement fail.
    Database &db = m_win->context().ADOConnection1();
    // The bill is closed from another connection before the command runs.
    if (meanwhile == u"checked out"_s)
        m_win->fx().openAnother()->exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A02'"_s);
    const bool failure = meanwhile == u"failure"_s;
    if (returning) {
        selectLine(*w, 0);
        if (meanwhile == u"no reason"_s) {
            onModal([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); });
        } else {
            onModal([&db, failure](QWidget *d) {
                chooseReason(u"上菜太慢"_s)(d);
                // The reason window has read what it needs: the next statement is the return's.
                if (failure)
                    db.failAtStatement(1);
            });
        }
        QTest::keyClick(w, Qt::Key_F9);
    } else {
        selectDish(*w, u"宫保鸡丁"_s);
        // The first statement reads the dish; the next is the addition's.
        if (failure)
            db.failAtStatement(2);
        QTest::keyClick(w, Qt::Key_F8);
    }
    db.failAtStatement(0);
    // Noting stops before the checks, which may show messages of their own.
    m_prompter.onAsk = nullptr;
    QCOMPARE(notes, QStringList{seen});
    // Exactly `notices` NotifyPeers calls: one after a written change, and none otherwise.
    QCOMPARE(m_board.calls, QStringList(notices, u"NotifyPeers"_s));
    // With no notice sent, nothing was written to the bill or the log.
    if (!notices) {
        for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
            QCOMPARE(stored(table, Bill1), (QStringList{u"000001 3 84"_s, u"000002 1 12.3"_s}));
        QVERIFY(returnLog(Bill1).isEmpty());
    }
}

// ---- The reason window -------------------------------------------------------------------------

void TestAddReturnWindow::reasonWindowChoice_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text"); // the message shown, if any
    QTest::addColumn<QString>("reason"); // the reason chosen, empty when none
    QTest::newRow("chosen") << u"choose 上菜太慢"_s << QString() << u"上菜太慢"_s;
    QTest::newRow("double click") << u"double click 客人不要了"_s << QString() << u"客人不要了"_s;
    // A reason typed into a new row is taken even though it is not yet in the table, and it is
    // stored.
    QTest::newRow("typed, not stored yet") << u"type 菜凉了"_s << QString() << u"菜凉了"_s;
    QTest::newRow("blank row") << u"type "_s << u"请选择一个退菜原因！"_s << QString();
    // Blanks alone count as a blank row.
    QTest::newRow("blanks only") << u"type    "_s << u"请选择一个退菜原因！"_s << QString();
    // With the table emptied, the grid has no row to choose.
    QTest::newRow("no reasons") << u"empty"_s << u"请先在表格中编辑退菜原因,然后选择!"_s << QString();
    QTest::newRow("cancel") << u"cancel"_s << QString() << QString();
}

void TestAddReturnWindow::reasonWindowChoice()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    // Emptied before the window reads the reasons.
    if (how == u"empty"_s)
        db().exec(u"delete from 退菜原因"_s);
    // Built on its own with the test database and prompter; no add/return window is needed.
    Ttsdlg d(db(), m_prompter);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    QTableWidget *grid = d.DBGridEh1;
    // `how` is "choose <reason>", "double click <reason>", "type <text>", "empty" or "cancel".
    if (how.startsWith(u"choose "_s)) {
        grid->setCurrentItem(grid->findItems(how.mid(7), Qt::MatchExactly).front());
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    } else if (how.startsWith(u"double click "_s)) {
        QTableWidgetItem *item = grid->findItems(how.mid(13), Qt::MatchExactly).front();
        WindowTesting::doubleClick(grid->viewport(), grid->visualItemRect(item).center());
    } else if (how.startsWith(u"type "_s)) {
        // Down on the last row opens a new row for typing; 选择 takes what is typed.
        grid->setFocus();
        grid->setCurrentCell(grid->rowCount() - 1, 0);
        QTest::keyClick(grid, Qt::Key_Down);
        // Two stored reasons plus the new row.
        QCOMPARE(grid->rowCount(), 3);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        // The whole text goes in one key event; an empty text types nothing.
        if (!how.mid(5).isEmpty())
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, how.mid(5), Qt::NoModifier);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    } else if (how == u"empty"_s) {
        QCOMPARE(grid->rowCount(), 0);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        // After the refusal, the focus is back on the grid.
        QVERIFY(grid->hasFocus());
    } else if (how == u"cancel"_s) {
        QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
    }
    QCOMPARE(m_prompter.texts(), text.isEmpty() ? QStringList() : QStringList{text});
    if (!text.isEmpty())
        QCOMPARE(m_prompter.messages().front().caption, u"体统提示"_s);
    // ReasonChosen is set only when a reason was taken.
    QCOMPARE(d.ReasonChosen, !reason.isEmpty());
    if (!reason.isEmpty()) {
        QCOMPARE(d.ReturnReason, reason);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        // A reason typed in is kept for the next return.
        QCOMPARE(db().scalar(u"select count(*) from 退菜原因 where 退菜原因 = ?"_s, {reason}).toInt(), 1);
    } else {
        // A refusal leaves the window open; only cancel closes it without a reason.
        QCOMPARE(d.isVisible(), how != u"cancel"_s);
    }
    // Blank rows are not stored.
    QCOMPARE(db().scalar(u"select count(*) from 退菜原因 where 退菜原因 is null or trim(退菜原因) = ''"_s).toInt(), 0);
}

void TestAddReturnWindow::reasonGridEditing()
{
    Ttsdlg d(db(), m_prompter);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    QCOMPARE(d.windowTitle(), u"选择退菜原因"_s);
    // BitBtn1 is the default button, 选择, and BitBtn2 is 取消.
    QVERIFY(d.BitBtn1->isDefault());
    QCOMPARE(d.BitBtn1->text(), u"选择"_s);
    QCOMPARE(d.BitBtn2->text(), u"取消"_s);
    QCOMPARE(d.findChild<QLabel *>(u"Label1"_s)->text(), u"备注:down键:添加  Del键:删除  鼠标单击:修改"_s);
    QTableWidget *grid = d.DBGridEh1;
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), u"退菜原因"_s);
    // The stored reasons, sorted, for comparison with what the grid shows.
    auto reasons = [this] {
        QStringList out;
        for (const QSqlRecord &r : db().rows(u"select 退菜原因 from 退菜原因"_s))
            out << r.value(0).toString();
        out.sort();
        return out;
    };
    // A row without an item counts as empty text.
    auto gridTexts = [grid] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
        out.sort();
        return out;
    };
    QCOMPARE(gridTexts(), (QStringList{u"上菜太慢"_s, u"客人不要了"_s}));
    grid->setFocus();

    // Down moves within the rows; on the last row it adds one, and typing stores it.
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    // Down on row 0 only moves to row 1; no row is added.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->currentRow(), 2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, u"菜凉了"_s, Qt::NoModifier);
    // Leaving the editor with Up stores the typed reason.
    QTest::keyClick(editor, Qt::Key_Up);
    QCOMPARE(reasons(), (QStringList{u"上菜太慢"_s, u"客人不要了"_s, u"菜凉了"_s}));
    QVERIFY(d.isVisible());

    // A duplicate is refused and not stored.
    grid->setCurrentCell(grid->rowCount() - 1, 0);
    // Down on the last row adds a fourth row, used for the duplicate.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->rowCount(), 4);
    editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, u"上菜太慢"_s, Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Up);
    // The duplicate is refused with a message, and the table keeps three reasons.
    QCOMPARE(m_prompter.texts(), QStringList{u"退菜原因“上菜太慢”已经存在！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"体统提示"_s);
    QCOMPARE(reasons(), (QStringList{u"上菜太慢"_s, u"客人不要了"_s, u"菜凉了"_s}));

    // Changed in place.
    m_prompter.clear();
    QTableWidgetItem *slow = grid->findItems(u"上菜太慢"_s, Qt::MatchExactly).front();
    grid->setCurrentItem(slow);
    grid->editItem(slow);
    editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    // Ctrl+A selects the editor's text so the typed text replaces it; Tab ends the edit.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, u"上菜很慢"_s, Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(m_prompter.texts().isEmpty());
    // The row is renamed in place, with no message.
    QCOMPARE(reasons(), (QStringList{u"上菜很慢"_s, u"客人不要了"_s, u"菜凉了"_s}));

    // Del deletes the current row.
    grid->setFocus();
    grid->setCurrentItem(grid->findItems(u"客人不要了"_s, Qt::MatchExactly).front());
    // Delete removes the row without asking; no message is shown.
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(reasons(), (QStringList{u"上菜很慢"_s, u"菜凉了"_s}));
    QVERIFY(grid->findItems(u"客人不要了"_s, Qt::MatchExactly).isEmpty());
    QVERIFY(m_prompter.texts().isEmpty());
}

// ---- The ticket of the changes -----------------------------------------------------------------

// The clock stands at 2026-12-16 12:30:15.
static QString timeLine(const QDateTime &at)
{
    // The tests use a single clock moment; the assert stops the run if that changes, because the
    // line below is written out literally.
    Q_ASSERT(at == QDateTime(QDate(2026, 12, 16), QTime(12, 30, 15)));
    return u"下单时间:2026-12-16   12:30:15"_s;
}

void TestAddReturnWindow::printToThePort()
{
    // The file receives whatever is sent to COM2, through the environment variable set next.
    const QString device = m_dir.filePath(u"com2.bin"_s);
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(device));
    // Raw port on, COM2, 58 mm paper (32 wide), no blank line after each dish and no feeds.
    writeSettings(u"XPRINTKIND=1\n"_s, u"[POS]\nPORT1=COM2\nXPOS=58\nLINEFLAG=0\nLINECONTROL=0\n"_s);
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    selectDish(*w, u"宫保鸡丁"_s);
    QTest::keyClick(w, Qt::Key_F8);
    selectLine(*w, 1);
    onModal(chooseReason(u"上菜太慢"_s));
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(m_prompter.texts(), (QStringList{u"“宫保鸡丁”成功添加！"_s, u"“拍黄瓜”成功退掉！"_s}));
    m_prompter.clear();

    QTest::keyClick(w, Qt::Key_F10);
    // The print must show no message; if one appears, its text is shown in the failure.
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    const QString rule(32, u'-');
    QByteArray expected;
    // Groups follow bigCategories(): 热菜, then 凉菜, while 主食 has no change and is left out. The port
    // header has a blank after 单号: and none before 人数, and the total of 2.0 sums the added and the
    // returned dish.
    for (const QString &l :
         {u"单号: 202612160001"_s, u"台号: A02人数:4"_s, rule, u"菜名          数量         状态"_s, rule, u"热菜:"_s,
          u"**********"_s, u"单号:202612160001  台号:A02"_s, u"宫保鸡丁      1.0份        加菜"_s, rule, u"凉菜:"_s,
          u"**********"_s, u"单号:202612160001  台号:A02"_s, u"拍黄瓜        1.0盘        退菜"_s, rule, rule,
          u"***总数:2.0***"_s, timeLine(m_clock.now())})
        expected += Gbk::encode(l) + "\r\n";
    QFile f(device);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Nothing follows the last line, because LINECONTROL=0 adds no feed.
    QCOMPARE(f.readAll(), expected);
    f.close();

    // Printed: the window only closes.
    for (QPushButton *b : {w->BitBtn2, w->BitBtn1, w->BitBtn3})
        QVERIFY(!b->isEnabled());
    // Only the close button stays enabled after printing.
    QVERIFY(w->BitBtn4->isEnabled());
    // With the file removed, any later write would show by making it reappear.
    QVERIFY(QFile::remove(device));
    selectDish(*w, u"米饭"_s);
    selectLine(*w, 0);
    // Would close a reason or quantity window that opened by mistake, and tell.
    onModal([](QWidget *) {});
    QTest::keyClick(w, Qt::Key_F8);
    QTest::keyClick(w, Qt::Key_F9);
    QTest::keyClick(w, Qt::Key_F10);
    // Double clicks on the menu and on the bill list must not add, return or open a window either.
    WindowTesting::doubleClick(w->Menu->ListView2->viewport(),
                               w->Menu->ListView2->visualItemRect(w->Menu->ListView2->currentItem()).center());
    WindowTesting::doubleClick(w->ListView1->viewport(),
                               w->ListView1->visualItemRect(w->ListView1->topLevelItem(0)).center());
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(m_modals.size(), 2);
    QCOMPARE(m_modals.last(), u"<none>"_s);
    QVERIFY(!w->PopupMenu1->isVisible());
    QVERIFY(!w->PopupMenu2->isVisible());
    QVERIFY(m_prompter.texts().isEmpty());
    QVERIFY(!QFile::exists(device));
    // The state from before printing stands: 4 宫保鸡丁, and 拍黄瓜 returned in full.
    QCOMPARE(stored(u"消费菜品"_s, Bill1), QStringList{u"000001 4 112"_s});
    // The two scratch rows stay until the window closes.
    QCOMPARE(scratch(Bill1).size(), 2);
    QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    QTRY_VERIFY(m_window.isNull());
    // Closing deletes the window along with its scratch rows.
    QVERIFY(scratch(Bill1).isEmpty());
}

void TestAddReturnWindow::printToATicketPrinter()
{
    // Two system printers; the context takes the backend, and rec is kept to read the jobs.
    auto *rec = new RecordingPrinter({u"热菜间"_s, u"凉菜间"_s});
    m_win->context().setPrinterBackend(std::unique_ptr<LinePrinterBackend>(rec));
    const QString workstation = Workstation::shownName(m_win->context().IniIo1());
    // Two ticket printers of this workstation, at list positions 0 and 1, are set up before the
    // routing.
    Tickets::replaceTicketPrinters(db(), workstation, {{u"热菜间"_s, 0}, {u"凉菜间"_s, 1}});
    QVERIFY(Tickets::setCategories(db(), u"热菜间"_s, {u"热菜"_s}));
    QVERIFY(Tickets::setCategories(db(), u"凉菜间"_s, {u"凉菜"_s}));
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    // 米饭's category has no printer: it prints nowhere.
    for (const QString &dish : {u"宫保鸡丁"_s, u"米饭"_s, u"宫保鸡丁"_s}) {
        selectDish(*w, dish);
        QTest::keyClick(w, Qt::Key_F8);
    }
    m_prompter.clear();
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    // One job only, because 凉菜间 has no 凉菜 change.
    QCOMPARE(rec->jobs().size(), 1);
    // With no XPOS setting, the printer layout is 42 wide.
    const QString rule(42, u'-');
    QCOMPARE(rec->jobs().front().printer, u"热菜间"_s);
    QCOMPARE(rec->jobs().front().state, RecordingPrinter::Job::Ended);
    // Each addition is its own line. 米饭's category is routed nowhere, so the total counts just the
    // two 宫保鸡丁.
    QCOMPARE(
        rec->jobs().front().lines(),
        (QStringList{u"单号:202612160001"_s, u"台号:A02 人数:4"_s, rule, u"菜名          数量         状态"_s, rule,
                     u"热菜:"_s, u"**********"_s, u"单号:202612160001  台号:A02"_s,
                     u"宫保鸡丁      1.0份        加菜"_s, u"单号:202612160001  台号:A02"_s,
                     u"宫保鸡丁      1.0份        加菜"_s, rule, rule, u"***总数:2.0***"_s, timeLine(m_clock.now())}));
    // The recording printer saw its calls in a valid order.
    QVERIFY(rec->protocolErrors().isEmpty());
    for (QPushButton *b : {w->BitBtn2, w->BitBtn1, w->BitBtn3})
        QVERIFY(!b->isEnabled());
    QTest::keyClick(w, Qt::Key_F10);
    // F10 after printing prints nothing more.
    QCOMPARE(rec->jobs().size(), 1);
}

void TestAddReturnWindow::printWithoutChanges()
{
    auto *rec = new RecordingPrinter({u"热菜间"_s});
    m_win->context().setPrinterBackend(std::unique_ptr<LinePrinterBackend>(rec));
    Tickets::replaceTicketPrinters(db(), Workstation::shownName(m_win->context().IniIo1()), {{u"热菜间"_s, 0}});
    QVERIFY(Tickets::setCategories(db(), u"热菜间"_s, {u"热菜"_s}));
    // Another bill's changes are not this window's.
    db().exec(
        u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, '宫保鸡丁', 1, '份', '加菜', '热菜')"_s,
        {Bill2});
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    QTest::keyClick(w, Qt::Key_F10);
    // Bill1 has no scratch rows, so the send is refused with NothingToPrintText as a warning.
    QCOMPARE(m_prompter.texts(), QStringList{u"请您加菜或退菜"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Ok);
    QVERIFY(rec->jobs().isEmpty());
    // Nothing was printed, so the window stays usable.
    for (QPushButton *b : {w->BitBtn2, w->BitBtn1, w->BitBtn3})
        QVERIFY(b->isEnabled());
}

void TestAddReturnWindow::closingDeletesOnlyThisBillsScratchRows()
{
    db().exec(
        u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, '宫保鸡丁', 1, '份', '加菜', '热菜')"_s,
        {Bill2});
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    // AddM points at this window too, even though it was opened without the board.
    QCOMPARE(AddM, w);
    selectDish(*w, u"米饭"_s);
    QTest::keyClick(w, Qt::Key_F8);
    QCOMPARE(scratch(Bill1), QStringList{u"米饭 1 碗 加菜 主食"_s});
    // Closing clears AddM at once, while the window itself is deleted later.
    w->close();
    QVERIFY(AddM == nullptr);
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(scratch(Bill1).isEmpty());
    // Bill2's scratch row survives.
    QCOMPARE(scratch(Bill2), QStringList{u"宫保鸡丁 1 份 加菜 热菜"_s});
    // The lines stay on the bill.
    QCOMPARE(stored(u"消费菜品"_s, Bill1), (QStringList{u"000001 3 84"_s, u"000002 1 12.3"_s, u"000003 1 2"_s}));
}

// ---- The board's F10 ---------------------------------------------------------------------------

void TestAddReturnWindow::cancelReservationRefused_data()
{
    QTest::addColumn<QString>("table");
    // Free and occupied tables have no reservation to cancel.
    QTest::newRow("空闲") << u"A01"_s;
    QTest::newRow("占用") << u"A02"_s;
}

void TestAddReturnWindow::cancelReservationRefused()
{
    QFETCH(QString, table);
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, table);
    const QString before = state(table);
    QTest::keyClick(m.get(), Qt::Key_F10);
    QCOMPARE(m_prompter.texts(), QStringList{table + u"没有被预定，不能执行此项操作！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // The refusal leaves the table's state as it was.
    QCOMPARE(state(table), before);
}

void TestAddReturnWindow::cancelReservation()
{
    // Two reservations of B01 on different days, and one of another table.
    const QString insert
        = u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
          u"values (?, '0001', ?, ?, '18:00:00', ?, ?)"_s;
    // Two reservations of B01, due on different days, and one of A01.
    db().exec(insert, {u"B01"_s, QDate(2026, 12, 10), QDate(2026, 12, 16), false, false});
    db().exec(insert, {u"B01"_s, QDate(2026, 12, 12), QDate(2026, 12, 20), false, false});
    db().exec(insert, {u"A01"_s, QDate(2026, 12, 12), QDate(2026, 12, 20), false, false});
    // Each row becomes two digits: 是否过期, then 是否撤消.
    auto marks = [this](const QString &table) {
        QStringList out;
        for (const QSqlRecord &r : db().rows(u"select 是否过期, 是否撤消 from 预定台位 where 台位编号 = ?"_s, {table}))
            out << QString::number(r.value(0).toBool()) + QString::number(r.value(1).toBool());
        return out;
    };
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, u"B01"_s);
    const QString question = u"您确信要撤消对B01的预定吗？"_s;

    // Answering No to the question changes nothing.
    m_prompter.answer(Prompter::No);
    QTest::keyClick(m.get(), Qt::Key_F10);
    QCOMPARE(m_prompter.texts(), QStringList{question});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(state(u"B01"_s), u"预定"_s);
    QCOMPARE(marks(u"B01"_s), (QStringList{u"00"_s, u"00"_s}));
    QCOMPARE(m->ListView1->findItems(u"B01"_s, Qt::MatchExactly).front()->data(Qt::UserRole).toString(), u"预定"_s);

    m_prompter.clear();
    // Answering Yes gives every B01 reservation both marks and turns the table 空闲 in the database
    // and on the board; A01's reservation stays as it was.
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(m.get(), Qt::Key_F10);
    QCOMPARE(m_prompter.texts(), (QStringList{question, u"B01的预定信息已经被撤消！"_s}));
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QCOMPARE(state(u"B01"_s), u"空闲"_s);
    QCOMPARE(marks(u"B01"_s), (QStringList{u"11"_s, u"11"_s}));
    QCOMPARE(marks(u"A01"_s), QStringList{u"00"_s});
    QListWidgetItem *item = m->ListView1->findItems(u"B01"_s, Qt::MatchExactly).front();
    QCOMPARE(item->data(Qt::UserRole).toString(), u"空闲"_s);

    // Now free, a second F10 is refused.
    m_prompter.clear();
    // B01, now free, is refused like any table without a reservation.
    QTest::keyClick(m.get(), Qt::Key_F10);
    QCOMPARE(m_prompter.texts(), QStringList{u"B01没有被预定，不能执行此项操作！"_s});
}

// ---- Pictures for a look at the layout ---------------------------------------------------------

void TestAddReturnWindow::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(dir);
    QDir().mkpath(dir);
    logIn(u"老李"_s);
    TAddM *w = openWindow();
    // A line is selected so the picture shows a selection.
    selectLine(*w, 0);
    QVERIFY(w->grab().save(QDir(dir).filePath(u"addm.png"_s)));
    // The reason window is created with the add/return window as its parent.
    Ttsdlg d(db(), m_prompter, w);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.grab().save(QDir(dir).filePath(u"tsdlg.png"_s)));
}

LUNET_DB_TEST_MAIN(TestAddReturnWindow)
#include "tst_addreturnwindow.moc"
