/*
 * Drives the restaurant front-desk program end to end through its real windows, on a fixture
 * database filled with demo data, as a Qt Test class. For each test, init fills a fresh database,
 * writes the settings, points the two serial ports at files in a temporary directory, and opens
 * the login window with a scripted prompter and a fake clock that stays put until a test moves it.
 * A test logs in, gets a main window, and drives each modal window through an onModal handler. The
 * handler is registered before the key press or menu action that opens that window, and the object
 * names of the windows met collect in m_modals so their order can be checked. Results are read
 * back from the prompter's texts, the port files, a recording printer and direct SQL on the
 * tables. cleanup stops pending timers, closes any modal window left open, drops the windows and
 * the fixture, and removes the port files.
 */
#include "AddM.h"
#include "Allotadlg.h"
#include "Allotdlg.h"
#include "Appeareddlg.h"
#include "Awakedlg.h"
#include "Bast.h"
#include "Bingtaidlg.h"
#include "BoardTestSupport.h"
#include "CashDrawer.h"
#include "Changedlg.h"
#include "Checkdlg.h"
#include "Checkworkdlg.h"
#include "Clock.h"
#include "ClockIn.h"
#include "DateEntry.h"
#include "DemoData.h"
#include "DishPicking.h"
#include "Drawingdlg.h"
#include "FakeClock.h"
#include "Frontselltotaldlg.h"
#include "Gbk.h"
#include "Hangdlg.h"
#include "IniIo.h"
#include "Inicheckworkdlg.h"
#include "Instockadlg.h"
#include "Instockdlg.h"
#include "Leavedlg.h"
#include "LoginFixture.h"
#include "MListDlg.h"
#include "Maindlg.h"
#include "Money.h"
#include "Outstockadlg.h"
#include "Outstockdlg.h"
#include "Overduedlg.h"
#include "Payfordlg.h"
#include "Prearrangedlg.h"
#include "Reckoningdlg.h"
#include "Reckoninglistdlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "RecordingPrinter.h"
#include "ReminderSettings.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "Shiftdlg.h"
#include "Shiftlistdlg.h"
#include "Shifts.h"
#include "Startup.h"
#include "StockListView.h"
#include "Stockeditdlg.h"
#include "Stocknumdlg.h"
#include "Supplyerdlg.h"
#include "Supplyerlistadlg.h"
#include "Tickets.h"
#include "Tuidanpasdlg.h"
#include "Warningstoredlg.h"
#include "WindowTesting.h"
#include "Worklistdlg.h"
#include "Worklistfinddlg.h"
#include "Workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// A cashier's day on the demo restaurant through the real main window: order on a free table with
// the ticket on the raw port, add and return with a supervisor on the system printers, cancel; then
// check out one bill in cash with a discount and a rounding-off and another from a member's stored
// value, with the receipts and the drawer on the receipt port; put a bill on a member's credit and
// settle it later, reserve two tables, let the clock's reminder cancel the one that fell due, seat
// the guests of the other, move their bill to another table and merge a second table into it; and
// a shift from the login's start cash through the handover to the manager's settlement; an employee
// clocking in and out on velmar's window while the manager keeps the attendance in hotel.
class TestDemoFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test: fills a new fixture with the demo data, writes the settings the flows
    // rely on, and opens the login window, so no test sees another's rows, clock or port output.
    void init();
    // Tears down in an order that keeps a failed test from leaking into the next: timers first,
    // then any open modal window, then the login and the fixture.
    void cleanup();
    // On table A01: ordering with a raw-port ticket, then adding and returning with a supervisor
    // and a kitchen ticket on a recording printer, then cancelling the bill.
    void cashierRunsTheDay();
    // A cash checkout with a discount and a rounding-off on A01, and a stored-value checkout for
    // member 00002 on A02, with receipts, the drawer pulse and the stock they consume.
    void cashierChecksOut();
    // A bill put on member 00003's credit and settled later, two reservations with one cancelled
    // by the clock's reminder, seating of the other, a table move and a merge.
    void creditReservationsAndMoves();
    // One shift from the start cash typed at login, through the cashier's handover, to the
    // supervisor's settlement that ends the program.
    void shiftFromOpeningToSettlement();
    // The supervisor's purchases, average cost, transfer, issue, stock corrections and low-stock
    // alarm, then the chicken a cashier's bill consumes.
    void managerRunsTheWarehouse();
    // A clock-in window on its own connection beside the supervisor's attendance windows: punches,
    // a leave, counts, PDF reports and a tightened late limit.
    void employeeClocksInBesideTheManager();

private:
    // Logs `name` in through the login window with the real path to the main window, and runs
    // `drive` on the main window once it is up with no modal window open. A main window `drive`
    // left open is closed, so that a failed check cannot keep the login waiting. Returns what the
    // path to the main window returned: false when the program ends.
    bool logInToMain(const QString &name, const QString &password, const std::function<void(TMaindlg &)> &drive);
    // Opens `table` with F3, orders each (short code, quantity) with `guests` guests and closes the
    // ordering window; no kitchen ticket is printed.
    void orderOn(TMaindlg &m, const QString &table, const QList<std::pair<QString, QString>> &dishes, int guests);
    // The same in an ordering window already open.
    void orderIn(TMListDlg *order, const QList<std::pair<QString, QString>> &dishes, int guests);
    // Text sent to the receipt port since the last call.
    QString receiptPort();
    // Quantity on hand that the stock table holds for `goods`, used to check what a paid bill took
    // out of stock.
    double stock(const QString &goods);
    // Logs `name` in through the login window and checks that the logged-in operator row is theirs
    // and that no message was shown.
    void logIn(const QString &name, const QString &password);
    // Builds the main window from the login's context, with the logged-in operator's row as its
    // rights, instead of the login's own path to it.
    std::unique_ptr<TMaindlg> makeMain();
    // Makes `table` the board's current table, so keys that act on the selected table (F3 to F11)
    // reach it.
    void select(TMaindlg &m, const QString &table);
    // Acts on the next modal window once it is open, and closes it if `f` left it open, so that a
    // failed check cannot leave a modal loop running.
    void onModal(std::function<void(QWidget *)> f);
    // Returns a handler for the supervisor's authorisation window. It checks that the window was
    // opened in `mode`, picks the demo supervisor, types the password and confirms. The handler
    // captures `mode` by value, so it outlives this call.
    std::function<void(QWidget *)> authorise(const QString &mode);
    // "name quantity amount" per row of a line table, sorted.
    QStringList stored(const QString &table);
    // Rows of the bill in its header, line and return tables.
    int billRows();
    // Status stored in the table row, trimmed of the column's padding.
    QString tableState(const QString &table);
    // Status that the board's item for `table` carries in its UserRole data. It is empty when no
    // item or more than one item matches, so a missing or doubled table fails the comparison.
    QString boardState(TMaindlg &m, const QString &table);

    // Number the first bill of the demo day receives, as the ordering window shows when A01 is
    // opened.
    static inline const QString Bill = u"202612160001"_s;
    static inline const QString Table = u"A01"_s;
    static inline const QString Cashier = QString::fromUtf8(DemoData::CashierName);
    // The operator that authorise() selects, so returns and cancellations record this name as
    // their authoriser.
    static inline const QString Supervisor = QString::fromUtf8(DemoData::OperatorName);

    // Database, settings home and windows of one test; created in init and dropped in cleanup.
    std::unique_ptr<WindowFixture> m_win;
    // Receives the program's questions and messages. answer() sets the reply to the coming
    // question, and messages() and texts() hold what was shown since the last clear().
    ScriptedPrompter m_prompter;
    // Time the program reads. It moves only when a test sets it, so stored times and tickets are
    // exact, and reminders fall due only at the test's step.
    FakeClock m_clock;
    std::unique_ptr<TLogin> m_login;
    // Filled by onModal's handlers. Tests clear it before a step so it lists only that step's
    // windows.
    QStringList m_modals; // object names of the modal windows met, in order
    // Parent of the timers started by the modal handlers and by logInToMain. Resetting it deletes
    // any timer still pending, so a handler armed in a failed test cannot fire in the next one.
    std::unique_ptr<QObject> m_timers;
    // Directory in which the two serial ports are written, as com1.bin and com2.bin.
    QTemporaryDir m_devices;
    Database &db() { return m_win->db(); }
};

void TestDemoFlow::init()
{
    // A new fixture per test, so the demo data is filled into an empty database each time.
    m_win = std::make_unique<WindowFixture>();
    {
        // Kept in a block so it lives only while the demo data is filled. The database object it
        // is given follows the fixture's engine: pAccess for SQLite, pMSSQL otherwise.
        TBast bast(db(), m_prompter, Clock::system());
        bast.setDBObject(m_win->fx().engine() == Engine::SQLite ? pAccess : pMSSQL);
        // The demo data for the demo day, the same day the fake clock is set to below.
        DemoData::fill(db(), bast, QDate(2026, 12, 16));
    }
    // The demo home's settings, on this fixture's database.
    m_win->home().writeSettings(m_win->fx().settingsText());
    TIniIo ini(m_win->home().settingsPath());
    const QString t = u"TAVRO"_s;
    ini.WriteString(t, u"PORT"_s, u"SINGLE"_s);
    // The machine identity stored with each bill: cashierRunsTheDay checks it in the bill header,
    // and shift and settlement rows carry it as well.
    ini.WriteString(t, u"COMPUTERNAME"_s, u"stand-alone"_s);
    ini.WriteString(t, u"VIRTUAL"_s, u"0.00"_s);
    ini.WriteString(t, u"POINT_COUNT"_s, u"0"_s);
    ini.WriteBool(t, u"OPENSHIFT"_s, false);
    ini.WriteBool(t, u"SHIFT"_s, true);
    ini.WriteBool(u"SKIN"_s, u"FLAG"_s, false);
    ini.WriteString(u"INFO"_s, u"NAME"_s, u"悦来酒家"_s);
    // Both printer widths are set to 58. The tickets and receipts checked below use a 32-dash rule
    // for this width.
    ini.WriteString(u"POS"_s, u"JPOS"_s, u"58"_s);
    ini.WriteString(u"POS"_s, u"XPOS"_s, u"58"_s);
    // The receipt printer and the kitchen ticket go to COM1 and COM2. The tests read receipts back
    // from com1.bin and tickets from com2.bin.
    ini.WriteString(u"POS"_s, u"PORT"_s, u"COM1"_s);
    ini.WriteString(u"POS"_s, u"PORT1"_s, u"COM2"_s);
    // With XPRINTKIND on, the ordering ticket goes to the raw port. cashierRunsTheDay switches it
    // off so that the add and return ticket reaches the printer backend instead.
    ini.WriteBool(t, u"XPRINTKIND"_s, true);
    ini.WriteBool(t, u"MPRINTKIND"_s, true);
    ini.WriteInteger(t, u"BLOTOUT"_s, 1);
    ini.WriteBool(t, u"AUTODEC"_s, false);
    // With the cash drawer on, a completed checkout writes the drawer's pulse to the receipt port
    // before any receipt, as cashierChecksOut measures.
    ini.WriteBool(u"POS"_s, u"CASHBOX"_s, true);
    ini.WriteInteger(u"GRADE"_s, u"BRIM"_s, 10);
    ini.WriteInteger(u"GRADE"_s, u"STANDARD"_s, 1);
    // Redirects both serial ports to files in the temporary directory, so the bytes the program
    // sends can be read back and decoded.
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(m_devices.filePath(u"com2.bin"_s)));
    qputenv("HOTEL_DEVICE_COM1", QFile::encodeName(m_devices.filePath(u"com1.bin"_s)));

    m_prompter.clear();
    m_modals.clear();
    m_timers = std::make_unique<QObject>();
    // The fixed time of the demo day. Bill headers, tickets and shift rows all show 11:45:00 until
    // a test moves the clock.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(11, 45, 0)));
    m_login = openLogin(*m_win, m_prompter, m_clock);
    QVERIFY(m_login);
    // A no-op, so logging in through logIn() stops at the login window and makeMain builds the
    // main window itself. logInToMain swaps in the real path only for its own call.
    m_login->openMainWindow = [](TLogin &) {};
}

void TestDemoFlow::cleanup()
{
    // Timers go first, so no pending modal handler runs while the windows are being torn down.
    m_timers.reset();
    // Closing a modal window left by a failed check ends its modal loop before the windows under
    // it are deleted.
    if (QWidget *w = QApplication::activeModalWidget())
        w->close();
    // The login is dropped before the fixture it was opened on.
    m_login.reset();
    m_win.reset();
    qunsetenv("HOTEL_DEVICE_COM2");
    qunsetenv("HOTEL_DEVICE_COM1");
    // Removed so the next test's ports start empty; receiptPort() relies on the file holding only
    // new output.
    QFile::remove(m_devices.filePath(u"com1.bin"_s));
    QFile::remove(m_devices.filePath(u"com2.bin"_s));
}

void TestDemoFlow::logIn(const QString &name, const QString &password)
{
    logInThroughWindow(*m_login, name, password);
    // The operator row the login keeps; the name column comes back padded, hence trimmed.
    QCOMPARE(m_login->ADOQuery2().value(u"姓名"_s).toString().trimmed(), name);
    // On failure, the shown texts are joined into the check's message, so the unexpected prompt
    // can be read in the test log.
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
}

std::unique_ptr<TMaindlg> TestDemoFlow::makeMain()
{
    // As after a real login: the rights are the logged-in operator's row.
    return BoardTestSupport::showMain(m_login->context(), m_prompter, m_login->ADOQuery2());
}

