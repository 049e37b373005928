/*
 * A Qt test suite that drives Payment::pay and Credit::charge against a fixture database to check
 * what they refuse, what they record, and what a receipt prints for the rounding-off. Each init
 * builds a temporary home, a schema database, settings with the rounding mask VIRTUAL and the
 * rounding-off limit BLOTOUT, two dishes, table A1 and customer 00001 holding 150 of stored value.
 * A test opens a bill on A1 with openBill, then builds a request with request or creditRequest.
 * Both load the bill through CheckoutBill by table name, so the bill must be opened first.
 * Refusals are checked by their message text and by comparing snapshot() before and after, and
 * accepted payments by billRow(). The last test runs a shift handover alongside a payment through
 * raceAtEveryStatement.
 */
#include "Bast.h"
#include "CheckoutBill.h"
#include "Credit.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "Gbk.h"
#include "IniIo.h"
#include "Payment.h"
#include "Race.h"
#include "Receipt.h"
#include "ScriptedPrompter.h"
#include "Shifts.h"
#include "TempHome.h"
#include "TestData.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using Payment::Kind;

// What a payment or a credit refuses whatever the checkout window let through: a rate that may not
// be charged, a rounding-off beyond what is due or below 0, a shift handed over meanwhile; and what
// it records of the rounding-off, and how it compares a stored balance.
class TestPaymentBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundingOffRecordedAtTheMasksPrecision_data();
    void roundingOffRecordedAtTheMasksPrecision();
    void roundingOffOutsideWhatIsDue_data();
    void roundingOffOutsideWhatIsDue();
    void rate_data();
    void rate();
    void storedValueComparedExactly();
    void shiftHandedOverBeforePaying();
    void handoverWhilePaying_data();
    void handoverWhilePaying();

private:
    // Forwards to the fixture, so it is usable only between init and cleanup.
    Database &db() { return m_fx->db(); }
    // Each line is "dish quantity amount" split on spaces, with the third field stored in 价格; the
    // bill totals used below are the sums of these fields, e.g. 75 + 6 = 81. Marking A1 occupied
    // with the bill number is what lets CheckoutBill::load find the bill from the table name.
    void openBill(const QString &billNo, const QStringList &lines);
    // Inserts an unsettled shift for cashier 王芳 on workstation 前台一; handedOver fills 是否交班.
    void openShift(const QString &number, bool handedOver = false);
    // Copies the bill number, token, area and model from a fresh load of A1, then types the paid
    // amount into the model; a stored-value request pays from member 00001.
    Payment::Request request(Kind kind, const QString &paid);
    // Like request, but charges the bill to customer 00001 and types no paid amount.
    Credit::Request creditRequest();
    // A fixed moment passed as "now" to every payment, so the recorded times do not depend on the
    // real clock.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 16), QTime(18, 0)); }
    // Reads bill B1 as "折后金额|抹零金额|实付金额|折扣|结帐时间|当班编号". Money goes out as SQL text such as 81.0000,
    // and the rate as a plain number, so the expected rows can be compared with QString::section.
    QString billRow()
    {
        const auto r = db().rows(
            u"select 折后金额, 抹零金额, 实付金额, 折扣, 结帐时间, 当班编号 from 消费单 where 单号 = 'B1'"_s);
        if (r.empty())
            return u"<none>"_s;
        return QStringList{Money::fromVariant(r.front().value(0)).toSqlText(),
                           Money::fromVariant(r.front().value(1)).toSqlText(),
                           Money::fromVariant(r.front().value(2)).toSqlText(),
                           QString::number(r.front().value(3).toDouble()),
                           r.front().value(4).toString(),
                           r.front().value(5).toString()}
            .join(u'|');
    }
    // Covers the six tables a payment or credit may write; comparing two snapshots shows that a
    // refusal changed nothing.
    QStringList snapshot()
    {
        return TestData::tableSnapshot(
            db(), {u"消费单"_s, u"消费菜品"_s, u"台位信息"_s, u"顾客信息"_s, u"挂帐信息"_s, u"交班表"_s});
    }
    // An empty string means the call was accepted.
    static QString text(const Payment::Outcome &o) { return o.refusal ? o.refusal->message.text : QString(); }
    static QString text(const Credit::Outcome &o) { return o.refusal ? o.refusal->text : QString(); }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
};

