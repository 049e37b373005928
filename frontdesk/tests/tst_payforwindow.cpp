/*
 * Drives the checkout window and its credit window with keys, clicks and scripted answers, against
 * a database seeded afresh for each test. It checks the figures shown, the rows written, the
 * receipts printed and the messages raised. init seeds the tables, dishes, members and operators.
 * start writes the settings text and starts the context on the fake clock and scripted prompter.
 * openWindow starts and logs in when a test has not done so, then opens the window on the fake
 * board or on the main window, which is built on first use. A modal is handled by a callback
 * queued with onModal before the key that opens it. cleanup deletes the window before the fixture
 * it reads from and removes the port and card files.
 */
#include "BoardTestSupport.h"
#include "Customerdlg.h"
#include "FakeClock.h"
#include "Gbk.h"
#include "Hangdlg.h"
#include "Hce300.h"
#include "ItemViewHitTest.h"
#include "Maindlg.h"
#include "Payfordlg.h"
#include "ReceiptSettings.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "RecordingPrinter.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "TableBoard.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"
#include "Workstation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The checkout window as the cashier drives it, opened by F5 on the board of a restaurant with an
// open bill of three dishes (one that is never discounted), members and voucher rights for hot dishes.
// The window runs on a fake board except where a test looks at the main window's board.
class TestPayforWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before and cleanup after every test function and every data row, so each
    // row starts with a newly seeded database and an unstarted context.
    void init();
    void cleanup();
    void boardOpensTheWindow_data();
    void boardOpensTheWindow();
    void boardRefusesTablesWithoutABill_data();
    void boardRefusesTablesWithoutABill();
    void withoutTheRightAnAuthorisationIsUsedOnce();
    void headerAndLines();
    void fullPriceAndDiscount();
    void tickOfADishThatIsNeverDiscounted();
    void ticksChangeTheDiscountedAmount();
    void memberLookUp_data();
    void memberLookUp();
    void memberOfFullPriceEndsADiscount();
    void memberCard_data();
    void memberCard();
    void vouchers();
    void voucherRightsKeptUntilAChangeIsAnnounced();
    void discountEndsVouchers();
    void roundingOffPaidAndChange();
    void roundingOffIsReplacedByTyping_data();
    void roundingOffIsReplacedByTyping();
    void amountBoxesTakeOnlyNumbers();
    void minimumConsumption();
    void serviceCharge_data();
    void serviceCharge();
    void keysFocusAndClose();
    void payCash();
    void paidWindowKeepsTheBookedAmounts_data();
    void paidWindowKeepsTheBookedAmounts();
    void lettersTypedInTheMemberNumberStayThere_data();
    void lettersTypedInTheMemberNumberStayThere();
    void keysActOnceTheMemberIsLookedUp();
    void finalReceiptPrintsTheBillAsCharged();
    void preBillReceipt();
    void preBillPortNotReady();
    void preBillOnTheReceiptPrinter();
    void withoutAReceiptPrinterNothingPrintsAndTheCashierIsTold();
    void payRefusalFocusesItsBox();
    void payFromStoredValue();
    void memberAndReferrerPointsAfterPaying();
    void drawerOpensAfterAPaymentWhenSet();
    void creditWindowOpens_data();
    void creditWindowOpens();
    void creditCustomerList_data();
    void creditCustomerList();
    void creditFilter();
    void creditAnsweredNo_data();
    void creditAnsweredNo();
    void creditPutsTheCheckoutInItsPaidState();
    void creditAddsACustomer();
    void peersHearBeforeTheMessage_data();
    void peersHearBeforeTheMessage();
    void screenshots();

private:
    // Writes the settings and starts the context; extra lands in the top section before [GRADE],
    // and pos after the [POS] header, so port and drawer keys go in pos.
    void start(const QString &extra = QString(), const QString &pos = QString());
    void logIn(const QString &name);
    // Builds the main window on the first call only; later calls return the same one until cleanup
    // resets it.
    TMaindlg &main();
    // The window on a fake board, or with `onTheBoard` on the main window's board, for the tests that
    // look at what the board shows.
    Tpayfordlg *openWindow(const QString &table = u"A02"_s, bool onTheBoard = false);
    // Queues f for the next modal window; the call that opens that modal must come after it.
    void onModal(std::function<void(QWidget *)> f);
    // Clicks the row's check box where a user would, and fails the test when the row has none.
    void clickTick(Tpayfordlg &w, int row);
    static QStringList listTexts(const Tpayfordlg &w);
    static QString ticks(const Tpayfordlg &w);
    // Status text of the table as stored, with padding trimmed.
    QString state(const QString &table);
    QString devicePath() const { return m_dir.filePath(u"com2"_s); }
    // The credit window over the checkout window `w`, shown without a modal loop of its own.
    Thangdlg *openCredit(Tpayfordlg &w);
    // Customer names in the credit window's grid, in row order.
    static QStringList customerNames(const Thangdlg &h);

    // Bill1 is the open bill on A02 with three dishes; Bill2 is on A05 with one dish and the
    // minimum-consumption rule.
    static inline const QString Bill1 = u"202612160001"_s;
    static inline const QString Bill2 = u"202612160002"_s;

    // Owns the database and the context that every other object reads from, so it is created first
    // in init and reset last in cleanup.
    std::unique_ptr<WindowFixture> m_win;
    std::unique_ptr<BoardTestSupport::NoticeCountingMain> m_main;
    // Stands in for the board the window reports to; tests read its recorded calls, such as the
    // count of NotifyPeers.
    FakeBoard m_board;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    // Guarded pointer: when a test deletes the window itself it goes null, so cleanup does not
    // delete it twice.
    QPointer<Tpayfordlg> m_window;
    QStringList m_modals;
    // Lets a test call start with its own settings before openWindow; otherwise openWindow starts
    // with the defaults.
    bool m_started = false;
    // Parent object handed to onNextModal; resetting it in cleanup destroys what was parented to
    // it, so nothing queued by one test outlives that test.
    std::unique_ptr<QObject> m_timers;
    // Temporary directory holding the receipt port file and the card file, whose paths init
    // exports through environment variables.
    QTemporaryDir m_dir;
    Database &db() { return m_win->db(); }
};

void TestPayforWindow::init()
{
    // A new fixture for each test; the rows inserted below are the whole restaurant every test
    // sees.
    m_win = std::make_unique<WindowFixture>();
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    // The lunch rule: enabled, from 11:00 to 14:00, with a minimum of 200 yuan; only A05 is tied
    // to it.
    db().exec(u"insert into 最低消费设置 (name, a, a_b, a_e, a_m) values ('午市', ?, '11:00:00', '14:00:00', ?)"_s,
              {true, Money::fromYuan(200).toVariant()});
    // The rule's generated id is read back so the A05 row can refer to it.
    const int rule = db().scalar(u"select id from 最低消费设置 where name = '午市'"_s).toInt();
    // A01 (free) and B01 (reserved) have no bill; A02 and A05 are occupied with Bill1 and Bill2.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, id) values ('A01', '大厅', '空闲', '', 0), "
              u"('A02', '大厅', '占用', ?, 0), ('B01', '大厅', '预定', '', 0), ('A05', '大厅', '占用', ?, ?)"_s,
              {Bill1, Bill2, rule});
    TestData::addCategories(db(), {u"热菜"_s, u"凉菜"_s, u"酒水"_s}, {u"川菜"_s, u"家常"_s});
    // Three dishes, one in each big category: a hot dish at 28, a cold dish at 12.3 and a drink at
    // 8.
    TestData::addDishes(db(),
                        {{u"000001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"000002"_s, u"拍黄瓜"_s, u"PHG"_s, 12.3, u"盘"_s, u"凉菜"_s, u"家常"_s},
                         {u"000003"_s, u"啤酒"_s, u"PJ"_s, 8, u"瓶"_s, u"酒水"_s, u"家常"_s}});
    // Marks the drink as never discounted, which is why its tick stays off under F4.
    db().exec(u"update 菜品 set 不打折 = ? where 菜品编号 = '000003'"_s, {true});
    // Bill1 has 4 guests and was ordered at 11:54:50; both bills are on the fake clock's business
    // day.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 人数, 开单服务员, 开单标识) values "
              u"(?, ?, '11:54:50', 'A02', 4, '小张', 'mark-1'), (?, ?, '12:10:00', 'A05', 2, '小刘', 'mark-2')"_s,
              {Bill1, QDate(2026, 12, 16), Bill2, QDate(2026, 12, 16)});
    // Both line tables get the same lines, and each price is the line total: 3 × 28 = 84, 1 ×
    // 12.3, 2 × 8 = 16. Bill1 therefore comes to 112.30, and Bill2 to 2 × 28 = 56.
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s}) {
        const QString insert = u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s;
        db().exec(insert, {Bill1, u"000001"_s, 3.0, Money::fromDouble(84).value().toVariant()});
        db().exec(insert, {Bill1, u"000002"_s, 1.0, Money::fromDouble(12.3).value().toVariant()});
        db().exec(insert, {Bill1, u"000003"_s, 2.0, Money::fromDouble(16).value().toVariant()});
        db().exec(insert, {Bill2, u"000001"_s, 2.0, Money::fromDouble(56).value().toVariant()});
    }
    // Vouchers may pay only for hot dishes, so the voucher-eligible amount of Bill1 is 84.00.
    db().exec(u"insert into 代金券权限 (获准类型) values ('热菜')"_s);
    // 金卡 carries a rate of 8.8; 普通 carries 10, which the window treats as no discount.
    db().exec(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values ('金卡', 8.8, ?, 0, 499), "
              u"('普通', 10, ?, 0, 99)"_s,
              {true, true});
    // Member 00001 has 300.5 in stored value and referrer 00002; 10001 has referrer 00001; 00002
    // has no referrer.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 积分, 可用积分, 已用积分, 储蓄金额, 推荐人编号, "
              u"推荐人姓名, "
              u"推荐人类型) values ('00001', '张三', '男', '金卡', 10, 8, 2, 300.5, '00002', '李四', '普通'), "
              u"('00002', '李四', '女', '普通', 0, 0, 0, 12, '', '', ''), "
              u"('10001', '王五', '男', '普通', 0, 0, 0, 0, '00001', '张三', '金卡')"_s);
    // 老王 runs the board without 结帐; 老李 holds it.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 运营管理, 结帐) values ('0001', '老王', ?, ?, ?), "
              u"('0002', '老李', ?, ?, ?)"_s,
              {Secrets::hashPassword(u"1"_s), true, false, Secrets::hashPassword(u"2"_s), true, true});
    // The test object's members outlive each test, so they are put back to their starting state
    // here.
    m_modals.clear();
    m_board = FakeBoard();
    m_started = false;
    m_timers = std::make_unique<QObject>();
    // 12:30:15 lies inside the lunch rule's window; it is the time the header shows and the
    // checkout time that gets booked.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 30, 15)));
    // The receipt port is a file in the temporary directory; tests remove it and then read it back
    // to see what, if anything, was printed.
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(devicePath()));
    qputenv("HOTEL_CARD_DIR", QFile::encodeName(m_dir.path()));
}