void TestDemoFlow::select(TMaindlg &m, const QString &table)
{
    BoardTestSupport::selectTable(m, table);
}

void TestDemoFlow::onModal(std::function<void(QWidget *)> f)
{
    // Hands the handler and the window log to WindowTesting. The handler's timer is parented to
    // m_timers, so cleanup can cancel it.
    WindowTesting::onNextModal(m_timers.get(), m_modals, std::move(f));
}

std::function<void(QWidget *)> TestDemoFlow::authorise(const QString &mode)
{
    return [mode](QWidget *w) {
        // Mode "addm" comes from the add-and-return window, and "maindlg" from cancelling on the
        // board.
        auto *a = qobject_cast<Ttuidanpasdlg *>(w);
        QVERIFY(a);
        QCOMPARE(a->Mode, mode);
        a->ComboBox1->setCurrentText(QString::fromUtf8(DemoData::OperatorName));
        a->Edit1->setText(QString::fromUtf8(DemoData::OperatorPassword));
        QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
    };
}

QStringList TestDemoFlow::stored(const QString &table)
{
    QStringList out;
    // `table` is one of the two line tables named in this file.
    for (const QSqlRecord &r : db().rows(u"select d.菜品全名, l.数量, l.价格 from "_s + table
                                             + u" l join 菜品 d on d.菜品编号 = l.菜品编号 where l.消费单号 = ?"_s,
                                         {Bill}))
        out << r.value(0).toString().trimmed() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                + Money::fromVariant(r.value(2)).format(u"0.00"_s);
    // Sorted so the comparison does not depend on the order the database returns the lines in.
    out.sort();
    return out;
}

int TestDemoFlow::billRows()
{
    // Header, both line tables and the return log are counted together. Zero after a cancellation
    // shows that every trace of the bill is gone, not just its header.
    int n = db().scalar(u"select count(*) from 消费单 where 单号 = ?"_s, {Bill}).toInt();
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        n += db().scalar(u"select count(*) from "_s + table + u" where 消费单号 = ?"_s, {Bill}).toInt();
    return n + db().scalar(u"select count(*) from 退菜记录 where 所属单号 = ?"_s, {Bill}).toInt();
}

QString TestDemoFlow::tableState(const QString &table)
{
    return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
}

QString TestDemoFlow::boardState(TMaindlg &m, const QString &table)
{
    // The board lists tables by name; Qt::MatchExactly keeps a name such as A01 from matching a
    // longer one.
    const auto items = m.ListView1->findItems(table, Qt::MatchExactly);
    return items.size() == 1 ? items.front()->data(Qt::UserRole).toString() : QString();
}

// The date and time on a kitchen ticket: the clock stands at 2026-12-16 11:45:00 all day.
static QString stamp(const QDateTime &at)
{
    // The ticket text below is fixed, so the clock must not have moved before a ticket is
    // compared.
    Q_ASSERT(at == QDateTime(QDate(2026, 12, 16), QTime(11, 45, 0)));
    // Three spaces separate date and time, as the ticket prints them.
    return u"2026-12-16   11:45:00"_s;
}

