/*
 * Exercises the shared services of the window's context through a WindowFixture started with a
 * [POS] setting of JPOS=58. These cover export of item models, query models and list views to xlsx
 * files, paged display of query results and the cut of a final ORDER BY for counting. They also
 * cover a time-window SQL condition, column sorting, centring text on receipt paper, the discount
 * flag of a dish and typed messages. ScriptedPrompter answers save dialogs and records messages,
 * FakeDesktop records which files were opened, and init gives each test a fresh fixture and a
 * reset desktop. Sheets are checked through the sheet XML read by TestData::sheetXml.
 */
#include "FakeDesktop.h"
#include "Money.h"
#include "RecordPager.h"
#include "ScriptedPrompter.h"
#include "SharedServices.h"
#include "SpreadsheetExport.h"
#include "TestData.h"
#include "Transaction.h"
#include "WindowFixture.h"
#include "XlsxExport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The shared services of the program's context that every list and report uses.
class TestServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void exportDataSetWritesHeaderAndRows();
    void exportedDoublesKeepFourDecimals();
    void exportOfQueryKeepsNumbersAndChinese();
    void exportedCellsByType_data();
    void exportedCellsByType();
    void exportOfQueryWritesAmountsAsNumbers();
    void exportListView();
    void exportNotOpenedIsWrittenAndSaysWhere_data();
    void exportNotOpenedIsWrittenAndSaysWhere();
    void exportCancelled();
    void exportStopsWhenAsked();
    void pagingWalksThePages();
    void pagingFetchesOnlyOnePage();
    void pagingCountsAfterTheFirstPage();
    void pagingOfEmptyQuery();
    void pageCountLeavesTheOrderOut();
    void finalOrderOfASelect_data();
    void finalOrderOfASelect();
    void timeWindowOnTheEngine_data();
    void timeWindowOnTheEngine();
    void sortByColumnToggles();
    void centerPad_data();
    void centerPad();
    void isDiscountable();
    void showMessageKind();

private:
    ScriptedPrompter m_prompter;
    FakeDesktop m_desktop;
    std::unique_ptr<WindowFixture> m_win;
    // Valid only between init and cleanup, while m_win holds a fixture.
    Database &db() { return m_win->db(); }
};

void TestServices::init()
{
    // The desktop is reset for each test because data rows change its hasProgram and opens fields.
    m_desktop = FakeDesktop();
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter, u"[POS]\nJPOS=58\n"_s));
    // Set after start, so files the context opens are recorded in m_desktop.opened.
    m_win->context().setDesktop(&m_desktop);
}

void TestServices::cleanup()
{
    m_win.reset();
}

void TestServices::exportDataSetWritesHeaderAndRows()
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({u"菜品名称"_s, u"数量"_s, u"金额"_s});
    model.appendRow({new QStandardItem(u"宫保鸡丁"_s), new QStandardItem(), new QStandardItem()});
    model.setData(model.index(0, 1), 2);
    model.setData(model.index(0, 2), 36.5);
    model.appendRow({new QStandardItem(u"可乐 & <冰>"_s), new QStandardItem(), new QStandardItem()});
    model.setData(model.index(1, 1), 1);
    model.setData(model.index(1, 2), 5.0);
    const QString path = m_win->home().path() + u"/导出.xlsx"_s;
    m_prompter.answerSaveFile(path);
    // Columns 0 to 2 are exported; no message and exactly one opened file mark the plain success
    // path.
    QVERIFY(m_win->context().ExportDataSetToExcel(model, 0, 2));
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(m_desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    QVERIFY2(xml.contains(u"<t>菜品名称</t>"_s), qPrintable(xml));
    QVERIFY(xml.contains(u"<t>宫保鸡丁</t>"_s));
    // The ampersand and angle brackets must come out escaped, or the sheet XML would not parse.
    QVERIFY(xml.contains(u"<t>可乐 &amp; &lt;冰&gt;</t>"_s));
    // Numbers become value cells with no type attribute. Row 1 is the header, so the 36.5 of the
    // first item lands in C2 and the count 1 of the second item in B3.
    QVERIFY(xml.contains(u"<c r=\"C2\"><v>36.5</v></c>"_s));
    QVERIFY(xml.contains(u"<c r=\"B3\"><v>1</v></c>"_s));
    // No temporary .part file may be left beside the finished export.
    QVERIFY(!QFile::exists(path + u".part"_s));
}

