/*
 * Checks the returned-dish log (ReturnedDishes) on a fresh schema that init fills with six returns
 * across the end of April 2024 and three offered reasons. The list statement, the search filter
 * built from a Search and the reasons statement run straight on the database, and their rows are
 * compared. remove is called with the row id that idOf looks up. Failure injection and a read
 * snapshot check that a delete is one command and that listing writes nothing, and cleanup drops
 * the fixture so each test starts from these rows.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "ReadSnapshot.h"
#include "ReturnedDishes.h"
#include "TestData.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets a Search be a column of search_data and be fetched in search.
Q_DECLARE_METATYPE(ReturnedDishes::Search)

namespace {

// One row of 退菜记录 as init writes it; each bill and dish pair is unique, so idOf finds a single id.
struct Returned {
    QString bill;
    QString dish;
    double quantity;
    QString at; // as the return command writes it
    QString reason;
};

// Returns around the turn of April into May 2024.
const Returned Rows[] = {
    {u"202404300001"_s, u"宫保鸡丁"_s, 1, u"2024-04-30 23:59:59"_s, u"上菜太慢"_s},
    {u"202405010001"_s, u"鱼香肉丝"_s, 1, u"2024-05-01 00:00:00"_s, u"客人不要了"_s},
    {u"202405010002"_s, u"宫保鸡丁"_s, 2, u"2024-05-01 12:30:00"_s, u"菜品有问题"_s},
    {u"202405020001"_s, u"麻婆豆腐"_s, 0.5, u"2024-05-02 23:59:59"_s, u"上菜太慢"_s},
    {u"202405030001"_s, u"宫保鸡丁"_s, 1, u"2024-05-03 00:00:00"_s, u"客人不要了"_s},
    {u"202405010002"_s, u"啤酒"_s, 3, u"2024-05-01 12:31:00"_s, u"100%_退"_s},
};

} // namespace

// The returned-dish log: the list's order, the search's conditions (the second date's day included),
// the reasons offered, and the deletion of a row as one command.
class TestReturnedDishes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listIsNewestBillFirst();
    void search_data();
    void search();
    void searchWithoutConditionsIsEmpty();
    void reasonsOffered();
    void removeDeletesOneRow();
    void removeOfARowAlreadyGone();
    void removeFailingAtEveryStatement();
    void listReadsInASnapshot();

private:
    Database &db() { return m_fx->db(); }
    QStringList listed(const QString &sql, const QVariantList &values = {});
    qint64 idOf(const QString &bill, const QString &dish);
    std::unique_ptr<DbFixture> m_fx;
};

void TestReturnedDishes::init()
{
    // Each test gets a new schema with these rows, so a remove in one test never reaches the next.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    for (const Returned &r : Rows)
        db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因) values (?, ?, ?, ?, ?)"_s,
                  {r.bill, r.dish, r.quantity, r.at, r.reason});
    // Three reasons; the rows' 100%_退 is not among them.
    for (const QString &reason : {u"上菜太慢"_s, u"客人不要了"_s, u"菜品有问题"_s})
        db().exec(u"insert into 退菜原因 (退菜原因) values (?)"_s, {reason});
}

void TestReturnedDishes::cleanup()
{
    m_fx.reset();
}

QStringList TestReturnedDishes::listed(const QString &sql, const QVariantList &values)
{
    QStringList out;
    // One line per row, bill, dish and time, in the statement's own order.
    for (const QSqlRecord &r : db().rows(sql, values))
        out << r.value(u"所属单号"_s).toString() + u' ' + r.value(u"菜品名称"_s).toString() + u' '
                + r.value(u"退菜时间"_s).toString();
    return out;
}

qint64 TestReturnedDishes::idOf(const QString &bill, const QString &dish)
{
    return db().scalar(u"select id from 退菜记录 where 所属单号 = ? and 菜品名称 = ?"_s, {bill, dish}).toLongLong();
}

void TestReturnedDishes::listIsNewestBillFirst()
{
    // The time reads alike on both engines; the rows of one bill in the order they were written.
    QCOMPARE(
        listed(ReturnedDishes::listStatement()),
        (QStringList{u"202405030001 宫保鸡丁 2024-05-03 00:00:00"_s, u"202405020001 麻婆豆腐 2024-05-02 23:59:59"_s,
                     u"202405010002 宫保鸡丁 2024-05-01 12:30:00"_s, u"202405010002 啤酒 2024-05-01 12:31:00"_s,
                     u"202405010001 鱼香肉丝 2024-05-01 00:00:00"_s, u"202404300001 宫保鸡丁 2024-04-30 23:59:59"_s}));
}

void TestReturnedDishes::search_data()
{
    // In the rows, Search is filled as dish, bill, from, to and reason; the expected bills come
    // back ascending, one entry per matching row.
    QTest::addColumn<ReturnedDishes::Search>("search");
    QTest::addColumn<QStringList>("bills");
    using S = ReturnedDishes::Search;
    // The second date's returns up to 23:59:59 are in, the next midnight is out, the first date's
    // midnight is in and the second before it out.
    QTest::newRow("two days, both included")
        << S{{}, {}, QDate(2024, 5, 1), QDate(2024, 5, 2), {}}
        << QStringList{u"202405010001"_s, u"202405010002"_s, u"202405010002"_s, u"202405020001"_s};
    // 05-02 23:59:59 is in and 05-03 00:00:00 is out.
    QTest::newRow("one day") << S{{}, {}, QDate(2024, 5, 2), QDate(2024, 5, 2), {}} << QStringList{u"202405020001"_s};
    // 04-30 23:59:59 is in and the May 1st midnight is out.
    QTest::newRow("month's end") << S{{}, {}, QDate(2024, 4, 30), QDate(2024, 4, 30), {}}
                                 << QStringList{u"202404300001"_s};
    // A from date without a to date sets no date condition, so all three 宫保鸡丁 rows match across
    // the days.
    QTest::newRow("one date adds nothing") << S{u"宫保"_s, {}, QDate(2024, 5, 1), QDate(), {}}
                                           << QStringList{u"202404300001"_s, u"202405010002"_s, u"202405030001"_s};
    // The bill text matches part of the number: both bills of May 1st, with 202405010002 once for
    // each of its rows.
    QTest::newRow("bill's date part") << S{{}, u"20240501"_s, {}, {}, {}}
                                      << QStringList{u"202405010001"_s, u"202405010002"_s, u"202405010002"_s};
    // 宫保鸡丁 together with 慢 leaves only the 上菜太慢 return.
    QTest::newRow("dish and reason") << S{u"宫保鸡丁"_s, {}, {}, {}, u"慢"_s} << QStringList{u"202404300001"_s};
    QTest::newRow("texts trimmed") << S{u"  麻婆 "_s, {}, {}, {}, {}} << QStringList{u"202405020001"_s};
    // % and _ match themselves: only the 啤酒 row's 100%_退 contains them.
    QTest::newRow("wildcards match themselves") << S{{}, {}, {}, {}, u"100%_"_s} << QStringList{u"202405010002"_s};
    QTest::newRow("a percent sign alone") << S{{}, {}, {}, {}, u"%"_s} << QStringList{u"202405010002"_s};
    // All the conditions at once narrow the result to 202405010002's 宫保鸡丁 return with 菜品有问题.
    QTest::newRow("all four") << S{u"宫保"_s, u"0501"_s, QDate(2024, 5, 1), QDate(2024, 5, 1), u"问题"_s}
                              << QStringList{u"202405010002"_s};
    QTest::newRow("nothing matches") << S{u"红烧肉"_s, {}, {}, {}, {}} << QStringList();
}

void TestReturnedDishes::search()
{
    QFETCH(ReturnedDishes::Search, search);
    QFETCH(QStringList, bills);
    // Every row sets at least one condition, so the filter must not be empty.
    const SearchFilter f = ReturnedDishes::filter(search);
    QVERIFY(!f.isEmpty());
    QStringList found;
    // The filter builds the statement from the rows source and the search order, and supplies the
    // bound values.
    for (const QSqlRecord &r :
         db().rows(f.statement(ReturnedDishes::rowsSource(), ReturnedDishes::searchOrder()), f.values()))
        found << r.value(u"所属单号"_s).toString();
    QCOMPARE(found, bills);
}

void TestReturnedDishes::searchWithoutConditionsIsEmpty()
{
    // A text that is blank after trimming and a lone from date count as no condition, as does a
    // default Search.
    QVERIFY(ReturnedDishes::filter({u"  "_s, {}, QDate(2024, 5, 1), QDate(), {}}).isEmpty());
    QVERIFY(ReturnedDishes::filter({}).isEmpty());
}

void TestReturnedDishes::reasonsOffered()
{
    QStringList reasons;
    for (const QSqlRecord &r : db().rows(ReturnedDishes::reasonsStatement()))
        reasons << r.value(0).toString();
    // Size and set together: three distinct reasons, in no asserted order.
    QCOMPARE(reasons.size(), 3);
    QCOMPARE(QSet<QString>(reasons.begin(), reasons.end()),
             (QSet<QString>{u"上菜太慢"_s, u"客人不要了"_s, u"菜品有问题"_s}));
}

void TestReturnedDishes::removeDeletesOneRow()
{
    // 202405010002 has two rows; deleting the 啤酒 one by id must leave the 宫保鸡丁 one.
    const qint64 id = idOf(u"202405010002"_s, u"啤酒"_s);
    QVERIFY(ReturnedDishes::remove(db(), id));
    QCOMPARE(db().scalar(u"select count(*) from 退菜记录"_s).toInt(), 5);
    QCOMPARE(db().scalar(u"select count(*) from 退菜记录 where 所属单号 = '202405010002'"_s).toInt(), 1);
    QCOMPARE(db().transactionDepth(), 0);
}

void TestReturnedDishes::removeOfARowAlreadyGone()
{
    const qint64 id = idOf(u"202405010002"_s, u"啤酒"_s);
    QVERIFY(ReturnedDishes::remove(db(), id));
    // A second delete of the same id returns false and removes nothing more.
    QVERIFY(!ReturnedDishes::remove(db(), id));
    QCOMPARE(db().scalar(u"select count(*) from 退菜记录"_s).toInt(), 5);
}

void TestReturnedDishes::removeFailingAtEveryStatement()
{
    const qint64 id = idOf(u"202405020001"_s, u"麻婆豆腐"_s);
    // The first lambda asserts that the remove succeeds; the second gives failAtEveryStatement a
    // snapshot of 退菜记录.
    failAtEveryStatement(
        db(), [&] { QVERIFY(ReturnedDishes::remove(db(), id)); },
        [&] { return TestData::tableSnapshot(db(), {u"退菜记录"_s}); });
    // A failure already reported inside the helper stops the test here, so the counts below add no
    // further failures.
    if (QTest::currentTestFailed())
        return;
    // In the end the row is gone and the other five remain.
    QCOMPARE(db().scalar(u"select count(*) from 退菜记录 where id = ?"_s, {id}).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 退菜记录"_s).toInt(), 5);
}

void TestReturnedDishes::listReadsInASnapshot()
{
    // The list's statement reads only: it runs in a read snapshot and nothing is written.
    const QStringList before = TestData::tableSnapshot(db(), {u"退菜记录"_s});
    {
        // The snapshot ends at the closing brace, before the table is compared with its earlier
        // state.
        ReadSnapshot snapshot(db());
        QCOMPARE(listed(ReturnedDishes::listStatement()).size(), 6);
    }
    QCOMPARE(TestData::tableSnapshot(db(), {u"退菜记录"_s}), before);
}

LUNET_DB_CORE_TEST_MAIN(TestReturnedDishes)
#include "tst_returneddishes.moc"