void TestDemoFlow::cashierRunsTheDay()
{
    logIn(Cashier, QString::fromUtf8(DemoData::CashierPassword));
    auto m = makeMain();
    // The table starts free both in the database and on the board, so the changes checked below
    // come from this flow.
    QCOMPARE(tableState(Table), u"空闲"_s);
    QCOMPARE(boardState(*m, Table), u"空闲"_s);

    // ---- Ordering on a free table, the ticket on the raw port.
    select(*m, Table);
    // F3 opens the ordering window as a child of the main window. QPointer because the window may
    // be deleted once closed, which the later QTRY relies on.
    QTest::keyClick(m.get(), Qt::Key_F3);
    QPointer<TMListDlg> order = m->findChild<TMListDlg *>();
    QVERIFY(order);
    QVERIFY(order->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(order.data()));
    // Key presses go to the active window, so the ordering window is activated before F7 and F10.
    order->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(order.data()));
    QCOMPARE(order->Edit3->text(), Bill);
    QCOMPARE(order->Edit4->text(), Table);
    // The board marks the table occupied as soon as the ordering window opens, before anything is
    // ordered.
    QCOMPARE(boardState(*m, Table), u"占用"_s);
    QVERIFY(m_prompter.messages().isEmpty());

    // The short-code finder: one hit asks for the quantity.
    DishMenuPanel *menu = order->Menu;
    // Registered before the key that opens the quantity window. It checks the default quantity of
    // 1 and accepts it with Return.
    onModal([](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>(u"Edit1"_s);
        QVERIFY(edit);
        QCOMPARE(edit->text(), u"1"_s);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // F7 comes before typing into the menu's short-code field Edit6. Return on a code with a
    // single hit opens the quantity window, hence countdlg in m_modals.
    QTest::keyClick(order.data(), Qt::Key_F7);
    QTest::keyClicks(menu->Edit6, u"gbjd"_s);
    QTest::keyClick(menu->Edit6, Qt::Key_Return);
    QCOMPARE(m_modals, QStringList{u"countdlg"_s});
    // Two more by double click on the whole menu.
    QTest::mouseClick(menu->RadioButton2, Qt::LeftButton);
    QCOMPARE(menu->ListView2->topLevelItemCount(), 31);
    for (const QString &dish : {u"拍黄瓜"_s, u"米饭"_s}) {
        const auto found = menu->ListView2->findItems(dish, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        menu->ListView2->scrollToItem(found.front());
        WindowTesting::doubleClick(menu->ListView2->viewport(),
                                   menu->ListView2->visualItemRect(found.front()).center());
    }
    QStringList lines;
    for (int i = 0; i < order->ListView1->topLevelItemCount(); ++i)
        lines << order->ListView1->topLevelItem(i)->text(0) + u' ' + order->ListView1->topLevelItem(i)->text(1);
    QCOMPARE(lines, (QStringList{u"宫保鸡丁 1.00"_s, u"拍黄瓜 1.00"_s, u"米饭 1.00"_s}));
    // The running total: 38 + 12 + 2 = 52.0.
    QCOMPARE(order->Edit8->text(), u"52.0"_s);
    QVERIFY(m_prompter.messages().isEmpty());

    order->Edit10->clear();
    QTest::keyClicks(order->Edit10, u"2"_s);
    // The waiter is chosen by text. The index is checked first, so a missing name fails here
    // rather than selecting nothing.
    const int waiter = order->ComboBox2->findText(u"王芳"_s);
    QVERIFY(waiter >= 0);
    order->ComboBox2->setCurrentIndex(waiter);
    // Yes to the print question writes the ticket to COM2 and sets both Ordered and Printed.
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(order->Edit10, Qt::Key_F10);
    QCOMPARE(m_prompter.texts(), QStringList{u"是否要打印下单小票！"_s});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QVERIFY(order->Ordered);
    QVERIFY(order->Printed);
    {
        QFile port(m_devices.filePath(u"com2.bin"_s));
        QVERIFY(port.open(QIODevice::ReadOnly));
        // The port holds GBK bytes; decode() yields nothing when they do not decode, which fails
        // the check after it.
        const std::optional<QString> ticket = Gbk::decode(port.readAll());
        QVERIFY(ticket);
        // The port gets every category, in the menu's order, on the 58 mm width.
        const QString rule(32, u'-');
        const QString billLine = u"单号:"_s + Bill + u"  台号:A01"_s;
        const QStringList expected{u"单号:"_s + Bill,
                                   u"台号:A01 人数:2"_s,
                                   rule,
                                   u"菜名                  数量"_s,
                                   rule,
                                   u"凉菜:"_s,
                                   u"**********"_s,
                                   billLine,
                                   u"拍黄瓜                1.0盘"_s,
                                   rule,
                                   u"热菜:"_s,
                                   u"**********"_s,
                                   billLine,
                                   u"宫保鸡丁              1.0盘"_s,
                                   rule,
                                   u"主食:"_s,
                                   u"**********"_s,
                                   billLine,
                                   u"米饭                  1.0碗"_s,
                                   rule,
                                   rule,
                                   u"***总数:3.0***"_s,
                                   u"下单时间:"_s + stamp(m_clock.now())};
        QCOMPARE(*ticket, expected.join(u"\r\n"_s) + u"\r\n"_s);
    }
    // The header stores the guests typed, the table and its area, the waiter chosen, the business
    // date, the order time as text and the machine identity from COMPUTERNAME.
    const auto header = db().rows(
        u"select 人数, 台位编号, 台位区域, 开单服务员, 营业日期, 点菜时间, 开单机器 from 消费单 where 单号 = ?"_s,
        {Bill});
    QCOMPARE(header.size(), std::size_t(1));
    QCOMPARE(header.front().value(0).toInt(), 2);
    QCOMPARE(header.front().value(1).toString().trimmed(), Table);
    QCOMPARE(header.front().value(2).toString().trimmed(), u"大厅"_s);
    QCOMPARE(header.front().value(3).toString().trimmed(), u"王芳"_s);
    QCOMPARE(header.front().value(4).toDate(), QDate(2026, 12, 16));
    QCOMPARE(header.front().value(5).toString().trimmed(), u"11:45:00"_s);
    // The stored identity, not the name the board shows for it.
    QCOMPARE(header.front().value(6).toString().trimmed(), u"stand-alone"_s);
    // Both line tables get the same three lines at ordering.
    const QStringList ordered{u"拍黄瓜 1 12.00"_s, u"宫保鸡丁 1 38.00"_s, u"米饭 1 2.00"_s};
    QStringList orderedSorted = ordered;
    orderedSorted.sort();
    QCOMPARE(stored(u"消费菜品"_s), orderedSorted);
    QCOMPARE(stored(u"消费菜品明细"_s), orderedSorted);

    m_prompter.clear();
    // BitBtn4 closes the ordering window. QTRY because the close may complete later, and the
    // QPointer turns null if the window is deleted.
    QTest::mouseClick(order->BitBtn4, Qt::LeftButton);
    QTRY_VERIFY(!order || !order->isVisible());
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(tableState(Table), u"占用"_s);
    QCOMPARE(boardState(*m, Table), u"占用"_s);

    // ---- Adding and returning, tickets on the system printers.
    TIniIo &ini = m_login->IniIo1();
    // With XPRINTKIND off, the add window's ticket goes to the printer backend installed below
    // rather than to a port, as the single recorded job shows.
    ini.WriteBool(u"TAVRO"_s, u"XPRINTKIND"_s, false);
    const QString kitchen = u"热菜间"_s;
    // This workstation's ticket printers are replaced by the kitchen printer alone. Only 热菜 is
    // assigned to it, so 鱼香肉丝 and the returned 宫保鸡丁 print, while 可口可乐 prints nowhere.
    Tickets::replaceTicketPrinters(db(), Workstation::shownName(ini), {{kitchen, 0}});
    QVERIFY(Tickets::setCategories(db(), kitchen, {u"热菜"_s}));
    // The raw pointer is kept for reading jobs; ownership passes to the login, so the recorder
    // lives until cleanup drops the login.
    auto *rec = new RecordingPrinter({u"收银台"_s, kitchen});
    m_login->setPrinterBackend(std::unique_ptr<LinePrinterBackend>(rec));

    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    select(*m, Table);
    // Cleared so the comparison after F4 lists only this section's windows.
    m_modals.clear();
    QString reason;
    // Everything in the add window happens inside its handler, because the window is modal and F4
    // does not return until it closes.
    onModal([&](QWidget *w) {
        auto *a = qobject_cast<TAddM *>(w);
        QVERIFY(a);
        QCOMPARE(a->Label8->text(), Bill);
        QCOMPARE(a->Label10->text(), Table);
        QCOMPARE(a->Label21->text(), u"王芳"_s);
        QCOMPARE(a->ListView1->topLevelItemCount(), 3);

        // 鱼香肉丝 prints in the kitchen; 可口可乐's category has no printer.
        for (const QString &dish : {u"鱼香肉丝"_s, u"可口可乐"_s}) {
            const auto found = a->Menu->ListView2->findItems(dish, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            a->Menu->ListView2->setCurrentItem(found.front());
            // F8 adds the menu's current dish, with one success message per dish.
            QTest::keyClick(a, Qt::Key_F8);
        }
        QCOMPARE(m_prompter.texts(), (QStringList{u"“鱼香肉丝”成功添加！"_s, u"“可口可乐”成功添加！"_s}));

        const auto chicken = a->ListView1->findItems(u"宫保鸡丁"_s, Qt::MatchExactly);
        QCOMPARE(chicken.size(), 1);
        a->ListView1->setCurrentItem(chicken.front());
        // The cashier lacks the right: this press only authorises.
        m_prompter.clear();
        // The cashier lacks the return right, so the first F9 only opens the authorisation window.
        // The bill now shows 5 lines: the 3 ordered plus the 2 added.
        onModal(authorise(u"addm"_s));
        QTest::keyClick(a, Qt::Key_F9);
        QCOMPARE(m_modals, (QStringList{u"AddM"_s, u"tuidanpasdlg"_s}));
        QCOMPARE(m_prompter.texts(), QStringList{u"密码已经确认，可以执行一次退菜操作！"_s});
        QCOMPARE(a->ReturnAuthoriser, Supervisor);
        QCOMPARE(a->ListView1->topLevelItemCount(), 5);

        m_prompter.clear();
        // The second F9, now authorised, opens the reason window with 4 reasons. The first reason
        // is taken and kept to compare with the return log.
        onModal([&](QWidget *d) {
            auto *r = qobject_cast<Ttsdlg *>(d);
            QVERIFY(r);
            QCOMPARE(r->DBGridEh1->rowCount(), 4);
            reason = r->DBGridEh1->item(0, 0)->text();
            r->DBGridEh1->setCurrentCell(0, 0);
            QTest::mouseClick(r->BitBtn1, Qt::LeftButton);
        });
        QTest::keyClick(a, Qt::Key_F9);
        QCOMPARE(m_modals.last(), u"tsdlg"_s);
        QCOMPARE(m_prompter.texts(), QStringList{u"“宫保鸡丁”成功退掉！"_s});
        // The authorisation covers a single return and is cleared once it is used.
        QVERIFY(a->ReturnAuthoriser.isEmpty());
        QVERIFY(a->ListView1->findItems(u"宫保鸡丁"_s, Qt::MatchExactly).isEmpty());

        m_prompter.clear();
        // F10 commits the changes and prints one kitchen job. Its total 2.0 counts the added 鱼香肉丝
        // and the returned 宫保鸡丁, each marked by the status column.
        QTest::keyClick(a, Qt::Key_F10);
        QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
        QCOMPARE(rec->jobs().size(), 1);
        const RecordingPrinter::Job &job = rec->jobs().front();
        QCOMPARE(job.printer, kitchen);
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
        const QString rule(32, u'-');
        QCOMPARE(job.lines(),
                 (QStringList{u"单号:"_s + Bill, u"台号:A01 人数:2"_s, rule, u"菜名          数量         状态"_s, rule,
                              u"热菜:"_s, u"**********"_s, u"单号:"_s + Bill + u"  台号:A01"_s,
                              u"鱼香肉丝      1.0盘        加菜"_s, u"单号:"_s + Bill + u"  台号:A01"_s,
                              u"宫保鸡丁      1.0盘        退菜"_s, rule, rule, u"***总数:2.0***"_s,
                              u"下单时间:"_s + stamp(m_clock.now())}));
        QVERIFY(rec->protocolErrors().isEmpty());
        QTest::mouseClick(a->BitBtn4, Qt::LeftButton);
    });
    // F4 opens the add window; its handler runs the whole section.
    QTest::keyClick(m.get(), Qt::Key_F4);
    QCOMPARE(m_modals, (QStringList{u"AddM"_s, u"tuidanpasdlg"_s, u"tsdlg"_s}));
    // The global window pointer is null once the add window has gone.
    QTRY_VERIFY(AddM == nullptr);
    QVERIFY(!reason.isEmpty());
    // The return log holds one row: the dish, quantity 1, the chosen reason and the clock's time.
    const auto log
        = db().rows(u"select 菜品名称, 退菜数量, 退菜原因, 退菜时间 from 退菜记录 where 所属单号 = ?"_s, {Bill});
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log.front().value(0).toString().trimmed(), u"宫保鸡丁"_s);
    QCOMPARE(log.front().value(1).toDouble(), 1.0);
    QCOMPARE(log.front().value(2).toString().trimmed(), reason);
    QCOMPARE(log.front().value(3).toDateTime(), m_clock.now());
    // 宫保鸡丁 is gone from both line tables; 鱼香肉丝 and 可口可乐 are added at their prices.
    QStringList changed{u"拍黄瓜 1 12.00"_s, u"米饭 1 2.00"_s, u"鱼香肉丝 1 32.00"_s, u"可口可乐 1 5.00"_s};
    changed.sort();
    QCOMPARE(stored(u"消费菜品"_s), changed);
    QCOMPARE(stored(u"消费菜品明细"_s), changed);
    // The temporary table of pending adds and returns is empty once F10 has committed them.
    QCOMPARE(db().scalar(u"select count(*) from 加菜退菜零时表 where 单号 = ?"_s, {Bill}).toInt(), 0);
    // The board's dish grid follows at once.
    QStringList shown;
    for (int r = 0; r < m->dxDBGrid1->rowCount(); ++r)
        shown << m->dxDBGrid1->item(r, 1)->text();
    shown.sort();
    QCOMPARE(shown, (QStringList{u"可口可乐"_s, u"拍黄瓜"_s, u"米饭"_s, u"鱼香肉丝"_s}));

    // ---- Cancelling the bill with a supervisor.
    m_prompter.clear();
    m_modals.clear();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    select(*m, Table);
    // The first F11 only authorises, because the cashier lacks the right. CancelAuthorized then
    // holds the supervisor's name.
    onModal(authorise(u"maindlg"_s));
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_modals, QStringList{u"tuidanpasdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList{u"密码已经确认，可以执行一次退单操作！"_s});
    QCOMPARE(m->CancelAuthorized, Supervisor);
    QVERIFY(billRows() > 0);

    m_prompter.clear();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    // The second F11 asks for confirmation (answered Yes) and cancels the bill without opening
    // another window.
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确实要退掉为“A01”台位所开的单吗？"_s, u"“A01”上“202612160001”号单成功退掉！"_s}));
    QCOMPARE(m_modals, QStringList{u"tuidanpasdlg"_s});
    // Header, lines and the return log are all deleted, not just marked.
    QCOMPARE(billRows(), 0);
    QCOMPARE(tableState(Table), u"空闲"_s);
    QVERIFY(db().scalar(u"select 单号 from 台位信息 where 名称 = ?"_s, {Table}).toString().trimmed().isEmpty());
    QCOMPARE(boardState(*m, Table), u"空闲"_s);
    // With no bill on the table, the board's dish grid is hidden.
    QVERIFY(!m->dxDBGrid1->isVisibleTo(m.get()));
    // Like the return authorisation, the cancel authorisation is used up by one cancellation.
    QVERIFY(m->CancelAuthorized.isEmpty());
}

void TestDemoFlow::orderOn(TMaindlg &m, const QString &table, const QList<std::pair<QString, QString>> &dishes,
                           int guests)
{
    // The main window is activated first, because a previous window may still hold the focus that
    // F3 needs.
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    select(m, table);
    QTest::keyClick(&m, Qt::Key_F3);
    // The ordering window is found as the main window's child; orderIn fails its first check when
    // none was found.
    orderIn(m.findChild<TMListDlg *>(), dishes, guests);
}

void TestDemoFlow::orderIn(TMListDlg *window, const QList<std::pair<QString, QString>> &dishes, int guests)
{
    QPointer<TMListDlg> order = window;
    QVERIFY(order);
    QVERIFY(QTest::qWaitForWindowExposed(order.data()));
    order->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(order.data()));
    for (const auto &[code, quantity] : dishes) {
        // A handler is registered for each dish before the Return that opens its quantity window.
        // selectAll makes the typed quantity replace the default 1.
        onModal([quantity](QWidget *d) {
            auto *edit = d->findChild<QLineEdit *>(u"Edit1"_s);
            QVERIFY(edit);
            edit->selectAll();
            QTest::keyClicks(edit, quantity);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::keyClick(order.data(), Qt::Key_F7);
        // Cleared so the previous dish's code does not prefix the next one.
        order->Menu->Edit6->clear();
        QTest::keyClicks(order->Menu->Edit6, code);
        QTest::keyClick(order->Menu->Edit6, Qt::Key_Return);
    }
    order->Edit10->clear();
    QTest::keyClicks(order->Edit10, QString::number(guests));
    order->ComboBox2->setCurrentIndex(order->ComboBox2->findText(u"王芳"_s));
    // No to the print question, so these orders leave the ports untouched. The next Yes answers
    // the question asked on leaving without a ticket.
    m_prompter.answer(Prompter::No);
    QTest::keyClick(order->Edit10, Qt::Key_F10);
    QVERIFY(order->Ordered);
    // Leaving without a ticket is asked about.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(order->BitBtn4, Qt::LeftButton);
    QTRY_VERIFY(!order || !order->isVisible());
    // Clears the order's prompts, so the caller's checks see only their own.
    m_prompter.clear();
}

QString TestDemoFlow::receiptPort()
{
    QFile port(m_devices.filePath(u"com1.bin"_s));
    // Empty when nothing has been written to the port yet.
    if (!port.open(QIODevice::ReadOnly))
        return QString();
    // Lossy decoding, because the drawer's pulse bytes may share the file with text.
    const QString text = Gbk::decodeLossy(port.readAll());
    port.close();
    // The file is deleted after reading, so the next call returns only what was sent since.
    port.remove();
    return text;
}

double TestDemoFlow::stock(const QString &goods)
{
    return db().scalar(u"select 存货数量 from 库存表 where 货名 = ?"_s, {goods}).toDouble();
}

void TestDemoFlow::cashierChecksOut()
{
    logIn(Cashier, QString::fromUtf8(DemoData::CashierPassword));
    auto m = makeMain();

    // ---- A01: two 宫保鸡丁 and a 青岛啤酒, which is never discounted.
    orderOn(*m, Table, {{u"gbjd"_s, u"2"_s}, {u"qdpj"_s, u"1"_s}}, 2);
    QCOMPARE(stored(u"消费菜品"_s), (QStringList{u"宫保鸡丁 2 76.00"_s, u"青岛啤酒 1 10.00"_s}));
    // Drops anything already on the receipt port before the checkout.
    receiptPort();

    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    select(*m, Table);
    m_modals.clear();
    QString preBill, finalReceipt;
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tpayfordlg *>(d);
        QVERIFY(w);
        QCOMPARE(w->BillNoLabel->text(), Bill);
        // Edit2 shows the amount due.
        QCOMPARE(w->Edit2->text(), u"86.00"_s);
        // S prints the pre-bill to the receipt port, which is captured right after.
        QTest::keyClick(w, Qt::Key_S);
        preBill = receiptPort();
        // The discount takes 10% off the chicken only; 0.40 is rounded off; 100 paid.
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(w->Edit3->text(), u"78.40"_s);
        // F reaches the rounding-off field. Taking 0.40 off gives 78.00, and 100 paid leaves 22.00
        // change.
        QTest::keyClick(w, Qt::Key_F);
        QTest::keyClicks(w->Edit9, u"0.4"_s);
        QCOMPARE(w->Edit3->text(), u"78.00"_s);
        QTest::keyClicks(w->Edit4, u"100"_s);
        QCOMPARE(w->Edit6->text(), u"22.00"_s);
        m_prompter.clear();
        // M completes the checkout; the message offers a receipt.
        QTest::keyClick(w, Qt::Key_M);
        QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
        // The drawer's pulse comes from a worker thread.
        QTRY_VERIFY(QFileInfo(m_devices.filePath(u"com1.bin"_s)).size() > 0);
        QCOMPARE(QFileInfo(m_devices.filePath(u"com1.bin"_s)).size(), qint64(CashDrawer::pulseBytes().size()));
        // The pulse is read off and discarded, so finalReceipt holds only the receipt P prints.
        receiptPort();
        QTest::keyClick(w, Qt::Key_P);
        finalReceipt = receiptPort();
        QTest::keyClick(w, Qt::Key_Q);
    });
    QTest::keyClick(m.get(), Qt::Key_F5);
    QCOMPARE(m_modals, QStringList{u"payfordlg"_s});
    const QString rule(32, u'-');
    // The pre-bill shows the table between asterisks, the bill number and 86.00 both as consumed
    // and as total, before any discount.
    QVERIFY2(preBill.contains(u"*A01*\r\n消费清单：NO."_s + Bill + u"\r\n"_s), qPrintable(preBill));
    QVERIFY(preBill.contains(u"实际消费：          86.00元\r\n合    计：          86.00元\r\n"_s + rule));
    QVERIFY2(finalReceipt.contains(u"折    率：          9折\r\n抹    零：          0.40元\r\n"
                                   u"合    计：          78.00元\r\n实    收：          100元\r\n"
                                   u"找    零：          22.00元\r\n"_s
                                   + rule + u"\r\n就餐人数：2\r\n"_s),
             qPrintable(finalReceipt));
    QVERIFY(finalReceipt.contains(u"开单时间：2026-12-16 11:45:00"_s));

    // The header keeps each step: 86.00 due, discount 0.9, 78.40 after discount, 0.40 rounded off,
    // 78.00 paid, the cashier and the time as text.
    const auto paid = db().rows(
        u"select 应付金额, 折扣, 折后金额, 抹零金额, 实付金额, 收银员, 结帐时间 from 消费单 where 单号 = ?"_s, {Bill});
    QCOMPARE(paid.size(), std::size_t(1));
    QCOMPARE(Money::fromVariant(paid.front().value(0)).format(u"0.00"_s), u"86.00"_s);
    QCOMPARE(paid.front().value(1).toDouble(), 0.9);
    QCOMPARE(Money::fromVariant(paid.front().value(2)).format(u"0.00"_s), u"78.40"_s);
    QCOMPARE(Money::fromVariant(paid.front().value(3)).format(u"0.00"_s), u"0.40"_s);
    QCOMPARE(Money::fromVariant(paid.front().value(4)).format(u"0.00"_s), u"78.00"_s);
    QCOMPARE(paid.front().value(5).toString().trimmed(), Cashier);
    QCOMPARE(paid.front().value(6).toString().trimmed(), u"11:45:00"_s);
    QCOMPARE(tableState(Table), u"空闲"_s);
    QCOMPARE(boardState(*m, Table), u"空闲"_s);
    // Checkout moves the lines out of 消费菜品; the table row and the board both show it free.
    QCOMPARE(stored(u"消费菜品"_s), QStringList());
    // Two portions of the recipe (0.25 kg chicken, 0.05 kg peanuts) and the beer as stocked.
    QCOMPARE(stock(u"鸡胸肉"_s), 19.5);
    QCOMPARE(stock(u"花生米"_s), 9.9);
    QCOMPARE(stock(u"青岛啤酒"_s), 119.0);

    // ---- A02: 刘晓梅 pays 扬州炒饭 from her stored value at her grade's 9.5; her referrer gets a point.
    const QString table2 = u"A02"_s;
    orderOn(*m, table2, {{u"yzcf"_s, u"1"_s}}, 1);
    // The new bill's number is read from the table row, because the checks below need it.
    const QString bill2 = db().scalar(u"select 单号 from 台位信息 where 名称 = ?"_s, {table2}).toString().trimmed();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    select(*m, table2);
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tpayfordlg *>(d);
        QVERIFY(w);
        // N moves to the member field; Return looks up the member and announces the grade's
        // discount.
        QTest::keyClick(w, Qt::Key_N);
        QTest::keyClicks(w->Edit7, u"00002"_s);
        m_prompter.clear();
        QTest::keyClick(w->Edit7, Qt::Key_Return);
        QCOMPARE(m_prompter.texts(), QStringList{u"该顾客为“银卡会员”，享受9.5折待遇！"_s});
        // 18.00 × 0.95 = 17.10 after the grade's 9.5.
        QCOMPARE(w->Edit10->text(), u"17.10"_s);
        // RadioButton6 pays from the card's stored value.
        w->RadioButton6->setChecked(true);
        m_prompter.clear();
        QTest::keyClick(w, Qt::Key_M);
        QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
        receiptPort();
        QTest::keyClick(w, Qt::Key_P);
        finalReceipt = receiptPort();
        QTest::keyClick(w, Qt::Key_Q);
    });
    QTest::keyClick(m.get(), Qt::Key_F5);
    // The receipt shows the deduction and the card balance left after it.
    QVERIFY2(finalReceipt.contains(u"姓    名：          刘晓梅\r\n类    型：          银卡会员\r\n"
                                   u"卡内扣除：          17.10元\r\n卡内余额：          403.40元\r\n"_s),
             qPrintable(finalReceipt));
    QCOMPARE(tableState(table2), u"空闲"_s);
    QCOMPARE(boardState(*m, table2), u"空闲"_s);
    const auto member = [&](const QString &number) -> QString {
        const auto r = db().rows(u"select 储蓄金额, 积分, 可用积分 from 顾客信息 where 顾客编号 = ?"_s, {number});
        return Money::fromVariant(r.front().value(0)).format(u"0.00"_s) + u' ' + r.front().value(1).toString() + u' '
            + r.front().value(2).toString();
    };
    // No points for a stored-value payment; only the referrer 00001 gains.
    QCOMPARE(member(u"00002"_s), u"403.40 860 760"_s); // no points for a stored-value payment
    QCOMPARE(member(u"00001"_s), u"1580.00 2651 2351"_s); // the referrer's point
    // Nothing was paid in cash, so the paid amount stays 0.00.
    QCOMPARE(
        Money::fromVariant(db().scalar(u"select 实付金额 from 消费单 where 单号 = ?"_s, {bill2})).format(u"0.00"_s),
        u"0.00"_s);
    QCOMPARE(stock(u"大米"_s), 49.8);
    QCOMPARE(stock(u"鸡蛋"_s), 299.0);
}

