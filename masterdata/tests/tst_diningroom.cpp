/*
 * Exercises the stores behind the dining-room setup windows directly against a fresh schema
 * database from DbFixture: AreaStore, TableStore, MinimumConsumption with its ConsumptionSlots
 * editor state, and VoucherRights. Store calls return nothing on success and otherwise a refusal
 * carrying a message (text, caption, icon) and the field to focus; tests compare both and use
 * snapshot() to show a refusal wrote nothing. Rows are inserted with plain SQL by addArea,
 * addTable, addReservation and addRule, so the stores meet data they did not write themselves.
 * failEveryStatement and raceAtEveryStatement put a fault, or a rival transaction, at each
 * statement in turn to show that writes are whole or absent.
 */
#include "AreaStore.h"
#include "ConsumptionSlots.h"
#include "DbFixture.h"
#include "MinimumConsumption.h"
#include "Race.h"
#include "SchemaUpgrade.h"
#include "TableStore.h"
#include "TestData.h"
#include "Transaction.h"
#include "VoucherRights.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// These enums are QTest data columns and are fetched with QFETCH, which needs them registered as
// metatypes.
Q_DECLARE_METATYPE(TableStore::Field)
Q_DECLARE_METATYPE(MinimumConsumption::Field)
Q_DECLARE_METATYPE(Prompter::Icon)

// Areas, tables, minimum-consumption rules and voucher rights: the checks and their order, the
// refusals that keep bills and reservations pointing at a table, and writes that are whole or absent.
class TestDiningRoom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void areaSaveChecks();
    void areaRenameLeavesTablesUnderTheOldName();
    void areaRenameWhileATableIsInUse_data();
    void areaRenameWhileATableIsInUse();
    void areaDeleteTakesItsTables();
    void areaDeleteWhileATableIsInUse_data();
    void areaDeleteWhileATableIsInUse();
    void areaDeleteFaults();

    void tableSaveCheckOrder_data();
    void tableSaveCheckOrder();
    void tableSaveNew();
    void tableSaveWithoutRuleClearsTheLink();
    void tableDuplicateName();
    void tableAreaMustExist_data();
    void tableAreaMustExist();
    void tableSaveRacesTheAreaDelete();
    void tableEditKeepsStateAndBill();
    void tableRenameWhileInUse_data();
    void tableRenameWhileInUse();
    void tableDelete_data();
    void tableDelete();

    void batchNames_data();
    void batchNames();
    void batchCheckOrder_data();
    void batchCheckOrder();
    void batchAddsTables_data();
    void batchAddsTables();
    void batchStopsAtAnExistingName();
    void batchFaults();

    void slotChain_data();
    void slotChain();
    void slotInputFollowsTheTick();
    void ruleSaveChecks_data();
    void ruleSaveChecks();
    void ruleSaveStoresTheEditorState();
    void ruleDuplicateName();
    void ruleDeleteClearsItsTables();
    void ruleDeleteFaults();
    void amountAt_data();
    void amountAt();
    void amountAtWithoutARule();

    void voucherRightsRead();
    void voucherRightsReplace();
    void voucherRightsFaults();

private:
    Database &db() { return m_fx->db(); }
    // Bill number made of a fixed prefix plus the table name, so an occupied table's 单号 and its
    // row in 消费单 match.
    static QString billOf(const QString &table) { return u"20261216-"_s + table; }
    int addArea(const QString &name);
    // An occupied state also gets a bill number and a matching bill row. A ruleId above zero sets
    // the minimum-consumption flag and a rule name; zero leaves both off. Returns the number the
    // database assigned.
    int addTable(const QString &name, const QString &area, const QString &state = u"空闲"_s, int ruleId = 0);
    // Stores the table name exactly as given. Several tests pass it with spaces around it, so a
    // reservation must still count for its table when its stored name is padded.
    void addReservation(const QString &table, bool cancelled);
    // Writes the rule's slots into the a to d column groups in slot order, each as in-force flag,
    // start, end and amount.
    int addRule(const QString &name, const MinimumConsumption::Rule &rule);
    QString areaOf(int number);
    QString nameOf(int number);
    int count(const QString &sql, const QVariantList &values = {});
    // Covers every table the stores under test write: areas, tables, rules, voucher rights and
    // reservations.
    QStringList snapshot();
    // Runs the command with a fault at its 1st, 2nd, ... statement until it completes; after every
    // failure the data must be exactly as before.
    template <typename Command> void failEveryStatement(Command command);

    std::unique_ptr<DbFixture> m_fx;
};

void TestDiningRoom::init()
{
    // A new schema database for every test, so no rows carry over between tests or data rows.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestDiningRoom::cleanup()
{
    m_fx.reset();
}

int TestDiningRoom::addArea(const QString &name)
{
    db().exec(u"insert into 台位区域设置 (区域名) values (?)"_s, {name});
    // Looks the area up by name, so area names must be unique within a test.
    return db().scalar(u"select ID from 台位区域设置 where 区域名 = ?"_s, {name}).toInt();
}

int TestDiningRoom::addTable(const QString &name, const QString &area, const QString &state, int ruleId)
{
    const bool occupied = state == u"占用"_s;
    db().exec(
        u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) values (?, 4, ?, ?, ?, ?, ?, ?)"_s,
        {name, area, state, occupied ? billOf(name) : u""_s, QVariant(ruleId > 0), ruleId > 0 ? u"午市"_s : u""_s,
         ruleId});
    if (occupied)
        db().exec(u"insert into 消费单 (单号, 台位编号, 台位区域) values (?, ?, ?)"_s, {billOf(name), name, area});
    // Returns the assigned number by looking the table up by name, so table names must be unique
    // within a test.
    return db().scalar(u"select 编号 from 台位信息 where 名称 = ?"_s, {name}).toInt();
}

void TestDiningRoom::addReservation(const QString &table, bool cancelled)
{
    db().exec(u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
              u"values (?, '0001', '2026-12-16', '2026-12-18', '18:00:00', ?, ?)"_s,
              {table, QVariant(false), QVariant(cancelled)});
}

int TestDiningRoom::addRule(const QString &name, const MinimumConsumption::Rule &rule)
{
    QVariantList values{name};
    // Appends four values per slot after the name; with four slots this fills the 17 placeholders
    // below.
    for (const auto &s : rule.slots)
        values << QVariant(s.inForce) << s.start << s.end << s.amount.toVariant();
    db().exec(
        u"insert into 最低消费设置 (name, a, a_b, a_e, a_m, b, b_b, b_e, b_m, c, c_b, c_e, c_m, d, d_b, d_e, d_m) "
        u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        values);
    return db().scalar(u"select id from 最低消费设置 where name = ?"_s, {name}).toInt();
}

QString TestDiningRoom::areaOf(int number)
{
    return db().scalar(u"select 位置 from 台位信息 where 编号 = ?"_s, {number}).toString();
}

QString TestDiningRoom::nameOf(int number)
{
    return db().scalar(u"select 名称 from 台位信息 where 编号 = ?"_s, {number}).toString();
}

int TestDiningRoom::count(const QString &sql, const QVariantList &values)
{
    return db().scalar(sql, values).toInt();
}

QStringList TestDiningRoom::snapshot()
{
    return TestData::tableSnapshot(
        db(), {u"台位区域设置"_s, u"台位信息"_s, u"最低消费设置"_s, u"代金券权限"_s, u"预定台位"_s});
}

