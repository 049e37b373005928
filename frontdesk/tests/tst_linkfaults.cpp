/*
 * Checks how a till's payment, purchase and stored-value top-up behave when its link to a
 * PostgreSQL server fails; on any other engine the tests are skipped. The till connects either
 * through a FaultRelay, which can cut the link at a statement or freeze it, or through a
 * SilentLink, whose cable can be pulled. Setup and all checks use the fixture's own connection,
 * which bypasses both. serveTable opens table A1 with two dishes, payOn settles the bill in full,
 * and buyOn books a purchase. Each test then asserts that the work was stored whole or not at all,
 * with a known failure text and within time bounds.
 */
#include "Bast.h"
#include "BillStore.h"
#include "CheckoutBill.h"
#include "DbFixture.h"
#include "Errors.h"
#include "FakeClock.h"
#include "FaultRelay.h"
#include "IniIo.h"
#include "Money.h"
#include "Operators.h"
#include "OrderStore.h"
#include "Payment.h"
#include "PurchaseStore.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "SilentLink.h"
#include "StoredValue.h"
#include "TempHome.h"
#include "TestData.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
// The moment the table is opened. buyOn takes its date from it, and payOn takes both its date and
// a time half an hour later.
const QDateTime Opened(QDate(2026, 12, 16), QTime(12, 0));
const QString Table = u"A1"_s;
// Rice at 2 and cucumbers at 12.34, rounded off to the ten cents as the checkout does by default.
const QString Due = u"14.30"_s;
// The text that DbError carries when the link dropped and the command did not complete.
const QString LostText = u"与数据库服务器的连接中断，本次操作没有完成，请重试。"_s;
// Short bounds, so that a test of a silent link takes seconds.
constexpr int LinkSeconds = 2;
constexpr int LockSeconds = 1;
} // namespace

// A till whose link to the server fails: cut as its commit goes out, frozen in the middle of a command.
class TestLinkFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aCommitWhoseAnswerIsLostIsStored_data();
    void aCommitWhoseAnswerIsLostIsStored();
    void aPurchaseWhoseAnswerIsLostIsStoredOnce_data();
    void aPurchaseWhoseAnswerIsLostIsStoredOnce();
    void aFrozenTillHoldsUpNoOther();
    void aRowHeldTooLongIsRefusedAsAConflict();
    void aPulledCableEndsTheCheckoutAtEveryStatement();
    void aPulledCableEndsThePurchaseAtEveryStatement();
    void aPulledCableEndsTheTopUpAtEveryStatement();