void TestPayforWindow::start(const QString &extra, const QString &pos)
{
    // MPRINTKIND=1 is added only when extra does not set it, so a test's own MPRINTKIND (0, for
    // the printer backend) is the only one in the text.
    m_win->home().writeSettings(m_win->fx().settingsText()
                                + u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\nBLOTOUT=5\n"_s
                                + (extra.contains(u"MPRINTKIND"_s) ? QString() : u"MPRINTKIND=1\n"_s) + extra
                                + u"[GRADE]\nBRIM=10\nSTANDARD=1\n[POS]\nPORT=COM2\nJPOS=76\n"_s + pos);
    // A failure here leaves only this helper, and m_started stays false.
    QVERIFY(m_win->startOnWrittenSettings(m_prompter, m_clock));
    m_started = true;
}

void TestPayforWindow::cleanup()
{
    // Dropped first, so no answer callback of the finished test runs while windows close.
    m_prompter.onAsk = nullptr;
    // The window goes before the fixture because it holds the fixture's context.
    if (m_window) {
        m_window->close();
        delete m_window;
    }
    m_timers.reset();
    m_main.reset();
    m_win.reset();
    // Closes a card reader a test may have opened and removes the files a test may have written,
    // so the next test starts with neither.
    HCE300_Close();
    QFile::remove(devicePath());
    QFile::remove(HCE300_CardFile(1));
    qunsetenv("HOTEL_DEVICE_COM2");
    qunsetenv("HOTEL_CARD_DIR");
}

void TestPayforWindow::logIn(const QString &name)
{
    // The operator logged in here is the one the checkout window shows as cashier.
    QVERIFY(m_win->beginSession(name));
}

TMaindlg &TestPayforWindow::main()
{
    if (!m_main)
        m_main = BoardTestSupport::showMain<BoardTestSupport::NoticeCountingMain>(m_win->context(), m_prompter,
                                                                                  TestData::rightsWithout());
    return *m_main;
}

Tpayfordlg *TestPayforWindow::openWindow(const QString &table, bool onTheBoard)
{
    // By default the window opens with the standard settings, logged in as the operator who holds
    // the checkout right.
    if (!m_started)
        start();
    if (m_win->context().operatorName().isEmpty())
        logIn(u"老李"_s);
    // Gives the fake board the settings the main window would read, so the window sees the same
    // configuration on either board.
    BoardTestSupport::readSettingsAsTheMainWindow(m_board, m_win->context());
    // On the main window's board the window reports to the real board, whose table items the
    // payment tests then read back.
    m_window = new Tpayfordlg(m_win->context(), onTheBoard ? static_cast<Board &>(main()) : m_board, table);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.data()))
        qWarning("checkout window not exposed");
    // Messages raised while opening are discarded, so a test sees only those its own steps cause.
    m_prompter.clear();
    return m_window;
}

void TestPayforWindow::onModal(std::function<void(QWidget *)> f)
{
    // Each callback records the modal into m_modals and hands the modal widget to f.
    WindowTesting::onNextModal(m_timers.get(), m_modals, std::move(f));
}

void TestPayforWindow::clickTick(Tpayfordlg &w, int row)
{
    // Fails the test when the row does not exist.
    QTreeWidgetItem *item = w.ListView1->topLevelItem(row);
    QVERIFY(item);
    const QModelIndex index = w.ListView1->model()->index(row, 0);
    const QRect rect = w.ListView1->visualRect(index);
    const ItemViewHitTest hit(*w.ListView1);
    // Walks across the row at its vertical centre until the hit test reports the check-box icon,
    // then clicks the first such pixel.
    for (int x = rect.left(); x <= rect.right(); ++x) {
        const QPoint at(x, rect.center().y());
        if (hit.partAt(at.x(), at.y()) == ListViewHitTest::Part::StateIcon) {
            QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    }
    QFAIL("no check box in the row");
}

QStringList TestPayforWindow::listTexts(const Tpayfordlg &w)
{
    QStringList rows;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = w.ListView1->topLevelItem(i);
        QStringList texts;
        // Columns 1 to 6 hold name, unit price, quantity, unit, line total and category; column 0
        // holds only the tick, which ticks reads.
        for (int c = 1; c < 7; ++c)
            texts << item->text(c);
        rows << texts.join(u'|');
    }
    return rows;
}

QString TestPayforWindow::ticks(const Tpayfordlg &w)
{
    QString s;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        s += w.ListView1->topLevelItem(i)->checkState(0) == Qt::Checked ? u'x' : u'-';
    return s;
}

QString TestPayforWindow::state(const QString &table)
{
    return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
}

void TestPayforWindow::boardOpensTheWindow_data()
{
    // Each row opens the window by one of the board's four routes.
    QTest::addColumn<QString>("how");
    QTest::newRow("key F5") << u"key"_s;
    QTest::newRow("panel button") << u"button"_s;
    QTest::newRow("menu item") << u"menu"_s;
    QTest::newRow("popup item") << u"popup"_s;
}

void TestPayforWindow::boardOpensTheWindow()
{
    QFETCH(QString, how);
    start();
    logIn(u"老李"_s);
    TMaindlg &m = main();
    BoardTestSupport::selectTable(m, u"A02"_s);
    QString title, bill, table;
    QSize size;
    bool modal = false, maximizable = true;
    // Reads the window while it is open, then closes it with Q; the values are checked once the
    // opening call has returned.
    onModal([&](QWidget *w) {
        title = w->windowTitle();
        size = w->size();
        modal = w->isModal();
        maximizable = w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        bill = w->findChild<QLabel *>(u"BillNoLabel"_s)->text();
        table = w->findChild<QLabel *>(u"TableLabel"_s)->text();
        QTest::keyClick(w, Qt::Key_Q);
    });
    if (how == u"key"_s)
        QTest::keyClick(&m, Qt::Key_F5);
    else if (how == u"button"_s)
        QTest::mouseClick(m.SpeedButton[2], Qt::LeftButton);
    else if (how == u"menu"_s)
        m.findChild<QAction *>(u"Action3"_s)->trigger();
    else
        m.PopupMenu1->findChild<QAction *>(u"Popup_买单"_s)->trigger();
    // Exactly one modal came up, and it was the checkout window.
    QCOMPARE(m_modals, QStringList{u"payfordlg"_s});
    QCOMPARE(title, u"买单"_s);
    QCOMPARE(size, QSize(726, 562));
    QVERIFY(modal);
    QVERIFY(!maximizable);
    QCOMPARE(bill, Bill1);
    QCOMPARE(table, u"A02"_s);
    QVERIFY(m_prompter.texts().isEmpty());
    // Closed, the window is gone.
    QTRY_VERIFY(!payfordlg);
    // Closing without paying leaves the table occupied.
    QCOMPARE(state(u"A02"_s), u"占用"_s);
}

void TestPayforWindow::boardRefusesTablesWithoutABill_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::newRow("free") << u"A01"_s << u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s;
    QTest::newRow("reserved") << u"B01"_s << u"此台位处于预定状态，尚未开单，请您选择开单台位！"_s;
}

void TestPayforWindow::boardRefusesTablesWithoutABill()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    start();
    logIn(u"老李"_s);
    TMaindlg &m = main();
    BoardTestSupport::selectTable(m, table);
    // A handler is queued, but the board shows a message and no modal.
    onModal([](QWidget *) {});
    QTest::keyClick(&m, Qt::Key_F5);
    QTRY_COMPARE(m_modals, QStringList{u"<none>"_s});
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
}

// An operator without the checkout right gets the password dialog, and another operator's password
// authorises a single checkout.
void TestPayforWindow::withoutTheRightAnAuthorisationIsUsedOnce()
{
    start();
    logIn(u"老王"_s);
    TMaindlg &m = main();
    BoardTestSupport::selectTable(m, u"A02"_s);
    onModal([](QWidget *w) {
        QCOMPARE(w->objectName(), u"tuidanpasdlg"_s);
        // Enters the holder of the right and the password "2" that init hashed for that account.
        w->findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentText(u"老李"_s);
        w->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"2"_s);
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    QTest::keyClick(&m, Qt::Key_F5);
    QCOMPARE(m_modals, QStringList{u"tuidanpasdlg"_s});
    QCOMPARE(m_prompter.texts(), QStringList{u"密码已经确认，可以执行一次结帐操作！"_s});
    // The authorising name is kept on the main window until a checkout spends it.
    QCOMPARE(m.CheckoutAuthorized, u"老李"_s);

    // The second F5 opens the window; afterwards the authorisation is spent.
    m_prompter.clear();
    // The main window is activated again so that the next F5 reaches it once the dialog has
    // closed.
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    onModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Q); });
    QTest::keyClick(&m, Qt::Key_F5);
    QCOMPARE(m_modals, (QStringList{u"tuidanpasdlg"_s, u"payfordlg"_s}));
    QVERIFY(m.CheckoutAuthorized.isEmpty());

    // The third asks again.
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    onModal([](QWidget *w) { QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); });
    QTest::keyClick(&m, Qt::Key_F5);
    QCOMPARE(m_modals, (QStringList{u"tuidanpasdlg"_s, u"payfordlg"_s, u"tuidanpasdlg"_s}));
}