void TestPaymentBounds::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    // BLOTOUT=100 is the rounding-off limit; VIRTUAL is the mask that some tests overwrite through
    // m_ini.
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台一\nVIRTUAL=0.00\nBLOTOUT=100\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    TestData::addDishes(db(),
                        {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 25, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"002"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"主食"_s, u"主食"_s}});
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values ('A1', '大厅', '空闲', '', 4, 0)"_s);
    // The 金卡 type and customer 00001 give stored-value payments and credits a member to use; 150
    // is the starting balance.
    db().exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 8.5, ?)"_s, {true});
    db().exec(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 储蓄金额) values ('00001', '张三', '金卡', 0, 0, ?)"_s,
        {Money::fromYuan(150).toVariant()});
}

void TestPaymentBounds::cleanup()
{
    // The fixture was built with a pointer to m_home, so it is released before the home that holds
    // its files.
    m_fx.reset();
    m_ini.reset();
    m_home.reset();
}

void TestPaymentBounds::openBill(const QString &billNo, const QStringList &lines)
{
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 人数, 开单服务员, 开单标识) "
              "values (?, '2026-12-16', '12:00:00', 'A1', 2, '小王', ?)"_s,
              {billNo, QString(u"mark-"_s + billNo)});
    for (const QString &line : lines)
        db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                  {billNo, line.section(u' ', 0, 0), line.section(u' ', 1, 1).toDouble(),
                   Money::parse(line.section(u' ', 2, 2))->toVariant()});
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = ? where 名称 = 'A1'"_s, {billNo});
}

void TestPaymentBounds::openShift(const QString &number, bool handedOver)
{
    db().exec(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, 提款金额, "
              u"是否交班, 是否结款) "
              "values (?, '王芳', '前台一', '2026-12-16', '12:00:00', 0, 0, ?, ?)"_s,
              {number, handedOver, false});
}

Payment::Request TestPaymentBounds::request(Kind kind, const QString &paid)
{
    // Loading at 12:30 takes the token that the request later presents, before the request's own
    // time of 12:30:15.
    const CheckoutBill bill = CheckoutBill::load(db(), *m_ini, u"A1"_s, QTime(12, 30));
    Payment::Request r;
    r.bill = {bill.billNo, bill.token};
    r.tableName = u"A1"_s;
    r.area = bill.area;
    r.cashier = u"王芳"_s;
    r.time = QTime(12, 30, 15);
    r.kind = kind;
    r.model = bill.model;
    // The paid amount is set on the copied model, so the loaded bill keeps its own state.
    r.model.setPaid(paid);
    if (kind == Kind::StoredValue)
        r.member.number = u"00001"_s;
    return r;
}

Credit::Request TestPaymentBounds::creditRequest()
{
    const CheckoutBill bill = CheckoutBill::load(db(), *m_ini, u"A1"_s, QTime(12, 30));
    Credit::Request r;
    r.bill = {bill.billNo, bill.token};
    r.tableName = u"A1"_s;
    r.area = bill.area;
    r.cashier = u"王芳"_s;
    r.time = QTime(12, 31, 5);
    r.customerNo = u"00001"_s;
    r.model = bill.model;
    return r;
}

// ---- Rounding-off ---------------------------------------------------------------------------------

void TestPaymentBounds::roundingOffRecordedAtTheMasksPrecision_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<QString>("row"); // 折后金额|抹零金额|实付金额
    QTest::addColumn<QString>("printed"); // the receipt's rounding-off line; empty: none
    // The bill is 81.
    QTest::newRow("mask 0 rounds 0.5 back") << u"0"_s << u"0.5"_s << u"81.0000|0.0000|81.0000"_s << QString();
    QTest::newRow("mask 0 takes 1 of 0.6")
        << u"0"_s << u"0.6"_s << u"81.0000|1.0000|80.0000"_s << u"抹    零：          1元"_s;
    QTest::newRow("mask 0.0 takes 0.5 of 0.55")
        << u"0.0"_s << u"0.55"_s << u"81.0000|0.5000|80.5000"_s << u"抹    零：          0.5元"_s;
    QTest::newRow("mask 0.00 takes what is typed")
        << u"0.00"_s << u"0.5"_s << u"81.0000|0.5000|80.5000"_s << u"抹    零：          0.50元"_s;
}