// Sets a fault at statement n, starting from 1, and runs the command. A DbError counts as a
// failure, and the data and transaction depth must then be back to their state before. The first n
// at which the command finishes ends the loop. At that point it must have written something, and n
// must be above 1, because a fault at the first statement has to be noticed. A command of three
// statements fails at n = 1, 2 and 3 and completes at n = 4.
template <typename Command> void TestDiningRoom::failEveryStatement(Command command)
{
    const QStringList before = snapshot();
    for (int n = 1;; ++n) {
        // Stops a command that never completes after 99 attempts instead of looping forever.
        QVERIFY2(n < 100, "the command never completed");
        db().failAtStatement(n);
        bool failed = false;
        try {
            command();
        } catch (const DbError &) {
            failed = true;
        }
        // Switches the fault off before comparing, so the snapshot queries are not the ones that
        // fail.
        db().failAtStatement(0);
        if (!failed) {
            QVERIFY2(n > 1, "a fault at the first statement went unnoticed");
            QVERIFY2(snapshot() != before, "the command completed without writing");
            return;
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(db().transactionDepth(), 0);
    }
}

// ---- Areas ----------------------------------------------------------------------------------------

void TestDiningRoom::areaSaveChecks()
{
    // Empty and blank names are refused with focus on the name field, and nothing is stored.
    AreaStore store(db());
    auto r = store.add(QString());
    QVERIFY(r);
    QCOMPARE(r->message.text, u"不能添加空纪录！"_s);
    QCOMPARE(r->message.caption, u"警告"_s);
    QCOMPARE(r->focus, AreaStore::Field::Name);
    QVERIFY(store.add(u"   "_s));
    QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 0);

    // The padded name is stored trimmed, as the following check on the first area's name shows.
    QVERIFY(!store.add(u" 大厅 "_s));
    QVERIFY(!store.add(u"包间"_s));
    QCOMPARE(store.areas().size(), std::size_t(2));
    QCOMPARE(store.areas().front().name, u"大厅"_s);

    // The duplicate check compares against the trimmed stored name.
    r = store.add(u"大厅"_s);
    QVERIFY(r);
    QCOMPARE(r->message.text, u"您录入的信息已经存在，请您重新输入！"_s);
    QCOMPARE(r->message.caption, u"警告"_s);
    QCOMPARE(store.areas().size(), std::size_t(2));

    const int hall = store.areas().front().id;
    // Renaming onto another area's name is refused, but renaming to its own current name is
    // accepted, so the duplicate check leaves out the area itself.
    r = store.rename(hall, u"包间"_s);
    QVERIFY(r);
    QCOMPARE(r->message.text, u"您录入的信息已经存在，请您重新输入！"_s);
    r = store.rename(hall, QString());
    QVERIFY(r);
    QCOMPARE(r->message.text, u"不能添加空纪录！"_s);
    QVERIFY(!store.rename(hall, u"大厅"_s));
    QVERIFY(!store.rename(hall, u"一楼大厅"_s));
    QCOMPARE(store.areas().front(), (AreaStore::Area{hall, u"一楼大厅"_s}));

    // savedMessage is static, so windows can show it without a store.
    QCOMPARE(AreaStore::savedMessage().text, u"操作完成！"_s);
    QCOMPARE(AreaStore::savedMessage().caption, u"成功"_s);
}

void TestDiningRoom::areaRenameLeavesTablesUnderTheOldName()
{
    // Renaming changes only the area row; tables keep the old area text in 位置.
    const int hall = addArea(u"大厅"_s);
    const int t1 = addTable(u"A1"_s, u"大厅"_s);
    QVERIFY(!AreaStore(db()).rename(hall, u"一楼"_s));
    QCOMPARE(areaOf(t1), u"大厅"_s);
}

// The rows cover what counts as use. An occupied or reserved table refuses. So does a free table
// with a reservation not cancelled. A cancelled reservation does not refuse.
void TestDiningRoom::areaRenameWhileATableIsInUse_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("reservation"); // 0 none, 1 live, 2 cancelled
    QTest::addColumn<bool>("refused");
    QTest::newRow("occupied") << u"占用"_s << 0 << true;
    QTest::newRow("reserved") << u"预定"_s << 0 << true;
    QTest::newRow("free with a reservation not cancelled") << u"空闲"_s << 1 << true;
    QTest::newRow("free with a cancelled reservation") << u"空闲"_s << 2 << false;
    QTest::newRow("free") << u"空闲"_s << 0 << false;
}

void TestDiningRoom::areaRenameWhileATableIsInUse()
{
    QFETCH(QString, state);
    QFETCH(int, reservation);
    QFETCH(bool, refused);
    const int hall = addArea(u"大厅"_s);
    addArea(u"包间"_s);
    addTable(u"A1"_s, u"大厅"_s);
    addTable(u"A2"_s, u"大厅"_s, state);
    addTable(u"B1"_s, u"包间"_s, u"占用"_s); // another area's use does not count
    if (reservation > 0)
        addReservation(u" A2"_s, reservation == 2);

    AreaStore store(db());
    const auto r = store.rename(hall, u"一楼"_s);
    QCOMPARE(bool(r), refused);
    QCOMPARE(store.areas().front().name, refused ? u"大厅"_s : u"一楼"_s);
    if (refused) {
        QCOMPARE(r->message.text, u"该区域中有正在使用（占用或预定）的台位，无法修改区域名称！"_s);
        QCOMPARE(r->message.caption, u"警告"_s);
        QCOMPARE(r->message.icon, Prompter::Icon::Warning);
        // Keeping the name is always possible.
        QVERIFY(!store.rename(hall, u"大厅"_s));
    }
}

void TestDiningRoom::areaDeleteTakesItsTables()
{
    const int hall = addArea(u"大厅"_s);
    const int rooms = addArea(u"包间"_s);
    addTable(u"A1"_s, u"大厅"_s);
    addTable(u"A2"_s, u"大厅"_s);
    const int b1 = addTable(u"B1"_s, u"包间"_s, u"占用"_s);
    addReservation(u"A1"_s, true);

    AreaStore store(db());
    // checkRemove makes the same decision as remove without writing. A cancelled reservation on A1
    // does not block the delete.
    QVERIFY(!store.checkRemove(hall));
    QVERIFY(!store.remove(hall));
    // The area and both its tables go, while the other area's occupied table stays untouched.
    QCOMPARE(store.areas(), (std::vector<AreaStore::Area>{{rooms, u"包间"_s}}));
    QCOMPARE(count(u"select count(*) from 台位信息"_s), 1);
    QCOMPARE(nameOf(b1), u"B1"_s);
    // An area already gone is nothing to do.
    QVERIFY(!store.remove(hall));
    QVERIFY(!store.checkRemove(hall));
}

void TestDiningRoom::areaDeleteWhileATableIsInUse_data()
{
    // The delete refuses in the same cases as the rename.
    areaRenameWhileATableIsInUse_data();
}

void TestDiningRoom::areaDeleteWhileATableIsInUse()
{
    QFETCH(QString, state);
    QFETCH(int, reservation);
    QFETCH(bool, refused);
    const int hall = addArea(u"大厅"_s);
    addArea(u"包间"_s);
    addTable(u"A1"_s, u"大厅"_s);
    addTable(u"A2"_s, u"大厅"_s, state);
    addTable(u"B1"_s, u"包间"_s, u"占用"_s);
    if (reservation > 0)
        addReservation(u"A2"_s, reservation == 2);
    const QStringList before = snapshot();

    AreaStore store(db());
    QCOMPARE(bool(store.checkRemove(hall)), refused);
    const auto r = store.remove(hall);
    QCOMPARE(bool(r), refused);
    if (refused) {
        QCOMPARE(r->message.text, u"该区域中有正在使用（占用或预定）的台位，无法删除该区域！"_s);
        QCOMPARE(r->message.caption, u"警告"_s);
        // checkRemove gives the same refusal text as remove, so a window can ask before deleting.
        QCOMPARE(store.checkRemove(hall)->message.text, r->message.text);
        QCOMPARE(snapshot(), before);
    } else {
        QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 1);
        QCOMPARE(count(u"select count(*) from 台位信息 where 位置 = '大厅'"_s), 0);
        QCOMPARE(count(u"select count(*) from 台位信息 where 位置 = '包间'"_s), 1);
    }
}