void TestDemoFlow::creditReservationsAndMoves()
{
    logIn(Cashier, QString::fromUtf8(DemoData::CashierPassword));
    auto m = makeMain();
    const QString member = u"00003"_s; // 陈思远, 120 points
    const auto points = [&]() -> QString {
        const auto r = db().rows(u"select 积分, 可用积分 from 顾客信息 where 顾客编号 = ?"_s, {member});
        return r.front().value(0).toString() + u'|' + r.front().value(1).toString();
    };
    // Returns "status|bill number". A free table reads "空闲|" because its bill number is empty.
    const auto tableRow = [&](const QString &table) -> QString {
        const auto r = db().rows(u"select 状态, 单号 from 台位信息 where 名称 = ?"_s, {table});
        return r.front().value(0).toString().trimmed() + u'|' + r.front().value(1).toString().trimmed();
    };
    const auto money = [&](const QString &column, const QString &bill) {
        return Money::fromVariant(db().scalar(u"select "_s + column + u" from 消费单 where 单号 = ?"_s, {bill}))
            .format(u"0.00"_s);
    };
    const auto onCredit = [&](const QString &bill) {
        return db().scalar(u"select 是否挂帐 from 消费单 where 单号 = ?"_s, {bill}).toBool();
    };

    // ---- A01 goes on 陈思远's credit from the checkout window.
    orderOn(*m, Table, {{u"gbjd"_s, u"1"_s}}, 2);
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    select(*m, Table);
    m_modals.clear();
    QStringList creditTexts;
    QString creditBill, creditAmount;
    QStringList creditNames;
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tpayfordlg *>(d);
        QVERIFY(w);
        QCOMPARE(w->Edit2->text(), u"38.00"_s);
        // Registered inside the checkout's handler, before H, because the credit window opens from
        // the checkout window.
        onModal([&](QWidget *c) {
            auto *h = qobject_cast<Thangdlg *>(c);
            QVERIFY(h);
            creditBill = h->Edit2->text();
            creditAmount = h->Edit4->text();
            // Typing the first character filters the customer grid; the names left are collected
            // to prove the filter matched one.
            WindowTesting::typeText(h->Edit1, u"陈"_s);
            for (int row = 0; row < h->DBGrid1->rowCount(); ++row)
                creditNames << h->DBGrid1->recordModel()->value(row, u"顾客名"_s).toString();
            // Yes to the confirmation, then F2 records the credit.
            m_prompter.answer(Prompter::Yes);
            QTest::keyClick(h, Qt::Key_F2);
        });
        QTest::keyClick(w, Qt::Key_H);
        creditTexts = m_prompter.texts();
        // Once the bill is on credit, SpeedButton3 is disabled in the checkout window.
        QVERIFY(w->OnCredit);
        QVERIFY(!w->SpeedButton3->isEnabled());
        QTest::keyClick(w, Qt::Key_Q);
    });
    QTest::keyClick(m.get(), Qt::Key_F5);
    QCOMPARE(m_modals, (QStringList{u"payfordlg"_s, u"hangdlg"_s}));
    QCOMPARE(creditBill, Bill);
    QCOMPARE(creditAmount, u"38.00"_s);
    QCOMPARE(creditNames, QStringList{u"陈思远"_s});
    QCOMPARE(
        creditTexts,
        (QStringList{u"您确信是顾客陈思远要挂帐吗？"_s, u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s}));
    // The table is freed though nothing was paid; the bill shows 38.00 due and 0.00 paid.
    QCOMPARE(tableRow(Table), u"空闲|"_s);
    QCOMPARE(boardState(*m, Table), u"空闲"_s);
    QVERIFY(onCredit(Bill));
    QCOMPARE(db().scalar(u"select 客户编号 from 消费单 where 单号 = ?"_s, {Bill}).toString().trimmed(), member);
    QCOMPARE(money(u"应付金额"_s, Bill), u"38.00"_s);
    QCOMPARE(money(u"实付金额"_s, Bill), u"0.00"_s);
    {
        const auto credits
            = db().rows(u"select 消费单号, 顾客编号, 挂帐日期, 挂帐金额 from 挂帐信息 where 挂帐日期 >= ?"_s,
                        {QDate(2026, 12, 16)}); // the history's credits lie before the demo day
        QCOMPARE(credits.size(), std::size_t(1));
        QCOMPARE(credits.front().value(0).toString().trimmed(), Bill);
        QCOMPARE(credits.front().value(1).toString().trimmed(), member);
        QCOMPARE(credits.front().value(2).toDate(), QDate(2026, 12, 16));
        QCOMPARE(Money::fromVariant(credits.front().value(3)).format(u"0.00"_s), u"38.00"_s);
    }
    // Points come with the money, not with the debt.
    QCOMPARE(points(), u"120|120"_s);

    // ---- Later the credit is settled from 查询统计 > 挂帐结算.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(11, 50, 0)));
    QAction *settlement = nullptr;
    // The settlement entry is found by the texts of the menu and the item.
    for (QAction *top : m->menuBar()->actions())
        if (top->menu() && top->text() == u"查询统计(&C)"_s)
            for (QAction *item : top->menu()->actions())
                if (item->text() == u"挂帐结算"_s)
                    settlement = item;
    QVERIFY(settlement);
    QVERIFY(settlement->isEnabled());
    // The history leaves credits still owed: they list before the demo day's, in the order recorded,
    // and stay owed when the demo day's is settled.
    QStringList owedBefore;
    // Ordered by ID to match the order in which the settlement list shows the history's credits.
    for (const QSqlRecord &r : db().rows(u"select 消费单号 from 挂帐信息 where 消费单号 <> ? order by ID"_s, {Bill}))
        owedBefore << r.value(0).toString().trimmed();
    QVERIFY(!owedBefore.isEmpty());
    const Money historyOwed
        = Money::fromVariant(db().scalar(u"select sum(挂帐金额) from 挂帐信息 where 消费单号 <> ?"_s, {Bill}));
    QVERIFY(historyOwed >= Money::fromYuan(10)); // two whole digits: "00.0" adds no zero
    m_modals.clear();
    m_prompter.clear();
    QStringList listed, listedAfter, settleTexts;
    QString totalBefore, totalAfter, customerShown;
    // The handler finds the bill's row and moves to it, so the detail field shows its customer.
    // SpeedButton1 settles it after a Yes.
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tcheckdlg *>(d);
        QVERIFY(w);
        int billRow = -1;
        for (int r = 0; r < w->rowCount(); ++r) {
            listed << w->model()->value(r, u"单号"_s).toString().trimmed();
            if (listed.back() == Bill)
                billRow = r;
        }
        totalBefore = w->Edit2->text();
        QVERIFY(billRow >= 0);
        w->grid()->moveTo(billRow);
        customerShown = w->findChild<QLineEdit *>(u"DBEdit2"_s)->text();
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settleTexts = m_prompter.texts();
        totalAfter = w->Edit2->text();
        for (int r = 0; r < w->rowCount(); ++r)
            listedAfter << w->model()->value(r, u"单号"_s).toString().trimmed();
        QTest::mouseClick(w->command(u"ToolButton11"_s), Qt::LeftButton);
    });
    settlement->trigger();
    QCOMPARE(m_modals, QStringList{u"checkdlg"_s});
    // The demo day's credit lists after the history's. The total 'history + 38' is shown in the
    // list's "0.0" format.
    QCOMPARE(listed, owedBefore + QStringList{Bill});
    QCOMPARE(totalBefore, (historyOwed + Money::fromYuan(38)).format(u"0.0"_s));
    QCOMPARE(customerShown, u"陈思远"_s);
    QCOMPARE(settleTexts, (QStringList{u"您确信要与陈思远结算吗？"_s, u"操作完成！"_s}));
    // Only the history's credits remain, and the total drops by 38.
    QCOMPARE(listedAfter, owedBefore);
    QCOMPARE(totalAfter, historyOwed.format(u"0.0"_s));
    QVERIFY(!onCredit(Bill));
    QCOMPARE(money(u"实付金额"_s, Bill), u"38.00"_s);
    QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = ?"_s, {Bill}).toString().trimmed(), u"11:50:00"_s);
    // Settling deletes the credit row and sets the paid amount and the settlement time.
    QCOMPARE(db().scalar(u"select count(*) from 挂帐信息 where 消费单号 = ?"_s, {Bill}).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 挂帐信息"_s).toInt(), owedBefore.size());
    // A point for every 10 yuan paid.
    QCOMPARE(points(), u"123|123"_s);
    QCOMPARE(tableRow(Table), u"空闲|"_s);

    // ---- Two reservations with F8: 王建国 at A03 for 12:00, 刘晓梅 at B01 for 18:30.
    const auto reserve = [&](const QString &table, const QString &name, const QTime &at) {
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.get()));
        select(*m, table);
        m_modals.clear();
        m_prompter.clear();
        QString shownTable, shownCustomer;
        onModal([&](QWidget *d) {
            auto *w = qobject_cast<Tprearrangedlg *>(d);
            QVERIFY(w);
            shownTable = w->DBText1->text();
            WindowTesting::typeText(w->Edit1, name);
            shownCustomer = w->DBText3->text();
            QCOMPARE(w->DateTimePicker1->date(), QDate(2026, 12, 16));
            w->DateTimePicker2->setTime(at);
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        });
        QTest::keyClick(m.get(), Qt::Key_F8);
        QCOMPARE(m_modals, QStringList{u"prearrangedlg"_s});
        QCOMPARE(shownTable, table);
        QCOMPARE(shownCustomer, name);
        QCOMPARE(m_prompter.texts(),
                 (QStringList{u"请确信要为顾客“"_s + name + u"”预定“"_s + table + u"”"_s, u"预定成功！"_s}));
        // A reserved table has status 预定 and no bill number.
        QCOMPARE(tableRow(table), u"预定|"_s);
        QCOMPARE(boardState(*m, table), u"预定"_s);
    };
    reserve(u"A03"_s, u"王建国"_s, QTime(12, 0));
    reserve(u"B01"_s, u"刘晓梅"_s, QTime(18, 30));
    // One line per reservation: table, customer, booking date, date and time reserved, then
    // expired and cancelled flags as text or '-'.
    const auto reservations = [&]() {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(u"select 台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消 "
                       u"from 预定台位 order by 台位编号"_s))
            out << QStringList{r.value(0).toString().trimmed(),           r.value(1).toString().trimmed(),
                               r.value(2).toDate().toString(Qt::ISODate), r.value(3).toDate().toString(Qt::ISODate),
                               r.value(4).toString().trimmed(),           r.value(5).toBool() ? u"过期"_s : u"-"_s,
                               r.value(6).toBool() ? u"撤消"_s : u"-"_s}
                       .join(u'|');
        return out;
    };
    QCOMPARE(reservations(),
             (QStringList{u"A03|00001|2026-12-16|2026-12-16|12:00:00|-|-"_s,
                          u"B01|00002|2026-12-16|2026-12-16|18:30:00|-|-"_s}));

    // ---- The reminder switched on as its settings window saves it, with no grace; the clock passes
    // 12:00 and its next tick shows A03, whose reservation the cashier cancels.
    ReminderSettings::saveReservation(m_login->IniIo1(), true, 0);
    // Clearing the time label and waiting for it to refill proves that one timer tick has run
    // while the clock still read 11:50.
    m->TimeLabel->clear();
    QTRY_VERIFY_WITH_TIMEOUT(!m->TimeLabel->text().isEmpty(), 5000); // the next tick has run
    QVERIFY(!QApplication::activeModalWidget()); // nothing is due before the time
    QCOMPARE(reservations().first(), u"A03|00001|2026-12-16|2026-12-16|12:00:00|-|-"_s);
    m_prompter.clear();
    bool reminded = false;
    QStringList dueRow, reminderTexts;
    // Armed before the clock moves; `reminded` turns true once the handler has run.
    WindowTesting::onModal(
        m_timers.get(),
        [&](QWidget *d) {
            auto *w = qobject_cast<Toverduedlg *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"预定到期提示"_s);
            QCOMPARE(w->ListView1->topLevelItemCount(), 1);
            for (int c = 0; c < 6; ++c)
                dueRow << w->ListView1->topLevelItem(0)->text(c);
            w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
            // Space checks the overdue row, and BitBtn1 cancels the checked reservations after a
            // Yes. BitBtn2 then leaves without a question, since none is left.
            QTest::keyClick(w->ListView1, Qt::Key_Space);
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
            reminderTexts = m_prompter.texts();
            // Nothing left: leaving asks nothing.
            QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        },
        &reminded, 1300);
    // At 12:00 with no grace, A03's reservation falls due on the next tick.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(reminded, 5000);
    // The global pointer to the reminder window is null once it has gone.
    QTRY_COMPARE(overduedlg, nullptr);
    QCOMPARE(dueRow,
             (QStringList{u"A03"_s, u"2026-12-16"_s, u"12:00:00"_s, u"00001"_s, u"13901112222"_s, u"王建国"_s}));
    QCOMPARE(reminderTexts, (QStringList{u"您确信要撤消对A03的预定吗？"_s, u"预定过期的台位已经全部撤消！"_s}));
    QCOMPARE(m_prompter.texts(), reminderTexts);
    // The reservation row is kept, marked expired and cancelled, while A03 is freed; B01 stays
    // reserved.
    QCOMPARE(reservations(),
             (QStringList{u"A03|00001|2026-12-16|2026-12-16|12:00:00|过期|撤消"_s,
                          u"B01|00002|2026-12-16|2026-12-16|18:30:00|-|-"_s}));
    QCOMPARE(tableRow(u"A03"_s), u"空闲|"_s);
    QTRY_COMPARE(boardState(*m, u"A03"_s), u"空闲"_s);
    QCOMPARE(tableRow(u"B01"_s), u"预定|"_s);

    // ---- 刘晓梅's guests come early: F9 seats them at B01 and the ordering window opens.
    const QString bill2 = u"202612160002"_s;
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    m_modals.clear();
    m_prompter.clear();
    int seatRows = -1;
    QString seatTable, seatTime;
    // Clicking the customer column of the first row selects the reservation and fills the table
    // and time fields; SpeedButton1 seats the guests.
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tappeareddlg *>(d);
        QVERIFY(w);
        seatRows = w->DBGrid1->rowCount();
        const QRect cell = w->DBGrid1->visualRect(
            w->DBGrid1->model()->index(0, w->DBGrid1->recordModel()->fieldIndex(u"顾客编号"_s)));
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        seatTable = w->DBText1->text();
        seatTime = w->Label6->text();
        QVERIFY(w->SpeedButton1->isEnabled());
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    });
    QTest::keyClick(m.get(), Qt::Key_F9);
    QCOMPARE(m_modals, QStringList{u"appeareddlg"_s});
    // The cancelled reservation is not offered.
    QCOMPARE(seatRows, 1);
    QCOMPARE(seatTable, u"B01"_s);
    QCOMPARE(seatTime, u"18:30:00"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"成功入座！请您为此台位开单！"_s});
    // Seating opens bill2 on B01 and removes B01's reservation row, leaving only the cancelled
    // A03.
    QCOMPARE(tableRow(u"B01"_s), u"占用|"_s + bill2);
    QCOMPARE(boardState(*m, u"B01"_s), u"占用"_s);
    QCOMPARE(reservations(), QStringList{u"A03|00001|2026-12-16|2026-12-16|12:00:00|过期|撤消"_s});
    TMListDlg *order = nullptr;
    // Takes the visible ordering window, since a window from an earlier orderOn may remain as a
    // hidden child.
    for (TMListDlg *w : m->findChildren<TMListDlg *>())
        if (w->isVisible())
            order = w;
    QVERIFY(order);
    QCOMPARE(order->Edit3->text(), bill2);
    QCOMPARE(order->Edit4->text(), u"B01"_s);
    orderIn(order, {{u"yzcf"_s, u"1"_s}, {u"qdpj"_s, u"2"_s}}, 3);
    // Each line is prefixed with its table, so a line missing from only one of the two tables
    // shows in the comparison.
    const auto lines = [&](const QString &bill) {
        QStringList out;
        for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
            for (const QSqlRecord &r :
                 db().rows(u"select d.菜品全名, l.数量 from "_s + table
                               + u" l join 菜品 d on d.菜品编号 = l.菜品编号 where l.消费单号 = ?"_s,
                           {bill}))
                out << table + u' ' + r.value(0).toString().trimmed() + u' ' + QString::number(r.value(1).toDouble());
        out.sort();
        return out;
    };
    QCOMPARE(lines(bill2),
             (QStringList{u"消费菜品 扬州炒饭 1"_s, u"消费菜品 青岛啤酒 2"_s, u"消费菜品明细 扬州炒饭 1"_s,
                          u"消费菜品明细 青岛啤酒 2"_s}));
    QCOMPARE(db().scalar(u"select 人数 from 消费单 where 单号 = ?"_s, {bill2}).toInt(), 3);

    // ---- F6 moves B01's bill to A04 in the hall.
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    select(*m, u"B01"_s);
    m_modals.clear();
    m_prompter.clear();
    QString moveSource;
    bool offered = false;
    // The targets offered include the free A01 and A04 and the freed A03, but not B01, the source
    // itself.
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tchangedlg *>(d);
        QVERIFY(w);
        moveSource = w->Edit1->text();
        const int target = w->DBLookupComboBox1->findText(u"A04"_s);
        offered = target >= 0 && w->DBLookupComboBox1->findText(u"A01"_s) >= 0
            && w->DBLookupComboBox1->findText(u"B01"_s) < 0 && w->DBLookupComboBox1->findText(u"A03"_s) >= 0;
        w->DBLookupComboBox1->setCurrentIndex(target);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    });
    QTest::keyClick(m.get(), Qt::Key_F6);
    QCOMPARE(m_modals, QStringList{u"changedlg"_s});
    QCOMPARE(moveSource, u"B01"_s);
    QVERIFY(offered);
    QCOMPARE(m_prompter.texts(), QStringList{u"成功换台！"_s});
    QCOMPARE(tableRow(u"B01"_s), u"空闲|"_s);
    QCOMPARE(tableRow(u"A04"_s), u"占用|"_s + bill2);
    // The move rewrites the table in the bill header and frees B01.
    QCOMPARE(db().scalar(u"select 台位编号 from 消费单 where 单号 = ?"_s, {bill2}).toString().trimmed(), u"A04"_s);
    // The lines stay with the bill.
    QCOMPARE(lines(bill2).size(), 4);
    QCOMPARE(boardState(*m, u"B01"_s), u"空闲"_s);
    QCOMPARE(boardState(*m, u"A04"_s), u"占用"_s);

    // ---- A02 orders; F7 merges it into A04.
    const QString bill3 = u"202612160003"_s;
    // Two 米饭 on A02 open bill3, the day's third bill.
    orderOn(*m, u"A02"_s, {{u"mf"_s, u"2"_s}}, 2);
    QCOMPARE(tableRow(u"A02"_s), u"占用|"_s + bill3);
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    m_modals.clear();
    m_prompter.clear();
    QStringList mergeRows, mergeTargets;
    QString mergeTotal;
    // Each occupied table is listed with its total and checked with Space. The total 4 + 38 = 42
    // covers A02's 2 × 2.00 and A04's 18.00 + 2 × 10.00.
    onModal([&](QWidget *d) {
        auto *w = qobject_cast<Tbingtaidlg *>(d);
        QVERIFY(w);
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = w->ListView1->topLevelItem(i);
            mergeRows << item->text(0) + u'|' + item->text(1);
            w->ListView1->setCurrentItem(item);
            QTest::keyClick(w->ListView1, Qt::Key_Space);
        }
        mergeTotal = w->Label6->text();
        for (int i = 0; i < w->ComboBox2->count(); ++i)
            mergeTargets << w->ComboBox2->itemText(i);
        w->ComboBox2->setCurrentIndex(w->ComboBox2->findText(u"A04"_s));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    });
    QTest::keyClick(m.get(), Qt::Key_F7);
    QCOMPARE(m_modals, QStringList{u"bingtaidlg"_s});
    QCOMPARE(mergeRows, (QStringList{u"A02|4元"_s, u"A04|38元"_s}));
    // The merge targets are the checked tables; A04 is chosen.
    QCOMPARE(mergeTargets, (QStringList{u"A02"_s, u"A04"_s}));
    QCOMPARE(mergeTotal, u"42元"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"并台成功！"_s});
    QCOMPARE(tableRow(u"A02"_s), u"空闲|"_s);
    QCOMPARE(tableRow(u"A04"_s), u"占用|"_s + bill2);
    // A02's lines and guests went to A04's bill; A02's bill is closed as merged.
    QCOMPARE(lines(bill2),
             (QStringList{u"消费菜品 扬州炒饭 1"_s, u"消费菜品 米饭 2"_s, u"消费菜品 青岛啤酒 2"_s,
                          u"消费菜品明细 扬州炒饭 1"_s, u"消费菜品明细 米饭 2"_s, u"消费菜品明细 青岛啤酒 2"_s}));
    QCOMPARE(lines(bill3), QStringList());
    // The guests are added up: 3 + 2 = 5.
    QCOMPARE(db().scalar(u"select 人数 from 消费单 where 单号 = ?"_s, {bill2}).toInt(), 5);
    // The merged bill is closed with '*' as its settlement time and the cashier's name.
    QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = ?"_s, {bill3}).toString().trimmed(), u"*"_s);
    QCOMPARE(db().scalar(u"select 收银员 from 消费单 where 单号 = ?"_s, {bill3}).toString().trimmed(), Cashier);
    QTRY_COMPARE(boardState(*m, u"A02"_s), u"空闲"_s);
    QCOMPARE(boardState(*m, u"A04"_s), u"占用"_s);
}

