/*
 * Builds a fixed history around a purge period for the purge tests, writing each record through
 * the program's own stores while a FakeClock is moved to every moment. seed must run before write,
 * because write orders the seeded dishes, moves the seeded stock row and books against the seeded
 * employee, customer and tables. Two settings files stand for two workstations: bills and payments
 * use the first, and the second only opens a shift. Every step goes through expect, which ends the
 * run on failure, so a test either gets the whole history or stops. heldBill, ini() and bast() let
 * tests look at what the history left.
 */
#pragma once

#include "Bast.h"
#include "BillStore.h"
#include "CheckoutBill.h"
#include "ClockIn.h"
#include "Credit.h"
#include "CreditSettlement.h"
#include "Database.h"
#include "Expenses.h"
#include "FakeClock.h"
#include "IniIo.h"
#include "OrderStore.h"
#include "Payment.h"
#include "PointsRule.h"
#include "PurchaseStore.h"
#include "Reservations.h"
#include "ScriptedPrompter.h"
#include "Shifts.h"
#include "StockMoves.h"
#include "TestData.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// The records a purge deletes, written around a period by the programs' own commands with the clock
// set to each moment: on the day before the period, its first day, a day inside, its last day and
// the day after, a punch, a purchase, a transfer, an expense, a shift settled at night, a cancelled
// reservation, a paid bill and a bill on credit. Inside the period a table is still occupied, a
// reservation stands and a credit was settled; on the last day a second workstation's shift is still
// open; a bill ordered late on the day before and one on the last day go on credit after midnight;
// and debts are left whose bills are gone (as older purges left them), before, inside and after.
class PurgeHistory {
public:
    // from() and to() bound the period; before() and after() lie just outside it, and inside()
    // lies strictly within.
    static QDate from() { return {2026, 11, 10}; }
    static QDate to() { return {2026, 11, 20}; }
    static QDate before() { return from().addDays(-1); }
    static QDate inside() { return {2026, 11, 15}; }
    static QDate after() { return to().addDays(1); }
    // In calendar order; write walks the days this way, so the clock only moves forward.
    static QList<QDate> days() { return {before(), from(), inside(), to(), after()}; }
    static QString text(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

    // `iniFolder` holds the two workstations' settings files.
    PurgeHistory(Database &db, const QString &iniFolder)
        : m_db(db), m_bast(db, m_prompter, m_clock), m_ini(iniFolder + QStringLiteral("/one.ini")),
          m_otherIni(iniFolder + QStringLiteral("/two.ini"))
    {
        // SQLite gets pAccess, and any other engine gets pMSSQL.
        m_bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
        for (TIniIo *ini : {&m_ini, &m_otherIni}) {
            // Each file starts empty and gets the same two TAVRO values, so the workstations
            // differ only in COMPUTERNAME.
            TIniIo::createEmpty(ini->IniFilePath());
            ini->WriteString(QStringLiteral("TAVRO"), QStringLiteral("VIRTUAL"), QStringLiteral("0.00"));
            ini->WriteString(QStringLiteral("TAVRO"), QStringLiteral("BLOTOUT"), QStringLiteral("1"));
        }
        // Distinct names keep the two shifts apart as belonging to different workstations.
        m_ini.WriteString(QStringLiteral("TAVRO"), QStringLiteral("COMPUTERNAME"), QStringLiteral("前台一"));
        m_otherIni.WriteString(QStringLiteral("TAVRO"), QStringLiteral("COMPUTERNAME"), QStringLiteral("前台二"));
    }

    // The dishes, tables, warehouses, stock, customer, employee and attendance rule the days need.
    void seed()
    {
        TestData::addDishes(m_db,
                            {{QStringLiteral("001"), QStringLiteral("宫保鸡丁"), QStringLiteral("GBJD"), 28,
                              QStringLiteral("份"), QStringLiteral("热菜"), QStringLiteral("川菜")},
                             {QStringLiteral("002"), QStringLiteral("可乐"), QStringLiteral("KL"), 5,
                              QStringLiteral("瓶"), QStringLiteral("酒水"), QStringLiteral("饮料")}});
        m_db.exec(QStringLiteral("insert into 库房 (库房名) values ('一号库')"));
        m_db.exec(QStringLiteral("insert into 库房 (库房名) values ('二号库')"));
        // A stock row of 可乐 whose id is each day's transfer source.
        m_colaRow = TestData::addStock(m_db, QStringLiteral("可乐"), QStringLiteral("瓶"), QStringLiteral("3"));
        // A1 to A3 take bills, and R1 and R2 take reservations; all start free in 大厅 with no bill.
        for (const QString &table : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                                     QStringLiteral("R1"), QStringLiteral("R2")})
            m_db.exec(
                QStringLiteral(
                    "insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values (?, '大厅', '空闲', '', 4, 0)"),
                {table});
        // Customer 00001 starts with zero points and savings and is used for every reservation and
        // credit.
        m_db.exec(QStringLiteral("insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 10, ?)"), {true});
        m_db.exec(QStringLiteral("insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 储蓄金额) "
                                 "values ('00001', '张三', '金卡', 0, 0, 0)"));
        m_db.exec(QStringLiteral(
            "insert into 员工信息 (编号, 姓名, 性别, 类型, 考勤密码) values ('0001', '王芳', '女', '服务员', '')"));
        m_db.exec(QStringLiteral("insert into 班次设置 (班次) values ('早班')"));
        // The early shift starts at 08:00, so each day's 08:00 punch must count as an arrival.
        m_db.exec(QStringLiteral(
            "insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('早班', '08:00:00', '17:00:00', 60)"));
    }