void TestDiningRoom::areaDeleteFaults()
{
    const int hall = addArea(u"大厅"_s);
    addArea(u"包间"_s);
    addTable(u"A1"_s, u"大厅"_s);
    addTable(u"A2"_s, u"大厅"_s);
    addTable(u"B1"_s, u"包间"_s);
    AreaStore store(db());
    // Every faulted run must leave the data as before. On completion only the other area and its
    // single table remain.
    failEveryStatement([&] { QVERIFY(!store.remove(hall)); });
    QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 1);
    QCOMPARE(count(u"select count(*) from 台位信息"_s), 1);
}

// ---- Tables ---------------------------------------------------------------------------------------

void TestDiningRoom::tableSaveCheckOrder_data()
{
    // Rows fix the check order: name, seats present, area present, then the rule name when the box
    // is ticked, and only then whether seats are digits. A row that breaks several checks is
    // reported on the first. A minus sign is not a digit, so negative seats are refused like
    // letters.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TableStore::Field>("focus");
    const QString noName = u"为了方便您的管理，台位名称不能为空！"_s;
    const QString noSeats = u"为了方便您的管理，座位数不能为空！"_s;
    const QString noArea = u"为了方便您的管理，台位所属区域不能为空！"_s;
    const QString noRule = u"最低消费设置项不能为空！"_s;
    using F = TableStore::Field;
    QTest::newRow("all empty") << u""_s << u""_s << u""_s << true << u""_s << noName << F::Name;
    QTest::newRow("name blank") << u"  "_s << u"4"_s << u"大厅"_s << false << u""_s << noName << F::Name;
    QTest::newRow("seats before area") << u"A1"_s << u""_s << u""_s << true << u""_s << noSeats << F::Seats;
    QTest::newRow("area before rule") << u"A1"_s << u"4"_s << u""_s << true << u""_s << noArea << F::Area;
    QTest::newRow("rule ticked, empty") << u"A1"_s << u"4"_s << u"大厅"_s << true << u""_s << noRule << F::RuleName;
    QTest::newRow("rule ticked, blank") << u"A1"_s << u"4"_s << u"大厅"_s << true << u"  "_s << noRule << F::RuleName;
    QTest::newRow("rule checks come before seats' digits")
        << u"A1"_s << u"四"_s << u"大厅"_s << true << u""_s << noRule << F::RuleName;
    QTest::newRow("seats not a number") << u"A1"_s << u"4a"_s << u"大厅"_s << false << u""_s
                                        << u"座位数只能填写数字！"_s << F::Seats;
    QTest::newRow("seats negative") << u"A1"_s << u"-4"_s << u"大厅"_s << false << u""_s << u"座位数只能填写数字！"_s
                                    << F::Seats;
}

void TestDiningRoom::tableSaveCheckOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, seats);
    QFETCH(QString, area);
    QFETCH(bool, ticked);
    QFETCH(QString, rule);
    QFETCH(QString, message);
    QFETCH(TableStore::Field, focus);
    addArea(u"大厅"_s);
    // The record is id, name, seats, area, rule ticked, rule name and rule id; id 0 means a new
    // table.
    const auto r = TableStore(db()).save({0, name, seats, area, ticked, rule, 3});
    QVERIFY(r);
    QCOMPARE(r->message.text, message);
    QCOMPARE(r->message.caption, u"警告"_s);
    QCOMPARE(r->message.icon, Prompter::Icon::Warning);
    QCOMPARE(r->focus, focus);
    QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
}

void TestDiningRoom::tableSaveNew()
{
    addArea(u"大厅"_s);
    TableStore store(db());
    // Name and seats are trimmed, so " 6 " becomes 6. A new table starts free with no bill, and
    // the rule id is stored as given.
    QVERIFY(!store.save({0, u" A1 "_s, u" 6 "_s, u"大厅"_s, true, u"午市"_s, 7}));
    const auto rows = db().rows(u"select * from 台位信息"_s);
    QCOMPARE(rows.size(), std::size_t(1));
    const auto t = store.find(rows.front().value(u"编号"_s).toInt());
    QVERIFY(t);
    QCOMPARE(t->name, u"A1"_s);
    QCOMPARE(t->seats, 6);
    QCOMPARE(t->area, u"大厅"_s);
    QCOMPARE(t->state, u"空闲"_s);
    QCOMPARE(t->billNo, u""_s);
    QVERIFY(t->minimumConsumption);
    QCOMPARE(t->ruleName, u"午市"_s);
    QCOMPARE(t->ruleId, 7);
    QCOMPARE(TableStore::savedMessage().text, u"操作完成！"_s);
}

void TestDiningRoom::tableSaveWithoutRuleClearsTheLink()
{
    addArea(u"大厅"_s);
    const int t1 = addTable(u"A1"_s, u"大厅"_s, u"空闲"_s, 5);
    TableStore store(db());
    // The window empties the rule name when the box is unticked; an id left behind must not stay.
    QVERIFY(!store.save({t1, u"A1"_s, u"4"_s, u"大厅"_s, false, u"午市"_s, 5}));
    const auto t = store.find(t1);
    QVERIFY(!t->minimumConsumption);
    QCOMPARE(t->ruleName, u""_s);
    QCOMPARE(t->ruleId, 0);
}

void TestDiningRoom::tableDuplicateName()
{
    addArea(u"大厅"_s);
    addTable(u"A1"_s, u"大厅"_s);
    const int a2 = addTable(u"A2"_s, u"大厅"_s);
    const QStringList before = snapshot();
    TableStore store(db());
    const QString duplicate = u"您录入的台位已经存在，请您重新输入！"_s;
    // A new table with an existing name is refused with focus on the name.
    auto r = store.save({0, u"A1"_s, u"4"_s, u"大厅"_s, false, QString(), 0});
    QVERIFY(r);
    QCOMPARE(r->message.text, duplicate);
    QCOMPARE(r->message.caption, u"警告"_s);
    QCOMPARE(r->focus, TableStore::Field::Name);
    // Renaming another table to the trimmed name of an existing one is refused too, and neither
    // refusal writes.
    r = store.save({a2, u" A1"_s, u"8"_s, u"大厅"_s, false, QString(), 0});
    QVERIFY(r);
    QCOMPARE(r->message.text, duplicate);
    QCOMPARE(snapshot(), before);
}

void TestDiningRoom::tableAreaMustExist_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("area");
    QTest::newRow("new table, name typed") << false << u"花园"_s;
    QTest::newRow("table moved to a name typed") << true << u"花园"_s;
    QTest::newRow("new table, area deleted meanwhile") << false << u"包间"_s;
    QTest::newRow("table kept under an area deleted meanwhile") << true << u"包间"_s;
}

// A1 is inserted straight under an area with no row, standing for an area deleted while the editor
// was open. A typed area name that does not exist is refused the same way for new and existing
// tables.
void TestDiningRoom::tableAreaMustExist()
{
    QFETCH(bool, existing);
    QFETCH(QString, area);
    addArea(u"大厅"_s);
    const int t1 = addTable(u"A1"_s, u"包间"_s);
    const QStringList before = snapshot();
    const auto r
        = TableStore(db()).save({existing ? t1 : 0, existing ? u"A1"_s : u"A2"_s, u"4"_s, area, false, QString(), 0});
    QVERIFY(r);
    QCOMPARE(r->message.text, u"您选择的台位区域不存在，请您重新选择！"_s);
    QCOMPARE(r->message.caption, u"警告"_s);
    QCOMPARE(r->focus, TableStore::Field::Area);
    QCOMPARE(snapshot(), before);
    // The same save succeeds once the area exists, which shows the area was the only reason for
    // the refusal.
    QVERIFY(!TableStore(db()).save(
        {existing ? t1 : 0, existing ? u"A1"_s : u"A2"_s, u"4"_s, u"大厅"_s, false, QString(), 0}));
}