void TestPayforWindow::headerAndLines()
{
    Tpayfordlg *w = openWindow();
    QCOMPARE(w->BillNoLabel->text(), Bill1);
    QCOMPARE(w->TableLabel->text(), u"A02"_s);
    QCOMPARE(w->OrderTimeLabel->text(), u"11:54:50"_s);
    QCOMPARE(w->TimeLabel->text(), u"12:30:15"_s);
    QCOMPARE(w->CashierLabel->text(), u"老李"_s);
    QCOMPARE(w->WaiterLabel->text(), u"小张"_s);
    // The area label holds the table's area but is hidden.
    QCOMPARE(w->Label41->text(), u"大厅"_s);
    QVERIFY(w->Label41->isHidden());
    // No minimum consumption applies to A02, and the default settings set no service charge.
    QCOMPARE(w->Label45->text(), u"0"_s);
    QCOMPARE(w->Label49->text(), u"0"_s);
    QCOMPARE(w->GuestCount, 4);
    QStringList captions;
    for (int c = 0; c < w->ListView1->columnCount(); ++c)
        captions << w->ListView1->headerItem()->text(c);
    QCOMPARE(captions, (QStringList{u"打折"_s, u"名称"_s, u"单价"_s, u"数量"_s, u"单位"_s, u"合计"_s, u"类型"_s}));
    // By big category.
    QCOMPARE(listTexts(*w),
             (QStringList{u"拍黄瓜|12.30|1|盘|12.30|凉菜"_s, u"宫保鸡丁|28.00|3|份|84.00|热菜"_s,
                          u"啤酒|8.00|2|瓶|16.00|酒水"_s}));
    QCOMPARE(ticks(*w), u"---"_s);
    // The original total, the amount due after discount and the amount to collect all start at
    // 112.30. Edit8, the shortfall to a minimum, and Edit9, the rounding-off, start at 0.
    QCOMPARE(w->Edit2->text(), u"112.30"_s);
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    QCOMPARE(w->Edit10->text(), u"112.30"_s);
    QCOMPARE(w->Edit8->text(), u"0"_s);
    QCOMPARE(w->Edit9->text(), u"0"_s);
    // The paid and change boxes start empty; the voucher boxes hold 0 and stay off until vouchers
    // are ticked.
    QCOMPARE(w->Edit4->text(), QString());
    QCOMPARE(w->Edit6->text(), QString());
    QCOMPARE(w->Edit1->text(), u"0"_s);
    QCOMPARE(w->Edit5->text(), u"0"_s);
    QVERIFY(!w->Edit1->isEnabled());
    QVERIFY(!w->Edit5->isEnabled());
    QVERIFY(w->Edit2->isReadOnly() && w->Edit3->isReadOnly() && w->Edit6->isReadOnly());
    // At full price the rate reads 10 and cannot be edited.
    QCOMPARE(w->ComboBox1->currentText(), u"10"_s);
    QVERIFY(!w->ComboBox1->isEnabled());
    // RadioButton4 is full price, as F3 shows later; RadioButton1 is the payment mode that asks
    // for a paid amount.
    QVERIFY(w->RadioButton4->isChecked());
    QVERIFY(w->RadioButton1->isChecked());
    QVERIFY(w->SpeedButton2->isEnabled() && w->SpeedButton8->isEnabled() && w->SpeedButton3->isEnabled());
    // The final receipt stays off until the bill is paid.
    QVERIFY(!w->SpeedButton1->isEnabled());
    QVERIFY(w->SpeedButton6->isHidden());
    // The member number is typed masked.
    QCOMPARE(w->Edit7->echoMode(), QLineEdit::Password);
    // The window opens with the focus in the paid box.
    QCOMPARE(QApplication::focusWidget(), w->Edit4);
    const std::pair<QPushButton *, QString> captionsOf[] = {
        {w->SpeedButton8, u"帐前小票[S]"_s}, {w->SpeedButton2, u"买    单[M]"_s}, {w->SpeedButton3, u"挂    帐[H]"_s},
        {w->SpeedButton1, u"结帐小票[P]"_s}, {w->SpeedButton5, u"退    出[Q]"_s}, {w->SpeedButton7, u"读卡"_s}};
    for (const auto &[button, caption] : captionsOf)
        QCOMPARE(button->text(), caption);
    QCOMPARE(w->GroupBox1->title(), u"菜单基本信息"_s);
    QCOMPARE(w->GroupBox2->title(), u"会员信息"_s);
    QCOMPARE(w->GroupBox3->title(), u"是否打折"_s);
    QCOMPARE(w->GroupBox4->title(), u"结帐方式"_s);

    // The clock runs.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 31, 2)));
    // The time label follows the fake clock by itself, so the test waits for it.
    QTRY_COMPARE(w->TimeLabel->text(), u"12:31:02"_s);
}

void TestPayforWindow::fullPriceAndDiscount()
{
    Tpayfordlg *w = openWindow();
    // F4 switches to discount with the default rate of 9 and ticks every line that may be
    // discounted.
    QTest::keyClick(w, Qt::Key_F4);
    QVERIFY(w->RadioButton3->isChecked());
    QCOMPARE(w->ComboBox1->currentText(), u"9"_s);
    QVERIFY(w->ComboBox1->isEnabled());
    // Every line but the beer, which is never discounted.
    QCOMPARE(ticks(*w), u"xx-"_s);
    QCOMPARE(w->Edit3->text(), u"102.67"_s); // (12.3 + 84) × 0.9 + 16
    QCOMPARE(w->Edit10->text(), u"102.67"_s);
    QCOMPARE(QApplication::focusWidget(), w->Edit4);

    // The rate typed into its box.
    w->ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w->ComboBox1->lineEdit(), u"8"_s);
    QCOMPARE(w->Edit3->text(), u"93.04"_s); // 96.3 × 0.8 + 16
    // An emptied rate box reads 10 again.
    w->ComboBox1->lineEdit()->selectAll();
    QTest::keyClick(w->ComboBox1->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(w->ComboBox1->currentText(), u"10"_s);
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    w->ComboBox1->setCurrentIndex(2); // "7"
    // 96.3 × 0.7 = 67.41, plus the drink's 16, gives 83.41.
    QCOMPARE(w->Edit3->text(), u"83.41"_s);

    // F3 returns to full price and clears every tick.
    QTest::keyClick(w, Qt::Key_F3);
    QVERIFY(w->RadioButton4->isChecked());
    QCOMPARE(w->ComboBox1->currentText(), u"10"_s);
    QVERIFY(!w->ComboBox1->isEnabled());
    QCOMPARE(ticks(*w), u"---"_s);
    QCOMPARE(w->Edit3->text(), u"112.30"_s);

    // A click on the mode buttons runs the same commands.
    QTest::mouseClick(w->RadioButton3, Qt::LeftButton, {}, QPoint(8, w->RadioButton3->height() / 2));
    QCOMPARE(w->Edit3->text(), u"102.67"_s);
    QTest::mouseClick(w->RadioButton4, Qt::LeftButton, {}, QPoint(8, w->RadioButton4->height() / 2));
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPayforWindow::tickOfADishThatIsNeverDiscounted()
{
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_F4);
    // Row 2 is the drink: its tick is refused with a warning, and the amounts stay as they were.
    clickTick(*w, 2);
    QCOMPARE(m_prompter.texts(), QStringList{u"[啤酒]不参与打折！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(ticks(*w), u"xx-"_s);
    QCOMPARE(w->Edit3->text(), u"102.67"_s);
}

void TestPayforWindow::ticksChangeTheDiscountedAmount()
{
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_F4);
    clickTick(*w, 1); // 宫保鸡丁 at full price
    QCOMPARE(ticks(*w), u"x--"_s);
    QCOMPARE(w->Edit3->text(), u"111.07"_s); // 12.3 × 0.9 + 16 + 84
    // Ticking the dish again restores the amount with both dishes discounted.
    clickTick(*w, 1);
    QCOMPARE(ticks(*w), u"xx-"_s);
    QCOMPARE(w->Edit3->text(), u"102.67"_s);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPayforWindow::memberLookUp_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("panel"); // name, type, rate, points, balance, referrer no, name, type
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("discounted");
    // Points suggested for the referrer: 0 when the member has no referrer, otherwise following
    // the amount due, 10 at 100.74 and 11 at 112.30.
    QTest::addColumn<int>("points");
    // Padding around the typed number is ignored; 00001 is a 金卡 member at 8.8 with referrer 00002.
    QTest::newRow("rate below 10, with a referrer")
        << u" 00001 "_s << u"该顾客为“金卡”，享受8.8折待遇！"_s
        << QStringList{u"张三"_s, u"金卡"_s, u"8.8"_s, u"8"_s, u"300.5"_s, u"00002"_s, u"李四"_s, u"普通"_s} << u"8.8"_s
        << u"100.74"_s /* 96.3 × 0.88 + 16 */ << 10;
    QTest::newRow("rate of 10, without a referrer")
        << u"00002"_s << u"该顾客为“普通”，不享受打折待遇！"_s
        << QStringList{u"李四"_s, u"普通"_s, u"10"_s, u"0"_s, u"12"_s, QString(), QString(), QString()} << u"10"_s
        << u"112.30"_s << 0;
    QTest::newRow("rate of 10, with a referrer")
        << u"10001"_s << u"该顾客为“普通”，不享受打折待遇！"_s
        << QStringList{u"王五"_s, u"普通"_s, u"10"_s, u"0"_s, u"0"_s, u"00001"_s, u"张三"_s, u"金卡"_s} << u"10"_s
        << u"112.30"_s << 11;
    // An unknown number shows an empty panel and leaves the rate and the amount at full price.
    QTest::newRow("not found") << u"99999"_s << u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s
                               << QStringList{QString(), QString(), QString(), QString(),
                                              QString(), QString(), QString(), QString()}
                               << u"10"_s << u"112.30"_s << 0;
    // Numbers no customer can have are answered the same, before any statement.
    for (const auto &[name, typed] : {std::pair{"NUL inside", QString(u"000"_s + QChar(0) + u"01"_s)},
                                      std::pair{"10000 characters", QString(10000, u'9')}})
        QTest::newRow(name) << typed << u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s
                            << QStringList{QString(), QString(), QString(), QString(),
                                           QString(), QString(), QString(), QString()}
                            << u"10"_s << u"112.30"_s << 0;
}

void TestPayforWindow::memberLookUp()
{
    QFETCH(QString, number);
    QFETCH(QString, text);
    QFETCH(QStringList, panel);
    QFETCH(QString, rate);
    QFETCH(QString, discounted);
    QFETCH(int, points);
    // 200 goes into the paid box first, to show whether the lookup empties it.
    Tpayfordlg *w = openWindow();
    QTest::keyClicks(w->Edit4, u"200"_s);
    // The number is set directly, so no letter of it reaches the window's key commands.
    w->Edit7->setFocus();
    w->Edit7->setText(number);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    const QList<QLabel *> labels{w->MemberName,    w->MemberType, w->MemberRate,   w->MemberPoints,
                                 w->MemberBalance, w->ReferrerNo, w->ReferrerName, w->ReferrerType};
    QStringList shown;
    for (QLabel *l : labels)
        shown << l->text();
    QCOMPARE(shown, panel);
    QCOMPARE(w->ComboBox1->currentText(), rate);
    QCOMPARE(w->Edit3->text(), discounted);
    QCOMPARE(w->dxCurrencyEdit1->value(), points);
    QCOMPARE(w->dxCurrencyEdit1->text(), QString::number(points) + u"分"_s);
    // An empty name means no member was found.
    if (panel.front().isEmpty()) {
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Question);
        // When no member is found, the number is cleared for retyping and the paid amount is kept.
        QCOMPARE(w->Edit7->text(), QString());
        QCOMPARE(QApplication::focusWidget(), w->Edit7);
        QCOMPARE(w->Edit4->text(), u"200"_s);
    } else {
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
        // The paid box starts again.
        QCOMPARE(w->Edit4->text(), QString());
        QCOMPARE(w->Edit6->text(), QString());
        // A rate below 10 switches to discount and ticks the lines that may be discounted; a rate
        // of 10 keeps full price.
        QCOMPARE(w->RadioButton3->isChecked(), rate != u"10"_s);
        QCOMPARE(ticks(*w), rate != u"10"_s ? u"xx-"_s : u"---"_s);
        QCOMPARE(w->Edit7->text(), number);
    }
}