void TestServices::exportedDoublesKeepFourDecimals()
{
    QStandardItemModel model(0, 1);
    model.setHorizontalHeaderLabels({u"存货数量"_s});
    // Each value carries binary noise or extra digits. 9.799999999999998 should come out as 9.8,
    // 1.879e-14 as 0 and 12.34567 as 12.3457, while 16777217.0, beyond float precision, stays
    // unchanged.
    for (const double d : {9.799999999999998, 1.879e-14, 12.34567, 16777217.0}) {
        model.appendRow(new QStandardItem());
        model.setData(model.index(model.rowCount() - 1, 0), d);
    }
    const QString path = m_win->home().path() + u"/库存.xlsx"_s;
    m_prompter.answerSaveFile(path);
    QVERIFY(m_win->context().ExportDataSetToExcel(model, 0, 0));
    const QString xml = TestData::sheetXml(path);
    // The cells hold the very doubles of the four-decimal figures (the writer may print 9.8 with a
    // sixteenth digit that reads back as the same double).
    QList<double> cells;
    // A2 to A9 covers the four data rows; the header in A1 is text, not a value cell.
    static const QRegularExpression cell(u"<c r=\"A[2-9]\"><v>([^<]*)</v>"_s);
    for (auto it = cell.globalMatch(xml); it.hasNext();)
        cells << it.next().captured(1).toDouble();
    QCOMPARE(cells.size(), 4);
    // Comparing parsed doubles, not text, accepts any printed form that reads back as the same
    // value.
    QVERIFY2(cells[0] == 9.8, qPrintable(xml));
    QVERIFY(cells[1] == 0.0);
    QVERIFY(cells[2] == 12.3457);
    QVERIFY(cells[3] == 16777217.0);
}

void TestServices::exportOfQueryKeepsNumbersAndChinese()
{
    // Money::parse gives an optional; the amount 128.5 is stored through its variant form.
    db().exec(u"insert into 消费单 (单号, 台位编号, 实付金额, 营业日期, 是否挂帐) values (?, ?, ?, ?, ?)"_s,
              {u"202612160001"_s, u"大厅A01"_s, Money::parse(u"128.5"_s)->toVariant(), QDate(2026, 12, 16), true});
    QSqlQueryModel model;
    model.setQuery(db().execScrollable(u"select 单号, 台位编号, 实付金额, 营业日期 from 消费单"_s));
    const QString path = m_win->home().path() + u"/bills.xlsx"_s;
    m_prompter.answerSaveFile(path);
    // Start column 1 and end -1 export from the second field to the last, so the bill number is
    // left out and the amount moves to column B.
    QVERIFY(m_win->context().ExportDataSetToExcel(model, 1, -1));
    const QString xml = TestData::sheetXml(path);
    QVERIFY2(xml.contains(u"<t>台位编号</t>"_s), qPrintable(xml));
    QVERIFY(!xml.contains(u"<t>单号</t>"_s)); // only from the second field on
    QVERIFY(xml.contains(u"<t>大厅A01</t>"_s));
    QVERIFY2(xml.contains(u"<c r=\"B2\"><v>128.5</v></c>"_s), qPrintable(xml));
    // A date becomes inline text in ISO form, not a numeric date cell.
    QVERIFY(xml.contains(u"<t>2026-12-16</t>"_s));
}