// The table editor saves while another workstation deletes the area: the table never stays behind
// under an area that is gone.
void TestDiningRoom::tableSaveRacesTheAreaDelete()
{
    std::optional<TableStore::Refusal> refusal;
    // The first lambda resets the data before each round. The second saves a new table in the
    // garden area and commits only when accepted. The third deletes that area with its tables. The
    // last checks, after each round, that the area and every table are gone. If the save commits
    // first, the delete removes its free table; if the delete commits first, the save must be
    // refused.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 台位信息"_s);
            db().exec(u"delete from 台位区域设置"_s);
            addArea(u"大厅"_s);
            addArea(u"花园"_s);
            // Cleared each round so a refusal from an earlier round is not checked again.
            refusal.reset();
        },
        [&](Database &d) {
            refusal = runCommand(d, [&](Transaction &tx) {
                auto r = TableStore(d).save({0, u"G1"_s, u"4"_s, u"花园"_s, false, QString(), 0});
                if (!r)
                    tx.commit();
                return r;
            });
        },
        [](Database &d) {
            runCommand(d, [&](Transaction &tx) {
                const int id = d.scalar(u"select ID from 台位区域设置 where 区域名 = '花园'"_s).toInt();
                AreaStore(d).remove(id); // its free tables go with it
                tx.commit();
            });
        },
        [&](qint64) {
            QCOMPARE(count(u"select count(*) from 台位区域设置 where 区域名 = '花园'"_s), 0);
            QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
            // No refusal is expected when the save committed before the delete.
            if (refusal)
                QCOMPARE(refusal->message.text, u"您选择的台位区域不存在，请您重新选择！"_s);
        });
}

void TestDiningRoom::tableEditKeepsStateAndBill()
{
    addArea(u"大厅"_s);
    addArea(u"包间"_s);
    const int t1 = addTable(u"A1"_s, u"大厅"_s, u"占用"_s);
    TableStore store(db());
    // An occupied table may change seats, area and rule; its state and bill number are kept from
    // the stored row.
    QVERIFY(!store.save({t1, u"A1"_s, u"10"_s, u"包间"_s, true, u"晚市"_s, 2}));
    const auto t = store.find(t1);
    QCOMPARE(t->state, u"占用"_s);
    QCOMPARE(t->billNo, billOf(u"A1"_s));
    QCOMPARE(t->seats, 10);
    QCOMPARE(t->area, u"包间"_s);
    QCOMPARE(t->ruleId, 2);
}

// A reserved state wins over a live reservation in the message. A cancelled reservation does not
// stop a rename.
void TestDiningRoom::tableRenameWhileInUse_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("reservation"); // 0 none, 1 live, 2 cancelled
    QTest::addColumn<QString>("message"); // empty: renamed
    QTest::newRow("occupied") << u"占用"_s << 0 << u"此台位处于占用状态，无法修改台位名称！"_s;
    QTest::newRow("reserved") << u"预定"_s << 0 << u"此台位处于预定状态，无法修改台位名称！"_s;
    QTest::newRow("reserved and a live reservation") << u"预定"_s << 1 << u"此台位处于预定状态，无法修改台位名称！"_s;
    QTest::newRow("free with a live reservation") << u"空闲"_s << 1 << u"此台位尚有未撤消的预定，无法修改台位名称！"_s;
    QTest::newRow("free with a cancelled reservation") << u"空闲"_s << 2 << QString();
    QTest::newRow("free") << u"空闲"_s << 0 << QString();
}

void TestDiningRoom::tableRenameWhileInUse()
{
    QFETCH(QString, state);
    QFETCH(int, reservation);
    QFETCH(QString, message);
    addArea(u"大厅"_s);
    const int t1 = addTable(u"A1"_s, u"大厅"_s, state);
    if (reservation > 0)
        addReservation(u"A1 "_s, reservation == 2);
    TableStore store(db());
    const auto r = store.save({t1, u"A9"_s, u"4"_s, u"大厅"_s, false, QString(), 0});
    QCOMPARE(r ? r->message.text : QString(), message);
    QCOMPARE(nameOf(t1), message.isEmpty() ? u"A9"_s : u"A1"_s);
    if (r) {
        QCOMPARE(r->message.caption, u"警告"_s);
        QCOMPARE(r->focus, TableStore::Field::Name);
        // Everything but the name may still change.
        QVERIFY(!store.save({t1, u"A1"_s, u"12"_s, u"大厅"_s, false, QString(), 0}));
        QCOMPARE(store.find(t1)->seats, 12);
        QCOMPARE(store.find(t1)->state, state);
    }
}

void TestDiningRoom::tableDelete_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("reservation");
    QTest::addColumn<QString>("message");
    // Same refusal rules as the rename, with the delete's own messages. A2 is never touched.
    QTest::newRow("free") << u"空闲"_s << 0 << QString();
    QTest::newRow("free, cancelled reservation") << u"空闲"_s << 2 << QString();
    QTest::newRow("occupied") << u"占用"_s << 0 << u"此台位处于占用状态，无法删除！"_s;
    QTest::newRow("reserved") << u"预定"_s << 1 << u"此台位处于预定状态，无法删除！"_s;
    QTest::newRow("free with a live reservation") << u"空闲"_s << 1 << u"此台位尚有未撤消的预定，无法删除！"_s;
}

void TestDiningRoom::tableDelete()
{
    QFETCH(QString, state);
    QFETCH(int, reservation);
    QFETCH(QString, message);
    addArea(u"大厅"_s);
    const int t1 = addTable(u"A1"_s, u"大厅"_s, state);
    const int t2 = addTable(u"A2"_s, u"大厅"_s);
    if (reservation > 0)
        addReservation(u"A1"_s, reservation == 2);
    TableStore store(db());
    const auto r = store.remove(t1);
    QCOMPARE(r ? r->message.text : QString(), message);
    QCOMPARE(bool(store.find(t1)), !message.isEmpty());
    QVERIFY(store.find(t2));
    if (r) {
        QCOMPARE(r->message.caption, u"警告"_s);
        QCOMPARE(r->message.icon, Prompter::Icon::Warning);
    } else {
        // Removing a table that is already gone counts as success, not as a refusal.
        QVERIFY(!store.remove(t1)); // already gone
    }
    // emptyDeleteMessage is static, for windows to show when there is nothing to delete.
    QCOMPARE(TableStore::emptyDeleteMessage().text, u"记录已经为空！"_s);
    QCOMPARE(TableStore::emptyDeleteMessage().caption, u"提示"_s);
}

// ---- Batch entry ----------------------------------------------------------------------------------

void TestDiningRoom::batchNames_data()
{
    // Names are the trimmed prefix followed by every number from first to last inclusive, without
    // padding. A descending range gives none, and a range from 1 to 3 gives three names.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("prefix A, 1 to 3") << u"A"_s << 1 << 3 << QStringList{u"A1"_s, u"A2"_s, u"A3"_s};
    QTest::newRow("no prefix, 8 to 10") << u""_s << 8 << 10 << QStringList{u"8"_s, u"9"_s, u"10"_s};
    QTest::newRow("equal numbers") << u"包"_s << 5 << 5 << QStringList{u"包5"_s};
    QTest::newRow("prefix trimmed") << u" B "_s << 0 << 1 << QStringList{u"B0"_s, u"B1"_s};
    QTest::newRow("descending: none") << u"A"_s << 3 << 2 << QStringList{};
}