void TestPayforWindow::memberOfFullPriceEndsADiscount()
{
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_F4);
    w->Edit7->setText(u"00002"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QCOMPARE(m_prompter.texts(), QStringList{u"该顾客为“普通”，不享受打折待遇！"_s});
    // Back at full price, which empties the member number; the panel stays.
    QVERIFY(w->RadioButton4->isChecked());
    QCOMPARE(w->Edit7->text(), QString());
    QCOMPARE(w->MemberName->text(), u"李四"_s);
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    QVERIFY(!w->ComboBox1->isEnabled());

    // The discount of a member keeps the rate box off; the referrer's points follow the total.
    m_prompter.clear();
    w->Edit7->setText(u"00001"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QCOMPARE(w->Edit3->text(), u"100.74"_s);
    QVERIFY(!w->ComboBox1->isEnabled());
    QCOMPARE(w->dxCurrencyEdit1->value(), 10);
    // F moves the focus to the rounding-off box. 100.74 less 20.74 leaves 80.00, and the
    // referrer's points drop from 10 to 8.
    QTest::keyClick(w, Qt::Key_F);
    QTest::keyClicks(w->Edit9, u"20.74"_s);
    QCOMPARE(w->Edit3->text(), u"80.00"_s);
    QCOMPARE(w->dxCurrencyEdit1->value(), 8);
}

void TestPayforWindow::memberCard_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("text");
    QTest::newRow("no reader") << false << QByteArray() << u"初始化失败！"_s;
    // The card holds the member number followed by a NUL and further bytes; only the part before
    // the NUL becomes the number.
    QTest::newRow("member card") << true << QByteArray("00001\0rest", 10) << u"该顾客为“金卡”，享受8.8折待遇！"_s;
}