void TestServices::exportedCellsByType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cell"); // cell A2 of the sheet, empty when none is written
    // The two helpers build the exact XML expected for an inline text cell or a value cell in A2.
    const auto text
        = [](const QString &t) -> QString { return u"<c r=\"A2\" t=\"inlineStr\"><is><t>"_s + t + u"</t></is></c>"_s; };
    const auto number = [](const QString &v) -> QString { return u"<c r=\"A2\"><v>"_s + v + u"</v></c>"_s; };
    QTest::newRow("Chinese text") << QVariant(u"宫保鸡丁"_s) << text(u"宫保鸡丁"_s);
    QTest::newRow("text of two-byte characters") << QVariant(u"Café"_s) << text(u"Café"_s);
    QTest::newRow("text beyond the basic plane") << QVariant(u"辣\U0001F336"_s) << text(u"辣\U0001F336"_s);
    // The leading zeros show that this text must stay text and not become the number 12.
    QTest::newRow("text that reads as a number") << QVariant(u"0012"_s) << text(u"0012"_s);
    // Empty text and a null double both write no A2 cell at all.
    QTest::newRow("empty text") << QVariant(u""_s) << QString();
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << QString();
    QTest::newRow("double at four decimals") << QVariant(12.3456) << number(u"12.3456"_s);
    // 0.1 + 0.2 is 0.30000000000000004 as a double; rounding to four decimals writes 0.3.
    QTest::newRow("double with noise") << QVariant(0.1 + 0.2) << number(u"0.3"_s);
    // The fifth decimal rounds up here, giving 2.0001.
    QTest::newRow("double beyond four decimals") << QVariant(2.00005) << number(u"2.0001"_s);
    // Negative zero and -0.00004, which rounds to zero, are both written as 0 with no minus sign.
    QTest::newRow("negative zero") << QVariant(-0.0) << number(u"0"_s);
    QTest::newRow("negative, rounded to zero") << QVariant(-0.00004) << number(u"0"_s);
    // 1e15 is printed in full digits, not in exponent form.
    QTest::newRow("double beyond the amounts") << QVariant(1e15) << number(u"1000000000000000"_s);
    // NaN writes no cell.
    QTest::newRow("not a number") << QVariant(std::nan("")) << QString();
    QTest::newRow("integer") << QVariant(4) << number(u"4"_s);
    QTest::newRow("long integer") << QVariant(qlonglong(20230101000000)) << number(u"20230101000000"_s);
    // Flags become the texts 是 and 否, not numbers.
    QTest::newRow("flag") << QVariant(true) << text(u"是"_s);
    QTest::newRow("flag off") << QVariant(false) << text(u"否"_s);
    QTest::newRow("date") << QVariant(QDate(2026, 12, 16)) << text(u"2026-12-16"_s);
}

// A cell is written by its value's type, the same from a page read in place as from any other model.
void TestServices::exportedCellsByType()
{
    QFETCH(QVariant, value);
    QFETCH(QString, cell);
    // The same value goes into a PageModel and a QStandardItemModel, and both must give the same
    // cell.
    PageModel page;
    page.reset({u"值"_s}, {{value}});
    QStandardItemModel items(1, 1);
    items.setHorizontalHeaderLabels({u"值"_s});
    items.setData(items.index(0, 0), value);
    for (QAbstractItemModel *model :
         {static_cast<QAbstractItemModel *>(&page), static_cast<QAbstractItemModel *>(&items)}) {
        // Both passes use one path, so each check reads what the latest write left there.
        const QString path = m_win->home().path() + u"/cells.xlsx"_s;
        auto source = XlsxExport::fromModel(*model);
        QVERIFY(XlsxExport::write(path, *source).ok);
        const QString xml = TestData::sheetXml(path);
        QVERIFY2(xml.contains(u"<t>值</t>"_s), qPrintable(xml));
        // With no A2 at all, an empty value leaves a blank row rather than an empty string cell.
        if (cell.isEmpty())
            QVERIFY2(!xml.contains(u"r=\"A2\""_s), qPrintable(xml));
        else
            QVERIFY2(xml.contains(cell), qPrintable(xml));
    }
}

