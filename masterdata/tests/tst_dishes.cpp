/*
 * Qt tests for the dish store and the recipe store, run against a fresh database for each test.
 * init builds a fixture with the schema, a TBast over it, and a DishStore and a RecipeStore on
 * that database; cleanup tears them down in reverse. Each test writes dishes, stock, open bills or
 * recipe rows through the stores or through raw SQL, then reads them back through the stores or
 * through the helpers recipeRow and snapshot. Refused or failing commands are checked by comparing
 * snapshots taken before and after.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "DishStore.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "RecipeStore.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "TestData.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

using Field = DishStore::Field;
// Registers Field with the meta-type system so QTest::addColumn<Field> and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(DishStore::Field)

// Dishes and their recipes: numbers, the checks of "保存", the saved flag of recipe rows, dishes on
// open bills, and writes that are wholly done or not at all.
class TestDishes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so no test sees another's rows.
    void init();
    // Runs after every test function, even a failed one.
    void cleanup();

    void numbersPastTheWidth();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void saveWritesTheDish();
    void modifyKeepsItsOwnNumberAndName();
    void recipeRowsOfOneGoodAddUp();
    void recipeRemovalStepsDown();
    void recipeCostSum();
    void recipeQuantityMustBeANumber_data();
    void recipeQuantityMustBeANumber();
    void stockChoicesByNameOrCode();
    void stockChoicesMatchTheTextLiterally_data();
    void stockChoicesMatchTheTextLiterally();
    void unsavedRowsGoWhenTheEditorCloses();
    void savedRowsStayWhenTheEditorCloses();
    void openBillBlocksDeleteAndRenumber_data();
    void openBillBlocksDeleteAndRenumber();
    void newDishNeverInheritsRecipeRows_data();
    void newDishNeverInheritsRecipeRows();
    void renumberCarriesTheRecipe();
    void failureAtAnyStatementChangesNothing_data();
    void failureAtAnyStatementChangesNothing();
    void menuReport();

private:
    // Valid only between init and cleanup, while m_fx exists.
    Database &db() { return m_fx->db(); }
    // Builds a draft that passes every check of save, so a test can break one field to reach one
    // refusal.
    DishStore::Draft draft(const QString &number, const QString &name) const;
    // Saves a dish as set-up for a test.
    void addDish(const QString &number, const QString &name);
    // Puts one table row with the given state and bill number, and one consumption line for the
    // dish on that bill.
    void openBill(const QString &table, const QString &state, const QString &billNo, const QString &dish);
    // Reads one recipe row as "quantity|cost|saved or unsaved", or "none" when there is none, so
    // one comparison checks all three.
    QString recipeRow(const QString &dish, const QString &name);
    // Every row of the tables a dish command writes, to compare before and after.
    QStringList snapshot();

    // Recreated by init with the schema, so each test starts from an empty database.
    std::unique_ptr<DbFixture> m_fx;
    // Lives as long as the test object and is passed by reference to TBast; cleanup clears it
    // between tests.
    ScriptedPrompter m_prompter;
    // Given to TBast by reference; it must outlive m_bast.
    FakeClock m_clock;
    // Built on db(), m_prompter and m_clock; DishStore takes it by reference.
    std::unique_ptr<TBast> m_bast;
    std::unique_ptr<DishStore> m_dishes;
    std::unique_ptr<RecipeStore> m_recipes;
};

// Order matters: each object is built from the one before, and the DB object must be set on TBast
// before DishStore gets it.
void TestDishes::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // SQLite takes pAccess; any other engine takes pMSSQL.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    m_dishes = std::make_unique<DishStore>(db(), *m_bast);
    m_recipes = std::make_unique<RecipeStore>(db());
}

// Resets in the reverse of init's order, so the stores go before TBast and TBast before the
// database they were built on.
void TestDishes::cleanup()
{
    m_recipes.reset();
    m_dishes.reset();
    m_bast.reset();
    m_fx.reset();
    // Clearing here keeps one test's prompter state from reaching the next.
    m_prompter.clear();
}

// Price is text, as typed in the form, while cost is Money.
DishStore::Draft TestDishes::draft(const QString &number, const QString &name) const
{
    DishStore::Draft d;
    d.number = number;
    d.fullName = name;
    d.unit = u"份"_s;
    d.bigCategory = u"热菜"_s;
    d.smallCategory = u"川菜"_s;
    d.price = u"28"_s;
    d.cost = Money::fromYuan(9);
    return d;
}

// A refusal means the set-up itself is wrong, so qFatal stops the run rather than letting later
// checks fail for another reason.
void TestDishes::addDish(const QString &number, const QString &name)
{
    const auto refusal = m_dishes->save(draft(number, name));
    if (refusal)
        qFatal("dish refused: %s", qPrintable(refusal->message.text));
}

// The state decides whether the bill counts as open; see openBillBlocksDeleteAndRenumber_data.
void TestDishes::openBill(const QString &table, const QString &state, const QString &billNo, const QString &dish)
{
    db().exec(u"insert into 台位信息 (名称, 状态, 单号) values (?, ?, ?)"_s, {table, state, billNo});
    db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
              {billNo, dish, 1, u"28"_s});
}

// toSqlText prints cost with four decimals, e.g. 2 kg at 40 gives "2|80.0000|unsaved".
QString TestDishes::recipeRow(const QString &dish, const QString &name)
{
    QSqlQuery q = db().exec(u"select 数量, 成本, 保存 from 套餐成分 where 所属编号 = ? and 名称 = ?"_s, {dish, name});
    if (!q.next())
        return u"none"_s;
    return q.value(0).toString() + u'|' + Money::fromVariant(q.value(1)).toSqlText() + u'|'
        + (q.value(2).toBool() ? u"saved"_s : u"unsaved"_s);
}

// Covers the three tables a dish command writes: dishes, recipe rows and set-meal links. Each
// query is ordered so that two snapshots of the same data compare equal.
QStringList TestDishes::snapshot()
{
    return TestData::querySnapshot(
        db(),
        {u"select 菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类, 成本, 不打折 from 菜品 order by 菜品编号"_s,
         u"select id, 所属编号, 名称, 类型, 单位, 单位成本, 数量, 成本, 保存 from 套餐成分 order by id"_s,
         u"select 套菜编号, 菜品编号 from 套菜与菜品 order by 套菜编号, 菜品编号"_s});
}

// Numbers are zero-padded to six digits and grow past that width. After "999999" the next is
// "1000000", so nextNumber must compare by value: as text, "999999" sorts after "1000000".
void TestDishes::numbersPastTheWidth()
{
    QCOMPARE(m_dishes->nextNumber(), u"000001"_s);
    addDish(m_dishes->nextNumber(), u"宫保鸡丁"_s);
    QCOMPARE(m_dishes->nextNumber(), u"000002"_s);
    addDish(u"999999"_s, u"鱼香肉丝"_s);
    QCOMPARE(m_dishes->nextNumber(), u"1000000"_s);
    addDish(m_dishes->nextNumber(), u"麻婆豆腐"_s);
    QCOMPARE(m_dishes->nextNumber(), u"1000001"_s);
    // The list ends with the dish added last, as the list window expects after "添加".
    const auto list = m_dishes->list();
    QCOMPARE(list.size(), std::size_t(3));
    QCOMPARE(list.front().number, u"000001"_s);
    QCOMPARE(list.back().number, u"1000000"_s);
}

// Each row passes every check before the one it aims at, so the order of the checks in save is
// what is tested.
void TestDishes::saveChecksInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Field>("focus");
    const QString names = u"为了方便您的管理，菜品编号与菜品名称不能为空！"_s;
    // A number of only blanks counts as empty; the focus for this row is FullName.
    QTest::newRow("number empty") << u" "_s << u"回锅肉"_s << u""_s << u""_s << u""_s << names << u"提示"_s
                                  << Field::FullName;
    QTest::newRow("name empty") << u"000009"_s << u"  "_s << u""_s << u""_s << u""_s << names << u"提示"_s
                                << Field::FullName;
    QTest::newRow("unit before category") << u"000009"_s << u"回锅肉"_s << u" "_s << u""_s << u""_s
                                          << u"请您为该菜品添加出售单位！"_s << u"提示"_s << Field::Unit;
    QTest::newRow("category before price") << u"000009"_s << u"回锅肉"_s << u"份"_s << u" "_s << u""_s
                                           << u"请您为该菜品设置所属大类！"_s << u"提示"_s << Field::BigCategory;
    QTest::newRow("price") << u"000009"_s << u"回锅肉"_s << u"份"_s << u"热菜"_s << u"  "_s
                           << u"请您为该菜品设置出售单价！"_s << u"提示"_s << Field::Price;
    // Price "12元" passes the blank check but is not a number, so it fails the next check.
    QTest::newRow("price that is no number") << u"000009"_s << u"回锅肉"_s << u"份"_s << u"热菜"_s << u"12元"_s
                                             << u"您输入的菜品已存在，请您重新输入！"_s << u"错误"_s << Field::Price;
    QTest::newRow("number of another dish") << u"000001"_s << u"回锅肉"_s << u"份"_s << u"热菜"_s << u"30"_s
                                            << u"菜品\"000001\"已经存在!"_s << u"警告"_s << Field::Number;
    // The name is trimmed before the duplicate check, so " 宫保鸡丁 " meets the existing dish.
    QTest::newRow("name of another dish") << u"000009"_s << u" 宫保鸡丁 "_s << u"份"_s << u"热菜"_s << u"30"_s
                                          << u"菜品\"宫保鸡丁\"已经存在!"_s << u"警告"_s << Field::FullName;
    // No message means the save must succeed and leave no refusal.
    QTest::newRow("a new dish") << u"000009"_s << u"回锅肉"_s << u"份"_s << u"热菜"_s << u"30"_s << QString()
                                << QString() << Field::None;
}

// One dish, 000001 宫保鸡丁, is always present so the duplicate rows have something to meet.
void TestDishes::saveChecksInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, category);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(Field, focus);
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    const QStringList before = snapshot();
    auto d = draft(number, name);
    d.unit = unit;
    d.bigCategory = category;
    d.price = price;
    const auto refusal = m_dishes->save(d);
    if (message.isEmpty()) {
        QVERIFY(!refusal);
        QVERIFY(m_dishes->find(number));
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, message);
    QCOMPARE(refusal->message.caption, caption);
    QCOMPARE(refusal->focus, focus);
    // A refused save must leave all three tables exactly as they were.
    QCOMPARE(snapshot(), before);
}

// Every text field is trimmed before it is written; a small category of only blanks reads back as
// a null QString.
void TestDishes::saveWritesTheDish()
{
    auto d = draft(u" 000001 "_s, u" 宫保鸡丁 "_s);
    d.unit = u" 盘 "_s;
    d.bigCategory = u" 热菜 "_s;
    d.smallCategory = u" "_s;
    d.price = u" 28.5 "_s;
    d.cost = *Money::parse(u"9.25"_s);
    d.noDiscount = true;
    QVERIFY(!m_dishes->save(d));
    const auto dish = m_dishes->find(u"000001"_s);
    QVERIFY(dish);
    QCOMPARE(dish->fullName, u"宫保鸡丁"_s);
    // The short code is built from the trimmed name, here "GBJD".
    QCOMPARE(dish->shortCode, u"GBJD"_s);
    QCOMPARE(dish->price.toSqlText(), u"28.5000"_s);
    QCOMPARE(dish->unit, u"盘"_s);
    QCOMPARE(dish->bigCategory, u"热菜"_s);
    QCOMPARE(dish->smallCategory, QString());
    QCOMPARE(dish->cost.toSqlText(), u"9.2500"_s);
    QCOMPARE(dish->noDiscount, true);
    // Letters are upper-cased and digits kept, so " 可乐500ml " gives "KL500ML".
    QCOMPARE(DishStore::shortCode(u" 可乐500ml "_s), u"KL500ML"_s);
}

// save with a second argument modifies the dish of that number; keeping its own number and name is
// not counted as a duplicate.
void TestDishes::modifyKeepsItsOwnNumberAndName()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s);
    auto d = draft(u"000001"_s, u"宫保鸡丁"_s);
    d.price = u"32"_s;
    d.noDiscount = true;
    QVERIFY(!m_dishes->save(d, u"000001"_s));
    QCOMPARE(m_dishes->find(u"000001"_s)->price.toSqlText(), u"32.0000"_s);
    QCOMPARE(m_dishes->find(u"000001"_s)->noDiscount, true);
    // A new name gets its own short code; another dish's name or number is refused.
    d.fullName = u"宫保虾球"_s;
    QVERIFY(!m_dishes->save(d, u"000001"_s));
    QCOMPARE(m_dishes->find(u"000001"_s)->shortCode, u"GBXQ"_s);
    d.fullName = u"鱼香肉丝"_s;
    QCOMPARE(m_dishes->save(d, u"000001"_s)->focus, Field::FullName);
    d.fullName = u"宫保虾球"_s;
    d.number = u"000002"_s;
    // The number of another dish is refused with focus on Number, as the name of another dish is
    // with focus on FullName.
    QCOMPARE(m_dishes->save(d, u"000001"_s)->focus, Field::Number);
    // A dish deleted meanwhile is not written back.
    QVERIFY(!m_dishes->remove(u"000002"_s));
    d.number = u"000002"_s;
    d.fullName = u"鱼香肉丝"_s;
    const auto gone = m_dishes->save(d, u"000002"_s);
    QVERIFY(gone);
    QCOMPARE(gone->message.text, u"该菜品已被删除，无法保存！"_s);
    QVERIFY(!m_dishes->find(u"000002"_s));
}

// Adding the same stock twice to one dish merges into one row and returns the same id. Quantity 1
// + 2 = 3 and cost 3 × 40.5 = 121.5.
void TestDishes::recipeRowsOfOneGoodAddUp()
{
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40.5"_s);
    const auto first = m_recipes->add(u"000001"_s, beef, Money::fromYuan(1));
    const auto second = m_recipes->add(u"000001"_s, beef, Money::fromYuan(2));
    QVERIFY(first && second);
    QCOMPARE(*first, *second);
    const auto rows = m_recipes->components(u"000001"_s);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].name, u"牛肉"_s);
    QCOMPARE(rows[0].type, u"原料"_s);
    QCOMPARE(rows[0].unit, u"公斤"_s);
    QCOMPARE(rows[0].unitCost.toSqlText(), u"40.5000"_s);
    QCOMPARE(rows[0].quantity, u"3"_s);
    QCOMPARE(rows[0].cost.toSqlText(), u"121.5000"_s);
    // Rows added before the dish is saved stay unsaved.
    QCOMPARE(rows[0].saved, false);

    // Fractions add up exactly.
    const qint64 pepper = TestData::addStock(db(), u"花椒"_s, u"两"_s, u"3"_s);
    m_recipes->add(u"000001"_s, pepper, *Money::parse(u"0.1"_s));
    m_recipes->add(u"000001"_s, pepper, *Money::parse(u"0.2"_s));
    // 0.1 + 0.2 must give exactly 0.3, which binary doubles do not; cost is 0.3 × 3 = 0.9.
    QCOMPARE(recipeRow(u"000001"_s, u"花椒"_s), u"0.3|0.9000|unsaved"_s);
    // Another dish has rows of its own; a stock row gone adds nothing.
    m_recipes->add(u"000002"_s, beef, Money::fromYuan(1));
    QCOMPARE(m_recipes->components(u"000002"_s).size(), std::size_t(1));
    // pepper + 1000 is an id no stock row has, so add returns nothing.
    QVERIFY(!m_recipes->add(u"000001"_s, pepper + 1000, Money::fromYuan(1)));
}

// removeOne takes one unit off and recomputes cost from the unit cost: 3 → 2 (80), 2 → 1 (40),
// then the row goes.
void TestDishes::recipeRemovalStepsDown()
{
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s);
    const qint64 id = *m_recipes->add(u"000001"_s, beef, Money::fromYuan(3));
    m_recipes->removeOne(id);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"2|80.0000|unsaved"_s);
    m_recipes->removeOne(id);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"1|40.0000|unsaved"_s);
    m_recipes->removeOne(id);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"none"_s);
    // A fraction above one steps down by a whole unit; at one or below the row goes.
    const qint64 half = *m_recipes->add(u"000001"_s, beef, *Money::parse(u"1.5"_s));
    m_recipes->removeOne(half);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"0.5|20.0000|unsaved"_s);
    m_recipes->removeOne(half);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"none"_s);
    m_recipes->removeOne(half); // gone already: nothing happens
}

// Empty sum is zero; 0.25 × 40 + 2 × 0.5 = 11. The row under 000002 is not counted, and the padded
// number is trimmed before lookup.
void TestDishes::recipeCostSum()
{
    QCOMPARE(m_recipes->costSum(u"000001"_s).toSqlText(), u"0.0000"_s);
    m_recipes->add(u"000001"_s, TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s), *Money::parse(u"0.25"_s));
    m_recipes->add(u"000001"_s, TestData::addStock(db(), u"青椒"_s, u"个"_s, u"0.5"_s), Money::fromYuan(2));
    m_recipes->add(u"000002"_s, TestData::addStock(db(), u"鸡蛋"_s, u"个"_s, u"1"_s), Money::fromYuan(2));
    QCOMPARE(m_recipes->costSum(u" 000001 "_s).toSqlText(), u"11.0000"_s);
}

// Text is trimmed before parsing; the message quotes the trimmed text, so " 二 " is shown as '二'.
void TestDishes::recipeQuantityMustBeANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("whole") << u" 2 "_s << u"2.0000"_s << QString();
    QTest::newRow("fraction") << u"0.25"_s << u"0.2500"_s << QString();
    QTest::newRow("letters") << u" 二 "_s << QString() << u"'二' is not a valid floating point value"_s;
    QTest::newRow("empty") << u""_s << QString() << u"'' is not a valid floating point value"_s;
}

void TestDishes::recipeQuantityMustBeANumber()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // parseQuantity returns no value for text that is not a number; value is then the null
    // QString.
    const auto q = RecipeStore::parseQuantity(text);
    QCOMPARE(q ? q->toSqlText() : QString(), value);
    if (!q)
        QCOMPARE(RecipeStore::notANumberMessage(text).text, message);
}

// An empty filter lists all stock in insertion order. Otherwise the trimmed text is matched as a
// substring of the name or of the code, and the code match ignores case.
void TestDishes::stockChoicesByNameOrCode()
{
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s, u"NR"_s);
    const qint64 lamb = TestData::addStock(db(), u"羊肉串"_s, u"串"_s, u"2"_s, u"YRC"_s);
    const qint64 egg = TestData::addStock(db(), u"鸡蛋"_s, u"个"_s, u"1"_s, u"JD"_s);
    auto ids = [&](const QString &filter) {
        QList<qint64> out;
        for (const auto &c : m_recipes->stockChoices(filter))
            out << c.id;
        return out;
    };
    QCOMPARE(ids(QString()), QList<qint64>({beef, lamb, egg}));
    QCOMPARE(ids(u" 肉 "_s), QList<qint64>({beef, lamb}));
    // "RC" is inside YRC only; NR and JD do not contain it.
    QCOMPARE(ids(u"RC"_s), QList<qint64>({lamb}));
    QCOMPARE(ids(u"jd"_s), QList<qint64>({egg}));
    QVERIFY(ids(u"鱼"_s).isEmpty());
}

// %, _ and backslash must be matched as plain characters, not as LIKE wildcards or escape, so each
// finds only the name that holds it.
void TestDishes::stockChoicesMatchTheTextLiterally_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent") << u"%"_s << QStringList{u"100%牛肉"_s};
    QTest::newRow("underscore") << u"_"_s << QStringList{u"a_b"_s};
    QTest::newRow("backslash") << u"\\"_s << QStringList{u"a\\b"_s};
    QTest::newRow("code in lower case") << u"gbjd"_s << QStringList{u"鸡丁"_s};
    QTest::newRow("code in mixed case") << u"Gbj"_s << QStringList{u"鸡丁"_s};
    // Upper-case letters in the filter still find the lower-case name "a_b".
    QTest::newRow("name letters in upper case") << u"A_B"_s << QStringList{u"a_b"_s};
}

void TestDishes::stockChoicesMatchTheTextLiterally()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, found);
    TestData::addStock(db(), u"100%牛肉"_s, u"公斤"_s, u"40"_s, u"NR"_s);
    TestData::addStock(db(), u"a_b"_s, u"个"_s, u"1"_s);
    TestData::addStock(db(), u"a\\b"_s, u"个"_s, u"1"_s);
    TestData::addStock(db(), u"鸡丁"_s, u"份"_s, u"1"_s, u"GBJD"_s);
    QStringList names;
    for (const auto &c : m_recipes->stockChoices(filter))
        names << c.goods;
    QCOMPARE(names, found);
    // A text the database could not take is refused with a message of its own.
    QVERIFY_THROWS_EXCEPTION(AppError, m_recipes->stockChoices(u"牛"_s + QChar(0)));
    QVERIFY_THROWS_EXCEPTION(AppError, m_recipes->stockChoices(QString(201, u'牛')));
}

// discardUnsaved trims the number, deletes only that dish's unsaved rows and returns how many
// went.
void TestDishes::unsavedRowsGoWhenTheEditorCloses()
{
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s);
    const QString number = m_dishes->nextNumber();
    m_recipes->add(number, beef, Money::fromYuan(1));
    m_recipes->add(u"000099"_s, beef, Money::fromYuan(1)); // another editor's dish
    // The editor closes without "保存".
    QCOMPARE(m_recipes->discardUnsaved(u" "_s + number), 1);
    QVERIFY(m_recipes->components(number).empty());
    QCOMPARE(m_recipes->components(u"000099"_s).size(), std::size_t(1));
}

// Saving the dish marks its recipe rows as saved, even those added before the dish existed.
void TestDishes::savedRowsStayWhenTheEditorCloses()
{
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s);
    const qint64 egg = TestData::addStock(db(), u"鸡蛋"_s, u"个"_s, u"1"_s);
    m_recipes->add(u"000001"_s, beef, Money::fromYuan(1));
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"1|40.0000|saved"_s);
    QCOMPARE(m_recipes->discardUnsaved(u"000001"_s), 0);

    // Modifying: a row added and not saved goes; a change to a saved row stays.
    m_recipes->add(u"000001"_s, egg, Money::fromYuan(2));
    // Adding to a saved row raises its quantity and the row stays saved, so discardUnsaved keeps
    // the change: beef becomes 2 at 80.
    m_recipes->add(u"000001"_s, beef, Money::fromYuan(1));
    // Only the new egg row was unsaved, so exactly one row goes.
    QCOMPARE(m_recipes->discardUnsaved(u"000001"_s), 1);
    QCOMPARE(recipeRow(u"000001"_s, u"鸡蛋"_s), u"none"_s);
    QCOMPARE(recipeRow(u"000001"_s, u"牛肉"_s), u"2|80.0000|saved"_s);

    // Saved with the dish, the new row stays too.
    m_recipes->add(u"000001"_s, egg, Money::fromYuan(2));
    // Modifying the dish saves the new egg row with it, so nothing is left to discard.
    QVERIFY(!m_dishes->save(draft(u"000001"_s, u"宫保鸡丁"_s), u"000001"_s));
    QCOMPARE(m_recipes->discardUnsaved(u"000001"_s), 0);
    QCOMPARE(recipeRow(u"000001"_s, u"鸡蛋"_s), u"2|2.0000|saved"_s);
}

// Only an occupied table whose bill holds this dish counts; a free or reserved table, or a bill
// with another dish, does not.
void TestDishes::openBillBlocksDeleteAndRenumber_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("lineDish");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("occupied table with the dish") << u"占用"_s << u"000001"_s << true;
    QTest::newRow("occupied table, another dish") << u"占用"_s << u"000002"_s << false;
    QTest::newRow("free table, bill paid") << u"空闲"_s << u"000001"_s << false;
    QTest::newRow("reserved table") << u"预定"_s << u"000001"_s << false;
}

void TestDishes::openBillBlocksDeleteAndRenumber()
{
    QFETCH(QString, state);
    QFETCH(QString, lineDish);
    QFETCH(bool, blocked);
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s);
    m_recipes->add(u"000001"_s, TestData::addStock(db(), u"鸡肉"_s, u"公斤"_s, u"20"_s), Money::fromYuan(1));
    // Puts the bill on table A01 with the state of this row and one line for lineDish.
    openBill(u"A01"_s, state, u"20261216001"_s, lineDish);
    QCOMPARE(m_dishes->isOnOpenBill(u"000001"_s), blocked);

    const QStringList before = snapshot();
    // Renumbering 000001 to 000007 is the change an open bill blocks.
    const auto renumber = m_dishes->save(draft(u"000007"_s, u"宫保鸡丁"_s), u"000001"_s);
    QCOMPARE(bool(renumber), blocked);
    if (blocked) {
        QCOMPARE(renumber->message.text, u"该菜品还在未结帐的消费单上，不能修改菜品编号！请在结帐后再修改。"_s);
        QCOMPARE(renumber->focus, Field::Number);
        QCOMPARE(snapshot(), before);
        // Other changes of the dish are still allowed.
        auto d = draft(u"000001"_s, u"宫保鸡丁"_s);
        d.price = u"30"_s;
        // A modify that keeps the number goes through although the dish is on an open bill.
        QVERIFY(!m_dishes->save(d, u"000001"_s));
        QCOMPARE(m_dishes->find(u"000001"_s)->price.toSqlText(), u"30.0000"_s);
    }
    // When the renumber went through, the dish now has number 000007, so that is the one to
    // delete.
    const QString number = blocked ? u"000001"_s : u"000007"_s;
    const QStringList beforeDelete = snapshot();
    const auto removal = m_dishes->remove(number);
    QCOMPARE(bool(removal), blocked);
    if (blocked) {
        QCOMPARE(removal->message.text, u"该菜品还在未结帐的消费单上，不能删除！请在结帐后再删除。"_s);
        QCOMPARE(snapshot(), beforeDelete);
    } else {
        QVERIFY(!m_dishes->find(number));
    }
}

// Two ways rows can sit under a number with no dish: rows whose dish was deleted, and saved rows
// inserted straight into 套餐成分.
void TestDishes::newDishNeverInheritsRecipeRows_data()
{
    QTest::addColumn<bool>("leftByOlderData");
    QTest::newRow("deleted dish") << false;
    QTest::newRow("rows left by older data") << true;
}

void TestDishes::newDishNeverInheritsRecipeRows()
{
    QFETCH(bool, leftByOlderData);
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s);
    const qint64 egg = TestData::addStock(db(), u"鸡蛋"_s, u"个"_s, u"1"_s);
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    if (leftByOlderData) {
        // Deleting used to leave the rows, and the initialisation keeps them while emptying 菜品.
        db().exec(u"insert into 套餐成分 (所属编号, 名称, 数量, 成本, 保存) values (?, ?, ?, ?, ?)"_s,
                  {u"000002"_s, u"牛肉"_s, u"1"_s, u"40"_s, true});
    } else {
        // The recipe row is added before its dish exists, under the number nextNumber will give
        // the dish.
        m_recipes->add(m_dishes->nextNumber(), beef, Money::fromYuan(1));
        addDish(m_dishes->nextNumber(), u"水煮牛肉"_s);
        // Deleting the dish also deletes its recipe rows, checked on the next line.
        QVERIFY(!m_dishes->remove(u"000002"_s));
        QVERIFY(m_recipes->components(u"000002"_s).empty());
    }
    // The next dish is given the same number, and gets a recipe of its own.
    const QString number = m_dishes->nextNumber();
    QCOMPARE(number, u"000002"_s);
    m_recipes->add(number, egg, Money::fromYuan(2));
    addDish(number, u"番茄炒蛋"_s);
    // Only the new egg row belongs to the dish; any earlier row under 000002 must be gone, leaving
    // one row.
    const auto rows = m_recipes->components(number);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].name, u"鸡蛋"_s);
    QCOMPARE(rows[0].saved, true);
}

// Renumbering moves every recipe row to the new number, marks the unsaved egg row as saved, and
// points the set-meal link at the new number.
void TestDishes::renumberCarriesTheRecipe()
{
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s);
    const qint64 egg = TestData::addStock(db(), u"鸡蛋"_s, u"个"_s, u"1"_s);
    m_recipes->add(u"000001"_s, beef, Money::fromYuan(1));
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    db().exec(u"insert into 套菜与菜品 (套菜编号, 菜品编号) values (?, ?)"_s, {u"0001"_s, u"000001"_s});
    m_recipes->add(u"000001"_s, egg, Money::fromYuan(1)); // added in this editing, not saved yet
    QVERIFY(!m_dishes->save(draft(u"000005"_s, u"宫保鸡丁"_s), u"000001"_s));
    QVERIFY(!m_dishes->find(u"000001"_s));
    QVERIFY(m_recipes->components(u"000001"_s).empty());
    QCOMPARE(recipeRow(u"000005"_s, u"牛肉"_s), u"1|40.0000|saved"_s);
    QCOMPARE(recipeRow(u"000005"_s, u"鸡蛋"_s), u"1|1.0000|saved"_s);
    QCOMPARE(db().scalar(u"select 菜品编号 from 套菜与菜品 where 套菜编号 = ?"_s, {u"0001"_s}).toString(), u"000005"_s);
}

// Each number picks one command in the switch of failureAtAnyStatementChangesNothing; 5 falls to
// the default branch.
void TestDishes::failureAtAnyStatementChangesNothing_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("add with recipe rows") << 0;
    QTest::newRow("modify") << 1;
    QTest::newRow("renumber") << 2;
    QTest::newRow("delete with recipe and set-meal rows") << 3;
    QTest::newRow("recipe row added to") << 4;
    QTest::newRow("recipe row stepped down") << 5;
}

// Set-up puts recipe rows under 000002 (an unsaved egg row and a saved leftover) and a saved
// leftover under 000007, so the add and the renumber both meet rows already under their target
// number.
void TestDishes::failureAtAnyStatementChangesNothing()
{
    QFETCH(int, command);
    const qint64 beef = TestData::addStock(db(), u"牛肉"_s, u"公斤"_s, u"40"_s);
    const qint64 egg = TestData::addStock(db(), u"鸡蛋"_s, u"个"_s, u"1"_s);
    const qint64 beefRow = *m_recipes->add(u"000001"_s, beef, Money::fromYuan(2));
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    db().exec(u"insert into 套菜与菜品 (套菜编号, 菜品编号) values (?, ?)"_s, {u"0001"_s, u"000001"_s});
    m_recipes->add(u"000001"_s, egg, Money::fromYuan(1));
    m_recipes->add(u"000002"_s, egg, Money::fromYuan(1));
    db().exec(u"insert into 套餐成分 (所属编号, 名称, 数量, 成本, 保存) values (?, ?, ?, ?, ?)"_s,
              {u"000002"_s, u"旧成分"_s, u"1"_s, u"1"_s, true});
    db().exec(u"insert into 套餐成分 (所属编号, 名称, 数量, 成本, 保存) values (?, ?, ?, ?, ?)"_s,
              {u"000007"_s, u"旧成分"_s, u"1"_s, u"1"_s, true});

    // Each branch runs one command that must succeed when no statement fails.
    const std::function<void()> run = [&] {
        switch (command) {
        case 0:
            QVERIFY(!m_dishes->save(draft(u"000002"_s, u"番茄炒蛋"_s)));
            break;
        case 1: {
            auto d = draft(u"000001"_s, u"宫保鸡丁"_s);
            d.price = u"30"_s;
            QVERIFY(!m_dishes->save(d, u"000001"_s));
            break;
        }
        case 2:
            QVERIFY(!m_dishes->save(draft(u"000007"_s, u"宫保鸡丁"_s), u"000001"_s));
            break;
        case 3:
            QVERIFY(!m_dishes->remove(u"000001"_s));
            break;
        case 4:
            m_recipes->add(u"000001"_s, beef, Money::fromYuan(1));
            break;
        default:
            m_recipes->removeOne(beefRow);
            break;
        }
    };
    const QStringList before = snapshot();
    // Gets the command and a way to take snapshots; how it injects failures, and the 50, belong to
    // FaultInjection.
    failAtEveryStatement(
        db(), run, [&] { return snapshot(); }, 50);
    // Once a failure is recorded there, the final check would add nothing.
    if (QTest::currentTestFailed())
        return;
    // The command must change the tables when it runs through, so a command that wrote nothing
    // could not pass.
    QVERIFY(snapshot() != before);
}

// 宫保鸡丁 is saved after 鱼香肉丝 but comes first in the report's lines.
void TestDishes::menuReport()
{
    addDish(u"000002"_s, u"鱼香肉丝"_s);
    auto d = draft(u"000001"_s, u"宫保鸡丁"_s);
    d.price = u"28.50"_s;
    d.unit = u"盘"_s;
    QVERIFY(!m_dishes->save(d));
    const auto report = DishStore::menuReport(m_dishes->list());
    QCOMPARE(report.title, u"菜    单"_s);
    QCOMPARE(report.titleFont, u"华文行楷"_s);
    QCOMPARE(report.heads, QStringList({u"菜品编号"_s, u"菜品名称"_s, u"类型"_s, u"单价"_s}));
    QCOMPARE(report.lines.size(), std::size_t(2));
    // The price text "28.50" is shown as "28.5" followed by 元/ and the dish's unit; "28" stays
    // "28", with the draft's unit 份.
    QCOMPARE(report.lines[0], QStringList({u"000001"_s, u"宫保鸡丁"_s, u"热菜"_s, u"28.5元/盘"_s}));
    QCOMPARE(report.lines[1], QStringList({u"000002"_s, u"鱼香肉丝"_s, u"热菜"_s, u"28元/份"_s}));
    QCOMPARE(report.pageFooter, u"第[PAGE#]页"_s);
}

LUNET_DB_CORE_TEST_MAIN(TestDishes)
#include "tst_dishes.moc"