bool TestDemoFlow::logInToMain(const QString &name, const QString &password,
                               const std::function<void(TMaindlg &)> &drive)
{
    bool goOn = false;
    // The real path from the login to the main window. It returns false when the program ends, as
    // after a settlement.
    m_login->openMainWindow = [&goOn](TLogin &l) { goOn = TMaindlg::runFromLogin(l); };
    // Polls every 20 ms. QPointer because the slot deletes the timer with deleteLater, and the
    // delete after the login must then see null.
    QPointer<QTimer> poll = new QTimer(m_timers.get());
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, poll, [poll = poll.data(), &drive] {
        // Waits until the main window is visible and no modal window is open, so windows shown
        // during login, such as the start cash, run first.
        if (!Maindlg || !Maindlg->isVisible() || QApplication::activeModalWidget())
            return;
        // Stopped before `drive` runs its own event loops, so the poll cannot enter a second time.
        poll->stop();
        poll->deleteLater();
        QPointer<TMaindlg> m = Maindlg;
        QVERIFY(QTest::qWaitForWindowExposed(m.data()));
        drive(*m);
        // A window `drive` left open is closed with MayClose set, so that the login call returns.
        if (m && m->isVisible()) {
            m->MayClose = true;
            m->close();
        }
    });
    poll->start();
    logInThroughWindow(*m_login, name, password);
    delete poll.data(); // stops it when the main window never came up
    // The no-op path is restored, so a later logIn() stops at the login window again.
    m_login->openMainWindow = [](TLogin &) {};
    return goOn;
}

