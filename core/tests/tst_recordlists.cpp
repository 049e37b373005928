/*
 * Tests how long lists are read from a table 明细 with Chinese names. RecordListModel loads a whole
 * statement at once, Database::rows returns one QSqlRecord per row, and RecordPager fills a
 * PageModel one page at a time. fill inserts numbered rows in a single statement. pageStatements
 * records each SQL text run during one pager call, so the tests can tell a page query from a count
 * query. Every slot gets a fresh fixture and an emptied ScriptedPrompter, which collects the
 * messages the pager gives.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "RecordListModel.h"
#include "RecordPager.h"
#include "ReportDocument.h"
#include "ScriptedPrompter.h"
#include "Transaction.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QtTest>

using namespace Qt::StringLiterals;

// Long lists: the list model holds every row of its statement, the pager shows a page without counting
// the rows first, and Database::rows gives each row its own values.
class TestRecordLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listHoldsEveryRow_data();
    void listHoldsEveryRow();
    void listKeepsTypesAndNulls();
    void listOfNothingAndAFailure();
    void rowsGiveEachRowItsValues();
    void pagerShowsTheFirstPageUncounted_data();
    void pagerShowsTheFirstPageUncounted();
    void pagerWalksOnWithoutCounting();
    void pagerCountsForTheLastPage();

private:
    Database &db() { return m_fx->db(); }
    void fill(int rows);
    QStringList pageStatements(RecordPager &pager, RecordPager::Mode mode, PageModel &model, QString &label,
                               RecordPager::Outcome expected);

    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
};

void TestRecordLists::init()
{
    m_fx = std::make_unique<DbFixture>();
    db().exec(u"create table 明细 (编号 integer primary key, 名称 text, 金额 numeric(12, 2), 备注 text)"_s);
    m_prompter.clear();
}

void TestRecordLists::cleanup()
{
    m_fx.reset();
}

// Rows 1..rows, built in one statement; every third without a note.
void TestRecordLists::fill(int rows)
{
    // The recursive CTE counts i from 1 up to the bound value. For rows = 4 it inserts 编号 1 to 4,
    // 名称 x1 to x4, 金额 0.5 to 2.0, and a null 备注 for row 3.
    db().exec(u"insert into 明细 (编号, 名称, 金额, 备注) with recursive n(i) as (select 1 union all select i + 1 "
              u"from n where i < ?) select i, 'x' || i, i * 0.5, case when i % 3 = 0 then null else 'n' || i end "
              u"from n"_s,
              {rows});
}

void TestRecordLists::listHoldsEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one") << 1;
    // The larger counts reach past one and past several of the blocks the driver fetches, so load
    // must read beyond the first block.
    QTest::newRow("a block of the driver's") << 255;
    QTest::newRow("many blocks") << 3001;
}

void TestRecordLists::listHoldsEveryRow()
{
    QFETCH(int, rows);
    fill(rows);
    // Two column specs give headers; the money kind on 金额 makes its display value show two
    // decimals, so row 3001 shows 1500.50.
    RecordListModel model({{u"名称"_s, u"名字"_s}, {u"金额"_s, u"金额"_s, 90, GridColumn::Kind::Money}});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.load(db(), u"select 编号, 名称, 金额, 备注 from 明细 where 编号 > ? order by 编号"_s, {0});
    QVERIFY(model.isOpen());
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), 4);
    QVERIFY(!model.canFetchMore());
    // The whole list in its reset, no rows trickling in block by block.
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(model.value(0, u"名称"_s).toString(), u"x1"_s);
    QCOMPARE(model.value(rows - 1, u"编号"_s).toInt(), rows);
    QCOMPARE(model.value(rows - 1, 1).toString(), u"x%1"_s.arg(rows));
    // A row index past the end gives an empty QVariant.
    QCOMPARE(model.value(rows, 1), QVariant());
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"名字"_s);
    QCOMPARE(model.data(model.index(rows - 1, 2)).toString(), QString::number(rows * 0.5, 'f', 2));
    // Read back to front, as a view scrolled up does.
    for (int r = rows - 1; r >= 0; r -= 97)
        QCOMPARE(model.value(r, 0).toInt(), r + 1);
    // The rows as the reports take them, through the query model's own records.
    const std::vector<QSqlRecord> records = ReportDocument::recordsOf(model);
    QCOMPARE(records.size(), size_t(rows));
    QCOMPARE(records.back().value(u"名称"_s).toString(), u"x%1"_s.arg(rows));
    QCOMPARE(records.back().fieldName(3), u"备注"_s);
    QCOMPARE(model.record(0).value(u"编号"_s).toInt(), 1);
}

void TestRecordLists::listKeepsTypesAndNulls()
{
    fill(4);
    RecordListModel model({});
    model.load(db(), u"select 编号, 名称, 金额, 备注 from 明细 order by 编号"_s);
    // The export tells numbers by the query's field types.
    const QSqlRecord layout = static_cast<const QSqlQueryModel &>(model).record();
    QCOMPARE(layout.count(), 4);
    QCOMPARE(layout.fieldName(1), u"名称"_s);
    QVERIFY(layout.value(1).isNull());
    // Any of these numeric type ids is accepted for the key, whatever integer type the engine's
    // driver reports.
    const int numeric[]
        = {QMetaType::Int, QMetaType::LongLong, QMetaType::Double, QMetaType::UInt, QMetaType::ULongLong};
    QVERIFY(std::find(std::begin(numeric), std::end(numeric), layout.field(0).metaType().id()) != std::end(numeric));
    // Row index 2 is 编号 3, whose note fill leaves null.
    QVERIFY(model.value(2, u"备注"_s).isNull());
    QCOMPARE(model.value(3, u"备注"_s).toString(), u"n4"_s);
    QCOMPARE(model.value(1, u"金额"_s).toDouble(), 1.0);
    QCOMPARE(model.fieldIndex(u"备注"_s), 3);
    QCOMPARE(model.fieldIndex(u"无此列"_s), -1);
    // A second load replaces the rows.
    model.load(db(), u"select 名称 from 明细 where 编号 = ?"_s, {2});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.value(0, 0).toString(), u"x2"_s);
}

void TestRecordLists::listOfNothingAndAFailure()
{
    RecordListModel model({});
    model.load(db(), u"select 编号, 名称 from 明细"_s);
    QVERIFY(model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    QVERIFY(!model.canFetchMore());
    QCOMPARE(model.value(0, 0), QVariant());
    fill(3);
    model.load(db(), u"select 编号 from 明细"_s);
    QCOMPARE(model.rowCount(), 3);
    // A failed load throws and leaves the model closed and empty, not still showing the three rows
    // it had. A later close changes nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, model.load(db(), u"select 无此列 from 明细"_s));
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    model.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestRecordLists::rowsGiveEachRowItsValues()
{
    fill(6);
    // Bound, so that the statement is kept and run again.
    for (int round = 0; round < 2; ++round) {
        const std::vector<QSqlRecord> rows
            = db().rows(u"select 编号, 名称, 备注 from 明细 where 编号 <= ? order by 编号"_s, {5});
        QCOMPARE(rows.size(), size_t(5));
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(rows[size_t(r)].count(), 3);
            QCOMPARE(rows[size_t(r)].value(u"编号"_s).toInt(), r + 1);
            QCOMPARE(rows[size_t(r)].value(1).toString(), u"x%1"_s.arg(r + 1));
            // Among 编号 1 to 5, only 3 has a null note.
            QCOMPARE(rows[size_t(r)].isNull(u"备注"_s), r + 1 == 3);
            QCOMPARE(rows[size_t(r)].fieldName(2), u"备注"_s);
        }
    }
    // A null after a value and a value after a null.
    const std::vector<QSqlRecord> two = db().rows(u"select 备注 from 明细 where 编号 in (2, 3, 4) order by 编号"_s);
    QCOMPARE(two.size(), size_t(3));
    QCOMPARE(two[0].value(0).toString(), u"n2"_s);
    QVERIFY(two[1].value(0).isNull());
    QCOMPARE(two[2].value(0).toString(), u"n4"_s);
    // A statement that matches no row gives an empty vector.
    QVERIFY(db().rows(u"select 编号 from 明细 where 编号 > ?"_s, {100}).empty());
}

// Records each statement run during one show call through the statement observer, then clears the
// observer so later statements are not recorded. If the outcome differs from the expected one, a
// marker goes at the front of the list, so the caller's comparison fails and shows why.
QStringList TestRecordLists::pageStatements(RecordPager &pager, RecordPager::Mode mode, PageModel &model,
                                            QString &label, RecordPager::Outcome expected)
{
    QStringList seen;
    db().setStatementObserver([&](const QString &s) { seen << s; });
    const RecordPager::Outcome outcome = pager.show(mode, model, label, m_prompter);
    db().setStatementObserver({});
    if (outcome != expected)
        seen.prepend(u"unexpected outcome"_s);
    return seen;
}

// A page holds 1000 rows here. With up to 1000 rows the first page is also the last, so the page
// count is known at once. With 1001 or more rows, PageCount stays UnknownCount and the label takes
// the pending form.
void TestRecordLists::pagerShowsTheFirstPageUncounted_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("pageCount");
    const QString pending = RecordPager::pageLabel(RecordPager::UnknownCount, 1);
    QTest::newRow("nothing") << 0 << 0 << RecordPager::EmptyLabel << 0;
    QTest::newRow("less than a page") << 10 << 10 << u"总计:1页    当前第1页"_s << 1;
    QTest::newRow("a full page") << 1000 << 1000 << u"总计:1页    当前第1页"_s << 1;
    QTest::newRow("one row more") << 1001 << 1000 << pending << int(RecordPager::UnknownCount);
    QTest::newRow("many pages") << 5500 << 1000 << pending << int(RecordPager::UnknownCount);
}

void TestRecordLists::pagerShowsTheFirstPageUncounted()
{
    QFETCH(int, rows);
    QFETCH(int, shown);
    QFETCH(QString, label);
    QFETCH(int, pageCount);
    if (rows > 0)
        fill(rows);
    // The descending order makes the page's first row the highest 编号, which equals rows.
    const QString sql = u"select 编号, 名称 from 明细 where 编号 > ? order by 编号 desc"_s;
    RecordPager pager(db(), sql, {0});
    QVERIFY(!pager.pageCountKnown());
    PageModel model;
    QString text;
    const QStringList seen = pageStatements(pager, RecordPager::First, model, text,
                                            rows ? RecordPager::Outcome::Shown : RecordPager::Outcome::Empty);
    // The page alone was read: no count before it, whatever the rows.
    QCOMPARE(seen, QStringList{sql + u" limit ? offset ?"_s});
    QCOMPARE(model.rowCount(), shown);
    if (shown)
        QCOMPARE(model.rows().front().value(0).toInt(), rows);
    QCOMPARE(text, label);
    QCOMPARE(pager.PageCount, pageCount);
    QCOMPARE(pager.label(), label);
    QCOMPARE(pager.CurrentPage, 1);
    // Showing a first page sends no message to the prompter.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestRecordLists::pagerWalksOnWithoutCounting()
{
    fill(2000);
    const QString sql = u"select 编号 from 明细 order by 编号"_s;
    const QString paged = sql + u" limit ? offset ?"_s;
    RecordPager pager(db(), sql);
    PageModel model;
    QString label;
    QCOMPARE(pageStatements(pager, RecordPager::First, model, label, RecordPager::Outcome::Shown), QStringList{paged});
    QCOMPARE(label, u"总计:…页    当前第1页"_s);
    // The second page holds the last row: the count is known without counting.
    QCOMPARE(pageStatements(pager, RecordPager::Next, model, label, RecordPager::Outcome::Shown), QStringList{paged});
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(model.rows().back().value(0).toInt(), 2000);
    QCOMPARE(pager.PageCount, 2);
    QCOMPARE(label, u"总计:2页    当前第2页"_s);
    // Next on the last page runs no statement and returns AlreadyLast. It leaves the label as it
    // was and sends one message to the prompter.
    QCOMPARE(pageStatements(pager, RecordPager::Next, model, label, RecordPager::Outcome::AlreadyLast), QStringList());
    QCOMPARE(m_prompter.texts(), QStringList{u"已经是尾页！"_s});
    QCOMPARE(label, u"总计:2页    当前第2页"_s);
    QCOMPARE(pageStatements(pager, RecordPager::Previous, model, label, RecordPager::Outcome::Shown),
             QStringList{paged});
    QCOMPARE(model.rows().front().value(0).toInt(), 1);
    QCOMPARE(label, u"总计:2页    当前第1页"_s);
}

// 2500 rows make three pages, with 500 rows on the last. Jumping to Last with the count unknown
// first counts the statement wrapped as a subquery, then reads the page. A second Last reuses the
// known count and reads only the page.
void TestRecordLists::pagerCountsForTheLastPage()
{
    fill(2500);
    const QString sql = u"select 编号 from 明细 where 编号 > ? order by 编号"_s;
    RecordPager pager(db(), sql, {0});
    PageModel model;
    QString label;
    QCOMPARE(pageStatements(pager, RecordPager::First, model, label, RecordPager::Outcome::Shown).size(), 1);
    // The last page needs the count, once.
    QCOMPARE(pageStatements(pager, RecordPager::Last, model, label, RecordPager::Outcome::Shown),
             (QStringList{u"select count(*) from (select 编号 from 明细 where 编号 > ?) paged"_s,
                          sql + u" limit ? offset ?"_s}));
    QCOMPARE(model.rowCount(), 500);
    QCOMPARE(label, u"总计:3页    当前第3页"_s);
    QCOMPARE(pageStatements(pager, RecordPager::Last, model, label, RecordPager::Outcome::Shown),
             QStringList{sql + u" limit ? offset ?"_s});
    // A count set by the caller holds.
    RecordPager counted(db(), sql, {0});
    // countPages gives 3 for 2500 rows; once PageCount is set by hand, First still runs only its
    // page statement.
    counted.PageCount = counted.countPages();
    QCOMPARE(counted.PageCount, 3);
    QCOMPARE(pageStatements(counted, RecordPager::First, model, label, RecordPager::Outcome::Shown).size(), 1);
    QCOMPARE(label, u"总计:3页    当前第1页"_s);
}

LUNET_DB_TEST_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