void TestPayforWindow::memberCard()
{
    QFETCH(bool, reader);
    QFETCH(QByteArray, card);
    QFETCH(QString, text);
    // The card file is written before the reader is opened; HCE300_Open returning 0 is what this
    // test takes as ready.
    if (reader) {
        QFile f(HCE300_CardFile(1));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(card);
        f.close();
        QCOMPARE(HCE300_Open(1), 0);
    }
    Tpayfordlg *w = openWindow();
    // SpeedButton7 is the read-card button.
    QTest::mouseClick(w->SpeedButton7, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    if (reader) {
        QCOMPARE(w->Edit7->text(), u"00001"_s);
        QCOMPARE(w->MemberName->text(), u"张三"_s);
        QCOMPARE(QApplication::focusWidget(), w->Edit7);
    } else {
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
        QCOMPARE(w->Edit7->text(), QString());
    }
}

void TestPayforWindow::vouchers()
{
    Tpayfordlg *w = openWindow();
    // Ticking vouchers enables both voucher boxes and fills in the amount vouchers may pay.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    QVERIFY(w->CheckBox1->isChecked());
    QVERIFY(w->Edit1->isEnabled() && w->Edit5->isEnabled());
    QCOMPARE(w->Edit1->text(), u"84.00"_s); // the hot dishes
    QCOMPARE(QApplication::focusWidget(), w->Edit5);
    QVERIFY(w->Edit5->hasSelectedText());
    QTest::keyClicks(w->Edit5, u"50"_s);
    // 112.30 less 50 in vouchers.
    QCOMPARE(w->Edit3->text(), u"62.30"_s);
    QCOMPARE(w->Edit10->text(), u"62.30"_s);
    QTest::keyClicks(w->Edit5, u"0"_s); // 500, above what vouchers may pay
    // Vouchers pay at most the 84.00 of hot dishes, so 112.30 − 84 = 28.30.
    QCOMPARE(w->Edit3->text(), u"28.30"_s);
    // Enter moves to the paid box.
    QTest::keyClick(w->Edit5, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Edit4);

    // Unticking puts both boxes back to 0 and restores the full amount.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    QVERIFY(!w->CheckBox1->isChecked());
    QVERIFY(!w->Edit1->isEnabled() && !w->Edit5->isEnabled());
    QCOMPARE(w->Edit1->text(), u"0"_s);
    QCOMPARE(w->Edit5->text(), u"0"_s);
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPayforWindow::voucherRightsKeptUntilAChangeIsAnnounced()
{
    // The voucher rights are read once, not at every checkout: another workstation's change is seen
    // once a peer announces it, when the board is rebuilt ("did").
    const auto hotDishes = [&] {
        // Opens a window, ticks vouchers, reads the voucher-eligible amount and deletes the
        // window; m_window goes null, so cleanup skips it.
        Tpayfordlg *w = openWindow();
        QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
        const QString amount = w->Edit1->text();
        w->close();
        delete w;
        return amount;
    };
    QCOMPARE(hotDishes(), u"84.00"_s);
    // A second database connection stands for another workstation.
    const std::unique_ptr<Database> other = m_win->fx().openAnother();
    other->exec(u"insert into 代金券权限 (获准类型) values ('凉菜')"_s);
    QCOMPARE(hotDishes(), u"84.00"_s);
    main().RebuildTableBoard();
    // After the rebuild both hot and cold dishes count: 84 + 12.3 = 96.30.
    QCOMPARE(hotDishes(), u"96.30"_s);
    other->exec(u"delete from 代金券权限"_s);
    main().RebuildTableBoard();
    // With no voucher rights left, vouchers may pay for nothing.
    QCOMPARE(hotDishes(), u"0.00"_s);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPayforWindow::discountEndsVouchers()
{
    Tpayfordlg *w = openWindow();
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    QTest::keyClicks(w->Edit5, u"50"_s);
    // The first F4 turns vouchers off and ends at full price, the second discounts.
    QTest::keyClick(w, Qt::Key_F4);
    QVERIFY(!w->CheckBox1->isChecked());
    QVERIFY(w->RadioButton4->isChecked());
    QVERIFY(!w->Edit5->isEnabled());
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    QTest::keyClick(w, Qt::Key_F4);
    QVERIFY(w->RadioButton3->isChecked());
    QCOMPARE(w->Edit3->text(), u"102.67"_s);
}

// The rounding-off box holds "0": a click into it or Tab into it and 2.3 typed takes 2.3 off.
void TestPayforWindow::roundingOffIsReplacedByTyping_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("click") << u"click"_s;
    QTest::newRow("tab") << u"tab"_s;
}

void TestPayforWindow::roundingOffIsReplacedByTyping()
{
    QFETCH(QString, route);
    Tpayfordlg *w = openWindow();
    // The window must be active for a real click or Tab to move the focus into it.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->Edit9->text(), u"0"_s);
    if (route == u"tab"_s)
        WindowTesting::tabInto(w->Edit9);
    else
        WindowTesting::clickInto(w->Edit9);
    QTest::keyClicks(w->Edit9, u"2.3"_s);
    QCOMPARE(w->Edit9->text(), u"2.3"_s);
    // 112.30 less 2.3 is 110.00.
    QCOMPARE(w->Edit3->text(), u"110.00"_s);
}

void TestPayforWindow::roundingOffPaidAndChange()
{
    Tpayfordlg *w = openWindow();
    // F jumps to the rounding-off box with its text selected, so typing replaces the 0.
    QTest::keyClick(w, Qt::Key_F);
    QCOMPARE(QApplication::focusWidget(), w->Edit9);
    QVERIFY(w->Edit9->hasSelectedText());
    QTest::keyClicks(w->Edit9, u"2.3"_s);
    QCOMPARE(w->Edit9->text(), u"2.3"_s);
    QCOMPARE(w->Edit3->text(), u"110.00"_s);
    QCOMPARE(w->Edit10->text(), u"110.00"_s);
    // Enter moves on to the paid box.
    QTest::keyClick(w->Edit9, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Edit4);
    QTest::keyClicks(w->Edit4, u"100"_s);
    // Change is the paid amount less the amount due: 100 − 110 = −10.00, and after ".5", 100.5 −
    // 110 = −9.50.
    QCOMPARE(w->Edit6->text(), u"-10.00"_s);
    QTest::keyClicks(w->Edit4, u".5"_s);
    QCOMPARE(w->Edit6->text(), u"-9.50"_s);
    w->Edit4->clear();
    // An empty paid box shows no change at all.
    QCOMPARE(w->Edit6->text(), QString());
    QTest::keyClicks(w->Edit4, u"150"_s);
    // 150 − 110 = 40.00.
    QCOMPARE(w->Edit6->text(), u"40.00"_s);

    // An emptied rounding-off box reads 0 again, selected.
    w->Edit9->setFocus();
    w->Edit9->selectAll();
    QTest::keyClick(w->Edit9, Qt::Key_Backspace);
    QCOMPARE(w->Edit9->text(), u"0"_s);
    QVERIFY(w->Edit9->hasSelectedText());
    QCOMPARE(w->Edit3->text(), u"112.30"_s);
    // Without rounding-off the amount due is back at 112.30, and the change follows: 150 − 112.30
    // = 37.70.
    QCOMPARE(w->Edit6->text(), u"37.70"_s);

    // A rate changed after a rounding-off discounts without it; the box still shows it.
    QTest::keyClicks(w->Edit9, u"0.5"_s);
    QTest::keyClick(w, Qt::Key_F4);
    // After F4 the box reads 0, and the amount due is the discounted 102.67.
    QCOMPARE(w->Edit9->text(), u"0"_s);
    QCOMPARE(w->Edit3->text(), u"102.67"_s);
}

void TestPayforWindow::amountBoxesTakeOnlyNumbers()
{
    Tpayfordlg *w = openWindow();
    // Letters are dropped from the paid box, while the decimal point stays.
    QTest::keyClicks(w->Edit4, u"1a2.5"_s);
    QCOMPARE(w->Edit4->text(), u"12.5"_s);
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    QTest::keyClicks(w->Edit5, u"3.5"_s);
    QCOMPARE(w->Edit5->text(), u"35"_s); // vouchers are whole amounts
    w->Edit9->setFocus();
    w->Edit9->selectAll();
    // The minus sign is dropped from the rounding-off box.
    QTest::keyClicks(w->Edit9, u"1-"_s);
    QCOMPARE(w->Edit9->text(), u"1"_s);
}

void TestPayforWindow::minimumConsumption()
{
    // A05's bill of 56.00 falls 200 − 56 = 144.00 short of the 200 minimum, and the amount to
    // collect becomes the minimum, shown without decimals.
    Tpayfordlg *w = openWindow(u"A05"_s);
    QCOMPARE(w->Label45->text(), u"200"_s);
    QCOMPARE(w->Edit3->text(), u"56.00"_s);
    QCOMPARE(w->Edit8->text(), u"144.00"_s);
    QCOMPARE(w->Edit10->text(), u"200"_s);
    QTest::keyClicks(w->Edit4, u"200"_s);
    // Paying exactly the minimum leaves 0.00 in change.
    QCOMPARE(w->Edit6->text(), u"0.00"_s);
}

void TestPayforWindow::serviceCharge_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("total");
    // Off: no check box is shown, and the charge label keeps its initial "0".
    QTest::newRow("off") << u"SERVER_F=0\n"_s << false << u"0"_s << u"112.30"_s;
    // A fixed charge of 10 adds 10.00 to 112.30.
    QTest::newRow("fixed amount") << u"SERVER_F=1\nS_FLAG=1\nS_VALUE=10\n"_s << true << u"10.00"_s << u"122.30"_s;
    // A percentage of 10 adds 10% of 112.30 = 11.23, for a total of 123.53.
    QTest::newRow("percentage") << u"SERVER_F=1\nS_FLAG=0\nS_VALUE=10\n"_s << true << u"11.23"_s << u"123.53"_s;
}

void TestPayforWindow::serviceCharge()
{
    QFETCH(QString, settings);
    QFETCH(bool, shown);
    QFETCH(QString, charge);
    QFETCH(QString, total);
    // The settings must be written before openWindow, which would otherwise start with the
    // defaults.
    start(settings);
    Tpayfordlg *w = openWindow();
    QCOMPARE(w->CheckBox2->isVisible(), shown);
    // When the charge is shown, it is applied from the start.
    QCOMPARE(w->CheckBox2->isChecked(), shown);
    QCOMPARE(w->Label49->text(), charge);
    QCOMPARE(w->Edit10->text(), total);
    if (!shown)
        return;
    // Unticking drops the charge to 0.00 and the total to the bill alone; ticking again restores
    // both.
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    QCOMPARE(w->Label49->text(), u"0.00"_s);
    QCOMPARE(w->Edit10->text(), u"112.30"_s);
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    QCOMPARE(w->Label49->text(), charge);
    QCOMPARE(w->Edit10->text(), total);
}

void TestPayforWindow::keysFocusAndClose()
{
    Tpayfordlg *w = openWindow();
    // N moves the focus to the member number.
    QTest::keyClick(w, Qt::Key_N);
    QCOMPARE(QApplication::focusWidget(), w->Edit7);
    // In the member number a letter is typed, not a command; out of it, F acts.
    QTest::keyClick(w, Qt::Key_F);
    QCOMPARE(QApplication::focusWidget(), w->Edit7);
    w->Edit4->setFocus();
    QTest::keyClick(w, Qt::Key_F);
    QCOMPARE(QApplication::focusWidget(), w->Edit9);
    // Escape does not close the window; Q does.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QPointer<Tpayfordlg> alive(w);
    // H opens the credit window; cancelled, it leaves the bill as it was.
    QVERIFY(w->SpeedButton3->isEnabled());
    // F4 closes the credit window without booking.
    onModal([](QWidget *credit) { QTest::keyClick(credit, Qt::Key_F4); });
    QTest::keyClick(w, Qt::Key_H);
    QCOMPARE(m_modals, QStringList{u"hangdlg"_s});
    QVERIFY(w->isVisible());
    QVERIFY(w->SpeedButton2->isEnabled());
    QTest::keyClick(w, Qt::Key_Q);
    // Polls until the window has been destroyed after Q.
    QTRY_VERIFY(!alive);
    // The payfordlg pointer is cleared as well.
    QVERIFY(!payfordlg);
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(state(u"A02"_s), u"占用"_s);
}

void TestPayforWindow::payCash()
{
    Tpayfordlg *w = openWindow(u"A02"_s, true);
    BoardTestSupport::selectTable(main(), u"A02"_s);
    QTest::keyClick(w, Qt::Key_F);
    QTest::keyClicks(w->Edit9, u"2.3"_s);
    QTest::keyClicks(w->Edit4, u"120"_s);
    m_prompter.clear();
    // M pays in cash: 112.30 less 2.3 of rounding-off is 110.00 due, with 120 paid.
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // Paying frees the table and removes the bill's open lines.
    QCOMPARE(state(u"A02"_s), u"空闲"_s);
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {Bill1}).toInt(), 0);
    QCOMPARE(db().scalar(u"select 收银员 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"老李"_s);
    QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"12:30:15"_s);
    // The amount stored is what was due after rounding-off, 110, not the 120 handed over.
    QCOMPARE(Money::fromVariant(db().scalar(u"select 实付金额 from 消费单 where 单号 = ?"_s, {Bill1})).toSqlText(),
             u"110.0000"_s);
    // The board shows the table free.
    const auto items = main().ListView1->findItems(u"A02"_s, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front()->data(Qt::UserRole).toString(), TableBoard::Free);
    // Paid: only the final receipt and the exit are left.
    QVERIFY(!w->SpeedButton2->isEnabled());
    QVERIFY(!w->SpeedButton8->isEnabled());
    QVERIFY(!w->SpeedButton3->isEnabled());
    QVERIFY(w->SpeedButton1->isEnabled());
    QVERIFY(w->SpeedButton5->isEnabled());
    // The mode groups, the amount boxes and the voucher controls are disabled; the rounding-off
    // and member number boxes turn read-only instead.
    for (QWidget *off : std::initializer_list<QWidget *>{w->GroupBox3, w->GroupBox4, w->ComboBox1, w->Edit4, w->Edit6,
                                                         w->Edit1, w->Edit5, w->CheckBox1})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    for (QLineEdit *box : {w->Edit9, w->Edit7})
        QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
    // A second M does nothing.
    m_prompter.clear();
    QTest::keyClick(w, Qt::Key_M);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPayforWindow::paidWindowKeepsTheBookedAmounts_data()
{
    QTest::addColumn<bool>("credit");
    QTest::newRow("paid") << false;
    QTest::newRow("on credit") << true;
}

void TestPayforWindow::paidWindowKeepsTheBookedAmounts()
{
    QFETCH(bool, credit);
    // A fixed service charge of 10 is on, so the booked total is 110.00 + 10 = 120.00.
    start(u"SERVER_F=1\nS_FLAG=1\nS_VALUE=10\n"_s);
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_F);
    QTest::keyClicks(w->Edit9, u"2.3"_s);
    QTest::keyClicks(w->Edit4, u"150"_s);
    if (credit) {
        QPointer<Thangdlg> h = openCredit(*w);
        // Row 1 of the newest-first customer list is member 00002.
        h->DBGrid1->moveTo(1);
        // The confirmation is answered Yes before F2 asks it.
        m_prompter.answer(Prompter::Yes);
        QTest::keyClick(h, Qt::Key_F2);
        QTRY_VERIFY(!h);
    } else {
        QTest::keyClick(w, Qt::Key_M);
    }
    QCOMPARE(m_prompter.texts().last(), u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s);
    QCOMPARE(state(u"A02"_s), u"空闲"_s);
    // What was booked: 112.30 less 2.3 is 110.00, with the service charge of 10 a total of 120.00.
    const auto shown = [w] {
        return QStringList{
            w->Edit2->text(),     w->Edit3->text(), w->Edit10->text(),
            w->Edit9->text(),     w->Edit4->text(), w->Edit6->text(),
            w->Label49->text(),   ticks(*w),        w->CheckBox2->isChecked() ? u"charged"_s : u"not charged"_s,
            w->MemberName->text()};
    };
    // On credit the paid and change boxes are emptied; paid in cash, they keep 150 and 150 − 120 =
    // 30.00.
    const QStringList booked = credit ? QStringList{u"112.30"_s, u"110.00"_s, u"120.00"_s, u"2.3"_s,     QString(),
                                                    QString(),   u"10.00"_s,  u"---"_s,    u"charged"_s, QString()}
                                      : QStringList{u"112.30"_s, u"110.00"_s, u"120.00"_s, u"2.3"_s,     u"150"_s,
                                                    u"30.00"_s,  u"10.00"_s,  u"---"_s,    u"charged"_s, QString()};
    QCOMPARE(shown(), booked);
    // Credit books the amount in the credit table, cash in the bill's paid amount; both come to
    // 120.00.
    const QString column = credit ? u"select 挂帐金额 from 挂帐信息 where 消费单号 = ?"_s
                                  : u"select 实付金额 from 消费单 where 单号 = ?"_s;
    QCOMPARE(Money::fromVariant(db().scalar(column, {Bill1})).format(u"0.00"_s), u"120.00"_s);
    for (QLineEdit *box : {w->Edit9, w->Edit4, w->Edit5, w->Edit7})
        QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
    QVERIFY(w->dxCurrencyEdit1->isReadOnly());
    QVERIFY(!w->CheckBox2->isEnabled());
    QVERIFY(!w->SpeedButton7->isEnabled());

    // Every way the cashier could change an amount changes nothing now.
    m_prompter.clear();
    w->Edit9->setFocus();
    w->Edit9->selectAll();
    QTest::keyClicks(w->Edit9, u"9"_s);
    w->Edit7->setFocus();
    QTest::keyClicks(w->Edit7, u"00001"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    // The lines are no longer user-checkable, and even a state set directly must leave the ticks
    // shown unchanged.
    QTreeWidgetItem *line = w->ListView1->topLevelItem(0);
    QVERIFY(!(line->flags() & Qt::ItemIsUserCheckable));
    line->setCheckState(0, Qt::Checked);
    w->Edit4->setFocus();
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F, Qt::Key_N})
        QTest::keyClick(w, key);
    QCOMPARE(shown(), booked);
    // The window's figures and the charged bill's copy both still total 120.00.
    QCOMPARE(w->model().figures().totalText, u"120.00"_s);
    QCOMPARE(w->chargedBill()->model.figures().totalText, u"120.00"_s);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
}

