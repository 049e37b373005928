/*
 * Checks SetMealStore against a real schema: numbering, the short name, field checks and their
 * refusals, and saving, changing and deleting a set meal together with its member-dish rows. It
 * also checks the dish lists offered by category, and that a failure at any statement leaves both
 * tables as they were. init builds a fresh fixture, a TBast on it, the store on both, and four
 * dishes; cleanup destroys them in reverse order. snapshot reads every row of 套菜 and 套菜与菜品 in a
 * fixed order, so a before-and-after comparison proves that a refused or failed command wrote
 * nothing.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "DishStore.h"
#include "DishTestSupport.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "SetMealStore.h"
#include "TestData.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

using Field = SetMealStore::Field;
// Registers Field so saveChecks_data can use it as a column type and QFETCH can read it back.
Q_DECLARE_METATYPE(SetMealStore::Field)

// Set meals and their member dishes.
class TestSetMeals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void numbersAndShortName();
    void saveChecks_data();
    void saveChecks();
    void savedWithTwoMembers();
    void changeReplacesTheMembers();
    void deleteTakesTheMembers();
    void repeatedNumberIsRefused();
    void refusalReasons();
    void dishListsByCategory();
    void failureAtAnyStatementChangesNothing_data();
    void failureAtAnyStatementChangesNothing();

private:
    Database &db() { return m_fx->db(); }
    void addDish(const QString &number, const QString &name, const QString &big, const QString &small,
                 const QString &price);
    SetMealStore::Draft draft(const QString &number, QStringList members) const;
    QStringList members(const QString &number);
    QStringList snapshot();

    std::unique_ptr<DbFixture> m_fx;
    // prompter and clock live across all test functions, while TBast and the store are rebuilt in
    // init.
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
    std::unique_ptr<SetMealStore> m_store;
};

void TestSetMeals::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // TBast needs the fixture's database, so the fixture is built first, and the store is built
    // last on both.
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    m_store = std::make_unique<SetMealStore>(db(), *m_bast);
    // 000001 and 000002 share 热菜 and 川菜, 000003 differs in the small category and 000004 in the
    // big one, which dishListsByCategory filters on.
    addDish(u"000001"_s, u"宫保鸡丁"_s, u"热菜"_s, u"川菜"_s, u"28"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s, u"热菜"_s, u"川菜"_s, u"24.5"_s);
    addDish(u"000003"_s, u"白切鸡"_s, u"热菜"_s, u"粤菜"_s, u"48"_s);
    addDish(u"000004"_s, u"拍黄瓜"_s, u"凉菜"_s, u"川菜"_s, u"12"_s);
}

void TestSetMeals::cleanup()
{
    // Reset in reverse of construction, so the store goes before the TBast and database it was
    // built on.
    m_store.reset();
    m_bast.reset();
    m_fx.reset();
}

void TestSetMeals::addDish(const QString &number, const QString &name, const QString &big, const QString &small,
                           const QString &price)
{
    DishTestSupport::saveDish(db(), *m_bast, number, name, big, small, price);
}

SetMealStore::Draft TestSetMeals::draft(const QString &number, QStringList members) const
{
    // The name has spaces on both sides; find returns it trimmed after an insert.
    return {number, u" 双人套餐 "_s, u"88"_s, u"40"_s, u"周末供应"_s, std::move(members)};
}

QStringList TestSetMeals::members(const QString &number)
{
    QStringList out;
    for (const auto &m : m_store->members(number))
        out << m.number;
    out.sort();
    return out;
}

QStringList TestSetMeals::snapshot()
{
    // Both queries are ordered, so two snapshots of the same rows compare equal.
    return TestData::querySnapshot(db(),
                                   {u"select 编号, 套菜名称, 套菜简名, 单价, 成本单价, 备注 from 套菜 order by 编号"_s,
                                    u"select 套菜编号, 菜品编号 from 套菜与菜品 order by 套菜编号, 菜品编号"_s});
}

void TestSetMeals::numbersAndShortName()
{
    // An empty table starts at 0001.
    QCOMPARE(m_store->nextNumber(), u"0001"_s);
    QVERIFY(!m_store->insert(draft(u"9999"_s, {u"000001"_s})));
    // After 9999 the next number is 10000, five digits, not a wrap to 0000.
    QCOMPARE(m_store->nextNumber(), u"10000"_s);
    QVERIFY(!m_store->insert(draft(m_store->nextNumber(), {u"000002"_s})));
    // list puts 10000 after 9999, so it is not in text order, where "10000" would come first.
    QCOMPARE(m_store->list().back().number, u"10000"_s);
    // Spaces around the name give no letters to the short name, and find shows the same short name
    // stored on insert next to the trimmed name.
    QCOMPARE(SetMealStore::shortName(u" 双人套餐 "_s), u"SRTC"_s);
    QCOMPARE(m_store->find(u"9999"_s)->shortName, u"SRTC"_s);
    QCOMPARE(m_store->find(u"9999"_s)->name, u"双人套餐"_s);
}

void TestSetMeals::saveChecks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QStringList>("dishes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Field>("focus");
    // One text covers all four blank fields; focus tells which field was blank.
    const QString fields = u"为了便于您的管理，套菜编号、套菜名称、单价以及成本价不能为空！"_s;
    const QStringList one{u"000001"_s};
    // A lone space counts as blank, the same as the empty price below.
    QTest::newRow("number") << u" "_s << u"套餐"_s << u"1"_s << u"1"_s << one << fields << Field::Number;
    QTest::newRow("name") << u"0001"_s << u" "_s << u"1"_s << u"1"_s << one << fields << Field::Name;
    QTest::newRow("price") << u"0001"_s << u"套餐"_s << u""_s << u"1"_s << one << fields << Field::Price;
    QTest::newRow("cost price") << u"0001"_s << u"套餐"_s << u"1"_s << u" "_s << one << fields << Field::CostPrice;
    QTest::newRow("no members") << u"0001"_s << u"套餐"_s << u"1"_s << u"1"_s << QStringList() << u"请您添加菜品！"_s
                                << Field::Members;
    // A price that is no number is refused with the same text as a taken number, focused on the
    // price.
    QTest::newRow("price that is no number") << u"0001"_s << u"套餐"_s << u"八十"_s << u"1"_s << one
                                             << u"您录入的套菜信息已经存在，请您重新录入！"_s << Field::Price;
}

void TestSetMeals::saveChecks()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QStringList, dishes);
    QFETCH(QString, message);
    QFETCH(Field, focus);
    const QStringList before = snapshot();
    const auto refusal = m_store->insert({number, name, price, cost, QString(), dishes});
    // insert returns a refusal on bad input, and an empty one when it saved.
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, message);
    QCOMPARE(refusal->message.caption, u"提示"_s);
    QCOMPARE(refusal->focus, focus);
    // An equal snapshot proves the refusal wrote nothing.
    QCOMPARE(snapshot(), before);
}

void TestSetMeals::savedWithTwoMembers()
{
    QVERIFY(!m_store->insert(draft(u"0001"_s, {u"000001"_s, u"000002"_s})));
    QCOMPARE(db().scalar(u"select count(*) from 套菜"_s).toInt(), 1);
    QCOMPARE(members(u"0001"_s), QStringList({u"000001"_s, u"000002"_s}));
    const auto meal = m_store->find(u"0001"_s);
    // Money comes back as text with four decimals: 88 becomes 88.0000.
    QCOMPARE(meal->price.toSqlText(), u"88.0000"_s);
    QCOMPARE(meal->costPrice.toSqlText(), u"40.0000"_s);
    QCOMPARE(meal->remark, u"周末供应"_s);
    const auto grid = m_store->members(u"0001"_s);
    QCOMPARE(grid.front().setMealNumber, u"0001"_s);
    QCOMPARE(grid.front().fullName, u"宫保鸡丁"_s);
    // The caption joins the full name, ---, the price, 元/ and the dish's unit.
    QCOMPARE(grid.front().caption(), u"宫保鸡丁---28元/份"_s);
}

void TestSetMeals::changeReplacesTheMembers()
{
    QVERIFY(!m_store->insert(draft(u"0001"_s, {u"000001"_s, u"000002"_s})));
    QVERIFY(!m_store->insert(draft(u"0002"_s, {u"000001"_s})));
    // update is keyed by its first argument, so the draft's own number creates no row.
    auto change = draft(u"ignored"_s, {u"000003"_s});
    change.name = u"三人套餐"_s;
    change.price = u"128"_s;
    QVERIFY(!m_store->update(u"0001"_s, change));
    QCOMPARE(members(u"0001"_s), QStringList({u"000003"_s}));
    // Only 0001's members are replaced; 0002 keeps its own.
    QCOMPARE(members(u"0002"_s), QStringList({u"000001"_s}));
    QCOMPARE(m_store->find(u"0001"_s)->name, u"三人套餐"_s);
    QCOMPARE(m_store->find(u"0001"_s)->shortName, u"SRTC"_s);
    QCOMPARE(m_store->find(u"0001"_s)->price.toSqlText(), u"128.0000"_s);
    QVERIFY(!m_store->find(u"ignored"_s));
    // A set meal deleted meanwhile is not written back.
    QVERIFY(m_store->update(u"0009"_s, change));
    QVERIFY(members(u"0009"_s).isEmpty());
}

void TestSetMeals::deleteTakesTheMembers()
{
    QVERIFY(!m_store->insert(draft(u"0001"_s, {u"000001"_s, u"000002"_s})));
    QVERIFY(!m_store->insert(draft(u"0002"_s, {u"000001"_s})));
    m_store->remove(u"0001"_s);
    QVERIFY(!m_store->find(u"0001"_s));
    // Only 0001's member rows go; 0002 also holds dish 000001 and keeps it.
    QCOMPARE(db().scalar(u"select count(*) from 套菜与菜品 where 套菜编号 = ?"_s, {u"0001"_s}).toInt(), 0);
    QCOMPARE(members(u"0002"_s), QStringList({u"000001"_s}));
}

void TestSetMeals::repeatedNumberIsRefused()
{
    QVERIFY(!m_store->insert(draft(u"0001"_s, {u"000001"_s})));
    const QStringList before = snapshot();
    // Same number with other members; the snapshot shows the existing member rows were not touched
    // either.
    const auto refusal = m_store->insert(draft(u"0001"_s, {u"000002"_s, u"000003"_s}));
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, u"您录入的套菜信息已经存在，请您重新录入！"_s);
    QCOMPARE(snapshot(), before);
}

// A refusal of the post itself (a figure that is no number, a number taken, the set meal gone) is told
// apart from one of the fields as typed by its reason: the editor then gives up its picks.
void TestSetMeals::refusalReasons()
{
    using R = SetMealStore::Reason;
    QCOMPARE(m_store->insert({u" "_s, u"套餐"_s, u"1"_s, u"1"_s, QString(), {u"000001"_s}})->reason, R::Input);
    QCOMPARE(m_store->insert({u"0001"_s, u"套餐"_s, u"1"_s, u"1"_s, QString(), {}})->reason, R::Input);
    QCOMPARE(m_store->insert({u"0001"_s, u"套餐"_s, u"八十"_s, u"1"_s, QString(), {u"000001"_s}})->reason, R::Post);
    QVERIFY(!m_store->insert(draft(u"0001"_s, {u"000001"_s})));
    QCOMPARE(m_store->insert(draft(u"0001"_s, {u"000002"_s}))->reason, R::Post);
    QCOMPARE(m_store->update(u"0009"_s, draft(u"0009"_s, {u"000002"_s}))->reason, R::Post);
}

void TestSetMeals::dishListsByCategory()
{
    auto numbers = [&](const QString &big, const QString &small) {
        QStringList out;
        for (const auto &d : m_store->dishes(big, small))
            out << d.number;
        return out;
    };
    // An empty category means no filter, and two categories must both match; results come in
    // number order.
    QCOMPARE(numbers({}, {}), QStringList({u"000001"_s, u"000002"_s, u"000003"_s, u"000004"_s}));
    QCOMPARE(numbers(u"热菜"_s, {}), QStringList({u"000001"_s, u"000002"_s, u"000003"_s}));
    QCOMPARE(numbers({}, u"川菜"_s), QStringList({u"000001"_s, u"000002"_s, u"000004"_s}));
    QCOMPARE(numbers(u"热菜"_s, u"川菜"_s), QStringList({u"000001"_s, u"000002"_s}));
    // Captions print the price without trailing zeros, 12 and 24.5, unlike the four-decimal stored
    // text.
    QCOMPARE(m_store->dishes(u"凉菜"_s).front().caption(), u"拍黄瓜---12元/份"_s);
    // Index 1 is 000002, the second 川菜 dish by number after 000001.
    QCOMPARE(m_store->dishes({}, u"川菜"_s).at(1).caption(), u"鱼香肉丝---24.5元/份"_s);
}

void TestSetMeals::failureAtAnyStatementChangesNothing_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("new set meal") << 0;
    QTest::newRow("change") << 1;
    QTest::newRow("delete") << 2;
}

void TestSetMeals::failureAtAnyStatementChangesNothing()
{
    QFETCH(int, command);
    // 0001 is seeded with two members, so change and delete have rows to alter.
    QVERIFY(!m_store->insert(draft(u"0001"_s, {u"000001"_s, u"000002"_s})));
    // The data row's number picks insert, update or remove; wrapping it in a std::function lets
    // the helper run the same command many times.
    const std::function<void()> run = [&] {
        switch (command) {
        case 0:
            QVERIFY(!m_store->insert(draft(u"0002"_s, {u"000003"_s, u"000004"_s})));
            break;
        case 1:
            QVERIFY(!m_store->update(u"0001"_s, draft(u"0001"_s, {u"000003"_s, u"000004"_s})));
            break;
        default:
            m_store->remove(u"0001"_s);
            break;
        }
    };
    const QStringList before = snapshot();
    failAtEveryStatement(
        db(), run, [&] { return snapshot(); }, 50);
    // Stops after a failure inside the helper, so the last check adds no second report.
    if (QTest::currentTestFailed())
        return;
    // In the end the rows must differ from before; a command that changed nothing would pass every
    // failure point without proving anything.
    QVERIFY(snapshot() != before);
}

LUNET_DB_CORE_TEST_MAIN(TestSetMeals)
#include "tst_setmeals.moc"