// The amounts of a query are numbers in the sheet, whether the engine gives them as doubles or as
// exact decimal texts.
void TestServices::exportOfQueryWritesAmountsAsNumbers()
{
    // Negative, zero and four-decimal amounts must each appear in the sheet exactly as parsed.
    const QStringList amounts{u"128.5"_s, u"-0.5"_s, u"0"_s, u"12345678.1234"_s};
    for (int i = 0; i < amounts.size(); ++i)
        db().exec(u"insert into 消费单 (单号, 实付金额) values (?, ?)"_s,
                  {u"B%1"_s.arg(i), Money::parse(amounts[i])->toVariant()});
    QSqlQueryModel model;
    // Ordering by the bill numbers B0 to B3 puts amount i in sheet row i + 2, below the header.
    model.setQuery(db().execScrollable(u"select 实付金额 from 消费单 order by 单号"_s));
    const QString path = m_win->home().path() + u"/amounts.xlsx"_s;
    auto source = XlsxExport::fromModel(model);
    QVERIFY(XlsxExport::write(path, *source).ok);
    const QString xml = TestData::sheetXml(path);
    for (int i = 0; i < amounts.size(); ++i)
        QVERIFY2(xml.contains(u"<c r=\"A%1\"><v>%2</v></c>"_s.arg(i + 2).arg(amounts[i])), qPrintable(xml));
}

void TestServices::exportListView()
{
    QTreeWidget list;
    list.setHeaderLabels({u"台位"_s, u"状态"_s, u"人数"_s});
    auto *item = new QTreeWidgetItem(&list, {u"A01"_s, u"占用"_s});
    // An int under EditRole makes this cell a number in the sheet, while the other columns hold
    // text.
    item->setData(2, Qt::EditRole, 4);
    // A row whose last column is empty still exports its text cells.
    new QTreeWidgetItem(&list, {u"A02"_s, u"空闲"_s, QString()});
    const QString path = m_win->home().path() + u"/tables.xlsx"_s;
    m_prompter.answerSaveFile(path);
    QVERIFY(m_win->context().ExportListViewToExcel(list));
    const QString xml = TestData::sheetXml(path);
    QVERIFY(xml.contains(u"<t>状态</t>"_s));
    QVERIFY(xml.contains(u"<t>占用</t>"_s));
    QVERIFY(xml.contains(u"<c r=\"C2\"><v>4</v></c>"_s));
    QVERIFY(xml.contains(u"<t>A02</t>"_s));
}

void TestServices::exportNotOpenedIsWrittenAndSaysWhere_data()
{
    QTest::addColumn<bool>("hasProgram");
    QTest::addColumn<QString>("after");
    // Each row gives the sentence that must follow the path in the message when the file is not
    // opened.
    QTest::newRow("no spreadsheet program")
        << false << u"本机没有可以打开Excel文件的程序，请在装有办公软件的电脑上打开它。"_s;
    QTest::newRow("the program fails") << true << u"但没能打开该文件。"_s;
}

void TestServices::exportNotOpenedIsWrittenAndSaysWhere()
{
    QFETCH(bool, hasProgram);
    QFETCH(QString, after);
    m_desktop.hasProgram = hasProgram;
    // opens = false makes every open attempt fail, so the export must say where the file went.
    m_desktop.opens = false;
    QStandardItemModel model(0, 1);
    model.setHorizontalHeaderLabels({u"菜品名称"_s});
    model.appendRow(new QStandardItem(u"宫保鸡丁"_s));
    // The chosen path has no extension; the message and the opened path show that the export adds
    // .xlsx.
    const QString path = m_win->home().path() + u"/导出/y"_s;
    // The folder is made first so the save path lies in an existing directory.
    QVERIFY(QDir().mkpath(m_win->home().path() + u"/导出"_s));
    m_prompter.answerSaveFile(path);
    // Still true: the file was written even though it was not opened.
    QVERIFY(m_win->context().ExportDataSetToExcel(model));
    QCOMPARE(m_prompter.texts(), QStringList{u"数据已导出到："_s + path + u".xlsx\n"_s + after});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    // Without a program nothing is opened; with one, the failed attempt is still recorded.
    QCOMPARE(m_desktop.opened, hasProgram ? QStringList{path + u".xlsx"_s} : QStringList());
    QVERIFY(TestData::sheetXml(path + u".xlsx"_s).contains(u"<t>宫保鸡丁</t>"_s));
}

void TestServices::exportCancelled()
{
    QStandardItemModel model(1, 1);
    // No save answer is queued, so the dialog counts as cancelled and nothing is written or
    // opened.
    QVERIFY(!m_win->context().ExportDataSetToExcel(model)); // no path chosen
    QVERIFY(m_prompter.messages().isEmpty());
    // The dialog was offered a file name ending in .xlsx.
    QVERIFY(m_prompter.proposedSavePaths().front().endsWith(u".xlsx"_s));
    QVERIFY(m_desktop.opened.isEmpty());
}

