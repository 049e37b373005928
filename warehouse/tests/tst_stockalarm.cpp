/*
 * Tests the stock alarm and the consumption list against a fresh schema database for each test.
 * The alarm tests write the STORENUM threshold into the TAVRO settings section and read it back
 * with StockAlarm::threshold. They then compare the names the alarm's list statement returns, and
 * StockAlarm::any, with expected lists. The consumption tests seed sales with addSale and read
 * them back through sales(), which formats each row as month-day|goods|area|quantity. Fault
 * injection and race helpers then check that single-row deletes and date-range clean-ups leave
 * either the whole change or none of it.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "Race.h"
#include "StockAlarm.h"
#include "StockConsumption.h"
#include "TempHome.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fixed day, so the clean-up ranges and the "MM-dd" strings in expected rows never depend on the
// clock; "12-16" in an expectation is this day.
const QDate Today(2026, 12, 16);

} // namespace

// The stock alarm's threshold and the consumption list's deletes, on the data alone.
class TestStockAlarm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a new temporary home, schema database and settings file; the file holds only
    // the section header, so STORENUM is absent until a test writes it.
    void init();
    void cleanup();

    void alarmAtItsThreshold_data();
    void alarmAtItsThreshold();
    void thresholdBeyondFourDecimals_data();
    void thresholdBeyondFourDecimals();
    void thresholdAsStored_data();
    void thresholdAsStored();

    void consumptionOrders();
    void deleteOneRow();
    void cleanUpByDays_data();
    void cleanUpByDays();
    void deleteAndCleanUpFailAtEveryStatement();
    void cleanUpVersusCheckoutPosting();

private:
    Database &db() { return m_fx->db(); }
    // Runs the alarm's list statement with the threshold's bound values and returns the 货名 column
    // in result order; the alarm tests name every stock row after its own quantity, so this list
    // reads as quantities.
    QStringList alarmed(const Money &threshold);
    // Unit price is fixed at '2' and the amount at twice the quantity, e.g. quantity 1.5 stores
    // amount "3"; type and cashier are fixed too.
    void addSale(const QDate &day, const QString &goods, const QString &area, double quantity);
    // The default order by ID is insertion order; callers pass another order clause when dates
    // must decide.
    QStringList sales(const QString &order = u"ID"_s);

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
};

void TestStockAlarm::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // The settings file is written before the INI reader is built on its path, so the reader sees
    // the TAVRO section.
    m_home->writeSettings(u"[TAVRO]\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
}

void TestStockAlarm::cleanup()
{
    // Torn down in reverse order of creation: the reader of the settings file goes before the home
    // that holds that file.
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

QStringList TestStockAlarm::alarmed(const Money &threshold)
{
    QStringList names;
    for (const QSqlRecord &r : db().rows(StockAlarm::listStatement(), StockAlarm::listValues(threshold)))
        names << r.value(u"货名"_s).toString();
    return names;
}

void TestStockAlarm::addSale(const QDate &day, const QString &goods, const QString &area, double quantity)
{
    db().exec(u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员) "
              u"values (?, ?, ?, '肉类', ?, '2', ?, '王芳')"_s,
              {day, goods, area, quantity, QString::number(quantity * 2)});
}

QStringList TestStockAlarm::sales(const QString &order)
{
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 销售日期, 货品名称, 所属区域, 销售数量 from 前台销售 order by "_s + order))
        out << r.value(0).toDate().toString(u"MM-dd"_s) + u"|"_s + r.value(1).toString() + u"|"_s
                + r.value(2).toString() + u"|"_s + QString::number(r.value(3).toDouble());
    return out;
}

void TestStockAlarm::alarmAtItsThreshold_data()
{
    QTest::addColumn<QStringList>("quantities"); // one row each, named after its quantity
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QStringList>("listed"); // in the alarm's order
    // Inserted as 4.99 before -2, yet every expected list is in ascending quantity, so the alarm's
    // order is not insertion order.
    const QStringList edge{u"4.99"_s, u"-2"_s, u"5"_s, u"6"_s};
    // The comparison is strict: with threshold 5 the row holding exactly 5 is left out, while -2
    // and 4.99 are listed.
    QTest::newRow("below and negative, not at") << edge << u"5"_s << QStringList{u"-2"_s, u"4.99"_s};
    QTest::newRow("at a decimal threshold") << edge << u"4.99"_s << QStringList{u"-2"_s};
    QTest::newRow("just above") << edge << u"5.0001"_s << QStringList{u"-2"_s, u"4.99"_s, u"5"_s};
    QTest::newRow("zero lists only the negative") << edge << u"0"_s << QStringList{u"-2"_s};
    QTest::newRow("above all") << edge << u"100"_s << QStringList{u"-2"_s, u"4.99"_s, u"5"_s, u"6"_s};
    // A float threshold would take 0.1 as 0.10000000149 and list the row holding 0.1.
    QTest::newRow("a tenth is not below a tenth")
        << QStringList{u"0.1"_s, u"0.0999"_s} << u"0.1"_s << QStringList{u"0.0999"_s};
    // ... and 16777217 as 16777216, missing the row that holds 16777216.
    QTest::newRow("beyond single precision")
        << QStringList{u"16777216"_s, u"16777217"_s} << u"16777217"_s << QStringList{u"16777216"_s};
    QTest::newRow("four decimals as the checkout leaves them")
        << QStringList{u"2.9999"_s, u"3"_s} << u"3"_s << QStringList{u"2.9999"_s};
    // No quantity lies below 5, so the list is empty and any() must be false.
    QTest::newRow("none") << QStringList{u"5"_s, u"6"_s} << u"5"_s << QStringList{};
}

void TestStockAlarm::alarmAtItsThreshold()
{
    QFETCH(QStringList, quantities);
    QFETCH(QString, threshold);
    QFETCH(QStringList, listed);
    for (const QString &q : quantities)
        db().exec(u"insert into 库存表 (货名, 存货库房, 存货数量) values (?, '前台', ?)"_s, {q, q});
    m_ini->WriteString(u"TAVRO"_s, u"STORENUM"_s, threshold);
    const Money t = StockAlarm::threshold(*m_ini);
    // The threshold read back must equal the exact decimal parse of the written text, not a
    // rounded value.
    QCOMPARE(t, *Money::parse(threshold));
    QCOMPARE(alarmed(t), listed);
    // The reminder opens exactly when the window has a row to show.
    QCOMPARE(StockAlarm::any(db(), t), !listed.isEmpty());
}

void TestStockAlarm::thresholdBeyondFourDecimals_data()
{
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QStringList>("listed");
    const QStringList half{u"0.4999"_s, u"0.5"_s, u"0.5001"_s};
    // Thresholds with a fifth decimal still split the four-decimal quantities: 0.50001 lists 0.5,
    // 0.49999 does not, and 0.00001 lists a stored 0.
    QTest::newRow("just above a ten-thousandth") << half << u"0.50001"_s << QStringList{u"0.4999"_s, u"0.5"_s};
    QTest::newRow("just below one") << half << u"0.49999"_s << QStringList{u"0.4999"_s};
    QTest::newRow("trailing zeros") << half << u"0.500000"_s << QStringList{u"0.4999"_s};
    QTest::newRow("just below zero") << QStringList{u"-0.0001"_s, u"0"_s} << u"-0.00001"_s << QStringList{u"-0.0001"_s};
    QTest::newRow("just above zero") << QStringList{u"-0.0001"_s, u"0"_s} << u"0.00001"_s
                                     << QStringList{u"-0.0001"_s, u"0"_s};
}

void TestStockAlarm::thresholdBeyondFourDecimals()
{
    QFETCH(QStringList, quantities);
    QFETCH(QString, threshold);
    QFETCH(QStringList, listed);
    for (const QString &q : quantities)
        db().exec(u"insert into 库存表 (货名, 存货库房, 存货数量) values (?, '前台', ?)"_s, {q, q});
    m_ini->WriteString(u"TAVRO"_s, u"STORENUM"_s, threshold);
    const Money t = StockAlarm::threshold(*m_ini);
    QCOMPARE(alarmed(t), listed);
    QCOMPARE(StockAlarm::any(db(), t), !listed.isEmpty());
}

void TestStockAlarm::thresholdAsStored_data()
{
    // An empty string leaves the file with the section header alone.
    QTest::addColumn<QString>("settings"); // the TAVRO section's STORENUM line; empty: none
    QTest::addColumn<QString>("threshold");
    // A missing or non-numeric setting gives -1, so only quantities below -1 would be listed.
    QTest::newRow("missing") << QString() << u"-1"_s;
    QTest::newRow("no number") << u"STORENUM=abc\n"_s << u"-1"_s;
    QTest::newRow("blanks around") << u"STORENUM= 12 \n"_s << u"12"_s;
    QTest::newRow("decimal") << u"STORENUM=2.5\n"_s << u"2.5"_s;
    // A stored number too large for any quantity is expected to come back as 9999999999.9999, not
    // as the -1 of an unreadable value.
    QTest::newRow("beyond any quantity") << u"STORENUM=99999999999999\n"_s << u"9999999999.9999"_s;
}

void TestStockAlarm::thresholdAsStored()
{
    QFETCH(QString, settings);
    QFETCH(QString, threshold);
    // Replaces the file written by init and opens a fresh reader on it, so the new contents are
    // read rather than what m_ini already holds.
    m_home->writeSettings(u"[TAVRO]\n"_s + settings);
    TIniIo ini(m_home->settingsPath());
    QCOMPARE(StockAlarm::threshold(ini), *Money::parse(threshold));
}

void TestStockAlarm::consumptionOrders()
{
    addSale(Today.addDays(-2), u"猪肉"_s, u"大厅"_s, 1);
    addSale(Today, u"米饭"_s, u"大厅"_s, 2);
    addSale(Today.addDays(-5), u"鸡肉"_s, u"包间"_s, 3);
    addSale(Today, u"猪肉"_s, u"包间"_s, 4);
    const auto names = [&](const QString &sql) {
        QStringList out;
        for (const QSqlRecord &r : db().rows(sql))
            out << r.value(u"货品名称"_s).toString() + r.value(u"所属区域"_s).toString();
        return out;
    };
    // Opening is expected to list the newest day first and, within today, the later insert first;
    // refreshing is expected to list plain insertion order.
    QCOMPARE(names(StockConsumption::openStatement()),
             (QStringList{u"猪肉包间"_s, u"米饭大厅"_s, u"猪肉大厅"_s, u"鸡肉包间"_s}));
    QCOMPARE(names(StockConsumption::refreshStatement()),
             (QStringList{u"猪肉大厅"_s, u"米饭大厅"_s, u"鸡肉包间"_s, u"猪肉包间"_s}));
}

void TestStockAlarm::deleteOneRow()
{
    addSale(Today, u"猪肉"_s, u"大厅"_s, 1);
    addSale(Today, u"米饭"_s, u"大厅"_s, 2);
    // The pork row's ID, read back because IDs are assigned by the database.
    const qint64 id = db().scalar(u"select ID from 前台销售 where 货品名称 = '猪肉'"_s).toLongLong();
    QVERIFY(StockConsumption::deleteRow(db(), id));
    QCOMPARE(sales(), QStringList{u"12-16|米饭|大厅|2"_s});
    // Another workstation was first: nothing else goes.
    QVERIFY(!StockConsumption::deleteRow(db(), id));
    QCOMPARE(sales(), QStringList{u"12-16|米饭|大厅|2"_s});
}

void TestStockAlarm::cleanUpByDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("deleted");
    // Sales on 12-10, 12-14, 12-15 and 12-16.
    QTest::newRow("both ends included") << QDate(2026, 12, 14) << QDate(2026, 12, 15)
                                        << QStringList{u"12-10|鸡肉|包间|3"_s, u"12-16|米饭|大厅|2"_s} << 2;
    QTest::newRow("one day") << Today << Today
                             << QStringList{u"12-10|鸡肉|包间|3"_s, u"12-14|猪肉|大厅|1"_s, u"12-15|猪肉|包间|4"_s}
                             << 1;
    QTest::newRow("no sales in the range")
        << QDate(2026, 11, 1) << QDate(2026, 11, 30)
        << QStringList{u"12-10|鸡肉|包间|3"_s, u"12-14|猪肉|大厅|1"_s, u"12-15|猪肉|包间|4"_s, u"12-16|米饭|大厅|2"_s}
        << 0;
    QTest::newRow("everything") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QStringList{} << 4;
}

void TestStockAlarm::cleanUpByDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, left);
    QFETCH(int, deleted);
    // Inserted out of date order, so the result ordered by date and then ID differs from insertion
    // order.
    addSale(QDate(2026, 12, 14), u"猪肉"_s, u"大厅"_s, 1);
    addSale(Today, u"米饭"_s, u"大厅"_s, 2);
    addSale(QDate(2026, 12, 10), u"鸡肉"_s, u"包间"_s, 3);
    addSale(QDate(2026, 12, 15), u"猪肉"_s, u"包间"_s, 4);
    // cleanUp's return value is the count of rows it removed.
    QCOMPARE(StockConsumption::cleanUp(db(), from, to), deleted);
    QCOMPARE(sales(u"销售日期, ID"_s), left);
}

void TestStockAlarm::deleteAndCleanUpFailAtEveryStatement()
{
    addSale(QDate(2026, 12, 14), u"猪肉"_s, u"大厅"_s, 1);
    addSale(Today, u"米饭"_s, u"大厅"_s, 2);
    const qint64 id = db().scalar(u"select ID from 前台销售 where 货品名称 = '米饭'"_s).toLongLong();
    failAtEveryStatement(
        db(), [&] { StockConsumption::deleteRow(db(), id); }, [&] { return sales(); });
    // Stops when the helper has already recorded a failure, so the closing comparisons run only
    // after a passing sweep.
    if (QTest::currentTestFailed())
        return;
    // After the sweep the delete has taken effect: only the 12-14 row is left.
    QCOMPARE(sales(), QStringList{u"12-14|猪肉|大厅|1"_s});
    // The rice row is put back so the clean-up from 12-01 to today has two rows to remove.
    addSale(Today, u"米饭"_s, u"大厅"_s, 2);
    failAtEveryStatement(
        db(), [&] { StockConsumption::cleanUp(db(), QDate(2026, 12, 1), Today); }, [&] { return sales(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sales(), QStringList{});
}

void TestStockAlarm::cleanUpVersusCheckoutPosting()
{
    // A checkout of the day posts its consumption as the checkout does: onto the day's row of the item
    // and area, or a new row.
    const auto post = [](Database &d) {
        runCommand(d, [&](Transaction &t) {
            // write returns the number of rows changed; 0 means the day has no row for this item
            // and area, so a new row with 1.5 and amount 3 is inserted instead.
            if (d.write(u"update 前台销售 set 销售数量 = 销售数量 + ?, 实收金额 = 实收金额 + ? "
                        u"where 销售日期 = ? and 货品名称 = ? and 所属区域 = ?"_s,
                        {1.5, u"3"_s, Today, u"猪肉"_s, u"大厅"_s})
                == 0)
                d.write(u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, "
                        u"当班收银员) "
                        u"values (?, '猪肉', '大厅', '肉类', ?, '2', '3', '王芳')"_s,
                        {Today, 1.5});
            // Update or insert and the commit form one transaction, so a racing clean-up sees
            // either the whole posting or none of it.
            t.commit();
        });
    };
    const auto clean = [](Database &d) { StockConsumption::cleanUp(d, QDate(2026, 12, 1), Today); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Each round starts from today's pork row of 2 and a rice row on the day after the
            // clean-up range.
            db().exec(u"delete from 前台销售"_s);
            addSale(Today, u"猪肉"_s, u"大厅"_s, 2);
            addSale(Today.addDays(1), u"米饭"_s, u"大厅"_s, 1);
        },
        clean, post,
        [&](qint64) {
            // The posting either went with the day's row or came after the clean-up as a row of its
            // own; the day after the range stays; never the old quantity, never half a posting.
            const QStringList left = sales();
            // A pork row of 3.5 (2 plus the posting's 1.5) or of 2 would mean the clean-up missed
            // a row that lay in its range.
            QVERIFY2(left == QStringList{u"12-17|米饭|大厅|1"_s}
                         || left == (QStringList{u"12-17|米饭|大厅|1"_s, u"12-16|猪肉|大厅|1.5"_s}),
                     qPrintable(left.join(u", "_s)));
        });
    // Same race with the two operations in the other argument order and no row outside the range,
    // so an empty table or the lone posted row are the only allowed outcomes.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 前台销售"_s);
            addSale(Today, u"猪肉"_s, u"大厅"_s, 2);
        },
        post, clean,
        [&](qint64) {
            const QStringList left = sales();
            QVERIFY2(left.isEmpty() || left == QStringList{u"12-16|猪肉|大厅|1.5"_s}, qPrintable(left.join(u", "_s)));
        });
}

LUNET_DB_CORE_TEST_MAIN(TestStockAlarm)
#include "tst_stockalarm.moc"