void TestDiningRoom::batchNames()
{
    QFETCH(QString, prefix);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, names);
    QCOMPARE(TableStore::batchNames(prefix, first, last), names);
}

// Check order for batch entry: the first number, then the last, the ascending order, the limit of
// 1000, seats, area, the ticked rule name, then seats as an integer. Blank fields get
// informational messages and the rule name a warning. Text that is no integer, or past the integer
// range, gets an error naming the text. From 1 to 1001 is 1001 tables, one past the limit. The
// descending case focuses no field.
void TestDiningRoom::batchCheckOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Prompter::Icon>("icon");
    QTest::addColumn<TableStore::Field>("focus");
    using F = TableStore::Field;
    const auto info = Prompter::Icon::Information;
    const auto error = Prompter::Icon::Error;
    QTest::newRow("first empty") << u" "_s << u""_s << u""_s << u""_s << true << u""_s << u"请您输入要录入数量！"_s
                                 << info << F::First;
    QTest::newRow("last empty") << u"1"_s << u""_s << u""_s << u""_s << true << u""_s
                                << u"'' is not a valid integer value"_s << error << F::Last;
    QTest::newRow("first past the range") << u"99999999999"_s << u"1"_s << u"4"_s << u"大厅"_s << false << u""_s
                                          << u"'99999999999' is not a valid integer value"_s << error << F::First;
    QTest::newRow("descending") << u"5"_s << u"4"_s << u""_s << u""_s << true << u""_s
                                << u"请您正确填写填写所要录入台位的号码，必须以生序填写！"_s << info << F::None;
    QTest::newRow("too many") << u"1"_s << u"1001"_s << u""_s << u""_s << true << u""_s
                              << u"一次最多录入1000个台位，请您缩小号码范围！"_s << info << F::Last;
    QTest::newRow("seats empty") << u"1"_s << u"1"_s << u"  "_s << u""_s << true << u""_s << u"请您输入座位数！"_s
                                 << info << F::Seats;
    QTest::newRow("area empty") << u"1"_s << u"3"_s << u"4"_s << u" "_s << true << u""_s
                                << u"请您选择录入台位所在区域！"_s << info << F::Area;
    QTest::newRow("rule empty") << u"1"_s << u"3"_s << u"4"_s << u"大厅"_s << true << u" "_s
                                << u"最低消费设置项不能为空！"_s << Prompter::Icon::Warning << F::RuleName;
    QTest::newRow("seats past the range") << u"1"_s << u"3"_s << u"99999999999"_s << u"大厅"_s << false << u""_s
                                          << u"'99999999999' is not a valid integer value"_s << error << F::Seats;
}

void TestDiningRoom::batchCheckOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, seats);
    QFETCH(QString, area);
    QFETCH(bool, ticked);
    QFETCH(QString, rule);
    QFETCH(QString, message);
    QFETCH(Prompter::Icon, icon);
    QFETCH(TableStore::Field, focus);
    addArea(u"大厅"_s);
    // The record is prefix, seats, area, first, last, rule ticked, rule name and rule id.
    const auto r = TableStore(db()).addBatch({u"A"_s, seats, area, first, last, ticked, rule, 1});
    QVERIFY(r);
    QCOMPARE(r->message.text, message);
    QCOMPARE(r->message.icon, icon);
    QCOMPARE(r->focus, focus);
    QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
}

void TestDiningRoom::batchAddsTables_data()
{
    // The numbers are parsed, so "06" to "6" is one table, 包6, with the prefix trimmed. 1000
    // tables is the most accepted in one batch.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("A1 to A3 with a rule")
        << u"A"_s << u"1"_s << u"3"_s << true << QStringList{u"A1"_s, u"A2"_s, u"A3"_s};
    QTest::newRow("8 to 10 without prefix")
        << u""_s << u"8"_s << u"10"_s << false << QStringList{u"8"_s, u"9"_s, u"10"_s};
    QTest::newRow("one table") << u" 包 "_s << u"06"_s << u"6"_s << false << QStringList{u"包6"_s};
    QTest::newRow("the most at once") << u"K"_s << u"1"_s << u"1000"_s << false
                                      << TableStore::batchNames(u"K"_s, 1, 1000);
}

void TestDiningRoom::batchAddsTables()
{
    QFETCH(QString, prefix);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, ticked);
    QFETCH(QStringList, names);
    addArea(u"大厅"_s);
    // The rule's name and id stay behind in the window when the box is unticked; they are not stored.
    QVERIFY(!TableStore(db()).addBatch({prefix, u"6"_s, u"大厅"_s, first, last, ticked, u"午市"_s, 3}));
    QStringList stored;
    for (const QSqlRecord &r : db().rows(u"select * from 台位信息 order by 编号"_s)) {
        stored << r.value(u"名称"_s).toString();
        QCOMPARE(r.value(u"座位数"_s).toInt(), 6);
        QCOMPARE(r.value(u"位置"_s).toString(), u"大厅"_s);
        QCOMPARE(r.value(u"状态"_s).toString(), u"空闲"_s);
        QCOMPARE(r.value(u"最低消费"_s).toBool(), ticked);
        QCOMPARE(r.value(u"类型"_s).toString(), ticked ? u"午市"_s : u""_s);
        // Rule name and id are stored only when the box is ticked, even though both are always
        // passed.
        QCOMPARE(r.value(u"id"_s).toInt(), ticked ? 3 : 0);
    }
    QCOMPARE(stored, names);
    QCOMPARE(TableStore::batchAddedMessage().text, u"添加成功！"_s);
}

void TestDiningRoom::batchStopsAtAnExistingName()
{
    addArea(u"大厅"_s);
    addTable(u"A3"_s, u"大厅"_s);
    const QStringList before = snapshot();
    // A3 already exists, so the whole batch A1 to A5 is refused and A1 and A2 are not kept either.
    const auto r = TableStore(db()).addBatch({u"A"_s, u"4"_s, u"大厅"_s, u"1"_s, u"5"_s, false, QString(), 0});
    QVERIFY(r);
    QCOMPARE(r->message.text, u"台位“A3”已经存在，本次没有录入任何台位，请您重新输入！"_s);
    QCOMPARE(r->message.caption, u"提示"_s);
    QCOMPARE(snapshot(), before);
    // The connection is still usable after the refused batch.
    QVERIFY(!TableStore(db()).addBatch({u"B"_s, u"4"_s, u"大厅"_s, u"1"_s, u"2"_s, false, QString(), 0}));
    QCOMPARE(count(u"select count(*) from 台位信息"_s), 3);
}

void TestDiningRoom::batchFaults()
{
    addArea(u"大厅"_s);
    addTable(u"C1"_s, u"大厅"_s);
    TableStore store(db());
    failEveryStatement([&] {
        // On completion the four new tables join C1, five in all.
        QVERIFY(!store.addBatch({u"A"_s, u"4"_s, u"大厅"_s, u"1"_s, u"4"_s, true, u"午市"_s, 1}));
    });
    QCOMPARE(count(u"select count(*) from 台位信息"_s), 5);
}

// ---- Minimum-consumption rules ----------------------------------------------------------------