void TestServices::exportStopsWhenAsked()
{
    // 5000 rows let the writer report progress several times before it would finish.
    QStandardItemModel model(5000, 2);
    for (int r = 0; r < 5000; ++r)
        model.setData(model.index(r, 0), r);
    auto source = XlsxExport::fromModel(model);
    const QString path = m_win->home().path() + u"/big.xlsx"_s;
    int calls = 0;
    int totalSeen = 0;
    // The callback returns false once 1000 or more rows are done, asking the writer to stop.
    const XlsxExport::Result r = XlsxExport::write(path, *source, [&](int done, int total) -> bool {
        ++calls;
        totalSeen = total;
        return done < 1000;
    });
    // total is the full row count of the source, not the number written.
    QCOMPARE(totalSeen, 5000);
    QVERIFY(r.cancelled);
    QVERIFY(!r.ok);
    QVERIFY(calls >= 2);
    // A stopped export leaves neither the target nor its .part file.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + u".part"_s));
}

void TestServices::pagingWalksThePages()
{
    {
        Transaction tx(db());
        // Bill numbers are zero-padded to five digits, so text order matches numeric order.
        for (int i = 1; i <= 2500; ++i)
            db().exec(u"insert into 消费单 (单号, 人数) values (?, ?)"_s, {u"B%1"_s.arg(i, 5, 10, QChar(u'0')), i});
        tx.commit();
    }
    RecordPager query(db(), u"select 单号, 人数 from 消费单 order by 单号"_s);
    // 2500 rows at 1000 a page give 3 pages, the last holding 500.
    query.PageCount = query.countPages();
    QCOMPARE(query.PageCount, 3);
    QTableView grid;
    QLabel label;
    auto page = [&]() { return static_cast<PageModel *>(grid.model()); };

    // The third argument moves the pager. In this walk 0 shows the first page, 1 the previous, 2
    // the next and 3 the last.
    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 0, label), RecordPager::Outcome::Shown);
    QCOMPARE(label.text(), u"总计:3页    当前第1页"_s);
    QCOMPARE(page()->rowCount(), 1000);
    QCOMPARE(page()->data(page()->index(0, 0)).toString(), u"B00001"_s);
    QCOMPARE(page()->headerData(1, Qt::Horizontal).toString(), u"人数"_s);

    // Going back from page 1 warns and leaves the page and the label as they were.
    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 1, label), RecordPager::Outcome::AlreadyFirst);
    QCOMPARE(m_prompter.texts(), QStringList{u"已经是首页！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
    QCOMPARE(label.text(), u"总计:3页    当前第1页"_s);

    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 2, label), RecordPager::Outcome::Shown);
    QCOMPARE(page()->data(page()->index(0, 0)).toString(), u"B01001"_s);
    QCOMPARE(label.text(), u"总计:3页    当前第2页"_s);

    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 3, label), RecordPager::Outcome::Shown);
    QCOMPARE(page()->rowCount(), 500);
    QCOMPARE(page()->data(page()->index(499, 0)).toString(), u"B02500"_s);
    QCOMPARE(query.CurrentPage, 3);

    m_prompter.clear();
    // Going forward from the last page warns and keeps page 3 in the grid.
    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 2, label), RecordPager::Outcome::AlreadyLast);
    QCOMPARE(m_prompter.texts(), QStringList{u"已经是尾页！"_s});
    QCOMPARE(page()->rowCount(), 500); // the grid stays as it was
    QCOMPARE(label.text(), u"总计:3页    当前第3页"_s);

    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 1, label), RecordPager::Outcome::Shown);
    QCOMPARE(label.text(), u"总计:3页    当前第2页"_s);
}