void TestPaymentBounds::roundingOffRecordedAtTheMasksPrecision()
{
    QFETCH(QString, mask);
    QFETCH(QString, roundingOff);
    QFETCH(QString, row);
    QFETCH(QString, printed);
    m_ini->WriteString(u"TAVRO"_s, u"VIRTUAL"_s, mask);
    openBill(u"B1"_s, {u"001 3 75"_s, u"002 3 6"_s});
    Payment::Request r = request(Kind::Cash, u"100"_s);
    r.model.setRoundingOff(roundingOff);

    const Payment::Outcome out = Payment::pay(db(), *m_ini, r, now());

    QCOMPARE(text(out), QString());
    QCOMPARE(billRow().section(u'|', 0, 2), row);
    // What the receipt prints is what was recorded as taken off.
    Receipt::Data data;
    data.tableName = u"A1"_s;
    data.billNo = u"B1"_s;
    data.model = r.model;
    data.payment = Kind::Cash;
    QStringList roundingLines;
    for (const QByteArray &line : Receipt::lines(Receipt::Kind::Final, data, Receipt::Layout{}))
        if (const QString l = Gbk::decodeLossy(line); l.startsWith(u"抹"_s))
            roundingLines << l;
    QCOMPARE(roundingLines, printed.isEmpty() ? QStringList() : QStringList{printed});
}

void TestPaymentBounds::roundingOffOutsideWhatIsDue_data()
{
    // A negative kind sends the request through Credit::charge instead of Payment::pay.
    QTest::addColumn<int>("kind"); // -1: on credit
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<bool>("refused");
    const QList<std::pair<const char *, int>> kinds{{"cash", int(Kind::Cash)},
                                                    {"bank card", int(Kind::BankCard)},
                                                    {"cheque", int(Kind::Cheque)},
                                                    {"stored value", int(Kind::StoredValue)},
                                                    {"credit", -1}};
    // The bill is 50; the limit TAVRO.BLOTOUT is 100, so only what is due bounds the rounding-off.
    for (const auto &[name, kind] : kinds) {
        // 60 and 50.01 go beyond the 50 due and -1 is below 0, so all are refused for every kind;
        // 50 exactly is accepted.
        QTest::addRow("%s, 60 on 50", name) << kind << u"60"_s << true;
        QTest::addRow("%s, 50.01 on 50", name) << kind << u"50.01"_s << true;
        QTest::addRow("%s, negative", name) << kind << u"-1"_s << true;
        QTest::addRow("%s, the whole bill", name) << kind << u"50"_s << false;
    }
}

void TestPaymentBounds::roundingOffOutsideWhatIsDue()
{
    QFETCH(int, kind);
    QFETCH(QString, roundingOff);
    QFETCH(bool, refused);
    openBill(u"B1"_s, {u"001 2 50"_s});
    const QStringList before = snapshot();
    // The message names the bound as the amount due, 0 to 50.00, not the BLOTOUT limit.
    const QString refusal = refused ? u"您输入的抹零金额有误！抹零金额应在0到50.00元之间，请您重新输入！"_s : QString();

    if (kind < 0) {
        Credit::Request r = creditRequest();
        r.model.setRoundingOff(roundingOff);
        QCOMPARE(text(Credit::charge(db(), *m_ini, r, now())), refusal);
    } else {
        Payment::Request r = request(Kind(kind), u"50"_s);
        r.model.setRoundingOff(roundingOff);
        const Payment::Outcome out = Payment::pay(db(), *m_ini, r, now());
        QCOMPARE(text(out), refusal);
        // A refused payment also puts the cursor on the rounding-off field and selects its text,
        // so the cashier can retype it.
        if (refused) {
            QCOMPARE(int(out.refusal->focus), int(Payment::Field::RoundingOff));
            QVERIFY(out.refusal->select);
        }
    }
    if (refused)
        QCOMPARE(snapshot(), before);
    else
        QCOMPARE(db().scalar(u"select count(*) from 台位信息 where 状态 = '空闲'"_s).toInt(), 1);
}

// ---- Discount rate --------------------------------------------------------------------------------