namespace {

// "1 00:00:00-18:00:00" per slot, joined with " | ".
QString describe(const ConsumptionSlots &slots)
{
    // An off slot with empty times prints as "0 -".
    QStringList parts;
    for (const auto &s : slots.slots())
        parts << (s.inForce ? u"1 "_s : u"0 "_s) + s.start + u'-' + s.end;
    return parts.join(u" | "_s);
}

// Fills the first slots from the list in order; any slots not given keep their default values.
MinimumConsumption::Rule rule(std::initializer_list<MinimumConsumption::Slot> slots)
{
    MinimumConsumption::Rule r;
    std::copy(slots.begin(), slots.end(), r.slots.begin());
    return r;
}

// "new", "cancel", "end B 18:00:00", "start A 01:00:00", "edit" (the stored rule of the test).
void play(ConsumptionSlots &slots, const QStringList &steps, const MinimumConsumption::Rule &stored)
{
    for (const QString &step : steps) {
        const QStringList w = step.split(u' ');
        // The slot letter counts from A, so "B" gives 1. A step with no letter uses slot 0.
        const int slot = w.size() > 1 ? int(w[1].at(0).unicode() - u'A') : 0;
        // Splitting on single spaces keeps empty words. So "end A " has an empty third word and
        // sets an empty end, and "start B  " does the same for a start.
        const QString text = w.size() > 2 ? w[2] : QString();
        if (w[0] == u"new"_s)
            slots.startNew();
        else if (w[0] == u"cancel"_s)
            slots.cancel();
        else if (w[0] == u"edit"_s)
            slots.edit(stored);
        else if (w[0] == u"end"_s)
            slots.setEnd(slot, text);
        else if (w[0] == u"start"_s)
            slots.setStart(slot, text);
    }
}

} // namespace

// Rows fix the chain. new turns on slot A from 00:00:00 to 23:00:00. Setting a slot's end to
// another hour ticks the next slot and starts it at that end, running to 23:00:00. Setting the end
// back to 23:00:00 unticks the next slot but keeps its times. Only ends chain, and an end set to
// its current value changes nothing. new keeps the times of B to D, while cancel empties them.
void TestDiningRoom::slotChain_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    const MinimumConsumption::Rule none;
    QTest::newRow("new rule") << QStringList{u"new"_s} << u"1 00:00:00-23:00:00 | 0 - | 0 - | 0 -"_s;
    QTest::newRow("A ends at 18: B follows to 23, C stays off")
        << QStringList{u"new"_s, u"end A 18:00:00"_s} << u"1 00:00:00-18:00:00 | 1 18:00:00-23:00:00 | 0 - | 0 -"_s;
    QTest::newRow("A back to 23: B off, its times stay")
        << QStringList{u"new"_s, u"end A 18:00:00"_s, u"end A 23:00:00"_s}
        << u"1 00:00:00-23:00:00 | 0 18:00:00-23:00:00 | 0 - | 0 -"_s;
    QTest::newRow("B ends at 21: C follows, D off")
        << QStringList{u"new"_s, u"end A 11:00:00"_s, u"end B 21:00:00"_s}
        << u"1 00:00:00-11:00:00 | 1 11:00:00-21:00:00 | 1 21:00:00-23:00:00 | 0 -"_s;
    QTest::newRow("chain down to D")
        << QStringList{u"new"_s, u"end A 10:00:00"_s, u"end B 14:00:00"_s, u"end C 18:00:00"_s}
        << u"1 00:00:00-10:00:00 | 1 10:00:00-14:00:00 | 1 14:00:00-18:00:00 | 1 18:00:00-23:00:00"_s;
    QTest::newRow("D's end has no follower")
        << QStringList{u"new"_s, u"end A 10:00:00"_s, u"end B 14:00:00"_s, u"end C 18:00:00"_s, u"end D 20:00:00"_s}
        << u"1 00:00:00-10:00:00 | 1 10:00:00-14:00:00 | 1 14:00:00-18:00:00 | 1 18:00:00-20:00:00"_s;
    QTest::newRow("B back to 23 turns C off and leaves D as it was")
        << QStringList{u"new"_s, u"end A 10:00:00"_s, u"end B 14:00:00"_s, u"end C 18:00:00"_s, u"end B 23:00:00"_s}
        << u"1 00:00:00-10:00:00 | 1 10:00:00-23:00:00 | 0 14:00:00-18:00:00 | 1 18:00:00-23:00:00"_s;
    QTest::newRow("moving A's end restarts B and unticks C")
        << QStringList{u"new"_s, u"end A 10:00:00"_s, u"end B 14:00:00"_s, u"end A 12:00:00"_s}
        << u"1 00:00:00-12:00:00 | 1 12:00:00-23:00:00 | 0 14:00:00-23:00:00 | 0 -"_s;
    QTest::newRow("an unchanged end is no change")
        << QStringList{u"new"_s, u"end A 18:00:00"_s, u"start B 19:00:00"_s, u"end A 18:00:00"_s}
        << u"1 00:00:00-18:00:00 | 1 19:00:00-23:00:00 | 0 - | 0 -"_s;
    QTest::newRow("a start does not chain")
        << QStringList{u"new"_s, u"start A 09:00:00"_s} << u"1 09:00:00-23:00:00 | 0 - | 0 - | 0 -"_s;
    QTest::newRow("new keeps the times of B to D") << QStringList{u"new"_s, u"end A 18:00:00"_s, u"new"_s}
                                                   << u"1 00:00:00-23:00:00 | 0 18:00:00-23:00:00 | 0 - | 0 -"_s;
    QTest::newRow("cancel empties the times") << QStringList{u"new"_s, u"end A 18:00:00"_s, u"cancel"_s, u"new"_s}
                                              << u"1 00:00:00-23:00:00 | 0 - | 0 - | 0 -"_s;
    QTest::newRow("edit from empty pick lists")
        << QStringList{u"edit"_s} << u"1 00:00:00-18:00:00 | 1 18:00:00-23:00:00 | 0 - | 0 -"_s;
    // Filling the pick lists is a change like any other: C's stored empty end ticks D.
    QTest::newRow("edit after another rule's times")
        << QStringList{u"new"_s, u"end A 10:00:00"_s, u"end B 14:00:00"_s, u"end C 18:00:00"_s, u"edit"_s}
        << u"1 00:00:00-18:00:00 | 1 18:00:00-23:00:00 | 0 - | 1 -"_s;
}

void TestDiningRoom::slotChain()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    // Money::fromUnits counts ten-thousandths of a yuan, so 805000 units show as 80.5.
    const auto stored = rule({{true, u"00:00:00"_s, u"18:00:00"_s, Money::fromYuan(100)},
                              {true, u"18:00:00"_s, u"23:00:00"_s, Money::fromUnits(805000)},
                              {false, u""_s, u""_s, Money()},
                              {false, u""_s, u""_s, Money()}});
    ConsumptionSlots slots;
    play(slots, steps, stored);
    QCOMPARE(describe(slots), expected);
    // edit also loads the amounts: 100, 80.5, and 0 for the off slot C.
    if (steps.last() == u"edit"_s) {
        QCOMPARE(slots.slot(0).amount, u"100"_s);
        QCOMPARE(slots.slot(1).amount, u"80.5"_s);
        QCOMPARE(slots.slot(2).amount, u"0"_s);
    }
    // new leaves every amount empty.
    if (steps.last() == u"new"_s)
        for (const auto &s : slots.slots())
            QCOMPARE(s.amount, QString());
}

void TestDiningRoom::slotInputFollowsTheTick()
{
    ConsumptionSlots slots;
    slots.startNew();
    // Only a ticked slot accepts input, so B opens only once A's end moves off 23:00:00.
    QVERIFY(slots.acceptsInput(0));
    QVERIFY(!slots.acceptsInput(1));
    slots.setEnd(0, u"18:00:00"_s);
    QVERIFY(slots.acceptsInput(1));
    QVERIFY(!slots.acceptsInput(2));
    // The pick list holds 24 whole hours, from 00:00:00 to 23:00:00.
    QCOMPARE(ConsumptionSlots::hours().size(), 24);
    QCOMPARE(ConsumptionSlots::hours().front(), u"00:00:00"_s);
    QCOMPARE(ConsumptionSlots::hours().back(), u"23:00:00"_s);
}