void TestServices::pagingFetchesOnlyOnePage()
{
    // The bound value 0 must stay bound; PageCount is set by hand so no count runs.
    RecordPager query(db(), u"select 单号 from 消费单 where 人数 > ? order by 单号"_s, {0});
    query.PageCount = 5;
    QStringList seen;
    db().setStatementObserver([&](const QString &s) { seen << s; });
    PageModel model;
    QString label;
    // Showing the last page runs a single statement: the query with limit and offset appended, and
    // no count.
    query.show(RecordPager::Last, model, label, m_prompter);
    db().setStatementObserver({});
    QCOMPARE(seen, QStringList{u"select 单号 from 消费单 where 人数 > ? order by 单号 limit ? offset ?"_s});
}

void TestServices::pagingCountsAfterTheFirstPage()
{
    {
        Transaction tx(db());
        for (int i = 1; i <= 2500; ++i)
            db().exec(u"insert into 消费单 (单号, 人数) values (?, ?)"_s, {u"B%1"_s.arg(i, 5, 10, QChar(u'0')), i});
        tx.commit();
    }
    const QString sql = u"select 单号, 人数 from 消费单 order by 单号"_s;
    QStringList seen;
    db().setStatementObserver([&](const QString &s) { seen << s; });
    QTableView grid;
    QLabel label;
    {
        RecordPager query(db(), sql);
        QCOMPARE(m_win->context().ShowRecordPage(query, grid, 0, label), RecordPager::Outcome::Shown);
        // The page shows alone; the count follows once the event loop turns.
        QCOMPARE(seen, QStringList{sql + u" limit ? offset ?"_s});
        // Until the deferred count arrives, the total shows an ellipsis.
        QCOMPARE(label.text(), u"总计:…页    当前第1页"_s);
        QCOMPARE(grid.model()->rowCount(), 1000);
        // QTRY_COMPARE spins the event loop until the count has run and the label has been
        // updated.
        QTRY_COMPARE(label.text(), u"总计:3页    当前第1页"_s);
        // The count wraps the query, minus its final ORDER BY, in a subquery named paged.
        QCOMPARE(seen,
                 (QStringList{sql + u" limit ? offset ?"_s,
                              u"select count(*) from (select 单号, 人数 from 消费单) paged"_s}));
        QCOMPARE(query.PageCount, 3);
    }
    // A pager gone before its count is never counted.
    seen.clear();
    {
        RecordPager query(db(), sql);
        QCOMPARE(m_win->context().ShowRecordPage(query, grid, 0, label), RecordPager::Outcome::Shown);
    }
    // Two turns of the event loop give a pending count the chance to run; the pager is gone, so
    // none may.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    db().setStatementObserver({});
    QCOMPARE(seen, QStringList{sql + u" limit ? offset ?"_s});
    // The label keeps its ellipsis, since nothing fills in the total once the pager is gone.
    QCOMPARE(label.text(), u"总计:…页    当前第1页"_s);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestServices::pageCountLeavesTheOrderOut()
{
    {
        Transaction tx(db());
        // i % 7 spreads the counts over 0 to 6; the 143 zeros are dropped by the where clause,
        // leaving 858 of 1001 rows.
        for (int i = 1; i <= 1001; ++i)
            db().exec(u"insert into 消费单 (单号, 人数) values (?, ?)"_s, {u"B%1"_s.arg(i, 5, 10, QChar(u'0')), i % 7});
        tx.commit();
    }
    RecordPager query(db(), u"select 单号, 人数 from 消费单 where 人数 > ? order by 人数 desc, 单号"_s, {0});
    QStringList seen;
    db().setStatementObserver([&](const QString &s) { seen << s; });
    // 858 rows at 1000 a page make a single page.
    QCOMPARE(query.countPages(), 1); // 858 rows
    db().setStatementObserver({});
    // The ORDER BY with its desc and second key is cut, while the bound ? in the where clause
    // stays.
    QCOMPARE(seen, QStringList{u"select count(*) from (select 单号, 人数 from 消费单 where 人数 > ?) paged"_s});
}

void TestServices::finalOrderOfASelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("counted");
    // Each row pairs a statement with what remains once only a trailing top-level ORDER BY is
    // removed.
    const QString plain = u"select 单号 from 消费单"_s;
    QTest::newRow("no order") << plain << plain;
    QTest::newRow("final order") << plain + u" order by 单号"_s << plain;
    // Upper case and line breaks between ORDER and BY do not hide it.
    QTest::newRow("upper case over lines") << plain + u"\nORDER\n  BY 单号 DESC"_s << plain;
    // An order inside parentheses is not final and is kept.
    QTest::newRow("order inside a subquery kept")
        << u"select * from (select 单号 from 消费单 order by 单号 limit 5) x"_s
        << u"select * from (select 单号 from 消费单 order by 单号 limit 5) x"_s;
    QTest::newRow("only the final one") << u"select 单号, row_number() over (order by 人数) from 消费单 order by 单号"_s
                                        << u"select 单号, row_number() over (order by 人数) from 消费单"_s;
    // Words inside a quoted text are not an order.
    QTest::newRow("inside a text") << u"select 单号 from 消费单 where 备注 = ' order by x'"_s
                                   << u"select 单号 from 消费单 where 备注 = ' order by x'"_s;
    // A doubled quote does not end the text, so the order after it is still found.
    QTest::newRow("text with quotes before the order")
        << u"select 单号 from 消费单 where 备注 <> 'it''s' order by 单号"_s
        << u"select 单号 from 消费单 where 备注 <> 'it''s'"_s;
    // An order holding a bound value is left whole, while one that follows a bound value in the
    // where clause is removed.
    QTest::newRow("bound value in the order kept")
        << plain + u" order by abs(人数 - ?)"_s << plain + u" order by abs(人数 - ?)"_s;
    QTest::newRow("bound value before the order")
        << u"select 单号 from 消费单 where 人数 > ? order by 单号"_s << u"select 单号 from 消费单 where 人数 > ?"_s;
    // An order followed by a limit of its own is kept whole.
    QTest::newRow("a limit of its own kept")
        << plain + u" order by 单号 limit 3"_s << plain + u" order by 单号 limit 3"_s;
    // A column named orderby is not taken for the keywords.
    QTest::newRow("column named like it")
        << u"select orderby, 单号 from 消费单"_s << u"select orderby, 单号 from 消费单"_s;
}