private:
    void pulledCableAtEveryStatement(const std::function<bool()> &prepare,
                                     const std::function<bool(Database &)> &command,
                                     const std::function<QString()> &settled);
    void pulledCable(const std::function<bool()> &prepare, const std::function<bool(Database &)> &command,
                     const std::function<QString()> &settled);
    // The link tests need a server reached over the network. init skips them on any other engine.
    bool server() const { return m_fx->engine() == Engine::PostgreSQL; }
    // The till's own connection, through the relay.
    std::unique_ptr<Database> till(FaultRelay &relay) const
    {
        ConnectionParams p = m_fx->params();
        // The till reaches the server only through the relay on the loopback address, so the relay
        // sees each statement the till sends.
        p.host = u"127.0.0.1"_s;
        p.port = relay.port();
        // Short link and lock bounds keep each failing case within seconds, and the tests' time
        // limits are built from them.
        p.linkTimeoutSeconds = LinkSeconds;
        p.lockWaitSeconds = LockSeconds;
        auto db = std::make_unique<Database>();
        db->open(p);
        return db;
    }
    // Table A1 opened, rice (2) and cucumbers (12.34) ordered: its bill number.
    QString serveTable()
    {
        Database &db = m_fx->db();
        FakeClock clock(Opened);
        ScriptedPrompter prompter;
        TBast bast(db, prompter, clock);
        // The table is served on the fixture's direct connection, so setup never passes through
        // the relay.
        bast.setDBObject(pMSSQL);
        const BillStore::OpenOutcome opened = BillStore::openBill(db, bast, Table);
        // An empty bill number tells the caller that the opening or the order was refused. The
        // tests check for it with QVERIFY.
        if (opened.refusal)
            return {};
        OrderStore::OrderList list;
        list.add(*OrderStore::dishByName(db, u"米饭"_s), 1);
        list.add(*OrderStore::dishByName(db, u"凉拌黄瓜"_s), 1);
        OrderStore::OrderHeader header;
        header.billNo = opened.billNo;
        header.table = Table;
        header.area = opened.area;
        header.guests = u"2"_s;
        header.waiter = u"王芳"_s;
        header.workstation = u"前台1"_s;
        header.time = Opened.time().toString(u"hh:mm:ss"_s);
        header.date = Opened.date();
        header.token = opened.token;
        if (OrderStore::placeOrder(db, header, list.lines()).refusal)
            return {};
        // Trimmed before paid() uses it as the key of 消费单.
        return opened.billNo.trimmed();
    }
    static bool buyOn(Database &db)
    {
        PurchaseStore::Draft d;
        d.goods = u"牛肉"_s;
        d.goodsType = u"肉类"_s;
        d.warehouse = u"前台"_s;
        d.unit = u"公斤"_s;
        d.handler = u"老张"_s;
        d.quantity = u"10"_s;
        d.unitPrice = u"30"_s;
        // 10 units at 30 make the 300.00 amount, of which 100 is paid.
        d.amount = u"300.00"_s;
        d.payment = u"100"_s;
        d.date = Opened.date();
        return !PurchaseStore(db).buy(d).refusal;
    }
    Payment::Outcome payOn(Database &db)
    {
        // The payment is made 1800 seconds, half an hour, after the table was opened.
        const QTime at = Opened.time().addSecs(1800);
        const CheckoutBill bill = CheckoutBill::load(db, *m_ini, Table, at);
        Payment::Request r;
        r.bill = {bill.billNo, bill.token};
        r.tableName = Table;
        r.area = bill.area;
        r.cashier = u"经理"_s;
        r.time = at;
        r.model = bill.model;
        // The paid amount is set to the bill's own total, so the payment settles the bill in full
        // and paid() should then read Due.
        r.model.setPaid(r.model.figures().total.format(u"0.00"_s));
        return Payment::pay(db, *m_ini, r, QDateTime(Opened.date(), at));
    }
    QString paid(const QString &billNo)
    {
        // An unpaid bill reads 0.00 here. The tests use this to tell a stored payment from none.
        return Money::fromVariant(m_fx->db().scalar(u"select 实付金额 from 消费单 where 单号 = ?"_s, {billNo}))
            .format(u"0.00"_s);
    }
    QString tableState()
    {
        return m_fx->db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {Table}).toString();
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
};

void TestLinkFaults::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    if (!server())
        QSKIP("the local database has no link to fail");
    // The fixture's settings with this workstation's name appended.
    m_home->writeSettings(m_fx->settingsText() + u"COMPUTERNAME=前台1\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    m_ini->WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, u"0.00"_s);
    Database &db = m_fx->db();
    QVERIFY(Operators::createFirstAdministrator(db, u"经理"_s, u"1234"_s));
    TestData::addDishes(db,
                        {{u"001"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"主食"_s, u"主食"_s},
                         {u"002"_s, u"凉拌黄瓜"_s, u"LBHG"_s, 12.34, u"份"_s, u"凉菜"_s, u"家常"_s}});
    // A1 starts free and without a bill.
    db.exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values (?, '大厅', '空闲', '', 4)"_s, {Table});
}