void TestDemoFlow::shiftFromOpeningToSettlement()
{
    // The feature on with the amount typed in at the login; a settlement closed the last period.
    Shifts::switchOn(m_login->IniIo1(), false, Money());
    const QString receiptText = u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s;
    // One line per shift row: number, cashier, machine, start time, start cash, drawer
    // withdrawals, handed over, handover time, takings, drawer balance, bills, settled and
    // settler.
    const auto shiftRows = [&]() {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(u"select 编号, 收银员, 客户机编号, 当班时间, 当班时钱箱初始金额, 提款金额, 是否交班, 交班时间, "
                       u"当班营利额, 交班时钱箱余额, 开单数, 是否结款, 结款人 from 交班表 order by 编号"_s))
            out << QStringList{r.value(0).toString().trimmed(),
                               r.value(1).toString().trimmed(),
                               r.value(2).toString().trimmed(),
                               r.value(3).toString().trimmed(),
                               Money::fromVariant(r.value(4)).format(u"0.00"_s),
                               Money::fromVariant(r.value(5)).format(u"0.00"_s),
                               r.value(6).toBool() ? u"交班"_s : u"-"_s,
                               r.value(7).toString().trimmed(),
                               Money::fromVariant(r.value(8)).format(u"0.00"_s),
                               Money::fromVariant(r.value(9)).format(u"0.00"_s),
                               r.value(10).toString(),
                               r.value(11).toBool() ? u"结款"_s : u"-"_s,
                               r.value(12).toString().trimmed()}
                       .join(u'|');
        return out;
    };

    // Expense numbers run on across the days: the demo day's follow the history's last.
    const int lastExpense = db().scalar(u"select max(入帐编号) from 支出入帐"_s).toString().trimmed().toInt();
    QVERIFY(lastExpense > 0);
    const auto expenseNo = [&](int n) { return QString::number(lastExpense + n).rightJustified(4, u'0'); };

    // ---- The cashier logs in and starts the drawer with 200.
    QStringList startTexts;
    // Registered before the login, because the start cash window opens during it. 200 is typed and
    // confirmed.
    onModal([&](QWidget *d) {
        QCOMPARE(d->windowTitle(), u"初始化钱箱金额"_s);
        auto *edit = d->findChild<QLineEdit *>(u"Edit1"_s);
        QVERIFY(edit);
        QTest::keyClicks(edit, u"200"_s);
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        startTexts = m_prompter.texts();
    });
    QStringList handoverFigures, handoverTexts, expenseTexts, afterLogin;
    const bool cashierGoesOn = logInToMain(Cashier, QString::fromUtf8(DemoData::CashierPassword), [&](TMaindlg &m) {
        // The start cash window is the only modal window before the main window.
        QCOMPARE(m_modals, QStringList{u"inicashboxdlg"_s});
        afterLogin = shiftRows();
        m_prompter.clear();

        // ---- A bill: 宫保鸡丁 on A01, paid with 50 in cash.
        orderOn(m, Table, {{u"gbjd"_s, u"1"_s}}, 2);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        select(m, Table);
        m_modals.clear();
        QStringList payTexts;
        onModal([&](QWidget *d) {
            auto *w = qobject_cast<Tpayfordlg *>(d);
            QVERIFY(w);
            QCOMPARE(w->Edit2->text(), u"38.00"_s);
            QTest::keyClicks(w->Edit4, u"50"_s);
            QCOMPARE(w->Edit6->text(), u"12.00"_s);
            m_prompter.clear();
            QTest::keyClick(w, Qt::Key_M);
            payTexts = m_prompter.texts();
            QTest::keyClick(w, Qt::Key_Q);
        });
        QTest::keyClick(&m, Qt::Key_F5);
        QCOMPARE(m_modals, QStringList{u"payfordlg"_s});
        QCOMPARE(payTexts, QStringList{receiptText});
        QCOMPARE(tableState(Table), u"空闲"_s);

        // ---- 运营管理 > 额外支出: 15 for vegetables from the finance, then 30 out of the drawer.
        QAction *expense = m.findChild<QAction *>(u"N14_额外支出"_s);
        QVERIFY(expense);
        QCOMPARE(expense->text(), u"额外支出"_s);
        // Books one expense. Without RadioButton2 the money comes from the finance (财务提款); with
        // it, from the drawer (钱箱提款). The withdrawer is preset to the cashier.
        const auto book = [&](bool drawer, const QString &amount, const QString &memo, const QString &taker) {
            m_modals.clear();
            m_prompter.clear();
            onModal([&](QWidget *d) {
                auto *w = qobject_cast<Tdrawingdlg *>(d);
                QVERIFY(w);
                QCOMPARE(w->ComboBox1->currentText(), Cashier);
                if (drawer)
                    QTest::mouseClick(w->RadioButton2, Qt::LeftButton);
                QTest::keyClicks(w->Edit2, amount);
                w->ComboBox2->setEditText(memo);
                WindowTesting::typeText(w->Edit3, taker);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
            });
            expense->trigger();
            QCOMPARE(m_modals, QStringList{u"drawingdlg"_s});
            expenseTexts << m_prompter.texts();
        };
        book(false, u"15"_s, u"买菜"_s, u"张会计"_s);
        book(true, u"30"_s, u"找零备用"_s, Supervisor);

        // ---- 交班 at 14:30: the shift's figures, then back to the login window.
        m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(14, 30, 0)));
        QAction *handover = m.findChild<QAction *>(u"N14_交班"_s);
        QVERIFY(handover);
        m_modals.clear();
        m_prompter.clear();
        onModal([&](QWidget *d) {
            auto *w = qobject_cast<Tshiftdlg *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"交班"_s);
            // The figures read in order are: cashier, start, end, start cash, takings, drawer
            // withdrawals, drawer balance and bills. 200 + 38 − 30 = 208; the 15 from the finance
            // does not touch the drawer.
            for (const QString &label : {u"Label7"_s, u"Label8"_s, u"Label9"_s, u"Label10"_s, u"Label16"_s,
                                         u"Label11"_s, u"Label12"_s, u"Label14"_s})
                handoverFigures << w->findChild<QLabel *>(label)->text();
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        handover->trigger();
        handoverTexts = m_prompter.texts();
        QCOMPARE(m_modals, QStringList{u"shiftdlg"_s});
        // After the handover the main window is hidden, so logInToMain does not close it.
        QVERIFY(!m.isVisible());
    });
    // A failing QVERIFY inside `drive` only returns from the lambda, so the test's failed state is
    // checked here.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(startTexts,
             (QStringList{u"您确信要初始化的钱箱金额为200元吗？"_s, u"钱箱初始化完成！初始化金额为200元！"_s}));
    // The row right after login: shift 0001 opened at 11:45 with 200 and nothing else yet.
    QCOMPARE(afterLogin, QStringList{u"0001|"_s + Cashier + u"|stand-alone|11:45:00|200.00|0.00|-||0.00|0.00|0|-|"_s});
    QCOMPARE(expenseTexts, (QStringList{u"支出成功入帐！"_s, u"支出成功入帐！"_s}));
    QCOMPARE(
        handoverFigures,
        (QStringList{Cashier, u"11:45:00"_s, u"14:30:00"_s, u"200"_s, u"38.00"_s, u"30.00"_s, u"208.00"_s, u"1"_s}));
    QCOMPARE(handoverTexts, QStringList{u"交班后您将失去对软件的操作权，您确信要交班？"_s});
    // The login window is back for the next operator.
    QVERIFY(cashierGoesOn);
    QVERIFY(m_login->isVisible());
    QCOMPARE(
        shiftRows(),
        QStringList{u"0001|"_s + Cashier + u"|stand-alone|11:45:00|200.00|30.00|交班|14:30:00|38.00|208.00|1|-|"_s});

    // ---- The manager logs in at 15:00; his shift carries the drawer's 208 and he settles it.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 0, 0)));
    m_prompter.clear();
    m_modals.clear();
    QStringList settleFigures, settleTexts;
    bool ended = false;
    const bool managerGoesOn = logInToMain(Supervisor, QString::fromUtf8(DemoData::OperatorPassword), [&](TMaindlg &m) {
        // No start cash window: the period since the last settlement is still open.
        QVERIFY(m_modals.isEmpty()); // no start cash within a period
        // Set when the main window closes itself after the settlement.
        QObject::connect(&m, &TMaindlg::closed, &m, [&ended] { ended = true; });
        QAction *settle = m.findChild<QAction *>(u"N14_结款"_s);
        QVERIFY(settle);
        m_prompter.clear();
        onModal([&](QWidget *d) {
            auto *w = qobject_cast<Treckoningdlg *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"结款操作"_s);
            // The settlement shows date, time, 208.00 and 0.
            for (const QString &label : {u"Label5"_s, u"Label6"_s, u"Label7"_s, u"Label9"_s})
                settleFigures << w->findChild<QLabel *>(label)->text();
            WindowTesting::typeText(w->findChild<QLineEdit *>(u"Edit1"_s), u"张会计"_s);
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        settle->trigger();
        QCOMPARE(m_modals, QStringList{u"reckoningdlg"_s});
        // The settlement closes the main window on its own; the wait covers that.
        QTRY_VERIFY(ended);
        settleTexts = m_prompter.texts();
    });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(settleFigures, (QStringList{u"2026-12-16"_s, u"15:00:00"_s, u"208.00"_s, u"0"_s}));
    QCOMPARE(settleTexts,
             (QStringList{u"确信张会计要结款吗？"_s, u"成功结款！软件将自行关闭，如果继续运营，请您重新登陆软件！"_s}));
    // After a settlement the login does not come back.
    QVERIFY(!managerGoesOn); // the program ends
    // Shift 0002 is handed over at 15:00 with no takings and marked settled. The cashier's 0001
    // stays unsettled.
    QCOMPARE(
        shiftRows(),
        (QStringList{u"0001|"_s + Cashier + u"|stand-alone|11:45:00|200.00|30.00|交班|14:30:00|38.00|208.00|1|-|"_s,
                     u"0002|"_s + Supervisor
                         + u"|stand-alone|15:00:00|208.00|0.00|交班|15:00:00|0.00|208.00|0|结款|张会计"_s}));

    // ---- The lists: 交班明细 and 结款明细 show both shifts and the settlement.
    {
        // The lists are shown non-modally, so their rows are read directly.
        Tshiftlistdlg w(m_login->context());
        WindowTesting::showAndWait(&w);
        QStringList listed;
        for (int r = 0; r < w.rowCount(); ++r)
            listed << w.model()->value(r, u"编号"_s).toString().trimmed() + u'|'
                    + w.model()->value(r, u"收银员"_s).toString().trimmed();
        listed.sort();
        QCOMPARE(listed, (QStringList{u"0001|"_s + Cashier, u"0002|"_s + Supervisor}));
    }
    {
        Treckoninglistdlg w(m_login->context());
        WindowTesting::showAndWait(&w);
        QCOMPARE(w.rowCount(), 1);
        QStringList row;
        for (const QString &f : {u"序号"_s, u"当班收款机"_s, u"结款时当班收银员"_s, u"结款人"_s, u"当班与交班编号"_s})
            row << w.model()->value(0, f).toString().trimmed();
        row << Money::fromVariant(w.model()->value(0, u"结款金额"_s)).format(u"0.00"_s);
        // The settlement row: its sequence number, machine, the cashier on shift, the settler, the
        // shift it closed and 208.00.
        QCOMPARE(row, (QStringList{u"000001"_s, u"stand-alone"_s, Supervisor, u"张会计"_s, u"0002"_s, u"208.00"_s}));
    }
    // No expense list yet: the rows.
    QStringList expenses;
    // Only the demo day's expenses, ordered by number.
    for (const QSqlRecord &r :
         db().rows(u"select 入帐编号, 提款出处, 支出金额, 支出说明, 提款人, 当班收银员 from 支出入帐 "
                   u"where 支出日期 >= ? order by 入帐编号"_s,
                   {QDate(2026, 12, 16)}))
        expenses << QStringList{r.value(0).toString().trimmed(),
                                r.value(1).toString().trimmed(),
                                Money::fromVariant(r.value(2)).format(u"0.00"_s),
                                r.value(3).toString().trimmed(),
                                r.value(4).toString().trimmed(),
                                r.value(5).toString().trimmed()}
                        .join(u'|');
    QCOMPARE(expenses,
             (QStringList{expenseNo(1) + u"|财务提款|15.00|买菜|张会计|"_s + Cashier,
                          expenseNo(2) + u"|钱箱提款|30.00|找零备用|"_s + Supervisor + u'|' + Cashier}));
}