void TestServices::finalOrderOfASelect()
{
    QFETCH(QString, sql);
    QFETCH(QString, counted);
    QCOMPARE(RecordPager::withoutFinalOrder(sql), counted);
}

void TestServices::pagingOfEmptyQuery()
{
    RecordPager query(db(), u"select 单号 from 消费单 order by 单号"_s);
    // An empty table gives zero pages.
    query.PageCount = query.countPages();
    QCOMPARE(query.PageCount, 0);
    QTableView grid;
    QLabel label;
    QCOMPARE(m_win->context().ShowRecordPage(query, grid, 0, label), RecordPager::Outcome::Empty);
    // With no rows the label ends in the empty-data text where the page number would go, and no
    // message box shows.
    QCOMPARE(label.text(), u"总计:0页    当前第数据为空！"_s);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestServices::timeWindowOnTheEngine_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<int>("bills");
    // The bills are at 11:30, 12:15, 19:05:32 and 09:00. Lunch catches the first two, and the
    // window from 11:30 to 19:05:32 catches three because both ends count. The evening window
    // catches one, and with the condition off all four count.
    QTest::newRow("lunch") << true << QTime(11, 0) << QTime(13, 0) << 2;
    QTest::newRow("inclusive ends") << true << QTime(11, 30) << QTime(19, 5, 32) << 3;
    QTest::newRow("evening") << true << QTime(18, 0) << QTime(23, 59, 59) << 1;
    QTest::newRow("off") << false << QTime(11, 0) << QTime(13, 0) << 4;
}

void TestServices::timeWindowOnTheEngine()
{
    QFETCH(bool, enabled);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    // The time text doubles as the bill number, keeping the four bill numbers distinct.
    for (const QString &t : {u"11:30:00"_s, u"12:15:00"_s, u"19:05:32"_s, u"09:00:00"_s})
        db().exec(u"insert into 消费单 (单号, 点菜时间) values (?, ?)"_s, {t, t});
    QTimeEdit fromBox(from), toBox(to);
    const SqlCondition c = m_win->context().TimeWindowCondition(&fromBox, &toBox, u"点菜时间"_s, enabled);
    QCOMPARE(c.isEmpty(), !enabled);
    // The condition begins with " and " so it can follow any where clause; "where 1 = 1" supplies
    // one.
    if (enabled)
        QCOMPARE(c.text, u" and 点菜时间 between ? and ?"_s);
    QTEST(db().scalar(u"select count(*) from 消费单 where 1 = 1"_s + c.text, c.values).toInt(), "bills");
}