void TestPaymentBounds::rate_data()
{
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("row"); // 折后金额|抹零金额|实付金额|折扣; empty: refused
    // The rate is entered on a 1 to 10 scale and stored in 折扣 divided by 10. Rate 0.5 gives 0.05
    // and a total of 50 × 0.05 = 2.5, while 10 and its written form 1e1 keep 50 and store 1; 0,
    // -1, 10.01 and 11 are refused. A credit records 0 as 实付金额.
    for (const bool credit : {false, true}) {
        const char *how = credit ? "credit" : "pay";
        QTest::addRow("%s, rate 11", how) << credit << u"11"_s << QString();
        QTest::addRow("%s, rate 10.01", how) << credit << u"10.01"_s << QString();
        QTest::addRow("%s, rate 0", how) << credit << u"0"_s << QString();
        QTest::addRow("%s, rate -1", how) << credit << u"-1"_s << QString();
        QTest::addRow("%s, rate 1e1", how)
            << credit << u"1e1"_s << u"50.0000|0.0000|%1|1"_s.arg(credit ? u"0.0000"_s : u"50.0000"_s);
        QTest::addRow("%s, rate 10", how)
            << credit << u"10"_s << u"50.0000|0.0000|%1|1"_s.arg(credit ? u"0.0000"_s : u"50.0000"_s);
        QTest::addRow("%s, rate 0.5", how)
            << credit << u"0.5"_s << u"2.5000|0.0000|%1|0.05"_s.arg(credit ? u"0.0000"_s : u"2.5000"_s);
    }
}

void TestPaymentBounds::rate()
{
    QFETCH(bool, credit);
    QFETCH(QString, rate);
    QFETCH(QString, row);
    openBill(u"B1"_s, {u"001 2 50"_s});
    const QStringList before = snapshot();
    const QString wrong = u"您输入的折率有误！正确的折率应该在1-10之间！请您重新输入！"_s;
    QString told;
    if (credit) {
        Credit::Request r = creditRequest();
        // Typing the rate needs the rate mode of the discount selector rather than the other mode.
        r.model.selectDiscount(false);
        r.model.setRate(rate);
        told = text(Credit::charge(db(), *m_ini, r, now()));
    } else {
        Payment::Request r = request(Kind::Cash, QString());
        r.model.selectDiscount(false); // empties the paid box
        r.model.setRate(rate);
        // The paid amount is typed after the rate, because selecting the discount mode empties the
        // paid box.
        r.model.setPaid(u"100"_s);
        const Payment::Outcome out = Payment::pay(db(), *m_ini, r, now());
        told = text(out);
        if (out.refusal)
            QCOMPARE(int(out.refusal->focus), int(Payment::Field::Rate));
    }
    if (row.isEmpty()) {
        QCOMPARE(told, wrong);
        QCOMPARE(snapshot(), before);
    } else {
        QCOMPARE(told, QString());
        QCOMPARE(billRow().section(u'|', 0, 3), row);
    }
}

// ---- Stored value ---------------------------------------------------------------------------------

void TestPaymentBounds::storedValueComparedExactly()
{
    // 1.00 - 0.90 is 0.0999999... in binary floating point: the next 0.10 must still be paid.
    db().exec(u"update 顾客信息 set 储蓄金额 = ? where 顾客编号 = '00001'"_s, {Money::fromYuan(1).toVariant()});
    // Two payments of 0.9 and 0.1 must use up a balance of 1 exactly. The lines are 0.45 and 0.05
    // of dish 002, with amounts 0.9 and 0.1.
    for (const auto &[bill, line] : {std::pair{u"B1"_s, u"002 0.45 0.9"_s}, {u"B2"_s, u"002 0.05 0.1"_s}}) {
        openBill(bill, {line});
        const Payment::Outcome out = Payment::pay(db(), *m_ini, request(Kind::StoredValue, QString()), now());
        QCOMPARE(text(out), QString());
    }
    // The balance must come out exactly equal to Money(), not as a tiny leftover.
    QCOMPARE(Money::fromVariant(db().scalar(u"select 储蓄金额 from 顾客信息 where 顾客编号 = '00001'"_s)), Money());
    // And nothing more.
    openBill(u"B3"_s, {u"002 0.005 0.01"_s});
    // With the balance used up, even 0.01 is refused.
    QCOMPARE(text(Payment::pay(db(), *m_ini, request(Kind::StoredValue, QString()), now())),
             u"您的余额不足，请您先充值在买单！"_s);
}

// ---- The shift a bill is stamped with ---------------------------------------------------------------

void TestPaymentBounds::shiftHandedOverBeforePaying()
{
    // Shift 0003 is already handed over, and the requests name it as their shift.
    openShift(u"0003"_s, true);
    openBill(u"B1"_s, {u"001 2 50"_s});
    const QStringList before = snapshot();
    Payment::Request r = request(Kind::Cash, u"50"_s);
    r.shift = u"0003"_s;
    // Both the payment and the credit are refused with their own messages, and neither writes
    // anything.
    QCOMPARE(text(Payment::pay(db(), *m_ini, r, now())), u"本班已经交班，请您重新登录后再买单！"_s);
    QCOMPARE(snapshot(), before);
    Credit::Request c = creditRequest();
    c.shift = u"0003"_s;
    QCOMPARE(text(Credit::charge(db(), *m_ini, c, now())), u"本班已经交班，请您重新登录后再挂帐！"_s);
    QCOMPARE(snapshot(), before);
}