// The manager's warehouse on the demo restaurant: a supplier added from the purchase editor's picker,
// chicken bought on part credit and the balance paid from the list, more bought at another price and
// the average cost in the stock book, some moved to the front desk and some issued, one row corrected
// and another correction given up, the low-stock reminder set and shown at the next login; then the
// cashier's bill of 宫保鸡丁 lowers the chicken and shows in the stock consumed by sales.
void TestDemoFlow::managerRunsTheWarehouse()
{
    const QString chicken = u"鸡胸肉"_s;
    const QString store = u"主库房"_s;
    // The chicken rows of `warehouse`, in ID order; figures() gives the first as "quantity price
    // value", or "none" when it has none. "20 24.00 480.00" is 20 kg × 24.
    const auto row = [&](const QString &warehouse) {
        return db().rows(
            u"select ID, 存货数量, 进货单价, 总价值 from 库存表 where 货名 = ? and 存货库房 = ? order by ID"_s,
            {chicken, warehouse});
    };
    const auto figures = [&](const QString &warehouse) -> QString {
        const auto rows = row(warehouse);
        if (rows.empty())
            return u"none"_s;
        const QSqlRecord &r = rows.front();
        return QString::number(r.value(1).toDouble()) + u' ' + Money::fromVariant(r.value(2)).format(u"0.00"_s) + u' '
            + Money::fromVariant(r.value(3)).format(u"0.00"_s);
    };
    // ID of the store's chicken row, used to pick that row out of the books and pickers.
    const qint64 chickenRow = row(store).front().value(0).toLongLong();
    QCOMPARE(figures(store), u"20 24.00 480.00"_s);
    const QDate today(2026, 12, 16);
    // The history's purchases list too: the test's own rows are those after them.
    const int historyPurchases = db().scalar(u"select count(*) from 物品入库"_s).toInt();
    const qint64 lastHistoryPurchase = db().scalar(u"select max(ID) from 物品入库"_s).toLongLong();
    QVERIFY(historyPurchases > 0);
    // Looks up a menu entry by object name and logs a warning when it is missing or disabled.
    const auto action = [](TMaindlg &m, const QString &name) {
        QAction *a = m.findChild<QAction *>(name);
        if (!a || !a->isEnabled())
            qWarning("menu entry %s is missing or greyed", qPrintable(name));
        return a;
    };
    // One purchase typed into an open editor: the goods taken over from the stock through the picker.
    const auto buyChicken = [&](Tinstockadlg &e, const QString &offered, const QString &quantity, const QString &price,
                                const QString &payment) {
        onModal([&](QWidget *d) {
            auto *picker = d->findChild<QLineEdit *>(u"Edit1"_s);
            QVERIFY(picker);
            WindowTesting::typeText(picker, chicken);
            QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        });
        QTest::mouseClick(e.SpeedButton1, Qt::LeftButton);
        QCOMPARE(e.Edit1->text(), chicken);
        QCOMPARE(e.ComboBox2->currentText(), store);
        QCOMPARE(e.ComboBox3->currentText(), u"公斤"_s);
        QCOMPARE(e.Edit4->text(), offered); // the average cost offered as the price
        e.Edit4->selectAll();
        QTest::keyClicks(e.Edit4, price);
        QTest::keyClicks(e.Edit3, quantity);
        e.ComboBox4->setCurrentText(Supervisor);
        e.Edit9->selectAll();
        QTest::keyClicks(e.Edit9, payment);
        DateEntry::setDate(e.dxDateEdit1, today);
        m_prompter.clear();
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
    };

    QString supplierLine;
    QStringList purchases, alarmRows;
    QString bookCost;
    const bool managerGoesOn = logInToMain(Supervisor, QString::fromUtf8(DemoData::OperatorPassword), [&](TMaindlg &m) {
        // ---- 购买入库: a new supplier from the editor's picker; 10 kg at 26, 100 paid at once.
        onModal([&](QWidget *d) {
            auto *list = qobject_cast<Tinstockdlg *>(d);
            QVERIFY(list);
            onModal([&](QWidget *ed) {
                auto *e = qobject_cast<Tinstockadlg *>(ed);
                QVERIFY(e);
                onModal([&](QWidget *p) {
                    auto *picker = qobject_cast<Tsupplyerdlg *>(p);
                    QVERIFY(picker);
                    onModal([&](QWidget *se) {
                        auto *s = qobject_cast<Tsupplyerlistadlg *>(se);
                        QVERIFY(s);
                        s->Edit1->setText(u"鲜禽批发行"_s);
                        s->Edit2->setText(u"赵经理"_s);
                        s->Edit4->setText(u"13812345678"_s);
                        QTest::mouseClick(s->BitBtn2, Qt::LeftButton);
                    });
                    // BitBtn3 adds the new supplier, and BitBtn1 takes it into the editor.
                    QTest::mouseClick(picker->BitBtn3, Qt::LeftButton);
                    QTest::mouseClick(picker->BitBtn1, Qt::LeftButton);
                });
                QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
                QCOMPARE(e->Edit6->text(), u"鲜禽批发行"_s);
                // 10 kg at 26 = 260, with 100 paid now and 160 owed. The price offered is still
                // the store's 24.00.
                buyChicken(*e, u"24.00"_s, u"10"_s, u"26"_s, u"100"_s);
                QCOMPARE(m_prompter.texts(), QStringList());
                // After saving, BitBtn1 is enabled and BitBtn2 disabled; BitBtn3 closes the
                // editor.
                QVERIFY(e->BitBtn1->isEnabled());
                QVERIFY(!e->BitBtn2->isEnabled());
                QTest::mouseClick(e->BitBtn3, Qt::LeftButton);
            });
            // Read before Add is clicked: the list still shows only the history's purchases.
            QCOMPARE(list->rowCount(), historyPurchases);
            QTest::mouseClick(list->command(ListCommand::Role::Add), Qt::LeftButton);
            QCOMPARE(list->rowCount(), historyPurchases + 1);
            int newRow = -1;
            // Exactly one row has an ID above the history's, and it is selected for its supplier
            // details.
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->model()->value(r, u"ID"_s).toLongLong() > lastHistoryPurchase) {
                    QCOMPARE(newRow, -1);
                    newRow = r;
                }
            QVERIFY(newRow >= 0);
            list->grid()->moveTo(newRow);
            QCOMPARE(list->ListView1->topLevelItemCount(), 1);
            supplierLine = list->ListView1->topLevelItem(0)->text(0) + u' ' + list->ListView1->topLevelItem(0)->text(1);

            // ---- "支付余额": the 160 still owed, paid from the list.
            onModal([&](QWidget *ed) {
                auto *e = qobject_cast<Tinstockadlg *>(ed);
                QVERIFY(e);
                QCOMPARE(e->Mode, u"edit"_s);
                QCOMPARE(e->Edit9->text(), u"160"_s);
                DateEntry::setDate(e->dxDateEdit1, today);
                m_prompter.clear();
                QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
                QCOMPARE(m_prompter.texts(), QStringList{u"数据修改成功！"_s});
            });
            QTest::mouseClick(list->command(u"ToolButton14"_s), Qt::LeftButton);

            // ---- 5 kg more at 28, paid in full.
            onModal([&](QWidget *ed) {
                auto *e = qobject_cast<Tinstockadlg *>(ed);
                QVERIFY(e);
                onModal([&](QWidget *p) {
                    auto *picker = qobject_cast<Tsupplyerdlg *>(p);
                    QVERIFY(picker);
                    QTest::mouseClick(picker->BitBtn1, Qt::LeftButton);
                });
                QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
                QCOMPARE(e->Edit6->text(), u"鲜禽批发行"_s);
                // The average after the first purchase, (480 + 260) / 30 = 24.67, is offered as
                // the price; 5 kg at 28 = 140 is paid in full.
                buyChicken(*e, u"24.67"_s, u"5"_s, u"28"_s, u"140"_s);
                QCOMPARE(m_prompter.texts(), QStringList());
                QTest::mouseClick(e->BitBtn3, Qt::LeftButton);
            });
            QTest::mouseClick(list->command(ListCommand::Role::Add), Qt::LeftButton);
            QCOMPARE(list->rowCount(), historyPurchases + 2);
            // The test's two purchases with amount paid and owed; the first shows 260.00 paid and
            // nothing owed after the balance.
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->model()->value(r, u"ID"_s).toLongLong() > lastHistoryPurchase)
                    purchases
                        << QStringList{list->model()->value(r, u"物品"_s).toString(),
                                       QString::number(list->model()->value(r, u"数量"_s).toDouble()),
                                       Money::fromVariant(list->model()->value(r, u"已付金额"_s)).format(u"0.00"_s),
                                       Money::fromVariant(list->model()->value(r, u"赊欠金额"_s)).format(u"0.00"_s)}
                               .join(u' ');
            list->reject();
        });
        action(m, u"N106_购买入库"_s)->trigger();

        // ---- 库存明细: the average of 20 at 24, 10 at 26 and 5 at 28.
        onModal([&](QWidget *d) {
            auto *book = qobject_cast<Tstocknumdlg *>(d);
            QVERIFY(book);
            for (int r = 0; r < book->rowCount(); ++r)
                if (book->model()->value(r, u"ID"_s).toLongLong() == chickenRow)
                    bookCost = book->model()
                                   ->data(book->model()->index(r, book->model()->fieldIndex(u"进货单价"_s)))
                                   .toString();
            book->reject();
        });
        action(m, u"N106_库存明细"_s)->trigger();

        // ---- 存货调拨: 5 kg to the front desk.
        onModal([&](QWidget *d) {
            auto *log = qobject_cast<Tallotdlg *>(d);
            QVERIFY(log);
            onModal([&](QWidget *dd) {
                auto *t = qobject_cast<Tallotadlg *>(dd);
                QVERIFY(t);
                t->ComboBox1->setCurrentText(u"前台"_s);
                QTest::keyClicks(t->Edit1, u"5"_s);
                WindowTesting::typeText(t->Edit2, Supervisor);
                QTreeWidgetItem *item = t->ListView1->itemOf(chickenRow);
                QVERIFY(item);
                item->setCheckState(0, Qt::Checked);
                m_prompter.clear();
                QTest::mouseClick(t->BitBtn2, Qt::LeftButton);
                QCOMPARE(m_prompter.texts(),
                         QStringList{u"调拨成功！您可以继续其他货品的调拨，若要退出请按[关闭返回]！"_s});
                QTest::mouseClick(t->BitBtn3, Qt::LeftButton);
            });
            QTest::mouseClick(log->command(u"ToolButton13"_s), Qt::LeftButton);
            QCOMPARE(log->rowCount(), 1);
            log->reject();
        });
        action(m, u"N106_存货调拨"_s)->trigger();

        // ---- 物品出库: 2 kg to the kitchen.
        onModal([&](QWidget *d) {
            auto *log = qobject_cast<Toutstockdlg *>(d);
            QVERIFY(log);
            onModal([&](QWidget *dd) {
                auto *o = qobject_cast<Toutstockadlg *>(dd);
                QVERIFY(o);
                QTest::keyClicks(o->Edit1, u"2"_s);
                WindowTesting::typeText(o->Edit2, u"赵磊"_s);
                QTreeWidgetItem *item = o->ListView1->itemOf(chickenRow);
                QVERIFY(item);
                item->setCheckState(0, Qt::Checked);
                m_prompter.clear();
                QTest::mouseClick(o->BitBtn2, Qt::LeftButton);
                QCOMPARE(m_prompter.texts(),
                         QStringList{u"调拨成功！您可以继续其他货品的出库操作，若要退出请按[关闭返回]！"_s});
                QTest::mouseClick(o->BitBtn3, Qt::LeftButton);
            });
            QTest::mouseClick(log->command(u"ToolButton13"_s), Qt::LeftButton);
            QCOMPARE(log->rowCount(), 1);
            log->reject();
        });
        action(m, u"N106_物品出库"_s)->trigger();

        // ---- 库存明细: the peanuts recounted to 9.5 kg; a correction of the pork given up.
        onModal([&](QWidget *d) {
            auto *book = qobject_cast<Tstocknumdlg *>(d);
            QVERIFY(book);
            // Moves the book to the row of `goods`, registers the editor's handler and answers Yes
            // to the confirmation that Modify asks first.
            const auto openOn = [&](const QString &goods, std::function<void(Tstockeditdlg &)> f) {
                for (int r = 0; r < book->rowCount(); ++r)
                    if (book->model()->value(r, u"货名"_s).toString() == goods)
                        book->grid()->moveTo(r);
                onModal([f](QWidget *ed) {
                    auto *e = qobject_cast<Tstockeditdlg *>(ed);
                    QVERIFY(e);
                    f(*e);
                });
                m_prompter.answer(Prompter::Yes); // 您确信要修改库存数据吗？
                QTest::mouseClick(book->command(ListCommand::Role::Modify), Qt::LeftButton);
            };
            // The peanuts are set to 9.5 and saved.
            openOn(u"花生米"_s, [&](Tstockeditdlg &e) {
                e.Edit3->setText(u"9.5"_s);
                e.Edit5->setText(u"152"_s);
                m_prompter.clear();
                QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            });
            QCOMPARE(m_prompter.texts(), QStringList{u"数据修改成功！"_s});
            // The pork is edited, then abandoned with BitBtn3, so its stock stays 15.
            openOn(u"猪里脊"_s, [&](Tstockeditdlg &e) {
                e.Edit3->setText(u"1"_s);
                QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
            });
            book->reject();
        });
        action(m, u"N106_库存明细"_s)->trigger();

        // ---- 提示设置: remind of every row below 10.
        Tawakedlg reminders(m_login->context(), &m);
        reminders.show();
        reminders.PageControl1->setCurrentIndex(1);
        reminders.CheckBox2->setChecked(true);
        reminders.Edit2->setText(u"10"_s);
        m_prompter.clear();
        QTest::mouseClick(reminders.BitBtn1, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"库存预警设置已经保存！"_s});
    });
    QVERIFY(managerGoesOn);
    QCOMPARE(supplierLine, u"鲜禽批发行 赵经理"_s);
    QCOMPARE(purchases, (QStringList{u"鸡胸肉 10 260.00 0.00"_s, u"鸡胸肉 5 140.00 0.00"_s}));
    const auto ownPurchases
        = db().rows(u"select 入库日期 from 物品入库 where ID > ? order by ID"_s, {lastHistoryPurchase});
    QCOMPARE(ownPurchases.size(), std::size_t(2));
    QCOMPARE(ownPurchases.front().value(0).toDate(), today);
    QCOMPARE(bookCost, u"25.14"_s);
    // 35 kg worth 880; 5 kg at 25.14 moved out (125.70) and 2 kg issued (50.28).
    QCOMPARE(figures(store), u"28 25.14 704.02"_s);
    QCOMPARE(figures(u"前台"_s), u"5 25.14 125.70"_s);
    // Two rows in the stock correction table after the peanut correction and the abandoned pork
    // one.
    QCOMPARE(db().scalar(u"select count(*) from 库存修改表"_s).toInt(), 2);
    QCOMPARE(db().scalar(u"select 存货数量 from 库存表 where 货名 = '花生米'"_s).toDouble(), 9.5);
    QCOMPARE(db().scalar(u"select 存货数量 from 库存表 where 货名 = '猪里脊'"_s).toDouble(), 15.0);

    // ---- The cashier's login shows the alarm; then two 宫保鸡丁 on A01, paid in cash.
    m_modals.clear();
    // Registered before the cashier's login, because the alarm opens with the main window.
    onModal([&](QWidget *d) {
        auto *alarm = qobject_cast<Twarningstoredlg *>(d);
        QVERIFY(alarm);
        for (int r = 0; r < alarm->ADOQuery1->rowCount(); ++r)
            alarmRows << alarm->ADOQuery1->value(r, u"货名"_s).toString();
        alarm->reject();
    });
    QStringList payTexts, consumed;
    QString bookQuantity;
    const bool cashierGoesOn = logInToMain(Cashier, QString::fromUtf8(DemoData::CashierPassword), [&](TMaindlg &m) {
        // The reminder comes with the main window's first activation.
        QTRY_COMPARE(m_modals, QStringList{u"warningstoredlg"_s});
        // Two portions take 0.5 kg of chicken and 0.1 kg of peanuts.
        orderOn(m, Table, {{u"gbjd"_s, u"2"_s}}, 2);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        select(m, Table);
        onModal([&](QWidget *d) {
            auto *w = qobject_cast<Tpayfordlg *>(d);
            QVERIFY(w);
            // 100 paid for 76.00.
            QTest::keyClicks(w->Edit4, u"100"_s);
            m_prompter.clear();
            QTest::keyClick(w, Qt::Key_M);
            payTexts = m_prompter.texts();
            QTest::keyClick(w, Qt::Key_Q);
        });
        QTest::keyClick(&m, Qt::Key_F5);

        // The consumption list includes the history's sales; only the demo day's rows are kept.
        onModal([&](QWidget *d) {
            auto *list = qobject_cast<Tfrontselltotaldlg *>(d);
            QVERIFY(list);
            // The history's sales list too; the demo day's are the cashier's bill's.
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->model()->value(r, u"销售日期"_s).toDate() >= today)
                    consumed << list->model()->value(r, u"货品名称"_s).toString() + u' '
                            + QString::number(list->model()->value(r, u"销售数量"_s).toDouble());
            consumed.sort();
            list->reject();
        });
        action(m, u"N106_库存消耗"_s)->trigger();
        onModal([&](QWidget *d) {
            auto *book = qobject_cast<Tstocknumdlg *>(d);
            QVERIFY(book);
            for (int r = 0; r < book->rowCount(); ++r)
                if (book->model()->value(r, u"ID"_s).toLongLong() == chickenRow)
                    bookQuantity = book->model()
                                       ->data(book->model()->index(r, book->model()->fieldIndex(u"存货数量"_s)))
                                       .toString();
            book->reject();
        });
        action(m, u"N106_库存明细"_s)->trigger();
    });
    QVERIFY(cashierGoesOn);
    alarmRows.sort();
    // The rows below 10: the recounted 9.5 kg of peanuts and the front desk's 5 kg of chicken.
    QCOMPARE(alarmRows, (QStringList{u"花生米"_s, u"鸡胸肉"_s}));
    QCOMPARE(payTexts, QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
    // Half a kilo of chicken and a tenth of peanuts, from the area's warehouse; the front desk's row stays.
    QCOMPARE(consumed, (QStringList{u"花生米 0.1"_s, u"鸡胸肉 0.5"_s}));
    // 28 − 0.5 = 27.5 kg. The value falls by 0.5 × 25.14 = 12.57, from 704.02 to 691.45; the front
    // desk's row is untouched.
    QCOMPARE(bookQuantity, u"27.5"_s);
    QCOMPARE(figures(store), u"27.5 25.14 691.45"_s);
    QCOMPARE(figures(u"前台"_s), u"5 25.14 125.70"_s);
}