void TestPayforWindow::lettersTypedInTheMemberNumberStayThere_data()
{
    QTest::addColumn<QString>("letter");
    // One row for each command letter of the window.
    for (const char *letter : {"S", "M", "H", "P", "Q", "F", "N"})
        QTest::newRow(letter) << QString::fromLatin1(letter);
}

void TestPayforWindow::lettersTypedInTheMemberNumberStayThere()
{
    QFETCH(QString, letter);
    Tpayfordlg *w = openWindow();
    QPointer<Tpayfordlg> alive(w);
    QTest::keyClicks(w->Edit4, u"200"_s);
    // Removing the port file first lets the end of the test show that nothing was printed.
    QFile::remove(devicePath());
    // Should H open the credit window, it is closed again and seen.
    onModal([](QWidget *modal) { modal->close(); });
    w->Edit7->setFocus();
    // The letter sits among other characters typed into the member number, where it must stay
    // typed text rather than act as a command.
    QTest::keyClicks(w->Edit7, u"V"_s + letter + u"01"_s);
    QVERIFY(alive);
    QCOMPARE(w->Edit7->text(), u"V"_s + letter + u"01"_s);
    QCOMPARE(QApplication::focusWidget(), w->Edit7);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    // No modal opened, so H never reached the credit command.
    QVERIFY(m_modals.isEmpty());
    QVERIFY(w->SpeedButton2->isEnabled());
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    QVERIFY(!QFile::exists(devicePath()));
}

void TestPayforWindow::keysActOnceTheMemberIsLookedUp()
{
    Tpayfordlg *w = openWindow();
    // RadioButton6 selects payment from stored value.
    QTest::mouseClick(w->RadioButton6, Qt::LeftButton, {}, QPoint(8, w->RadioButton6->height() / 2));
    QTest::keyClick(w, Qt::Key_N);
    QCOMPARE(QApplication::focusWidget(), w->Edit7);
    // A number not found is typed again: its letters stay letters.
    QTest::keyClicks(w->Edit7, u"9M"_s);
    // 9M is not found, which clears the number.
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QCOMPARE(m_prompter.texts(), QStringList{u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s});
    // Typed into the emptied box, M is still a letter.
    QTest::keyClicks(w->Edit7, u"M"_s);
    QCOMPARE(w->Edit7->text(), u"M"_s);
    w->Edit7->clear();
    QTest::keyClicks(w->Edit7, u"00001"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Edit7);
    // Looked up, the number is done: M pays from the member's stored value.
    m_prompter.clear();
    // The key goes to the member number box itself, yet it pays.
    QTest::keyClick(w->Edit7, Qt::Key_M);
    QCOMPARE(w->Edit7->text(), u"00001"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
    QCOMPARE(state(u"A02"_s), u"空闲"_s);
}

void TestPayforWindow::finalReceiptPrintsTheBillAsCharged()
{
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_F);
    QTest::keyClicks(w->Edit9, u"2.3"_s);
    QTest::keyClicks(w->Edit4, u"120"_s);
    QTest::keyClick(w, Qt::Key_M);
    // After paying, the window keeps the charged bill: a total of 110.00 and the paid text as
    // typed, 120.
    QVERIFY(w->chargedBill());
    QCOMPARE(w->chargedBill()->model.figures().totalText, u"110.00"_s);
    QCOMPARE(w->chargedBill()->model.paidText(), u"120"_s);
    // Only what P prints ends up in the freshly removed file.
    QFile::remove(devicePath());
    m_prompter.clear();
    QTest::keyClick(w, Qt::Key_P);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QFile f(devicePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString printed = Gbk::decodeLossy(f.readAll());
    // The printed total is already after rounding-off, and the change is 120 − 110 = 10.00.
    QVERIFY2(printed.contains(u"合    计：          110.00元"_s), qPrintable(printed));
    // What was taken off, through the money mask.
    QVERIFY(printed.contains(u"抹    零：          2.30元"_s));
    QVERIFY(printed.contains(u"实    收：          120元"_s));
    QVERIFY(printed.contains(u"找    零：          10.00元"_s));
    // The rounding-off is not taken off a second time; 110.00 − 2.30 would give 107.30.
    QVERIFY(!printed.contains(u"107.30"_s));
    // It can be printed again.
    QTest::keyClick(w, Qt::Key_P);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPayforWindow::preBillReceipt()
{
    Tpayfordlg *w = openWindow();
    // F4 first, so the pre-bill is printed with the discount selected.
    QTest::keyClick(w, Qt::Key_F4);
    QFile::remove(devicePath());
    QTest::keyClick(w, Qt::Key_S);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QFile f(devicePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString printed = Gbk::decodeLossy(f.readAll());
    // The port file holds GBK text, decoded before searching it.
    QVERIFY2(printed.contains(u"消费清单：NO."_s + Bill1), qPrintable(printed));
    QVERIFY(printed.contains(u"宫保鸡丁"_s));
    // Before paying the final receipt does nothing.
    m_prompter.clear();
    QFile::remove(devicePath());
    QTest::keyClick(w, Qt::Key_P);
    QVERIFY(!QFile::exists(devicePath()));
}

void TestPayforWindow::preBillPortNotReady()
{
    // Points the port into a directory that does not exist, so it cannot be opened; this is set
    // before openWindow starts the context.
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(m_dir.filePath(u"missing/com2"_s)));
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_S);
    QCOMPARE(m_prompter.texts(), QStringList{u"小票打印设置未准备好！"_s});
    // It may be tried again.
    QVERIFY(w->SpeedButton8->isEnabled());
}

void TestPayforWindow::preBillOnTheReceiptPrinter()
{
    // MPRINTKIND=0 sends receipts to the printer backend, where the recorder sees them.
    start(u"MPRINTKIND=0\n"_s);
    // The context takes ownership of the recorder; rec is still read afterwards for the jobs.
    auto *rec = new RecordingPrinter({u"前台打印机"_s});
    m_win->context().setPrinterBackend(std::unique_ptr<LinePrinterBackend>(rec));
    // The workstation's receipt printer; another workstation's prints nothing here.
    const QString workstation = Workstation::shownName(m_win->context().IniIo1());
    ReceiptSettings::replaceReceiptPrinters(db(), workstation, {{u"前台打印机"_s, 0}});
    // The other workstation has two entries, so a single job shows that neither of them was used.
    ReceiptSettings::replaceReceiptPrinters(db(), u"前台二"_s, {{u"前台打印机"_s, 0}, {u"前台打印机"_s, 0}});
    Tpayfordlg *w = openWindow(u"A02"_s, true);
    QCOMPARE(main().Label8->text(), workstation);
    QTest::keyClick(w, Qt::Key_S);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QCOMPARE(rec->jobs().size(), 1);
    QCOMPARE(rec->jobs().front().printer, u"前台打印机"_s);
    QVERIFY(rec->jobs().front().lines().contains(u"消费清单：NO."_s + Bill1));
}

void TestPayforWindow::withoutAReceiptPrinterNothingPrintsAndTheCashierIsTold()
{
    start(u"MPRINTKIND=0\n"_s);
    auto *rec = new RecordingPrinter({u"前台打印机"_s});
    m_win->context().setPrinterBackend(std::unique_ptr<LinePrinterBackend>(rec));
    // Another workstation's receipt printer prints nothing here.
    ReceiptSettings::replaceReceiptPrinters(db(), u"前台二"_s, {{u"前台打印机"_s, 0}});
    Tpayfordlg *w = openWindow();
    QTest::keyClick(w, Qt::Key_S);
    QCOMPARE(
        m_prompter.texts(),
        QStringList{u"本机尚未设置结帐打印机，小票未能打印！请在“打印设置”的“结帐打印机端口设置”中选择打印机。"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // No job reached the backend.
    QVERIFY(rec->jobs().isEmpty());
    // It may be tried again once a printer is set.
    QVERIFY(w->SpeedButton8->isEnabled());
}

void TestPayforWindow::payRefusalFocusesItsBox()
{
    Tpayfordlg *w = openWindow();
    // The focus is put elsewhere first, so its move to the paid box can be seen.
    w->Edit9->setFocus();
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您填写顾客支付金额！"_s});
    QCOMPARE(QApplication::focusWidget(), w->Edit4);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    QVERIFY(w->SpeedButton2->isEnabled());

    m_prompter.clear();
    QTest::mouseClick(w->RadioButton6, Qt::LeftButton, {}, QPoint(8, w->RadioButton6->height() / 2));
    w->Edit9->setFocus();
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入会员编号！"_s});
    QCOMPARE(QApplication::focusWidget(), w->Edit7);

    // A rounding-off beyond the limit.
    m_prompter.clear();
    // Back to the payment mode that asks for a paid amount.
    QTest::mouseClick(w->RadioButton1, Qt::LeftButton, {}, QPoint(8, w->RadioButton1->height() / 2));
    QTest::keyClick(w, Qt::Key_F);
    QTest::keyClicks(w->Edit9, u"6"_s);
    QTest::keyClicks(w->Edit4, u"200"_s);
    QTest::keyClick(w, Qt::Key_M);
    // The refusal selects the 6 so it can be retyped, and the bill stays open.
    QCOMPARE(m_prompter.texts(), QStringList{u"您的抹零范围为5元以里，抹零超出范围，不能买单！"_s});
    QCOMPARE(QApplication::focusWidget(), w->Edit9);
    QCOMPARE(w->Edit9->selectedText(), u"6"_s);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    QVERIFY(w->SpeedButton2->isEnabled());

    // A rate beyond 10 would charge more than the bill: refused, the rate box gets the focus.
    m_prompter.clear();
    QTest::keyClick(w, Qt::Key_F4);
    // The rate is typed past 10 straight into the edit text, with 300 paid, so only the rate can
    // be refused.
    w->ComboBox1->setEditText(u"11"_s);
    w->Edit4->setText(u"300"_s);
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"您输入的折率有误！正确的折率应该在1-10之间！请您重新输入！"_s});
    // The focus reaches the rate box later, so the check polls for it.
    QTRY_VERIFY(w->ComboBox1->hasFocus());
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    QVERIFY(w->SpeedButton2->isEnabled());
}

void TestPayforWindow::payFromStoredValue()
{
    Tpayfordlg *w = openWindow();
    w->Edit7->setText(u"00001"_s);
    // 00001 gets the 8.8 rate, making 100.74 due.
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QTest::mouseClick(w->RadioButton6, Qt::LeftButton, {}, QPoint(8, w->RadioButton6->height() / 2));
    m_prompter.clear();
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
    QCOMPARE(Money::fromVariant(db().scalar(u"select 储蓄金额 from 顾客信息 where 顾客编号 = '00001'"_s)).toSqlText(),
             u"199.7600"_s); // 300.5 − 100.74
    // The charged bill carries the member, the payment kind and the balance left, which the final
    // receipt prints.
    QVERIFY(w->chargedBill());
    QCOMPARE(w->chargedBill()->customerName, u"张三"_s);
    QCOMPARE(w->chargedBill()->customerType, u"金卡"_s);
    QCOMPARE(w->chargedBill()->balance.toSqlText(), u"199.7600"_s);
    QCOMPARE(w->chargedBill()->payment, Payment::Kind::StoredValue);
    // The member panel shows the balance as stored now.
    QCOMPARE(w->MemberBalance->text(), u"199.76"_s);
    QFile::remove(devicePath());
    QTest::keyClick(w, Qt::Key_P);
    // The one message is the completion notice from M; P adds none.
    QVERIFY2(m_prompter.texts().size() == 1, qPrintable(m_prompter.texts().join(u'\n')));
    QFile f(devicePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString printed = Gbk::decodeLossy(f.readAll());
    QVERIFY2(printed.contains(u"卡内余额：          199.76元"_s), qPrintable(printed));
    QVERIFY(printed.contains(u"姓    名：          张三"_s));
}

void TestPayforWindow::memberAndReferrerPointsAfterPaying()
{
    Tpayfordlg *w = openWindow();
    w->Edit7->setText(u"00001"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    // 10 points are suggested for the referrer at 100.74 due.
    QCOMPARE(w->dxCurrencyEdit1->value(), 10);
    // The cashier may give the referrer other points than the rule's.
    w->dxCurrencyEdit1->setValue(15);
    QTest::keyClicks(w->Edit4, u"200"_s);
    // Typing a paid amount leaves the referrer points set by hand as they are.
    QCOMPARE(w->dxCurrencyEdit1->value(), 15);
    m_prompter.clear();
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
    const QStringList awards = TestData::querySnapshot(
        db(),
        {u"select 顾客编号, 顾客姓名, 顾客类型, 积分来源, 获得积分 from 积分记录 where 消费单 = '"_s + Bill1
         + u"' order by 顾客编号"_s});
    QCOMPARE(awards, (QStringList{u"00001|张三|金卡|消费获赠|10"_s, u"00002|李四|普通|推荐人获赠|15"_s, u"--"_s}));
    // 00002 had 0 usable points, so 15 is exactly the award.
    QCOMPARE(db().scalar(u"select 可用积分 from 顾客信息 where 顾客编号 = '00002'"_s).toInt(), 15);
}

void TestPayforWindow::drawerOpensAfterAPaymentWhenSet()
{
    // CASHBOX=1 goes in the [POS] section.
    start(QString(), u"CASHBOX=1\n"_s);
    Tpayfordlg *w = openWindow();
    QTest::keyClicks(w->Edit4, u"120"_s);
    QFile::remove(devicePath());
    QTest::keyClick(w, Qt::Key_M);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s});
    // The pulse goes to the receipt port.
    QTRY_VERIFY(QFileInfo(devicePath()).size() > 0);
    QCOMPARE(m_prompter.texts().size(), 1);
}

Thangdlg *TestPayforWindow::openCredit(Tpayfordlg &w)
{
    // Built over the checkout window, from which it takes the bill, the amount and the member
    // number.
    auto *h = new Thangdlg(m_win->context(), w);
    h->show();
    if (!QTest::qWaitForWindowExposed(h))
        qWarning("credit window not exposed");
    return h;
}

QStringList TestPayforWindow::customerNames(const Thangdlg &h)
{
    QStringList names;
    for (int row = 0; row < h.DBGrid1->rowCount(); ++row)
        names << h.DBGrid1->recordModel()->value(row, u"顾客名"_s).toString();
    return names;
}

void TestPayforWindow::creditWindowOpens_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("key H") << true;
    QTest::newRow("button") << false;
}

