/*
 * Tests the reservation rules on a fresh database built for every test, with a scripted prompter
 * and a fake clock held at noon. The first tests check pure functions: the message texts and
 * buttons, the refusals given before the question is asked, and the due test at its edges. The
 * next tests call reserve, seat, cancel, remove, markDue and the list queries, then inspect the
 * tables directly. Some tests wrap one action in failAtEveryStatement together with a snapshot of
 * the three tables. The race tests use raceAtEveryStatement to run two actions on separate
 * Database handles and then check that exactly one of them took effect.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "Race.h"
#include "ReservationTestSupport.h"
#include "Reservations.h"
#include "ScriptedPrompter.h"
#include "TestData.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

// Lets Prompter::Message be a QTest data column, which messages_data needs to carry the factory
// results row by row.
Q_DECLARE_METATYPE(Prompter::Message)

// Reservations on the shared database: reserving, seating, the list's cancel and delete, the due test
// and the reminder's cancel, with their messages, faults at every statement and two workstations.
class TestReservations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void refusalBeforeTheQuestion_data();
    void refusalBeforeTheQuestion();
    void dueAtTheEdges_data();
    void dueAtTheEdges();
    void reserveStoresTableAndRowTogether();
    void reserveRefused_data();
    void reserveRefused();
    void reserveAtEveryFailingStatement();
    void customerFilterMatchesLiterally_data();
    void customerFilterMatchesLiterally();
    void seatOpensABillAndMeetsTheCustomersReservationsOfTheTable();
    void seatRefused_data();
    void seatRefused();
    void seatAtEveryFailingStatement();
    void seatingListAndLookUp();
    void cancelFreesTheTableOnlyWhenNothingElseStands();
    void cancellingACancelledRowNeverFreesATableReservedAgain();
    void cancellingAReservationOfAnOccupiedTableLeavesItOccupied();
    void removeOnlyCancelledRows();
    void markDueMarksByDayAndTime();
    void markDueAcrossMidnight();
    void dueRowsListCustomersEvenWhenRemoved();
    void raceTwoWorkstationsReserveOneTable();
    void raceTwoWorkstationsSeatOneReservation();
    void raceSeatingWhileTheReminderCancels();
    void raceTwoWorkstationsMarkTheSameRows();
    void raceTwoCancelsOfOneRow();

private:
    // Valid only between init and cleanup, because m_fx is empty outside them.
    Database &db() { return m_fx->db(); }
    // Clears bills and reservations and frees every table, but keeps the customers and tables that
    // init inserted. The race tests call it as their setup so that every attempt starts from the
    // same rows.
    void reset();
    // A reservation of `table` for `customer` stored as the reservation window stores one.
    qint64 addReservation(const QString &table, const QString &customer, const QDate &date, const QString &time,
                          bool due = false, bool cancelled = false);
    // Reads the status text of one table by name. Tests compare it with 空闲, 预定 or 占用.
    QString state(const QString &table)
    {
        return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString();
    }
    // Runs a single-value query, such as a count(*), and returns the result as an int.
    int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    // Captures the table, reservation and bill tables. A refused or repeated action is shown to
    // write nothing by comparing a snapshot taken before it with one taken after it.
    QStringList snapshot() { return TestData::tableSnapshot(db(), {u"台位信息"_s, u"预定台位"_s, u"消费单"_s}); }
    // Static, so that a race lambda can seat a reservation on another workstation's Database
    // without touching this test's members.
    static Reservations::SeatOutcome seatOn(Database &db, qint64 id);
    static Reservations::Request request(const QString &table = u"A1"_s, const QString &customer = u"00001"_s);

    // Owned per test. It is created in init and destroyed in cleanup, after m_bast.
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    // Built in init from db(), the prompter and the clock.
    std::unique_ptr<TBast> m_bast;
};

// The single day that the clock, reservation rows and requests all use. Seating bill numbers start
// with this day's digits followed by a four-digit counter.
const QDate Today(2026, 12, 16);

void TestReservations::init()
{
    // A new fixture with the schema per test, so no rows leak from one test into the next.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_clock.set(QDateTime(Today, QTime(12, 0)));
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // Chooses pAccess on SQLite and pMSSQL on any other engine. seatOn repeats the same choice for
    // its own TBast.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    // Three customers. The third one's name contains '_' and '%', the only such characters in the
    // data, so the filter tests can show they are matched literally. Customer 00009 is never
    // inserted and serves as a removed customer.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 联系电话, 类型, 电子邮箱) values "
              u"('00001', '张三', '男', '13800000001', '普通', 'zs@example.com'), "
              u"('00002', '李四', '女', '13800000002', 'VIP', ''), "
              u"('00003', '王_五%', '男', '13800000003', '普通', '')"_s);
    // Three free tables in the same area with four seats each, and no bill number.
    for (const QString &t : {u"A1"_s, u"A2"_s, u"A3"_s})
        db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values (?, '大厅', '空闲', '', 4)"_s, {t});
}

void TestReservations::cleanup()
{
    // Reverse order of init: the TBast built from db() goes before the fixture that owns that
    // database.
    m_bast.reset();
    m_fx.reset();
}

void TestReservations::reset()
{
    // Deletes bills first, then reservations. Customers and tables stay.
    for (const QString &t : {u"消费单"_s, u"预定台位"_s})
        db().exec(u"delete from "_s + t);
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
}

qint64 TestReservations::addReservation(const QString &table, const QString &customer, const QDate &date,
                                        const QString &time, bool due, bool cancelled)
{
    // Passes Today as the day the reservation was made. The remaining arguments are the reserved
    // day and time, and whether the row is already due or cancelled.
    return ReservationTestSupport::addReservation(db(), Today, table, customer, date, time, due, cancelled);
}

Reservations::Request TestReservations::request(const QString &table, const QString &customer)
{
    // A request made today for tomorrow at 18:30. reserveStoresTableAndRowTogether checks that the
    // stored time reads "18:30:00".
    return {table, customer, Today, Today.addDays(1), QTime(18, 30)};
}

// Each workstation has its own helpers: a new prompter, a clock at the same noon, and a TBast
// bound to the given Database. It always seats onto A1.
Reservations::SeatOutcome TestReservations::seatOn(Database &db, qint64 id)
{
    // Each workstation has its own helpers; the clock shows the same day for both.
    ScriptedPrompter prompter;
    FakeClock clock(QDateTime(Today, QTime(12, 0)));
    TBast bast(db, prompter, clock);
    bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
    return Reservations::seat(db, bast, id, u"A1"_s);
}

// Each row pairs a message factory with its expected icon, text and buttons. The caption is the
// same for all rows, so messages checks it on its own.
void TestReservations::messages_data()
{
    QTest::addColumn<Prompter::Message>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    using I = Prompter::Icon;
    const int ok = Prompter::Ok;
    const int yesNo = Prompter::Yes | Prompter::No;
    // Stores the icon as an int so the column can hold any Prompter::Icon.
    auto row = [&](const char *name, const Prompter::Message &m, I icon, const QString &text, int buttons) {
        QTest::newRow(name) << m << int(icon) << text << buttons;
    };
    row("search empty", Reservations::noSearchResult(), I::Information, u"检索结果为空"_s, ok);
    row("no customers", Reservations::noCustomers(), I::Information,
        u"没有顾客信息，无法进行台位预定，您可以按下“添加顾客信息进行添加！”"_s, ok);
    row("no time", Reservations::noTime(), I::Information, u"请您填写，要定用的时间！"_s, ok);
    // The names are passed with surrounding spaces (" 张三 ", "A1 "), and the expected text holds
    // them trimmed, so the question must trim both.
    row("reserve question", Reservations::reserveQuestion(u" 张三 "_s, u"A1 "_s), I::Question,
        u"请确信要为顾客“张三”预定“A1”"_s, yesNo);
    row("reserved", Reservations::reservedMessage(), I::Information, u"预定成功！"_s, ok);
    row("customer gone", Reservations::customerGone(u"00009"_s), I::Information,
        u"顾客“00009”的信息已经不存在，请您刷新后重新选择顾客！"_s, ok);
    row("nothing reserved", Reservations::noReservations(), I::Information, u"现在没有台位被预定！"_s, ok);
    row("unknown customer", Reservations::unknownCustomer(), I::Information, u"您输入的顾客编号有误，请您重新输入！"_s,
        ok);
    row("customer without", Reservations::customerWithout(u"00002"_s), I::Information,
        u"顾客编号为00002的顾客没有预定台位！"_s, ok);
    row("seated", Reservations::seatedMessage(), I::Information, u"成功入座！请您为此台位开单！"_s, ok);
    row("reservation gone", Reservations::reservationGone(u"A1"_s), I::Information,
        u"台位“A1”的这个预定刚被其他工作站撤消或入座，请您刷新后重新选择！"_s, ok);
    row("empty list", Reservations::emptyList(), I::Warning, u"数据为空，没有可以执行操作的数据！"_s, ok);
    row("list cancel", Reservations::cancelQuestion(u"A1"_s), I::Question, u"您确信要撤消A1的预定？"_s, yesNo);
    row("list delete", Reservations::deleteQuestion(u"A1"_s), I::Question, u"您确信要删除A1的预定信息？"_s, yesNo);
    row("not cancelled", Reservations::notCancelled(u"A1"_s), I::Warning, u"A1的预定状态尚未撤消，无法删除！"_s, ok);
    row("choose tables", Reservations::chooseTables(), I::Information, u"请您选择要撤消预定的台位！"_s, ok);
    row("all cancelled", Reservations::allCancelled(), I::Information, u"预定过期的台位已经全部撤消！"_s, ok);
    row("leave", Reservations::leaveQuestion(), I::Question, u"尚有预定到期的台位没有撤消预定，您取信要退出吗？"_s,
        yesNo);
}

// Every message must carry the caption 提示, and its icon, text and button set must equal the row's.
void TestReservations::messages()
{
    QFETCH(Prompter::Message, message);
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QCOMPARE(message.caption, u"提示"_s);
    QCOMPARE(int(message.icon), icon);
    QCOMPARE(message.text, text);
    QCOMPARE(message.buttons, buttons);
    // A question that changes data is answered No by Enter.
    if (buttons != Prompter::Ok)
        QCOMPARE(message.defaultButton, Prompter::No);
}

// Checks the order of the refusals: a missing customer list is reported even when the time is also
// missing. 00:00:00 counts as no time, while 00:00:01 passes. reserveRefusal receives no clock, so
// a time already past today (08:00 while the clock says noon) is not refused here.
void TestReservations::refusalBeforeTheQuestion_data()
{
    QTest::addColumn<bool>("haveCustomers");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no customers") << false << QTime(18, 0)
                                  << u"没有顾客信息，无法进行台位预定，您可以按下“添加顾客信息进行添加！”"_s;
    QTest::newRow("no customers before no time")
        << false << QTime(0, 0) << u"没有顾客信息，无法进行台位预定，您可以按下“添加顾客信息进行添加！”"_s;
    QTest::newRow("midnight") << true << QTime(0, 0) << u"请您填写，要定用的时间！"_s;
    QTest::newRow("a second past midnight") << true << QTime(0, 0, 1) << QString();
    QTest::newRow("already past today") << true << QTime(8, 0) << QString();
}

void TestReservations::refusalBeforeTheQuestion()
{
    QFETCH(bool, haveCustomers);
    QFETCH(QTime, time);
    QFETCH(QString, refusal);
    const auto r = Reservations::reserveRefusal(haveCustomers, time);
    // An empty expected string stands for no refusal, because an empty optional maps to QString().
    QCOMPARE(r ? r->text : QString(), refusal);
}

// Grace is an index: 0 adds nothing, 1 adds 5 minutes, 2 adds 10, 3 adds 15, 4 adds 20 and 5 adds
// 30. The values -1 and 6 add nothing. A row is due once now reaches the reserved date and time
// plus the grace, at the second. For example, 18:00 with index 1 is not due at 18:04:59 and is due
// at 18:05:00.
void TestReservations::dueAtTheEdges_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("grace");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("due");
    const QDate d = Today;
    auto at = [](const QDate &day, int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); };
    QTest::newRow("on time, a second early") << d << QTime(18, 0) << 0 << at(d, 17, 59, 59) << false;
    QTest::newRow("on time, at the time") << d << QTime(18, 0) << 0 << at(d, 18, 0) << true;
    QTest::newRow("5 minutes, a second early") << d << QTime(18, 0) << 1 << at(d, 18, 4, 59) << false;
    QTest::newRow("5 minutes, at the end") << d << QTime(18, 0) << 1 << at(d, 18, 5) << true;
    QTest::newRow("10 minutes") << d << QTime(18, 0) << 2 << at(d, 18, 9, 59) << false;
    QTest::newRow("10 minutes, at the end") << d << QTime(18, 0) << 2 << at(d, 18, 10) << true;
    QTest::newRow("15 minutes, at the end") << d << QTime(18, 0) << 3 << at(d, 18, 15) << true;
    QTest::newRow("20 minutes, a second early") << d << QTime(18, 0) << 4 << at(d, 18, 19, 59) << false;
    QTest::newRow("30 minutes, a second early") << d << QTime(18, 0) << 5 << at(d, 18, 29, 59) << false;
    QTest::newRow("30 minutes, at the end") << d << QTime(18, 0) << 5 << at(d, 18, 30) << true;
    // The full date and time is compared, not the time of day alone: next week's 18:00 is not due
    // at 20:00 today, and yesterday's 23:00 is due at 08:00 today.
    QTest::newRow("next week, time of day passed") << d.addDays(7) << QTime(18, 0) << 0 << at(d, 20, 0) << false;
    QTest::newRow("tomorrow 19:00 at 20:00 today") << d.addDays(1) << QTime(19, 0) << 0 << at(d, 20, 0) << false;
    QTest::newRow("tomorrow 19:00 at 19:00 tomorrow")
        << d.addDays(1) << QTime(19, 0) << 0 << at(d.addDays(1), 19, 0) << true;
    QTest::newRow("yesterday, a time still ahead today") << d.addDays(-1) << QTime(23, 0) << 0 << at(d, 8, 0) << true;
    // 23:50 plus 30 minutes crosses midnight, so the row turns due at 00:20 on the next day and
    // not before.
    QTest::newRow("23:50 + 30 before midnight") << d << QTime(23, 50) << 5 << at(d, 23, 59, 59) << false;
    QTest::newRow("23:50 + 30 at 00:19:59") << d << QTime(23, 50) << 5 << at(d.addDays(1), 0, 19, 59) << false;
    QTest::newRow("23:50 + 30 at 00:20") << d << QTime(23, 50) << 5 << at(d.addDays(1), 0, 20) << true;
    QTest::newRow("23:59:59 on time after midnight") << d << QTime(23, 59, 59) << 0 << at(d.addDays(1), 0, 0) << true;
    QTest::newRow("no grace setting adds nothing") << d << QTime(18, 0) << -1 << at(d, 18, 0) << true;
    QTest::newRow("no grace setting, early") << d << QTime(18, 0) << -1 << at(d, 17, 59, 59) << false;
    QTest::newRow("grace out of range adds nothing") << d << QTime(18, 0) << 6 << at(d, 17, 0) << false;
    // 23:45 plus 15 minutes lands exactly on midnight of the next year, which counts as due.
    QTest::newRow("new year") << QDate(2026, 12, 31) << QTime(23, 45) << 3 << QDateTime(QDate(2027, 1, 1), QTime(0, 0))
                              << true;
}

void TestReservations::dueAtTheEdges()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(int, grace);
    QFETCH(QDateTime, now);
    QFETCH(bool, due);
    QCOMPARE(Reservations::isDue(date, time, grace, now), due);
}

// The request's table name is "A1 " with a trailing space. The stored row and the table lookup
// must both use "A1".
void TestReservations::reserveStoresTableAndRowTogether()
{
    const auto out = Reservations::reserve(db(), request(u"A1 "_s));
    QVERIFY(!out.refusal);
    QVERIFY(out.id > 0);
    // The table status and the reservation row are written by the same call, so a successful
    // reserve leaves both.
    QCOMPARE(state(u"A1"_s), u"预定"_s);
    const auto rows = db().rows(u"select * from 预定台位"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    QCOMPARE(r.value(u"ID"_s).toLongLong(), out.id);
    QCOMPARE(r.value(u"台位编号"_s).toString(), u"A1"_s);
    QCOMPARE(r.value(u"顾客编号"_s).toString(), u"00001"_s);
    QCOMPARE(r.value(u"预定日期"_s).toDate(), Today);
    QCOMPARE(r.value(u"定用日期"_s).toDate(), Today.addDays(1));
    QCOMPARE(r.value(u"定用时间"_s).toString(), u"18:30:00"_s);
    QCOMPARE(r.value(u"是否过期"_s).toBool(), false);
    QCOMPARE(r.value(u"是否撤消"_s).toBool(), false);
    // On SQLite both days are stored as yyyy-MM-dd text. Concatenating the two columns shows the
    // raw stored values.
    if (db().engine() == Engine::SQLite) {
        // Stored as day texts, never as locale text.
        QCOMPARE(db().scalar(u"select 预定日期 || '/' || 定用日期 from 预定台位"_s).toString(),
                 u"2026-12-16/2026-12-17"_s);
    }
}

// Four refusals: the table is occupied, already reserved, missing (Z9), or the customer is missing
// (00009). In the last two rows A1 stays free, so only the missing table or customer can cause the
// refusal.
void TestReservations::reserveRefused_data()
{
    QTest::addColumn<QString>("tableState");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("occupied") << u"占用"_s << u"A1"_s << u"00001"_s << u"此台位已经被占用，请您选择别的台位预定！"_s;
    QTest::newRow("reserved") << u"预定"_s << u"A1"_s << u"00001"_s << u"此台位已经被预定，请您选择别的台位预定！"_s;
    QTest::newRow("table gone") << u"空闲"_s << u"Z9"_s << u"00001"_s
                                << u"台位“Z9”已经不存在，请您刷新后重新选择台位！"_s;
    QTest::newRow("customer gone") << u"空闲"_s << u"A1"_s << u"00009"_s
                                   << u"顾客“00009”的信息已经不存在，请您刷新后重新选择顾客！"_s;
}

void TestReservations::reserveRefused()
{
    QFETCH(QString, tableState);
    QFETCH(QString, table);
    QFETCH(QString, customer);
    QFETCH(QString, refusal);
    // Sets A1's status before the call. The later snapshot comparison then shows the refusal wrote
    // nothing, not even the status.
    db().exec(u"update 台位信息 set 状态 = ? where 名称 = 'A1'"_s, {tableState});
    const QStringList before = snapshot();
    const auto out = Reservations::reserve(db(), request(table, customer));
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->text, refusal);
    QCOMPARE(snapshot(), before);
}

// The helper runs the reserve action with a statement failing in turn and uses snapshot to compare
// state. The action must never be refused.
void TestReservations::reserveAtEveryFailingStatement()
{
    failAtEveryStatement(
        db(), [&] { QVERIFY(!Reservations::reserve(db(), request()).refusal); }, [&] { return snapshot(); });
    // Stops if a pass inside the helper already failed, so the final checks do not add failures of
    // their own.
    if (QTest::currentTestFailed())
        return;
    // Afterwards A1 is reserved and has exactly one reservation row; a duplicate row would make
    // the count 2.
    QCOMPARE(state(u"A1"_s), u"预定"_s);
    QCOMPARE(count(u"select count(*) from 预定台位 where 台位编号 = 'A1'"_s), 1);
}

// The filter is trimmed, and whitespace alone lists everyone in number order. It matches name,
// part of the phone, type without regard to case, and sex. Only 00003 contains '%' or '王_', so
// those rows would list more customers if the characters acted as wildcards.
void TestReservations::customerFilterMatchesLiterally_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("empty: all") << u"  "_s << QStringList{u"00001"_s, u"00002"_s, u"00003"_s};
    QTest::newRow("name") << u" 李 "_s << QStringList{u"00002"_s};
    QTest::newRow("phone part") << u"0003"_s << QStringList{u"00003"_s};
    QTest::newRow("type, either case") << u"vip"_s << QStringList{u"00002"_s};
    QTest::newRow("sex") << u"女"_s << QStringList{u"00002"_s};
    QTest::newRow("percent is literal") << u"%"_s << QStringList{u"00003"_s};
    QTest::newRow("underscore is literal") << u"王_"_s << QStringList{u"00003"_s};
    QTest::newRow("nothing") << u"没有"_s << QStringList{};
}

void TestReservations::customerFilterMatchesLiterally()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, numbers);
    // customerQuery returns SQL plus bound values. The comparison is ordered, so the query must
    // return rows in the expected order.
    const auto [sql, values] = Reservations::customerQuery(filter);
    QStringList found;
    for (const QSqlRecord &r : db().rows(sql, values))
        found << r.value(u"顾客编号"_s).toString();
    QCOMPARE(found, numbers);
}

// A1 and A2 are reserved, and A1 has five rows: the one being seated, another of the same customer
// (due and in the future), a cancelled row of the same customer, one on A2, and one of customer
// 00002.
void TestReservations::seatOpensABillAndMeetsTheCustomersReservationsOfTheTable()
{
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 in ('A1', 'A2')"_s);
    const qint64 id = addReservation(u"A1"_s, u"00001"_s, Today, u"18:00:00"_s);
    addReservation(u"A1"_s, u"00001"_s, Today.addDays(2), u"19:00:00"_s, true); // due too
    const qint64 cancelledRow = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s, true, true);
    const qint64 otherTable = addReservation(u"A2"_s, u"00001"_s, Today, u"18:00:00"_s);
    const qint64 otherCustomer = addReservation(u"A1"_s, u"00002"_s, Today.addDays(3), u"12:00:00"_s);

    // Seating reads the table's area, opens a bill numbered by the day plus a counter, marks A1
    // occupied with that number, and stores a bill row matching both the number and a non-empty
    // token.
    const auto out = Reservations::seat(db(), *m_bast, id, u"A1"_s);
    QVERIFY(!out.refusal);
    QCOMPARE(out.tableName, u"A1"_s);
    QCOMPARE(out.area, u"大厅"_s);
    QCOMPARE(out.bill.number, u"202612160001"_s);
    QVERIFY(!out.bill.token.isEmpty());
    QCOMPARE(state(u"A1"_s), u"占用"_s);
    QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A1'"_s).toString(), u"202612160001"_s);
    QCOMPARE(count(u"select count(*) from 消费单 where 单号 = ? and 开单标识 = ?"_s, {out.bill.number, out.bill.token}),
             1);
    // Only the cancelled row, the other table's row and the other customer's row remain. Seating
    // deletes every standing row of this customer on this table, not just the one seated.
    QStringList left;
    for (const QSqlRecord &r : db().rows(u"select ID from 预定台位 order by ID"_s))
        left << r.value(u"ID"_s).toString();
    QCOMPARE(left,
             (QStringList{QString::number(cancelledRow), QString::number(otherTable), QString::number(otherCustomer)}));
    // A2's status is untouched because its row belongs to another table.
    QCOMPARE(state(u"A2"_s), u"预定"_s);

    // The next seating of the day takes the next number.
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A3'"_s);
    // A3 is seated on the same day, so the counter moves to 0002.
    const auto second
        = Reservations::seat(db(), *m_bast, addReservation(u"A3"_s, u"00002"_s, Today, u"13:00:00"_s), u"A3"_s);
    QCOMPARE(second.bill.number, u"202612160002"_s);
}

// A cancelled or deleted row gives the "reservation gone" text. A table that is no longer 预定,
// whether occupied or free, gives the "state changed" text instead.
void TestReservations::seatRefused_data()
{
    QTest::addColumn<QString>("tableState");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("cancelled") << u"预定"_s << true << false
                               << u"台位“A1”的这个预定刚被其他工作站撤消或入座，请您刷新后重新选择！"_s;
    QTest::newRow("gone") << u"预定"_s << false << true
                          << u"台位“A1”的这个预定刚被其他工作站撤消或入座，请您刷新后重新选择！"_s;
    QTest::newRow("table occupied") << u"占用"_s << false << false
                                    << u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    QTest::newRow("table free") << u"空闲"_s << false << false
                                << u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
}

void TestReservations::seatRefused()
{
    QFETCH(QString, tableState);
    QFETCH(bool, cancelled);
    QFETCH(bool, gone);
    QFETCH(QString, refusal);
    db().exec(u"update 台位信息 set 状态 = ? where 名称 = 'A1'"_s, {tableState});
    const qint64 id = addReservation(u"A1"_s, u"00001"_s, Today, u"18:00:00"_s, false, cancelled);
    // Deletes every reservation row, so id no longer names any row.
    if (gone)
        db().exec(u"delete from 预定台位"_s);
    const QStringList before = snapshot();
    const auto out = Reservations::seat(db(), *m_bast, id, u"A1"_s);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->text, refusal);
    QCOMPARE(snapshot(), before);
}

// Two standing rows of the same customer on A1. When the helper finishes, both must be gone, A1
// must be occupied, and exactly one bill must exist.
void TestReservations::seatAtEveryFailingStatement()
{
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
    const qint64 id = addReservation(u"A1"_s, u"00001"_s, Today, u"18:00:00"_s);
    addReservation(u"A1"_s, u"00001"_s, Today.addDays(1), u"18:00:00"_s);
    failAtEveryStatement(
        db(), [&] { QVERIFY(!Reservations::seat(db(), *m_bast, id, u"A1"_s).refusal); }, [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(state(u"A1"_s), u"占用"_s);
    QCOMPARE(count(u"select count(*) from 预定台位"_s), 0);
    QCOMPARE(count(u"select count(*) from 消费单"_s), 1);
}

// The rows are: A1 today, A2 in five days, a cancelled row on A3, and a row on A3 whose customer
// 00009 does not exist.
void TestReservations::seatingListAndLookUp()
{
    addReservation(u"A1"_s, u"00001"_s, Today, u"12:00:00"_s);
    addReservation(u"A2"_s, u"00001"_s, Today.addDays(5), u"19:00:00"_s);
    addReservation(u"A3"_s, u"00002"_s, Today, u"18:00:00"_s, true, true);
    addReservation(u"A3"_s, u"00009"_s, Today, u"18:00:00"_s); // the customer was removed
    // Builds lines of table, name and phone from seatingQuery. A missing customer would show as
    // empty name and phone.
    auto tables = [&](const std::optional<QString> &customer) {
        const auto [sql, values] = Reservations::seatingQuery(customer);
        QStringList out;
        for (const QSqlRecord &r : db().rows(sql, values))
            out << r.value(u"台位编号"_s).toString() + u' ' + r.value(u"顾客名"_s).toString() + u' '
                    + r.value(u"联系电话"_s).toString();
        return out;
    };
    // Only standing rows with an existing customer are listed. The A2 row, with the later date,
    // comes first. The number filter is trimmed, and 00002, whose only row is cancelled, lists
    // nothing.
    QCOMPARE(tables(std::nullopt), (QStringList{u"A2 张三 13800000001"_s, u"A1 张三 13800000001"_s}));
    QCOMPARE(tables(u" 00001 "_s), (QStringList{u"A2 张三 13800000001"_s, u"A1 张三 13800000001"_s}));
    QCOMPARE(tables(u"00002"_s), QStringList{});

    // Found needs a standing reservation. NoReservation means the customer exists but has no
    // standing row. UnknownCustomer means no such customer number.
    QCOMPARE(Reservations::lookUpCustomer(db(), u" 00001 "_s), Reservations::Lookup::Found);
    QCOMPARE(Reservations::lookUpCustomer(db(), u"00002"_s), Reservations::Lookup::NoReservation);
    QCOMPARE(Reservations::lookUpCustomer(db(), u"00009"_s), Reservations::Lookup::UnknownCustomer);
    // A number no customer can have names nobody, and is never sent.
    int statements = 0;
    db().setStatementObserver([&statements](const QString &) { ++statements; });
    QCOMPARE(Reservations::lookUpCustomer(db(), QString(u"000"_s + QChar(0) + u"01"_s)),
             Reservations::Lookup::UnknownCustomer);
    QCOMPARE(Reservations::lookUpCustomer(db(), QString(10000, u'0')), Reservations::Lookup::UnknownCustomer);
    db().setStatementObserver({});
    QCOMPARE(statements, 0);
    // The 00009 row is also standing, so anyActive turns false only after the update marks every
    // row cancelled.
    QVERIFY(Reservations::anyActive(db()));
    db().exec(u"update 预定台位 set 是否撤消 = ?"_s, {true});
    QVERIFY(!Reservations::anyActive(db()));
}

// A1 holds a due row and a later row. Cancelling the first sets its cancel flag, but the table
// stays reserved because the later row still stands. Cancelling the later row frees the table.
void TestReservations::cancelFreesTheTableOnlyWhenNothingElseStands()
{
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
    const qint64 due = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    const qint64 later = addReservation(u"A1"_s, u"00002"_s, Today.addDays(1), u"18:00:00"_s);

    auto out = Reservations::cancel(db(), due);
    QVERIFY(out.cancelled);
    QVERIFY(!out.tableFreed);
    QCOMPARE(out.tableName, u"A1"_s);
    QCOMPARE(state(u"A1"_s), u"预定"_s);
    QCOMPARE(count(u"select count(*) from 预定台位 where ID = ? and 是否撤消 = ?"_s, {later, false}), 1);

    out = Reservations::cancel(db(), later);
    QVERIFY(out.cancelled);
    QVERIFY(out.tableFreed);
    QCOMPARE(state(u"A1"_s), u"空闲"_s);
}

// The first row is cancelled and its table freed, then A1 is reserved again for 00002.
void TestReservations::cancellingACancelledRowNeverFreesATableReservedAgain()
{
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
    const qint64 first = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    QVERIFY(Reservations::cancel(db(), first).tableFreed);
    // Reserved again for other guests; a window still showing the first row cancels it again.
    QVERIFY(!Reservations::reserve(db(), request(u"A1"_s, u"00002"_s)).refusal);
    const QStringList before = snapshot();
    // Cancelling the already cancelled row again must report nothing cancelled and nothing freed,
    // and must leave every table unchanged. A1 stays reserved for the new guest.
    const auto again = Reservations::cancel(db(), first);
    QVERIFY(!again.cancelled);
    QVERIFY(!again.tableFreed);
    QCOMPARE(snapshot(), before);
    QCOMPARE(state(u"A1"_s), u"预定"_s);
    // A row that is gone changes nothing either.
    QVERIFY(!Reservations::cancel(db(), 999999).cancelled);
    QCOMPARE(snapshot(), before);
}

// The table is occupied with an open bill. Cancelling its reservation marks the row only; the
// status and the bill number stay as they were.
void TestReservations::cancellingAReservationOfAnOccupiedTableLeavesItOccupied()
{
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = '202612160001' where 名称 = 'A1'"_s);
    const qint64 id = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    const auto out = Reservations::cancel(db(), id);
    QVERIFY(out.cancelled);
    QVERIFY(!out.tableFreed);
    QCOMPARE(state(u"A1"_s), u"占用"_s);
    QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A1'"_s).toString(), u"202612160001"_s);
}

// remove returns a refusal only for a row that is still standing, and that refusal uses the table
// name passed in. A cancelled row is deleted with no refusal, and a row that is already gone also
// gives no refusal.
void TestReservations::removeOnlyCancelledRows()
{
    const qint64 standing = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s);
    const qint64 cancelled = addReservation(u"A2"_s, u"00001"_s, Today, u"11:00:00"_s, true, true);
    const auto refused = Reservations::remove(db(), standing, u"A1"_s);
    QVERIFY(refused);
    QCOMPARE(refused->text, u"A1的预定状态尚未撤消，无法删除！"_s);
    QCOMPARE(count(u"select count(*) from 预定台位"_s), 2);
    QVERIFY(!Reservations::remove(db(), cancelled, u"A2"_s));
    QCOMPARE(count(u"select count(*) from 预定台位 where ID = ?"_s, {cancelled}), 0);
    // Gone already: nothing to refuse.
    QVERIFY(!Reservations::remove(db(), cancelled, u"A2"_s));
}

// At 12:00 with index 1 (5 minutes), a row is due when its time is at or before 11:55:00. That
// covers past (11:50) and edge (11:55) but not ahead (11:55:01). Cancelled rows are never marked.
// markedBefore was already due and is not counted again, which makes the return value 2.
void TestReservations::markDueMarksByDayAndTime()
{
    const qint64 past = addReservation(u"A1"_s, u"00001"_s, Today, u"11:50:00"_s);
    const qint64 edge = addReservation(u"A2"_s, u"00001"_s, Today, u"11:55:00"_s);
    const qint64 ahead = addReservation(u"A3"_s, u"00001"_s, Today, u"11:55:01"_s);
    const qint64 nextWeek = addReservation(u"A1"_s, u"00002"_s, Today.addDays(7), u"08:00:00"_s);
    const qint64 cancelled = addReservation(u"A2"_s, u"00002"_s, Today, u"08:00:00"_s, false, true);
    const qint64 markedBefore = addReservation(u"A3"_s, u"00002"_s, Today.addDays(-3), u"08:00:00"_s, true);

    // 12:00 with five minutes' grace.
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today, QTime(12, 0)), 1), 2);
    auto dueIds = [&] {
        QList<qint64> ids;
        for (const QSqlRecord &r : db().rows(u"select ID from 预定台位 where 是否过期 = ? order by ID"_s, {true}))
            ids << r.value(u"ID"_s).toLongLong();
        return ids;
    };
    QCOMPARE(dueIds(), (QList<qint64>{past, edge, markedBefore}));
    // The next tick finds nothing new.
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today, QTime(12, 0)), 1), 0);
    // One second later, 11:55:01 plus 5 minutes is reached, so only ahead is newly marked.
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today, QTime(12, 0, 1)), 1), 1);
    QCOMPARE(dueIds(), (QList<qint64>{past, edge, ahead, markedBefore}));
    // A week later, at the reserved time plus the grace.
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today.addDays(7), QTime(8, 4, 59)), 1), 0);
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today.addDays(7), QTime(8, 5)), 1), 1);
    QCOMPARE(dueIds(), (QList<qint64>{past, edge, ahead, nextWeek, markedBefore}));
    // The cancelled row is never marked due, even though its time passed long ago.
    QCOMPARE(count(u"select count(*) from 预定台位 where ID = ? and 是否过期 = ?"_s, {cancelled, false}), 1);
}

// Index 5 adds 30 minutes to 23:50, so the row becomes due at 00:20 the next day. At 23:59:59 and
// at 00:19:59 nothing is marked.
void TestReservations::markDueAcrossMidnight()
{
    const qint64 late = addReservation(u"A1"_s, u"00001"_s, Today, u"23:50:00"_s);
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today, QTime(23, 59, 59)), 5), 0);
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today.addDays(1), QTime(0, 19, 59)), 5), 0);
    QCOMPARE(Reservations::markDue(db(), QDateTime(Today.addDays(1), QTime(0, 20)), 5), 1);
    QCOMPARE(count(u"select count(*) from 预定台位 where ID = ? and 是否过期 = ?"_s, {late, true}), 1);
}

// Five rows: three due and standing, one of them for the removed customer 00009; one due but
// cancelled; one standing but not due.
void TestReservations::dueRowsListCustomersEvenWhenRemoved()
{
    addReservation(u"A2"_s, u"00002"_s, Today, u"11:00:00"_s, true);
    addReservation(u"A1"_s, u"00001"_s, Today.addDays(-1), u"18:00:00"_s, true);
    addReservation(u"A3"_s, u"00009"_s, Today, u"11:30:00"_s, true);
    addReservation(u"A3"_s, u"00001"_s, Today, u"09:00:00"_s, true, true);
    addReservation(u"A3"_s, u"00001"_s, Today, u"09:00:00"_s);
    QStringList lines;
    // Each due row becomes a line of table, day, time, customer number, phone and name.
    for (const Reservations::DueRow &r : Reservations::dueRows(db()))
        lines << QStringList{r.tableName,   r.date.toString(u"yyyy-MM-dd"_s), r.time, r.customerNo, r.phone,
                             r.customerName}
                     .join(u'|');
    // Only due, standing rows are listed, in table order. Yesterday's row is included. The removed
    // customer still appears, with an empty phone and name.
    QCOMPARE(lines,
             (QStringList{u"A1|2026-12-15|18:00:00|00001|13800000001|张三"_s,
                          u"A2|2026-12-16|11:00:00|00002|13800000002|李四"_s, u"A3|2026-12-16|11:30:00|00009||"_s}));
}

// Both workstations reserve A1 for different customers. raceAtEveryStatement resets the tables
// before each attempt, and the check lambda ignores its qint64 argument.
void TestReservations::raceTwoWorkstationsReserveOneTable()
{
    std::optional<Reservations::ReserveOutcome> a, b;
    raceAtEveryStatement(
        *m_fx, [&] { reset(); }, [&](Database &d) { a = Reservations::reserve(d, request(u"A1"_s, u"00001"_s)); },
        [&](Database &d) { b = Reservations::reserve(d, request(u"A1"_s, u"00002"_s)); },
        [&](qint64) {
            // Exactly one is refused. The loser sees either the plain "already reserved" text or
            // the "state changed" text. One row remains, holding the winner's customer.
            QVERIFY(a && b);
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            const QString text = (a->refusal ? a : b)->refusal->text;
            QVERIFY2(text == u"此台位已经被预定，请您选择别的台位预定！"_s
                         || text == u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s,
                     qPrintable(text));
            QCOMPARE(state(u"A1"_s), u"预定"_s);
            QCOMPARE(count(u"select count(*) from 预定台位"_s), 1);
            QCOMPARE(db().scalar(u"select 顾客编号 from 预定台位"_s).toString(), a->refusal ? u"00002"_s : u"00001"_s);
        });
}

// Both workstations seat the same reservation, each through seatOn with its own helpers.
void TestReservations::raceTwoWorkstationsSeatOneReservation()
{
    qint64 id = 0;
    std::optional<Reservations::SeatOutcome> a, b;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
            id = addReservation(u"A1"_s, u"00001"_s, Today, u"18:00:00"_s);
        },
        [&](Database &d) { a = seatOn(d, id); }, [&](Database &d) { b = seatOn(d, id); },
        [&](qint64) {
            // One refusal. A single bill exists, A1 is occupied with the winner's bill number, and
            // no reservation row remains.
            QVERIFY(a && b);
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            const auto &winner = a->refusal ? b : a;
            QCOMPARE(count(u"select count(*) from 消费单"_s), 1);
            QCOMPARE(state(u"A1"_s), u"占用"_s);
            QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A1'"_s).toString(), winner->bill.number);
            QCOMPARE(count(u"select count(*) from 预定台位"_s), 0);
        });
}

// One workstation seats while the reminder cancels the same due row. The race is run twice with
// the two actions swapped, so each one gets to start first.
void TestReservations::raceSeatingWhileTheReminderCancels()
{
    qint64 id = 0;
    std::optional<Reservations::SeatOutcome> seated;
    std::optional<Reservations::CancelOutcome> cancelled;
    auto prepare = [&] {
        reset();
        db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
        id = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s, true);
    };
    auto check = [&](qint64) {
        QVERIFY(seated && cancelled);
        // Exactly one of them met the reservation.
        QCOMPARE(int(!seated->refusal) + int(cancelled->cancelled), 1);
        // If seating won, the table is occupied, the row is deleted and one bill exists. Otherwise
        // the table is free, the row is marked cancelled and no bill exists.
        if (!seated->refusal) {
            QCOMPARE(state(u"A1"_s), u"占用"_s);
            QCOMPARE(count(u"select count(*) from 预定台位"_s), 0);
            QCOMPARE(count(u"select count(*) from 消费单"_s), 1);
        } else {
            QCOMPARE(state(u"A1"_s), u"空闲"_s);
            QCOMPARE(count(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {true}), 1);
            QCOMPARE(count(u"select count(*) from 消费单"_s), 0);
        }
    };
    raceAtEveryStatement(
        *m_fx, prepare, [&](Database &d) { seated = seatOn(d, id); },
        [&](Database &d) { cancelled = Reservations::cancel(d, id); }, check);
    // Skips the swapped run once the first run has failed, so its failures are not added on top.
    if (QTest::currentTestFailed())
        return;
    raceAtEveryStatement(
        *m_fx, prepare, [&](Database &d) { cancelled = Reservations::cancel(d, id); },
        [&](Database &d) { seated = seatOn(d, id); }, check);
}

// Two rows before noon (11:00 and 11:30) and one after (13:00). With grace 0 at 12:00, the two
// workstations' counts must add up to 2 and exactly two rows end up due.
void TestReservations::raceTwoWorkstationsMarkTheSameRows()
{
    std::optional<int> a, b;
    const QDateTime now(Today, QTime(12, 0));
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s);
            addReservation(u"A2"_s, u"00002"_s, Today, u"11:30:00"_s);
            addReservation(u"A3"_s, u"00002"_s, Today, u"13:00:00"_s);
        },
        [&](Database &d) { a = Reservations::markDue(d, now, 0); },
        [&](Database &d) { b = Reservations::markDue(d, now, 0); },
        [&](qint64) {
            QVERIFY(a && b);
            // Each row is marked once, by whichever workstation reached it first.
            QCOMPARE(*a + *b, 2);
            QCOMPARE(count(u"select count(*) from 预定台位 where 是否过期 = ?"_s, {true}), 2);
        });
}

// Two cancels of the same due row on A1. Exactly one of them reports the cancel and the freed
// table, and A1 ends free.
void TestReservations::raceTwoCancelsOfOneRow()
{
    qint64 id = 0;
    std::optional<Reservations::CancelOutcome> a, b;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
            id = addReservation(u"A1"_s, u"00001"_s, Today, u"11:00:00"_s, true);
        },
        [&](Database &d) { a = Reservations::cancel(d, id); }, [&](Database &d) { b = Reservations::cancel(d, id); },
        [&](qint64) {
            QVERIFY(a && b);
            QCOMPARE(int(a->cancelled) + int(b->cancelled), 1);
            QCOMPARE(int(a->tableFreed) + int(b->tableFreed), 1);
            QCOMPARE(state(u"A1"_s), u"空闲"_s);
        });
}

// The class is declared in this .cpp with Q_OBJECT, so the moc include below must stay after it.
LUNET_DB_CORE_TEST_MAIN(TestReservations)
#include "tst_reservations.moc"