void TestServices::sortByColumnToggles()
{
    PageModel model;
    // The amounts 10, 9 and 100 sort differently as text, so 9 first and 100 first show a numeric
    // sort.
    model.reset({u"名称"_s, u"金额"_s}, {{u"b"_s, 10}, {u"a"_s, 9}, {u"c"_s, 100}});
    QTableView grid;
    grid.setModel(&model);
    // The first sort of a column is ascending; sorting the same column again reverses it.
    AppContext::SortByColumn(grid, 1);
    QCOMPARE(model.data(model.index(0, 1)).toInt(), 9);
    QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    AppContext::SortByColumn(grid, 1);
    QCOMPARE(model.data(model.index(0, 1)).toInt(), 100);
    QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Switching to another column sorts it ascending, putting "a" first.
    AppContext::SortByColumn(grid, 0);
    QCOMPARE(model.data(model.index(0, 0)).toString(), u"a"_s);
    AppContext::SortByColumn(grid, 7); // not a column: nothing happens
    // The indicator stays on column 0.
    QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), 0);
}

void TestServices::centerPad_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blanks");
    // On 58 paper a line holds 32 single-byte characters. 10 bytes leave (32 - 10) / 2 = 11
    // blanks, four Chinese characters count 8 and leave 12, and 3 bytes leave 29, halved down to
    // 14.
    QTest::newRow("10 bytes on 58") << u"58"_s << u"0123456789"_s << 11;
    QTest::newRow("10 bytes on 76") << u"76"_s << u"0123456789"_s << 16;
    // Blanks around the paper setting are ignored.
    QTest::newRow("58 with blanks") << u" 58 "_s << u"0123456789"_s << 11;
    QTest::newRow("chinese counts two") << u"58"_s << u"欢迎光临"_s << 12;
    // Text as wide as the line, or wider, gets no blanks.
    QTest::newRow("45 bytes on 80") << u"80"_s << QString(45, u'x') << 0;
    QTest::newRow("exactly a line") << u"58"_s << QString(32, u'x') << 0;
    QTest::newRow("odd remainder") << u"58"_s << QString(3, u'x') << 14;
}

void TestServices::centerPad()
{
    QFETCH(QString, paper);
    QFETCH(QString, text);
    QFETCH(int, blanks);
    // The paper setting is written before each call, replacing the JPOS=58 given at start.
    m_win->context().IniIo1().WriteString(u"POS"_s, u"JPOS"_s, paper);
    QCOMPARE(m_win->context().CenterPad(text), QString(blanks, u' '));
}

void TestServices::isDiscountable()
{
    // The first dish is marked as not discountable.
    db().exec(
        u"insert into 菜品 (菜品编号, 菜品全名, 不打折) values ('000001', '青岛啤酒', ?), ('000002', '宫保鸡丁', ?)"_s,
        {true, false});
    QCOMPARE(m_win->context().IsDiscountable(u"青岛啤酒"_s), false);
    // Blanks around the name are ignored in the lookup.
    QCOMPARE(m_win->context().IsDiscountable(u" 青岛啤酒 "_s), false);
    QCOMPARE(m_win->context().IsDiscountable(u"宫保鸡丁"_s), true);
    // A dish that is not found counts as discountable.
    QCOMPARE(m_win->context().IsDiscountable(u"没有这道菜"_s), true);
}

void TestServices::showMessageKind()
{
    // The kind "warn" gives a warning icon under the caption 系统提示.
    m_win->context().ShowMessageKind(u"已保存"_s, u"warn"_s);
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().caption, u"系统提示"_s);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
}

LUNET_DB_TEST_MAIN(TestServices)
#include "tst_services.moc"