void TestDemoFlow::employeeClocksInBesideTheManager()
{
    const QString number = u"0003"_s, name = u"王芳"_s, shift = u"早班"_s; // 早班 09:00-14:30, 30 minutes
    const QDate today(2026, 12, 16), tomorrow = today.addDays(1), dayAfter = today.addDays(2);
    // The history ends the day before the real date of the fill: the flow's own days start empty on
    // any date.
    db().exec(u"delete from 考勤表 where 员工编号 = ? and 当班日期 >= ? and 当班日期 <= ?"_s,
              {number, today, dayAfter});
    // One line per row: in time, out time, the set flags joined, and the shift. An empty time
    // leaves two spaces, as in "  请假 早班".
    const auto rowsOf = [&](const QDate &day) {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(u"select 上班时间, 下班时间, 正常, 迟到, 早退, 旷工, 请假, 班次 from 考勤表 "
                       u"where 员工编号 = ? and 当班日期 = ? order by ID"_s,
                       {number, day})) {
            QString flags;
            const QString names[] = {u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s};
            for (int i = 0; i < 5; ++i)
                if (r.value(2 + i).toBool())
                    flags += names[i];
            out << r.value(0).toString() + u' ' + r.value(1).toString() + u' ' + flags + u' ' + r.value(7).toString();
        }
        return out;
    };

    // ---- velmar, started on the same home: its own connection, prompter and window.
    ScriptedPrompter clockPrompter;
    Services clockServices(m_win->home().path(), clockPrompter, m_clock);
    clockServices.serverDatabaseName = m_win->fx().databaseName();
    const ExistingDatabase opened = openExistingDatabase(clockServices, ClockIn::tables());
    // On failure the reason and cause are shown in the check's message.
    QVERIFY2(opened.opened, qPrintable(opened.reason + u' ' + opened.cause));
    // 08:55:12 is before the shift's 09:00 start.
    m_clock.set(QDateTime(today, QTime(8, 55, 12)));
    Tcheckworkdlg clock(clockServices);
    WindowTesting::showAndWait(&clock);
    QVERIFY(clock.BitBtn1->isEnabled());
    // Timer1Timer is called directly, so the window reads the moved clock without waiting for its
    // timer. Then shift and employee are chosen, the password typed, and the messages of that
    // punch returned.
    const auto punch = [&](const QString &password) {
        clock.Timer1Timer();
        clock.ComboBox2->setCurrentIndex(clock.ComboBox2->findText(shift));
        clock.ComboBox1->setCurrentIndex(clock.ComboBox1->findText(name));
        clock.Edit1->clear();
        WindowTesting::typeText(clock.Edit1, password);
        clockPrompter.clear();
        QTest::mouseClick(clock.BitBtn1, Qt::LeftButton);
        return clockPrompter.texts();
    };
    QCOMPARE(clock.Label1->text(), u"2026 年 12 月 16 日"_s);
    // A wrong password writes no row.
    QCOMPARE(punch(u"4321"_s), QStringList{u"密码错误，请您重新输入！"_s});
    QCOMPARE(rowsOf(today), QStringList());
    QCOMPARE(punch(QString::fromUtf8(DemoData::ClockInPassword)), QStringList{u"考勤登记成功！"_s});
    // The first punch of the day records the in time and 正常; the out time is still empty.
    QCOMPARE(rowsOf(today), QStringList{u"08:55:12  正常 早班"_s});

    // ---- hotel: the manager keeps the attendance while the employee is at work.
    m_clock.set(QDateTime(today, QTime(11, 45)));
    QStringList listed, counted;
    QString countTitle;
    const QString detailPdf = m_win->home().path() + u"/考勤明细.pdf"_s;
    const QString countPdf = m_win->home().path() + u"/考勤统计.pdf"_s;
    QStringList saved;
    const bool managerGoesOn = logInToMain(Supervisor, QString::fromUtf8(DemoData::OperatorPassword), [&](TMaindlg &m) {
        // The employee leaves at 14:40; her punch is on velmar, beside the open main window.
        m_clock.set(QDateTime(today, QTime(14, 40, 5)));
        QCOMPARE(punch(QString::fromUtf8(DemoData::ClockInPassword)), QStringList{u"考勤登记成功！"_s});

        onModal([&](QWidget *d) {
            auto *list = qobject_cast<Tworklistdlg *>(d);
            QVERIFY(list);
            // Both punches on today's row, the last of the list.
            const int last = list->rowCount() - 1;
            QVERIFY(last >= 0);
            listed << list->model()->value(last, u"员工编号"_s).toString() + u' '
                    + list->model()->value(last, u"上班时间"_s).toString() + u' '
                    + list->model()->value(last, u"下班时间"_s).toString();
            // Leave for tomorrow, from the employees of the leave window.
            onModal([&](QWidget *l) {
                auto *leave = qobject_cast<Tleavedlg *>(l);
                QVERIFY(leave);
                for (int r = 0; r < leave->ADOQuery1->rowCount(); ++r)
                    if (leave->ADOQuery1->value(r, u"编号"_s).toString() == number)
                        leave->dxDBGrid1->moveTo(r);
                leave->ComboBox1->setCurrentIndex(leave->ComboBox1->findText(shift));
                leave->dxDateEdit1->setDate(tomorrow);
                QTest::mouseClick(leave->BitBtn1, Qt::LeftButton);
            });
            QTest::mouseClick(list->command(u"ToolButton3"_s), Qt::LeftButton);
            // Her two days, found and counted.
            onModal([&](QWidget *f) {
                auto *finder = qobject_cast<Tworklistfinddlg *>(f);
                QVERIFY(finder);
                finder->findChild<QLineEdit *>(u"Edit1"_s)->setText(number);
                finder->findChild<QDateEdit *>(u"dxDateEdit1"_s)->setDate(today);
                finder->findChild<QDateEdit *>(u"dxDateEdit2"_s)->setDate(tomorrow);
                QTest::mouseClick(finder->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
            });
            QTest::mouseClick(list->command(u"ToolButton5"_s), Qt::LeftButton);
            for (int r = 0; r < list->rowCount(); ++r)
                listed << list->model()->value(r, u"当班日期"_s).toDate().toString(u"MM-dd"_s) + u' '
                        + (list->model()->value(r, u"请假"_s).toBool() ? u"请假"_s : u"当班"_s);
            // ToolButton2 counts the listed days per employee: one on time and one on leave.
            QTest::mouseClick(list->command(u"ToolButton2"_s), Qt::LeftButton);
            for (const AttendanceRecords::Count &c : list->counts())
                counted << QStringList{c.number,
                                       c.name,
                                       QString::number(c.onTime),
                                       QString::number(c.late),
                                       QString::number(c.leftEarly),
                                       QString::number(c.absent),
                                       QString::number(c.leave)}
                               .join(u' ');
            // Both reports saved as PDF.
            list->setReportViewer([&](ReportDocument &doc) {
                const QString path = saved.isEmpty() ? detailPdf : countPdf;
                if (saved.size() == 1)
                    countTitle = doc.definition().title;
                if (doc.savePdf(path))
                    saved << path;
            });
            list->N1->trigger();
            list->N2->trigger();
            list->reject();
        });
        m.findChild<QAction *>(u"N2_考勤管理"_s)->trigger();

        // The late limit of 早班 cut to 10 minutes.
        onModal([&](QWidget *d) {
            auto *settings = qobject_cast<Tinicheckworkdlg *>(d);
            QVERIFY(settings);
            const int i = settings->ComboBox1->findText(shift);
            settings->ComboBox1->setCurrentIndex(i);
            Q_EMIT settings->ComboBox1->activated(i);
            QCOMPARE(settings->Edit1->text(), u"30"_s);
            settings->Edit1->setText(u"10"_s);
            m_prompter.clear();
            QTest::mouseClick(settings->BitBtn1, Qt::LeftButton);
            QCOMPARE(m_prompter.texts(), QStringList{u"设置成功！"_s});
            settings->reject();
        });
        m.findChild<QAction *>(u"N1_考勤设置"_s)->trigger();
    });
    QVERIFY(managerGoesOn);
    QCOMPARE(m_modals, (QStringList{u"worklistdlg"_s, u"leavedlg"_s, u"worklistfinddlg"_s, u"inicheckworkdlg"_s}));
    QCOMPARE(listed, (QStringList{u"0003 08:55:12 14:40:05"_s, u"12-16 当班"_s, u"12-17 请假"_s}));
    QCOMPARE(counted, QStringList{u"0003 王芳 1 0 0 0 1"_s});
    QCOMPARE(countTitle, u"2026-12-16至2026-12-17考勤统计"_s);
    QCOMPARE(saved, (QStringList{detailPdf, countPdf}));
    for (const QString &path : saved) {
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5).startsWith("%PDF"));
    }

    // ---- Two days on, 15 minutes late: past the new limit of 10, so absent.
    m_clock.set(QDateTime(dayAfter, QTime(9, 15, 0)));
    QCOMPARE(punch(QString::fromUtf8(DemoData::ClockInPassword)), QStringList{u"考勤登记成功！"_s});
    // The punch also refreshes the window's date label to the new day.
    QCOMPARE(clock.Label1->text(), u"2026 年 12 月 18 日"_s);
    QCOMPARE(rowsOf(today), QStringList{u"08:55:12 14:40:05 正常 早班"_s});
    // The leave day has a row with no times and only 请假 set.
    QCOMPARE(rowsOf(tomorrow), QStringList{u"  请假 早班"_s});
    QCOMPARE(rowsOf(dayAfter), QStringList{u"09:15:00  旷工 早班"_s});
}

LUNET_DB_TEST_MAIN(TestDemoFlow)
#include "tst_demoflow.moc"