    // The five days.
    void write()
    {
        for (const QDate &d : days()) {
            at(d, 8, 0);
            expect(ClockIn(m_db).punch(QStringLiteral("王芳"), QString(), QStringLiteral("早班"), m_clock.now()).outcome
                       == ClockIn::Outcome::Arrived,
                   "punch");
            at(d, 9, 0);
            PurchaseStore purchases(m_db);
            expect(!purchases
                        .buy({QStringLiteral("可乐"), QStringLiteral("原料"), QStringLiteral("一号库"),
                              QStringLiteral("瓶"), QStringLiteral("赵磊"), QStringLiteral("6"), QStringLiteral("3"),
                              QStringLiteral("18"), QStringLiteral("18"), d, 0})
                        .refusal,
                   "purchase");
            at(d, 9, 30);
            // One unit moves from the seeded row to 二号库 each day.
            expect(!StockMoves(m_db)
                        .transfer({m_colaRow, QStringLiteral("二号库"), QStringLiteral("1"), QStringLiteral("赵磊")}, d)
                        .refusal,
                   "transfer");
            at(d, 10, 0);
            expect(
                !Expenses::book(m_db, m_bast,
                                {Expenses::proposedNumber(m_bast), false, QStringLiteral("王芳"), QStringLiteral("100"),
                                 QStringLiteral("买菜"), d, QStringLiteral("赵磊"), QStringLiteral("前台一")})
                     .refusal,
                "expense");
            at(d, 11, 0);
            Money startCash;
            // Workstation one's shift context is refreshed at 11:00 and settled by the same
            // context at 22:00.
            auto shift = shiftContext(m_ini);
            Shifts::ShiftRefresh(shift, startCash);
            at(d, 11, 10);
            // R1 is booked on d for the next day and cancelled at once, so every day leaves one
            // cancelled reservation.
            const auto reserved = Reservations::reserve(
                m_db, {QStringLiteral("R1"), QStringLiteral("00001"), d, d.addDays(1), QTime(19, 0)});
            expect(!reserved.refusal, "reservation");
            expect(Reservations::cancel(m_db, reserved.id).cancelled, "cancelled reservation");

            // A1 ends the day paid and A2 ends it charged to 00001, each freeing its table for the
            // later bills.
            openAndOrder(QStringLiteral("A1"), QDateTime(d, QTime(12, 0)));
            pay(QStringLiteral("A1"), QDateTime(d, QTime(12, 40)));
            openAndOrder(QStringLiteral("A2"), QDateTime(d, QTime(13, 0)));
            charge(QStringLiteral("A2"), QDateTime(d, QTime(13, 30)));

            if (d == inside()) {
                // A second A2 bill gives a credit that is then settled at 15:00.
                openAndOrder(QStringLiteral("A2"), QDateTime(d, QTime(14, 0)));
                const QString settled = charge(QStringLiteral("A2"), QDateTime(d, QTime(14, 30)));
                at(d, 15, 0);
                // The credit row is found by the bill number that charge returned.
                const qint64 id
                    = m_db.scalar(QStringLiteral("select ID from 挂帐信息 where 消费单号 = ?"), {settled}).toLongLong();
                expect(!CreditSettlement::settle(m_db, {id, QTime(15, 0), PointsRule{10, 1}}).refusal,
                       "settlement of a credit");
                at(d, 16, 0);
                // R2's date lies beyond after(), so the reservation is still in force over the
                // whole period.
                expect(!Reservations::reserve(
                            m_db, {QStringLiteral("R2"), QStringLiteral("00001"), d, after().addDays(5), QTime(19, 0)})
                            .refusal,
                       "reservation in force");
                // A3 is opened and never closed, so the table stays occupied; the bill it holds is
                // read back trimmed.
                openAndOrder(QStringLiteral("A3"), QDateTime(d, QTime(18, 0)));
                heldBill
                    = m_db.scalar(QStringLiteral("select 单号 from 台位信息 where 名称 = 'A3'")).toString().trimmed();
            }
            // Workstation two opens a shift at 17:00 on the last day, and nothing settles it.
            if (d == to()) {
                at(d, 17, 0);
                auto other = shiftContext(m_otherIni);
                Money otherCash;
                Shifts::ShiftRefresh(other, otherCash);
            }
            at(d, 22, 0);
            expect(Shifts::settle(shift, QStringLiteral("老板"), d, QStringLiteral("22:00:00")).has_value(),
                   "settlement of the shift");
            // The bill is dated d at 23:30 and charged at 00:20 the next day, so the credit from
            // before() falls on the period's first day and the one from to() falls on the day
            // after.
            if (d == before() || d == to()) {
                openAndOrder(QStringLiteral("A2"), QDateTime(d, QTime(23, 30)));
                charge(QStringLiteral("A2"), QDateTime(d.addDays(1), QTime(0, 20)));
            }
        }
        // Debts whose bills an older purge took.
        for (const QDate &d : {before(), inside(), after()})
            m_db.exec(QStringLiteral(
                          "insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, '00001', ?, 33)"),
                      {QString(d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("9999")), d});
    }

