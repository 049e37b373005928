/*
 * Checks WarehouseLists against a database with the schema in place. Each test gets a fresh
 * DbFixture and a WarehouseLists over it in init, and cleanup drops both. The tests add, rename
 * and remove names in each of the three lists. They also cover the empty-text check, which needs
 * no database, and show that list changes leave rows in the stock table as they were.
 */
#include "DbFixture.h"
#include "SchemaUpgrade.h"
#include "WarehouseLists.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using List = WarehouseLists::List;
// Registers the list enum so QFETCH can carry it through the data-driven rows.
Q_DECLARE_METATYPE(WarehouseLists::List)

// The warehouses, stock units and goods types of the pick lists.
class TestWarehouseLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void namesAreStoredAsTyped_data();
    void namesAreStoredAsTyped();
    void emptyEntryIsRefused_data();
    void emptyEntryIsRefused();
    void deletingKeepsTheStock();

private:
    Database &db() { return m_fx->db(); }
    QStringList names(List list);

    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<WarehouseLists> m_lists;
};

void TestWarehouseLists::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_lists = std::make_unique<WarehouseLists>(db());
}

void TestWarehouseLists::cleanup()
{
    // The lists object goes first because it was built on the fixture's database.
    m_lists.reset();
    m_fx.reset();
}

QStringList TestWarehouseLists::names(List list)
{
    // Keeps only the names, in the order items returns them, so comparisons ignore the ids.
    QStringList out;
    for (const auto &item : m_lists->items(list))
        out << item.name;
    return out;
}

void TestWarehouseLists::namesAreStoredAsTyped_data()
{
    QTest::addColumn<List>("list");
    QTest::newRow("warehouses") << List::Warehouses;
    QTest::newRow("stock units") << List::StockUnits;
    QTest::newRow("goods types") << List::GoodsTypes;
}

void TestWarehouseLists::namesAreStoredAsTyped()
{
    QFETCH(List, list);
    using R = WarehouseLists::SaveResult;
    QCOMPARE(m_lists->add(list, u"乙"_s), R::Saved);
    QCOMPARE(m_lists->add(list, u" 甲 "_s), R::Saved);
    QCOMPARE(m_lists->add(list, u"   "_s), R::Saved); // blanks only are a name like any other
    QCOMPARE(m_lists->add(list, u"乙"_s), R::Duplicate);
    // In the order created, not by name.
    QCOMPARE(names(list), QStringList({u"乙"_s, u" 甲 "_s, u"   "_s}));

    const auto items = m_lists->items(list);
    // items[1] holds " 甲 ". Renaming it to the name items[0] holds is a duplicate, and the row
    // must be left as it was for the next rename.
    QCOMPARE(m_lists->rename(list, items[1].id, u"乙"_s), R::Duplicate);
    QCOMPARE(m_lists->rename(list, items[1].id, u"丙"_s), R::Saved);
    // An id 100 past the last row matches nothing, so the rename reports Gone rather than Saved or
    // Duplicate.
    QCOMPARE(m_lists->rename(list, items[2].id + 100, u"丁"_s), R::Gone);
    QVERIFY(m_lists->remove(list, items[0].id));
    // The second removal of the same id finds no row and returns false.
    QVERIFY(!m_lists->remove(list, items[0].id));
    QCOMPARE(names(list), QStringList({u"丙"_s, u"   "_s}));
    // The three lists are apart.
    for (List other : {List::Warehouses, List::StockUnits, List::GoodsTypes})
        if (other != list)
            QVERIFY(names(other).isEmpty());
}

void TestWarehouseLists::emptyEntryIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // Only the null string is refused. A single blank passes, just as the blanks-only name saves
    // in the test above.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blank") << u" "_s << false;
    QTest::newRow("name") << u"一号库"_s << false;
}

void TestWarehouseLists::emptyEntryIsRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    // checkSave is called without a database. Its result tests false when the text may be saved;
    // otherwise it carries the caption and text of the message to show.
    const auto m = WarehouseLists::checkSave(text);
    QCOMPARE(bool(m), refused);
    if (m) {
        QCOMPARE(m->text, u"字段不能为空！请您填写或者取消操作！"_s);
        QCOMPARE(m->caption, u"提示"_s);
    }
}

void TestWarehouseLists::deletingKeepsTheStock()
{
    QCOMPARE(m_lists->add(List::Warehouses, u"一号库"_s), WarehouseLists::SaveResult::Saved);
    db().exec(u"insert into 库存表 (货名, 存货库房, 存货单位, 存货数量) values (?, ?, ?, ?)"_s,
              {u"牛肉"_s, u"一号库"_s, u"公斤"_s, 3});
    const auto items = m_lists->items(List::Warehouses);
    QCOMPARE(m_lists->rename(List::Warehouses, items[0].id, u"主库"_s), WarehouseLists::SaveResult::Saved);
    // After the rename, the stock row still names the old warehouse, because list changes are not
    // carried into 库存表.
    QCOMPARE(db().scalar(u"select 存货库房 from 库存表"_s).toString(), u"一号库"_s);
    QVERIFY(m_lists->remove(List::Warehouses, items[0].id));
    // Removing the warehouse also leaves its stock row in place.
    QCOMPARE(db().scalar(u"select count(*) from 库存表 where 存货库房 = ?"_s, {u"一号库"_s}).toInt(), 1);
}

LUNET_DB_CORE_TEST_MAIN(TestWarehouseLists)
#include "tst_warehouselists.moc"