void TestPaymentBounds::handoverWhilePaying_data()
{
    QTest::addColumn<bool>("credit");
    QTest::newRow("payment") << false;
    QTest::newRow("credit") << true;
}

void TestPaymentBounds::handoverWhilePaying()
{
    // The workstation's shift is handed over while a bill of it is paid: the bill is counted in the
    // handover's takings, or the payment is refused and the bill stays open; never a paid bill of a
    // closed shift that no handover counted.
    QFETCH(bool, credit);
    // The requests live outside the lambdas so the setup lambda can rebuild them before every run;
    // told is reset there so the check can confirm the paying lambda ran.
    Payment::Request r;
    Credit::Request c;
    std::optional<QString> told;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Clears and rebuilds the state so each run starts from open shift 0003 and open bill
            // B1 on an occupied A1.
            for (const QString &t : {u"消费单"_s, u"消费菜品"_s, u"交班表"_s, u"挂帐信息"_s})
                db().exec(u"delete from "_s + t);
            db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
            openShift(u"0003"_s);
            openBill(u"B1"_s, {u"001 2 50"_s});
            r = request(Kind::Cash, u"50"_s);
            r.shift = u"0003"_s;
            c = creditRequest();
            c.shift = u"0003"_s;
            told.reset();
        },
        [&](Database &on) {
            // Pays or charges on the connection it is given, with the requests built in setup.
            told = credit ? text(Credit::charge(on, *m_ini, c, now())) : text(Payment::pay(on, *m_ini, r, now()));
        },
        [&](Database &on) {
            // The handover gets its own prompter, a clock fixed at now(), and settings naming the
            // same workstation 前台一, so it hands over the shift opened for 王芳 there.
            ScriptedPrompter prompter;
            FakeClock clock;
            clock.set(now());
            TBast bast(on, prompter, clock);
            // The database object for TBast is chosen to match the engine of the connection in
            // use.
            bast.setDBObject(on.engine() == Engine::SQLite ? pAccess : pMSSQL);
            TempHome home;
            home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台一\n"_s);
            TIniIo ini(home.settingsPath());
            Shifts::Context sc{on, bast, ini, clock, u"王芳"_s};
            // Throwing when there is no open shift makes the run fail, instead of letting it pass
            // with no handover.
            if (!Shifts::handOver(sc, u"12:30:10"_s))
                throw AppError(u"no open shift to hand over"_s);
        },
        [&](qint64 at) {
            QVERIFY(told);
            // The check reads through the fixture's own connection, after both sides have
            // finished.
            const auto shift = db().rows(u"select 是否交班, 当班营利额, 开单数 from 交班表 where 编号 = '0003'"_s);
            QCOMPARE(shift.size(), std::size_t(1));
            QVERIFY(shift.front().value(0).toBool());
            // Counts bills that carry shift 0003 and have a checkout time, which means they were
            // paid within that shift.
            const int stamped
                = db().scalar(u"select count(*) from 消费单 where 当班编号 = '0003' and 结帐时间 is not null"_s)
                      .toInt();
            if (told->isEmpty()) {
                // Paid: counted by the handover (a credit's 实付金额 is 0, but the bill is still one of the shift's).
                QCOMPARE(stamped, 1);
                QCOMPARE(shift.front().value(2).toInt(), 1);
                QCOMPARE(Money::fromVariant(shift.front().value(1)), credit ? Money() : Money::fromYuan(50));
            } else {
                QCOMPARE(*told,
                         credit ? u"本班已经交班，请您重新登录后再挂帐！"_s
                                : u"本班已经交班，请您重新登录后再买单！"_s);
                // A refused payment leaves the bill unstamped and uncounted, and its table still
                // occupied.
                QCOMPARE(stamped, 0);
                QCOMPARE(shift.front().value(2).toInt(), 0);
                QCOMPARE(db().scalar(u"select 状态 from 台位信息 where 名称 = 'A1'"_s).toString(), u"占用"_s);
            }
            Q_UNUSED(at);
        });
}

// Expands into the test program's main for this suite.
LUNET_DB_CORE_TEST_MAIN(TestPaymentBounds)
#include "tst_paymentbounds.moc"