    // Opens the table and orders two 可乐 and a 宫保鸡丁 at `at`, the bill dated that day.
    BillStore::BillRef openAndOrder(const QString &table, const QDateTime &when)
    {
        // The clock is set first, so openBill dates the bill at `when`.
        m_clock.set(when);
        const auto opened = BillStore::openBill(m_db, m_bast, table);
        expect(!opened.refusal, "open the table");
        OrderStore::OrderList list;
        // seed added both dishes, so the lookups are dereferenced directly.
        list.add(*OrderStore::dishByName(m_db, QStringLiteral("可乐")), 2);
        list.add(*OrderStore::dishByName(m_db, QStringLiteral("宫保鸡丁")), 1);
        const OrderStore::OrderHeader header{opened.billNo,
                                             table,
                                             opened.area,
                                             QStringLiteral("2"),
                                             QStringLiteral("小王"),
                                             QStringLiteral("前台一"),
                                             when.time().toString(QStringLiteral("hh:mm:ss")),
                                             when.date(),
                                             opened.token};
        expect(!OrderStore::placeOrder(m_db, header, list.lines()).refusal, "order");
        return opened.bill();
    }

    // What the checkout window holds for the table at `when`, paid in cash to the yuan.
    Payment::Request paymentRequest(Database &db, const QString &table, const QDateTime &when)
    {
        // The bill is loaded with the first workstation's settings at the time of `when`.
        const CheckoutBill bill = CheckoutBill::load(db, m_ini, table, when.time());
        Payment::Request r;
        r.bill = {bill.billNo, bill.token};
        r.tableName = table;
        r.area = bill.area;
        r.cashier = QStringLiteral("王芳");
        r.time = when.time();
        r.model = bill.model;
        // The paid amount is the total itself, formatted to two decimals, so the payment meets it
        // exactly.
        r.model.setPaid(r.model.figures().total.format(QStringLiteral("0.00")));
        return r;
    }
    Credit::Request creditRequest(Database &db, const QString &table, const QDateTime &when)
    {
        const CheckoutBill bill = CheckoutBill::load(db, m_ini, table, when.time());
        // The bill is charged to customer 00001 by the same cashier as the payments.
        return {{bill.billNo, bill.token}, table,     bill.area, QStringLiteral("王芳"), when.time(), QString(),
                QStringLiteral("00001"),   bill.model};
    }

    void pay(const QString &table, const QDateTime &when)
    {
        m_clock.set(when);
        expect(!Payment::pay(m_db, m_ini, paymentRequest(m_db, table, when), when).refusal, "payment");
    }
    // The bill charged to 00001; its number.
    QString charge(const QString &table, const QDateTime &when)
    {
        m_clock.set(when);
        const Credit::Request r = creditRequest(m_db, table, when);
        expect(!Credit::charge(m_db, m_ini, r, when).refusal, "credit");
        // Trimmed, since 挂帐信息 is searched with this number.
        return r.bill.number.trimmed();
    }

    TIniIo &ini() { return m_ini; }
    TBast &bast() { return m_bast; }

    QString heldBill; // the bill table A3 still holds

private:
    static void expect(bool ok, const char *what)
    {
        // A failed write means the history itself is wrong, so the run stops instead of testing a
        // partial history.
        if (!ok)
            qFatal("the purge history could not write: %s", what);
    }
    void at(const QDate &d, int hour, int minute) { m_clock.set(QDateTime(d, QTime(hour, minute))); }
    // The ini given selects the workstation, and both contexts share one clock and one database.
    Shifts::Context shiftContext(TIniIo &ini) { return {m_db, m_bast, ini, m_clock, QStringLiteral("王芳")}; }

    Database &m_db;
    // Members are built in declaration order, so the clock and the prompter exist before m_bast's
    // initializer passes them in.
    FakeClock m_clock;
    ScriptedPrompter m_prompter;
    TBast m_bast;
    TIniIo m_ini;
    TIniIo m_otherIni;
    // Set by seed and used by every transfer in write.
    qint64 m_colaRow = 0;
};