// slot is the index of the slot the refusal points at, or -1 when it concerns the name. The name
// is checked first, then slots in order from A. A's empty end is reported before anything in B. A
// slot that is off is checked only for the form of its amount, so its empty start passes but "x"
// does not.
void TestDiningRoom::ruleSaveChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<MinimumConsumption::Field>("focus");
    QTest::addColumn<int>("slot");
    using F = MinimumConsumption::Field;
    const QStringList twoSlots{u"new"_s, u"end A 18:00:00"_s};
    QTest::newRow("name empty") << u" "_s << twoSlots << QStringList{u""_s, u""_s, u""_s, u""_s} << u"名称不能为空！"_s
                                << F::Name << -1;
    QTest::newRow("A's amount empty") << u"午市"_s << twoSlots << QStringList{u" "_s, u"50"_s, u""_s, u""_s}
                                      << u"A段最低消费金额不能为空值！"_s << F::Amount << 0;
    QTest::newRow("B's amount empty") << u"午市"_s << twoSlots << QStringList{u"100"_s, u""_s, u""_s, u""_s}
                                      << u"B段最低消费金额不能为空值！"_s << F::Amount << 1;
    QTest::newRow("B's start empty") << u"午市"_s << (twoSlots + QStringList{u"start B  "_s})
                                     << QStringList{u"100"_s, u""_s, u""_s, u""_s} << u"B段起始时间不能为空！"_s
                                     << F::Start << 1;
    QTest::newRow("A's end empty, before B")
        << u"午市"_s << QStringList{u"new"_s, u"end A "_s} << QStringList{u"100"_s, u""_s, u""_s, u""_s}
        << u"A段终止时间不能为空！"_s << F::End << 0;
    QTest::newRow("a slot not in force: only its amount's form is checked")
        << u"午市"_s << QStringList{u"new"_s, u"end A 18:00:00"_s, u"end A 23:00:00"_s, u"start B "_s}
        << QStringList{u"100"_s, u"x"_s, u""_s, u""_s} << u"B段最低消费金额必须是数字！"_s << F::Amount << 1;
    QTest::newRow("an amount that is no number")
        << u"午市"_s << QStringList{u"new"_s} << QStringList{u"1.2.3"_s, u""_s, u""_s, u""_s}
        << u"A段最低消费金额必须是数字！"_s << F::Amount << 0;
}

void TestDiningRoom::ruleSaveChecks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, amounts);
    QFETCH(QString, message);
    QFETCH(MinimumConsumption::Field, focus);
    QFETCH(int, slot);
    ConsumptionSlots slots;
    // Played from an empty stored rule, since no step edits.
    play(slots, steps, {});
    for (int i = 0; i < 4; ++i)
        slots.setAmount(i, amounts[i]);
    // Id 0 saves a new rule.
    const auto r = MinimumConsumption(db()).save(0, name, slots);
    QVERIFY(r);
    QCOMPARE(r->message.text, message);
    QCOMPARE(r->message.icon, Prompter::Icon::Warning);
    QCOMPARE(r->focus, focus);
    QCOMPARE(r->slot, slot);
    QCOMPARE(count(u"select count(*) from 最低消费设置"_s), 0);
}

void TestDiningRoom::ruleSaveStoresTheEditorState()
{
    MinimumConsumption rules(db());
    ConsumptionSlots slots;
    slots.startNew();
    slots.setEnd(0, u"18:00:00"_s);
    slots.setEnd(0, u"23:00:00"_s); // B off again, with its times kept
    // Name and amount are trimmed; 88.5 is stored as 885000 units.
    slots.setAmount(0, u" 88.5 "_s);
    QVERIFY(!rules.save(0, u" 午市 "_s, slots));
    auto stored = rules.rules();
    QCOMPARE(stored.size(), std::size_t(1));
    const int id = stored.front().id;
    auto r = *rules.find(id);
    QCOMPARE(r.name, u"午市"_s);
    QVERIFY(r.slots[0].inForce);
    QCOMPARE(r.slots[0].start, u"00:00:00"_s);
    QCOMPARE(r.slots[0].end, u"23:00:00"_s);
    QCOMPARE(r.slots[0].amount, Money::fromUnits(885000));
    // B is stored off but keeps its times, and its empty amount is stored as zero.
    QVERIFY(!r.slots[1].inForce);
    QCOMPARE(r.slots[1].start, u"18:00:00"_s);
    QCOMPARE(r.slots[1].end, u"23:00:00"_s);
    QCOMPARE(r.slots[1].amount, Money());
    QVERIFY(!r.slots[2].inForce && r.slots[2].start.isEmpty());

    // Edit it: B on from 12:00.
    slots.edit(r);
    // Moving A's end to 12:00:00 ticks B from 12:00:00, and the save stores B in force with amount
    // 120.
    slots.setEnd(0, u"12:00:00"_s);
    slots.setAmount(1, u"120"_s);
    QVERIFY(!rules.save(id, u"午市"_s, slots));
    r = *rules.find(id);
    QCOMPARE(r.slots[0].end, u"12:00:00"_s);
    QVERIFY(r.slots[1].inForce);
    QCOMPARE(r.slots[1].start, u"12:00:00"_s);
    QCOMPARE(r.slots[1].amount, Money::fromYuan(120));
    QCOMPARE(MinimumConsumption::savedMessage().text, u"数据保存成功！"_s);

    rules.remove(id);
    // Saving to an id that was removed is refused and does not create the rule again.
    const auto gone = rules.save(id, u"午市"_s, slots);
    QVERIFY(gone);
    QCOMPARE(count(u"select count(*) from 最低消费设置"_s), 0);
}

void TestDiningRoom::ruleDuplicateName()
{
    MinimumConsumption rules(db());
    ConsumptionSlots slots;
    slots.startNew();
    slots.setAmount(0, u"50"_s);
    QVERIFY(!rules.save(0, u"午市"_s, slots));
    QVERIFY(!rules.save(0, u"晚市"_s, slots));
    // A duplicate name is refused with an error icon, both for a new rule and when renaming
    // another one, and the rule being renamed keeps its name.
    auto r = rules.save(0, u"午市"_s, slots);
    QVERIFY(r);
    QCOMPARE(r->message.text, u"名称重复！数据无法保存！"_s);
    QCOMPARE(r->message.icon, Prompter::Icon::Error);
    QCOMPARE(r->focus, MinimumConsumption::Field::Name);
    const int evening = db().scalar(u"select id from 最低消费设置 where name = '晚市'"_s).toInt();
    r = rules.save(evening, u"午市"_s, slots);
    QVERIFY(r);
    QCOMPARE(r->message.text, u"名称重复！数据无法保存！"_s);
    QCOMPARE(count(u"select count(*) from 最低消费设置 where name = '晚市'"_s), 1);
}