void TestLinkFaults::cleanup()
{
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

void TestLinkFaults::aCommitWhoseAnswerIsLostIsStored_data()
{
    QTest::addColumn<bool>("delivered");
    // The server committed; only its answer was lost: the payment is done, and said to be.
    QTest::newRow("the server has the commit") << true;
    // The commit never reached the server: nothing was stored, and the till says so.
    QTest::newRow("the commit never arrived") << false;
}

void TestLinkFaults::aCommitWhoseAnswerIsLostIsStored()
{
    QFETCH(bool, delivered);
    const QString billNo = serveTable();
    QVERIFY(!billNo.isEmpty());
    FaultRelay relay(quint16(m_fx->params().port));
    const std::unique_ptr<Database> db = till(relay);
    // cutAt drops the link at the COMMIT. delivered says whether that COMMIT reaches the server
    // first, so that only the answer is lost, or is lost together with it.
    relay.cutAt("COMMIT", delivered);
    QString failure;
    bool done = false;
    try {
        // A DbError is kept as text rather than failing the test, so both cases can compare it
        // afterwards.
        done = !payOn(*db).refusal;
    } catch (const DbError &e) {
        failure = e.text();
    }
    // Exactly one cut shows that the fault hit the COMMIT and nothing else.
    QCOMPARE(relay.cuts(), 1);
    if (delivered) {
        // Although the answer never came, the payment is reported done, so the till must have
        // found out that the commit took place.
        QVERIFY2(done, qPrintable(failure));
        QCOMPARE(paid(billNo), Due);
        QCOMPARE(tableState(), u"空闲"_s);
        return;
    }
    // A lost commit leaves the bill unpaid and A1 occupied.
    QCOMPARE(failure, LostText);
    QCOMPARE(paid(billNo), u"0.00"_s);
    QCOMPARE(tableState(), u"占用"_s);
    // Tried again as the till says, it is paid once.
    QVERIFY(!payOn(*db).refusal);
    QCOMPARE(paid(billNo), Due);
    // Only one bill has a positive paid amount, so the retry did not pay twice.
    QCOMPARE(m_fx->db().scalar(u"select count(*) from 消费单 where 实付金额 > 0"_s).toInt(), 1);
}

void TestLinkFaults::aPurchaseWhoseAnswerIsLostIsStoredOnce_data()
{
    // The same two cases, delivered and not delivered, as in the payment test.
    aCommitWhoseAnswerIsLostIsStored_data();
}

void TestLinkFaults::aPurchaseWhoseAnswerIsLostIsStoredOnce()
{
    QFETCH(bool, delivered);
    // Counted on the fixture's own connection, which the relay never cuts.
    const auto purchases = [&] { return m_fx->db().scalar(u"select count(*) from 物品入库"_s).toInt(); };
    const int before = purchases();
    FaultRelay relay(quint16(m_fx->params().port));
    const std::unique_ptr<Database> db = till(relay);
    relay.cutAt("COMMIT", delivered);
    QString failure;
    bool done = false;
    try {
        done = buyOn(*db);
    } catch (const DbError &e) {
        failure = e.text();
    }
    QCOMPARE(relay.cuts(), 1);
    if (delivered) {
        QVERIFY2(done, qPrintable(failure));
        QCOMPARE(purchases(), before + 1);
        return;
    }
    QCOMPARE(failure, LostText);
    QCOMPARE(purchases(), before);
    // Bought again as the till says, it is stored once.
    QVERIFY(buyOn(*db));
    QCOMPARE(purchases(), before + 1);
}

void TestLinkFaults::aFrozenTillHoldsUpNoOther()
{
    const QString billNo = serveTable();
    QVERIFY(!billNo.isEmpty());
    FaultRelay relay(quint16(m_fx->params().port));
    // The first till writes the bill, then its link goes silent before its next statement.
    std::atomic<bool> written{false};
    QString firstFailure;
    // The first till runs on its own thread, because its second statement blocks on the frozen
    // link while the main thread goes on.
    std::thread first([&] {
        try {
            const std::unique_ptr<Database> db = till(relay);
            runCommand(*db, [&](Transaction &tx) {
                db->exec(u"update 消费单 set 备注 = 'first' where 单号 = ?"_s, {billNo});
                // Frozen after the first update, so the bill's row is held by a transaction whose
                // session no longer answers.
                relay.freeze(true);
                written = true;
                db->exec(u"update 消费单 set 备注 = 'second' where 单号 = ?"_s, {billNo});
                tx.commit();
            });
        } catch (const DbError &e) {
            firstFailure = e.text();
        }
    });
    // Waits up to 10 seconds for the first update to be written before the other till starts.
    QVERIFY(QTest::qWaitFor([&] { return written.load(); }, 10000));
    // The other till pays the same bill: the server ends the silent session and frees its rows.
    QElapsedTimer waited;
    waited.start();
    bool done = false;
    try {
        // Paid on the fixture's direct connection, which the frozen relay does not touch.
        done = !payOn(m_fx->db()).refusal;
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    const qint64 ms = waited.elapsed();
    // Cutting every relayed link ends the statement the first thread still waits on, so join can
    // return.
    relay.cutAll();
    first.join();
    QVERIFY(done);
    // The other till may wait at most twice the link timeout plus 5 seconds: 2 × 2 s + 5 s gives
    // 9000 ms.
    QVERIFY2(ms < 2 * LinkSeconds * 1000 + 5000, qPrintable(QString::number(ms)));
    QCOMPARE(paid(billNo), Due);
    // Nothing of the silent till's command stayed.
    const QString note
        = m_fx->db().scalar(u"select coalesce(备注, '') from 消费单 where 单号 = ?"_s, {billNo}).toString();
    // Neither update of the first till is in the bill, so its transaction was rolled back as a
    // whole.
    QVERIFY2(note != u"first"_s && note != u"second"_s, qPrintable(note));
    // The first till was itself told that its command failed.
    QVERIFY(!firstFailure.isEmpty());
}

void TestLinkFaults::aRowHeldTooLongIsRefusedAsAConflict()
{
    const QString billNo = serveTable();
    QVERIFY(!billNo.isEmpty());
    // A session that holds the bill's row and goes on working, so the server keeps it.
    Database holder;
    // The holder connects directly, not through the relay, so its session stays alive while it
    // holds the row.
    holder.open(m_fx->params());
    // An explicit transaction left uncommitted keeps the lock on the bill's row until the ROLLBACK
    // below.
    holder.exec(u"BEGIN"_s);
    holder.exec(u"update 消费单 set 备注 = 'held' where 单号 = ?"_s, {billNo});
    FaultRelay relay(quint16(m_fx->params().port));
    const std::unique_ptr<Database> db = till(relay);
    QElapsedTimer waited;
    waited.start();
    QString failure;
    try {
        payOn(*db);
    } catch (const DbError &e) {
        failure = e.text();
    }
    const qint64 ms = waited.elapsed();
    // The held change is undone, so the bill stays as it was served.
    holder.exec(u"ROLLBACK"_s);
    QCOMPARE(failure, u"其他工作站正在同时修改这些数据，本次操作没有完成，请您稍后重试！"_s);
    // Tried for twice the link timeout, never without end.
    QVERIFY2(ms >= 2 * LinkSeconds * 1000 && ms < 2 * LinkSeconds * 1000 + 3 * LockSeconds * 1000 + 2000,
             qPrintable(QString::number(ms)));
    QCOMPARE(paid(billNo), u"0.00"_s);
}

void TestLinkFaults::aPulledCableEndsTheCheckoutAtEveryStatement()
{
    QString billNo;
    pulledCableAtEveryStatement(
        [&] {
            // Each round starts from A1 free and without a bill, and serves it again, so every
            // pulled-cable run pays a fresh bill.
            m_fx->db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = ?"_s, {Table});
            billNo = serveTable();
            return !billNo.isEmpty();
        },
        [&](Database &db) { return !payOn(db).refusal; },
        [&] {
            const QString state = tableState();
            const QString amount = paid(billNo);
            // Either the whole payment (table free, Due paid) or nothing (table occupied, 0.00).
            // Anything else comes back as state and amount for the failure message.
            if ((state == u"空闲"_s && amount == Due) || (state == u"占用"_s && amount == u"0.00"_s))
                return QString();
            return QString(state + u' ' + amount);
        });
}

void TestLinkFaults::aPulledCableEndsThePurchaseAtEveryStatement()
{
    const auto rows = [&] {
        // Purchases are weighted by 1000 so that one number holds both counts: one purchase of 10
        // units adds 1 × 1000 + 10 = 1010.
        return m_fx->db().scalar(u"select count(*) from 物品入库"_s).toInt() * 1000
            + m_fx->db().scalar(u"select coalesce(sum(存货数量), 0) from 库存表"_s).toInt();
    };
    int before = 0;
    pulledCableAtEveryStatement(
        [&] {
            before = rows();
            return true;
        },
        [&](Database &db) { return buyOn(db); },
        [&] {
            // One purchase with its stock, or neither.
            const int now = rows();
            return now == before || now == before + 1010 ? QString() : QString::number(now - before);
        });
}

void TestLinkFaults::aPulledCableEndsTheTopUpAtEveryStatement()
{
    // A customer type and a customer with a zero balance are needed for the top-up.
    m_fx->db().exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 10, ?)"_s, {true});
    m_fx->db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 已用积分, 储蓄金额) "
                    u"values ('00001', '张三', '金卡', 0, 0, 0, 0)"_s);
    const auto state = [&]() -> QString {
        // The state reads as the balance and the number of top-ups, for example 0.00/0.
        return Money::fromVariant(m_fx->db().scalar(u"select 储蓄金额 from 顾客信息 where 顾客编号 = '00001'"_s))
                   .format(u"0.00"_s)
            + u'/' + m_fx->db().scalar(u"select count(*) from 充值表"_s).toString();
    };
    QString before;
    pulledCableAtEveryStatement(
        [&] {
            before = state();
            return true;
        },
        [&](Database &db) {
            StoredValue::TopUp t;
            t.number = u"00001"_s;
            t.name = u"张三"_s;
            t.type = u"金卡"_s;
            t.amount = Money::fromYuan(100);
            t.bonus = Money::fromYuan(20);
            t.points = 5;
            t.day = Opened.date();
            t.operatorName = u"经理"_s;
            return StoredValue::topUp(db, t) == StoredValue::Outcome::Done;
        },
        [&]() -> QString {
            // The balance and its record together, or neither.
            const QString now = state();
            // A completed top-up adds the 100 and its bonus of 20, plus one 充值表 row: from 0.00/0
            // to 120.00/1.
            const QString done
                = (Money::fromVariant(before.section(u'/', 0, 0)) + Money::fromYuan(120)).format(u"0.00"_s) + u'/'
                + QString::number(before.section(u'/', 1).toInt() + 1);
            return now == before || now == done ? QString() : QString(before + u" -> "_s + now);
        });
}