void TestPayforWindow::creditWindowOpens()
{
    QFETCH(bool, byKey);
    Tpayfordlg *w = openWindow();
    QString title, bill, amount, day, focus;
    QStringList names, columns;
    bool readOnly = false, modal = false;
    QWidget *owner = nullptr;
    onModal([&](QWidget *credit) {
        auto *h = qobject_cast<Thangdlg *>(credit);
        QVERIFY(h);
        title = h->windowTitle();
        modal = h->isModal();
        owner = h->parentWidget();
        bill = h->Edit2->text();
        amount = h->Edit4->text();
        day = h->Edit3->text();
        readOnly = h->Edit2->isReadOnly() && h->Edit3->isReadOnly() && h->Edit4->isReadOnly();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        names = customerNames(*h);
        const QHeaderView *header = h->DBGrid1->horizontalHeader();
        // The visible columns in on-screen order, each with its width.
        for (int v = 0; v < header->count(); ++v)
            if (const int c = header->logicalIndex(v); !h->DBGrid1->isColumnHidden(c))
                columns << h->DBGrid1->model()->headerData(c, Qt::Horizontal).toString() + u' '
                        + QString::number(h->DBGrid1->columnWidth(c));
        // F4 closes the credit window without booking.
        QTest::keyClick(h, Qt::Key_F4);
    });
    if (byKey)
        QTest::keyClick(w, Qt::Key_H);
    else
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    QCOMPARE(m_modals, QStringList{u"hangdlg"_s});
    QCOMPARE(title, u"挂帐"_s);
    QVERIFY(modal);
    QCOMPARE(owner, w);
    QCOMPARE(bill, Bill1);
    QCOMPARE(amount, u"112.30"_s);
    // The credit date is the day of the fake clock and of the bill.
    QCOMPARE(day, u"2026-12-16"_s);
    QVERIFY(readOnly);
    QCOMPARE(focus, u"Edit1"_s);
    // Every customer, the newest number first.
    QCOMPARE(names, (QStringList{u"王五"_s, u"李四"_s, u"张三"_s}));
    QCOMPARE(columns, (QStringList{u"顾客名 80"_s, u"性别 50"_s, u"联系电话 100"_s, u"客户类型 120"_s}));
    QVERIFY(m_prompter.texts().isEmpty());
    // Cancelled: the bill is as it was.
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    QVERIFY(w->SpeedButton2->isEnabled());
    QVERIFY(w->SpeedButton3->isEnabled());
}

void TestPayforWindow::creditCustomerList_data()
{
    QTest::addColumn<QString>("memberNo");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("messages");
    // The member number, with its padding trimmed, narrows the list to that customer.
    QTest::newRow("member") << u" 00002 "_s << QStringList{u"李四"_s} << QStringList{};
    QTest::newRow("no member") << u""_s << QStringList{u"王五"_s, u"李四"_s, u"张三"_s} << QStringList{};
    // An unknown number leaves the list empty; F2 then refuses with two messages, and the window
    // stays open.
    QTest::newRow("unknown member") << u"99999"_s << QStringList{}
                                    << QStringList{u"您输入的会员编号有误，无法挂帐！"_s,
                                                   u"请您按下“添加顾客信息”，添加所要挂帐顾客的信息！"_s};
}

void TestPayforWindow::creditCustomerList()
{
    QFETCH(QString, memberNo);
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    Tpayfordlg *w = openWindow();
    w->Edit7->setText(memberNo);
    QPointer<Thangdlg> h = openCredit(*w);
    QCOMPARE(customerNames(*h), names);
    if (!names.isEmpty()) {
        // The first listed customer is the one shown in the detail labels.
        QCOMPARE(h->CustomerName->text(), names.front());
        QCOMPARE(m_prompter.texts(), QStringList{});
        return;
    }
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QTest::keyClick(h, Qt::Key_F2);
    QCOMPARE(m_prompter.texts(), messages);
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QVERIFY(h);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    h->close();
}