void TestDiningRoom::ruleDeleteClearsItsTables()
{
    const auto lunch = rule({{true, u"10:00:00"_s, u"14:00:00"_s, Money::fromYuan(200)}});
    const int r1 = addRule(u"午市"_s, lunch);
    const int r2 = addRule(u"晚市"_s, lunch);
    addArea(u"大厅"_s);
    const int t1 = addTable(u"A1"_s, u"大厅"_s, u"空闲"_s, r1);
    const int t2 = addTable(u"A2"_s, u"大厅"_s, u"占用"_s, r1);
    const int t3 = addTable(u"A3"_s, u"大厅"_s, u"预定"_s, r1);
    const int t4 = addTable(u"A4"_s, u"大厅"_s, u"空闲"_s, r2);
    MinimumConsumption rules(db());
    QCOMPARE(rules.deleteQuestion().text, u"是否确定删除该数据！"_s);
    // Removing a rule clears the rule link on every table that used it, whatever the table's
    // state. The state itself is kept, and tables on the other rule keep theirs.
    rules.remove(r1);
    TableStore tables(db());
    for (int t : {t1, t2, t3}) {
        const auto row = tables.find(t);
        QVERIFY(!row->minimumConsumption);
        QCOMPARE(row->ruleName, u""_s);
        QCOMPARE(row->ruleId, 0);
    }
    QCOMPARE(tables.find(t2)->state, u"占用"_s);
    QCOMPARE(tables.find(t4)->ruleId, r2);
    QVERIFY(tables.find(t4)->minimumConsumption);
    QVERIFY(!rules.find(r1));
    QVERIFY(rules.find(r2));
}

void TestDiningRoom::ruleDeleteFaults()
{
    const int r1 = addRule(u"午市"_s, rule({{true, u"10:00:00"_s, u"14:00:00"_s, Money::fromYuan(200)}}));
    addArea(u"大厅"_s);
    addTable(u"A1"_s, u"大厅"_s, u"空闲"_s, r1);
    addTable(u"A2"_s, u"大厅"_s, u"空闲"_s, r1);
    MinimumConsumption rules(db());
    // On completion the rule is gone and both of its tables hold id 0 and an empty rule name.
    failEveryStatement([&] { rules.remove(r1); });
    QCOMPARE(count(u"select count(*) from 最低消费设置"_s), 0);
    QCOMPARE(count(u"select count(*) from 台位信息 where id = 0 and 类型 = ''"_s), 2);
}

void TestDiningRoom::amountAt_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    // A 00-23 at 50, B 11-14 at 120.5, C 14-11 (never), D 18-23 at 300 but not in force.
    QTest::newRow("midnight: A's start is not before") << QTime(0, 0) << u"0.0000"_s << u"0"_s;
    QTest::newRow("just after midnight") << QTime(0, 0, 1) << u"50.0000"_s << u"50"_s;
    QTest::newRow("B's start: A only") << QTime(11, 0) << u"50.0000"_s << u"50"_s;
    QTest::newRow("a millisecond past B's start") << QTime(11, 0, 0, 1) << u"120.5000"_s << u"121"_s;
    QTest::newRow("inside B: the last slot wins") << QTime(12, 30) << u"120.5000"_s << u"121"_s;
    QTest::newRow("a millisecond before B's end") << QTime(13, 59, 59, 999) << u"120.5000"_s << u"121"_s;
    QTest::newRow("B's end: A again") << QTime(14, 0) << u"50.0000"_s << u"50"_s;
    QTest::newRow("D not in force") << QTime(19, 0) << u"50.0000"_s << u"50"_s;
    QTest::newRow("A's end") << QTime(23, 0) << u"0.0000"_s << u"0"_s;
    QTest::newRow("after the last hour") << QTime(23, 30) << u"0.0000"_s << u"0"_s;
}

void TestDiningRoom::amountAt()
{
    QFETCH(QTime, now);
    QFETCH(QString, amount);
    QFETCH(QString, text);
    const int id = addRule(u"全天"_s,
                           rule({{true, u"00:00:00"_s, u"23:00:00"_s, Money::fromYuan(50)},
                                 {true, u"11:00:00"_s, u"14:00:00"_s, Money::fromUnits(1205000)},
                                 {true, u"14:00:00"_s, u"11:00:00"_s, Money::fromYuan(999)},
                                 {false, u"18:00:00"_s, u"23:00:00"_s, Money::fromYuan(300)}}));
    // toSqlText prints four decimals, for example 1205000 units as "120.5000".
    QCOMPARE(MinimumConsumption::amountAt(db(), id, now).toSqlText(), amount);
    QCOMPARE(MinimumConsumption::amountTextAt(db(), id, now), text);
}

void TestDiningRoom::amountAtWithoutARule()
{
    const auto slots = rule({{true, u"00:00:00"_s, u"23:00:00"_s, Money::fromYuan(50)},
                             {true, u"晚上"_s, u"23:00:00"_s, Money::fromYuan(80)}});
    const int id = addRule(u"全天"_s, slots);
    const QTime evening(20, 0);
    // A slot whose start is not a time is skipped, so A's 50 applies at 20:00.
    QCOMPARE(MinimumConsumption::amountAt(db(), id, evening), Money::fromYuan(50)); // B's start cannot be read
    // Ids 0 and -1, and an id with no rule, all give zero, and the text is "0".
    QCOMPARE(MinimumConsumption::amountAt(db(), 0, evening), Money());
    QCOMPARE(MinimumConsumption::amountAt(db(), -1, evening), Money());
    QCOMPARE(MinimumConsumption::amountAt(db(), id + 1, evening), Money());
    QCOMPARE(MinimumConsumption::amountTextAt(db(), id + 1, evening), u"0"_s);
}

// ---- Voucher rights -------------------------------------------------------------------------------

void TestDiningRoom::voucherRightsRead()
{
    // Items list every category in insertion order with its name trimmed. An item is ticked when a
    // right has the same trimmed name. A right for 主食, with no such category, is not listed.
    for (const QString &c : {u"热菜"_s, u" 凉菜 "_s, u"酒水"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    for (const QString &c : {u"凉菜 "_s, u"主食"_s})
        db().exec(u"insert into 代金券权限 (获准类型) values (?)"_s, {c});
    const std::vector<VoucherRights::Item> expected{{u"热菜"_s, false}, {u"凉菜"_s, true}, {u"酒水"_s, false}};
    QCOMPARE(VoucherRights(db()).items(), expected);
}

void TestDiningRoom::voucherRightsReplace()
{
    for (const QString &c : {u"热菜"_s, u"凉菜"_s, u"酒水"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    db().exec(u"insert into 代金券权限 (获准类型) values ('主食')"_s);
    VoucherRights rights(db());
    // replace swaps the whole set of rights. 主食 goes, and the two given names stay.
    rights.replace({u"热菜"_s, u"酒水"_s});
    const std::vector<VoucherRights::Item> expected{{u"热菜"_s, true}, {u"凉菜"_s, false}, {u"酒水"_s, true}};
    QCOMPARE(rights.items(), expected);
    QCOMPARE(count(u"select count(*) from 代金券权限"_s), 2);
    // An empty list removes every right.
    rights.replace({});
    QCOMPARE(count(u"select count(*) from 代金券权限"_s), 0);
    QCOMPARE(VoucherRights::savedMessage().text, u"设置成功！"_s);
}

void TestDiningRoom::voucherRightsFaults()
{
    db().exec(u"insert into 代金券权限 (获准类型) values ('热菜')"_s);
    db().exec(u"insert into 代金券权限 (获准类型) values ('主食')"_s);
    VoucherRights rights(db());
    // Every faulted run leaves the two old rights. On completion exactly the three given remain
    // and 主食 is gone.
    failEveryStatement([&] { rights.replace({u"凉菜"_s, u"酒水"_s, u"热菜"_s}); });
    QCOMPARE(count(u"select count(*) from 代金券权限"_s), 3);
    QCOMPARE(count(u"select count(*) from 代金券权限 where 获准类型 = '主食'"_s), 0);
}

LUNET_DB_CORE_TEST_MAIN(TestDiningRoom)
#include "tst_diningroom.moc"