void TestLinkFaults::pulledCableAtEveryStatement(const std::function<bool()> &prepare,
                                                 const std::function<bool(Database &)> &command,
                                                 const std::function<QString()> &settled)
{
    try {
        pulledCable(prepare, command, settled);
    } catch (const AppError &e) {
        // An AppError that escapes the rounds fails the test with its text instead of ending the
        // run.
        QFAIL(qPrintable(e.text()));
    }
}

void TestLinkFaults::pulledCable(const std::function<bool()> &prepare, const std::function<bool(Database &)> &command,
                                 const std::function<QString()> &settled)
{
    // SilentLink forwards the till's traffic to the server's port. When it cannot be set up, the
    // test is skipped with its reason.
    SilentLink link(quint16(m_fx->params().port));
    if (!link.failure().isEmpty())
        QSKIP(qPrintable(link.failure()));
    ConnectionParams p = m_fx->params();
    p.host = link.host();
    p.port = link.port();
    p.linkTimeoutSeconds = LinkSeconds;
    p.lockWaitSeconds = LockSeconds;
    // A one-second connect bound keeps the reconnection attempts below short while the cable is
    // still out.
    p.connectTimeoutSeconds = 1;
    // The command's statements, counted on a link that holds.
    qint64 statements = 0;
    {
        QVERIFY(prepare());
        const SilentLink::Inside inside(link);
        Database db;
        db.open(p);
        // Statements sent while connecting are left out of the count.
        const qint64 before = db.statementCount();
        QVERIFY(command(db));
        statements = db.statementCount() - before;
    }
    // A command of a single statement would leave no point inside it at which to cut.
    QVERIFY(statements > 1);
    // One round per statement: in round at, the cable is pulled when the connection's statement
    // count reaches the command's at-th statement.
    for (qint64 at = 1; at <= statements; ++at) {
        QVERIFY(prepare());
        QString failure;
        qint64 ms = 0;
        qint64 session = 0;
        {
            const SilentLink::Inside inside(link);
            Database db;
            // A cable put back takes a moment to carry again.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    try {
                        db.open(p);
                        return true;
                    } catch (const DbError &) {
                        return false;
                    }
                },
                20000));
            // The server process of this session, looked up before the cut so that its end can be
            // watched below.
            session = db.scalar(u"select pg_backend_pid()"_s).toLongLong();
            // Counted after the pg_backend_pid query, so at = 1 is the command's first statement.
            const qint64 first = db.statementCount() + at;
            db.setStatementObserver([&](const QString &) {
                if (db.statementCount() == first)
                    link.pull(true);
            });
            QElapsedTimer waited;
            waited.start();
            try {
                command(db);
            } catch (const DbError &e) {
                failure = e.text();
            }
            ms = waited.elapsed();
        }
        // The cable goes back in only after the block has closed the connection.
        link.pull(false);
        // The till says so within its bound: the link's, a reconnection's, and the look-up of a lost commit.
        QVERIFY2(!failure.isEmpty(), qPrintable(u"statement %1"_s.arg(at)));
        QVERIFY2(failure == LostText || failure == UnknownOutcomeText || failure.startsWith(u"与数据库服务器的连接"_s),
                 qPrintable(u"statement %1: %2"_s.arg(at).arg(failure)));
        // With LinkSeconds 2 the bound is (2 × 2 + 9) × 1000 = 13000 ms.
        QVERIFY2(ms < (2 * LinkSeconds + 9) * 1000, qPrintable(u"statement %1: %2 ms"_s.arg(at).arg(ms)));
        // Once the server has ended the silent session, the command is stored whole or not at all.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Polls pg_stat_activity for up to 20 seconds until the till's server process is
                // gone.
                return m_fx->db().scalar(u"select count(*) from pg_stat_activity where pid = ?"_s, {session}).toInt()
                    == 0;
            },
            20000));
        // An empty text from settled() means the data is either whole or untouched. Otherwise the
        // text describes the half state that was found.
        const QString half = settled();
        QVERIFY2(half.isEmpty(), qPrintable(u"statement %1: %2"_s.arg(at).arg(half)));
    }
}

LUNET_DB_CORE_TEST_MAIN(TestLinkFaults)
#include "tst_linkfaults.moc"