void TestPayforWindow::creditFilter()
{
    Tpayfordlg *w = openWindow();
    w->Edit7->setText(u"00001"_s);
    QPointer<Thangdlg> h = openCredit(*w);
    QCOMPARE(customerNames(*h), QStringList{u"张三"_s});
    // The filter keeps the names that contain the text.
    h->Edit1->setText(u"李"_s);
    QCOMPARE(customerNames(*h), QStringList{u"李四"_s});
    QCOMPARE(h->CustomerName->text(), u"李四"_s);
    QCOMPARE(h->CustomerSex->text(), u"女"_s);
    QCOMPARE(h->CustomerType->text(), u"普通"_s);
    // Typed wildcards match themselves, here nobody: every customer is listed again.
    h->Edit1->clear();
    QTest::keyClicks(h->Edit1, u"%"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"检索条件为空！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // The filter box is emptied, stays editable and keeps the focus.
    QCOMPARE(h->Edit1->text(), QString());
    QVERIFY(!h->Edit1->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), h->Edit1);
    QCOMPARE(customerNames(*h).size(), 3);
    h->close();
}

void TestPayforWindow::creditAnsweredNo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key F2") << u"key"_s;
    QTest::newRow("button") << u"button"_s;
    QTest::newRow("double click") << u"double click"_s;
}

void TestPayforWindow::creditAnsweredNo()
{
    QFETCH(QString, how);
    Tpayfordlg *w = openWindow();
    QPointer<Thangdlg> h = openCredit(*w);
    // Row 2 of the newest-first list is 00001, whose name the confirmation asks about.
    h->DBGrid1->moveTo(2);
    // Four tables are snapshotted here and compared after the No.
    const QStringList before
        = TestData::tableSnapshot(db(), {u"消费单"_s, u"消费菜品"_s, u"台位信息"_s, u"挂帐信息"_s});
    m_prompter.answer(Prompter::No);
    if (how == u"key"_s) {
        QTest::keyClick(h, Qt::Key_F2);
    } else if (how == u"button"_s) {
        QTest::mouseClick(h->SpeedButton1, Qt::LeftButton);
    } else {
        // Double-clicking the current row acts like F2.
        const QRect row = h->DBGrid1->visualRect(h->DBGrid1->currentIndex());
        WindowTesting::doubleClick(h->DBGrid1->viewport(), row.center());
    }
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信是顾客张三要挂帐吗？"_s});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(TestData::tableSnapshot(db(), {u"消费单"_s, u"消费菜品"_s, u"台位信息"_s, u"挂帐信息"_s}), before);
    QVERIFY(h && h->isVisible());
    QVERIFY(w->SpeedButton2->isEnabled());
    // OnCredit stays false after a No.
    QVERIFY(!w->OnCredit);
    h->close();
}

void TestPayforWindow::creditPutsTheCheckoutInItsPaidState()
{
    start(QString(), u"CASHBOX=1\n"_s);
    // Gives 00002 a phone number for the credit receipt to print.
    db().exec(u"update 顾客信息 set 联系电话 = '13912345678' where 顾客编号 = '00002'"_s);
    Tpayfordlg *w = openWindow(u"A02"_s, true);
    BoardTestSupport::selectTable(main(), u"A02"_s);
    // A paid amount is typed, to show that credit empties it.
    QTest::keyClicks(w->Edit4, u"120"_s);
    QPointer<Thangdlg> h = openCredit(*w);
    // Row 1 is 00002.
    h->DBGrid1->moveTo(1);
    // Removed so that a drawer pulse would create the file again.
    QFile::remove(devicePath());
    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(h, Qt::Key_F2);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确信是顾客李四要挂帐吗？"_s, u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s}));
    QTRY_VERIFY(!h);
    QCOMPARE(state(u"A02"_s), u"空闲"_s);
    QCOMPARE(db().scalar(u"select 客户编号 from 消费单 where 单号 = ?"_s, {Bill1}).toString(), u"00002"_s);
    QCOMPARE(db().scalar(u"select count(*) from 挂帐信息 where 消费单号 = ? and 顾客编号 = '00002'"_s, {Bill1}).toInt(),
             1);
    const auto items = main().ListView1->findItems(u"A02"_s, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front()->data(Qt::UserRole).toString(), TableBoard::Free);
    QVERIFY(w->OnCredit);
    QVERIFY(!w->SpeedButton2->isEnabled());
    QVERIFY(!w->SpeedButton8->isEnabled());
    QVERIFY(!w->SpeedButton3->isEnabled());
    QVERIFY(w->SpeedButton1->isEnabled());
    for (QWidget *off : std::initializer_list<QWidget *>{w->GroupBox3, w->ComboBox1, w->Edit4, w->Edit6})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QCOMPARE(w->Edit4->text(), QString());
    QCOMPARE(w->Edit6->text(), QString());
    // No drawer: nothing went to the receipt port.
    WindowTesting::finishBackgroundWork();
    QVERIFY(!QFileInfo::exists(devicePath()));
    // H does nothing now.
    QTest::keyClick(w, Qt::Key_H);
    // Neither H nor P raises a message; P prints the credit receipt.
    QCOMPARE(m_prompter.texts().size(), 2);

    QTest::keyClick(w, Qt::Key_P);
    QCOMPARE(m_prompter.texts().size(), 2);
    QFile f(devicePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString printed = Gbk::decodeLossy(f.readAll());
    for (const QString &line :
         {u"合    计：          112.30元"_s, u"卡    号：          00002"_s, u"姓    名：          李四"_s,
          u"类    型：          普通"_s, u"联系电话：          13912345678"_s, u"           ***挂帐***"_s})
        QVERIFY2(printed.contains(line), qPrintable(line + u"\n"_s + printed));
    // The credit receipt shows the full 112.30 and has no paid line.
    QVERIFY(!printed.contains(u"实    收："_s));
}

void TestPayforWindow::peersHearBeforeTheMessage_data()
{
    QTest::addColumn<bool>("credit");
    QTest::newRow("paid") << false;
    QTest::newRow("on credit") << true;
}

void TestPayforWindow::peersHearBeforeTheMessage()
{
    QFETCH(bool, credit);
    QStringList seen;
    Tpayfordlg *w = openWindow();
    // Each message is noted together with the number of peer notices the fake board had when it
    // showed.
    BoardTestSupport::noteNoticesAtMessages(m_prompter, m_board, seen);
    QTest::keyClicks(w->Edit4, u"120"_s);
    const QString done = u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s;
    if (credit) {
        QPointer<Thangdlg> h = openCredit(*w);
        h->DBGrid1->moveTo(1);
        m_prompter.answer(Prompter::Yes);
        QTest::keyClick(h, Qt::Key_F2);
        QTRY_VERIFY(!h);
        // The confirmation came before any notice, and the completion message after exactly one.
        QCOMPARE(seen, (QStringList{u"您确信是顾客李四要挂帐吗？|0"_s, done + u"|1"_s}));
    } else {
        QTest::keyClick(w, Qt::Key_M);
        QCOMPARE(seen, QStringList{done + u"|1"_s});
    }
    // The bill is closed when the box shows: the other boards were told then, and only once.
    QCOMPARE(m_board.calls.count(u"NotifyPeers"_s), 1);
    QCOMPARE(state(u"A02"_s), u"空闲"_s);
    // The prompter's callback is dropped before seen, a local, goes out of scope.
    m_prompter.onAsk = nullptr;
}

void TestPayforWindow::creditAddsACustomer()
{
    Tpayfordlg *w = openWindow();
    QPointer<Thangdlg> h = openCredit(*w);
    QString opener, title;
    // The entry window is handed the name, phone and type, and ToolButton1, 5 and 8 are clicked in
    // that order.
    onModal([&](QWidget *entry) {
        auto *c = qobject_cast<Tcustomerdlg *>(entry);
        QVERIFY(c);
        opener = c->Opener;
        title = c->windowTitle();
        QTest::mouseClick(c->ToolButton1, Qt::LeftButton);
        c->setFieldText(u"DBEdit2"_s, u"赵六"_s);
        c->setFieldText(u"DBEdit3"_s, u"13800000000"_s);
        c->setFieldText(u"DBLookupComboBox1"_s, u"普通"_s);
        QTest::mouseClick(c->ToolButton5, Qt::LeftButton);
        QTest::mouseClick(c->ToolButton8, Qt::LeftButton);
    });
    // F3 opens the customer entry window from the credit window.
    QTest::keyClick(h, Qt::Key_F3);
    QCOMPARE(m_modals, QStringList{u"customerdlg"_s});
    QCOMPARE(opener, u"挂帐"_s);
    QCOMPARE(title, u"顾客信息录入"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    // The list is read again: the new customer has the newest number.
    QCOMPARE(customerNames(*h), (QStringList{u"赵六"_s, u"王五"_s, u"李四"_s, u"张三"_s}));
    h->close();
}

void TestPayforWindow::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    start(u"SERVER_F=1\nS_FLAG=1\nS_VALUE=10\n"_s);
    // First image: A05 with the minimum consumption and the fixed service charge.
    Tpayfordlg *w = openWindow(u"A05"_s);
    QVERIFY(w->grab().save(folder + u"/payfordlg-minimum.png"_s));
    w->close();
    w = openWindow();
    w->Edit7->setText(u"00001"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    QTest::keyClicks(w->Edit4, u"120"_s);
    QVERIFY(w->grab().save(folder + u"/payfordlg.png"_s));
    // Cleared so the credit window lists every customer.
    w->Edit7->clear();
    Thangdlg *h = openCredit(*w);
    h->DBGrid1->moveTo(1);
    QVERIFY(h->grab().save(folder + u"/hangdlg.png"_s));
    h->close();
    // Paid from the member's stored value: the booked figures and the balance left.
    w->Edit7->setText(u"00001"_s);
    QTest::keyClick(w->Edit7, Qt::Key_Return);
    w->RadioButton6->setChecked(true);
    w->Edit4->setFocus();
    QTest::keyClick(w, Qt::Key_M);
    QVERIFY(w->chargedBill());
    QVERIFY(w->grab().save(folder + u"/payfordlg-paid.png"_s));
}

// Generates main, which runs every slot above with init and cleanup around each.
QTEST_MAIN(TestPayforWindow)
#include "tst_payforwindow.moc"
