/*
 * Drives the stock book window and the consumption list window over 2500 generated rows, more than
 * the 1000-row page each loads at once. Each test gets a fresh WindowFixture from init, signed in
 * as a manager with 库存修改 set, fills a table inside one transaction, then opens a window on the
 * fixture's context and works it through its tool buttons, grid and header. A statement observer
 * on the window's own connection records which selects run, showing that the page is read before
 * the count and sums. The scripted prompter answers confirmations and save dialogs and must end
 * with no messages, and the fake desktop records the file an export opens.
 */
#include "FakeDesktop.h"
#include "Frontselltotaldlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Stocknumdlg.h"
#include "TestData.h"
#include "Transaction.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The manager whose settings row init inserts and whose session every test runs under.
const QString Manager = u"老张"_s;
// With quantity i % 10 + 1, every ten rows hold 1 + 2 + … + 10 = 55, so 2500 rows hold 13750 units
// worth 27500 at 2 yuan, the book footers the tests expect.
constexpr int Rows = 2500; // two full pages and half of a third
// The exact page statement the book runs on its own connection, with limit and offset bound; the
// observer tests compare captured text with it before and after the count.
const QString BookPage = u"select * from 库存表 order by ID limit ? offset ?"_s;

QString goods(int i)
{
    // Zero-pads i to four digits, so goods(7) is 货0007 and names sort in the same order as i up to
    // 9999.
    return u"货%1"_s.arg(i, 4, 10, QChar(u'0'));
}

} // namespace

// The stock book and the consumption list over more rows than a page: the first page shows before
// the list is counted, the footers cover every row, and the moves, the delete, the sort, the export
// and the report work over the whole list.
class TestPagedLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void bookShowsThePageBeforeTheCount();
    void bookMovesAcrossPages();
    void bookDeletesOnTheSecondPage();
    void bookPagesTheFinderResult();
    void everyRowIsExportedAndPrinted_data();
    void everyRowIsExportedAndPrinted();
    void consumptionShowsThePageBeforeTheCount();
    void consumptionSortsTheWholeList();
    void consumptionDeletesOnTheSecondPage();

    void lookOfTheLists();

private:
    // Every test reads and writes through the fixture's database, not through the window's
    // connection.
    Database &db() { return m_win->db(); }
    // Stock rows 货0001..: the first 1500 in 一号库, quantity i % 10 + 1 at 2 yuan.
    void addStock(int rows);
    // Consumption rows 货0001.., one a later day every ten rows: quantity i, cost 2 yuan each.
    void addSales(int rows);
    // Finds a tool button by object name; the tests tell the window's buttons apart only by these
    // names, for instance ToolButton7 ending on the list's last row.
    QToolButton *button(TListWindow &w, const QString &name) { return w.findChild<QToolButton *>(name); }
    QString text(TListWindow &w, const QString &label) { return w.findChild<QLabel *>(label)->text(); }
    // The grid's current row, read by field name, so checks do not depend on column order.
    QString current(TListWindow &w, const QString &field) { return w.currentValue(field).toString(); }
    void clickTitle(TListWindow &w, const QString &field);

    ScriptedPrompter m_prompter;
    FakeDesktop m_desktop;
    std::unique_ptr<WindowFixture> m_win;
};

void TestPagedLists::init()
{
    // A fresh FakeDesktop per test, so a file opened by an earlier export does not carry over.
    m_desktop = FakeDesktop();
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter));
    m_win->context().setDesktop(&m_desktop);
    // The settings row for the manager, with 库存修改 true, goes in before beginSession is called with
    // the same name.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 库存修改) values ('1', ?, ?)"_s, {Manager, true});
    QVERIFY(m_win->beginSession(Manager));
    // Cleared after the session starts, so messages() and texts() in each test count only what the
    // window under test raised.
    m_prompter.clear();
}

void TestPagedLists::cleanup()
{
    // The fixture is destroyed before the prompter it was started with is cleared.
    m_win.reset();
    m_prompter.clear();
}

void TestPagedLists::addStock(int rows)
{
    // One transaction around all the inserts; rows from 1501 on go to 冷藏库, which lets the finder
    // test select exactly 1500.
    Transaction tx(db());
    for (int i = 1; i <= rows; ++i)
        db().exec(
            u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
            u"values (?, '肉类', ?, '公斤', ?, 2, ?, ?, 7)"_s,
            {goods(i), i <= 1500 ? u"一号库"_s : u"冷藏库"_s, i % 10 + 1, (i % 10 + 1) * 2, QDate(2026, 11, 3)});
    tx.commit();
}

void TestPagedLists::addSales(int rows)
{
    Transaction tx(db());
    // Dates rise with i, day i / 10 after the first of the year, so i = 2500 lands 250 days on.
    // The list's order, newest day then highest ID, is therefore plain descending i: position p of
    // the list is goods(2500 - p).
    for (int i = 1; i <= rows; ++i)
        db().exec(
            u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员) "
            u"values (?, ?, '大厅', '肉类', ?, 2, ?, '王芳')"_s,
            {QDate(2026, 1, 1).addDays(i / 10), goods(i), i, i * 2});
    tx.commit();
}

void TestPagedLists::clickTitle(TListWindow &w, const QString &field)
{
    QHeaderView *header = w.grid()->horizontalHeader();
    // The column is found by field name, so the click lands on the right section whatever order
    // the model gives the fields.
    const int section = w.model()->fieldIndex(field);
    // Clicks the middle of the section in viewport coordinates, which is where the header's own
    // sort handling receives it.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
}

void TestPagedLists::bookShowsThePageBeforeTheCount()
{
    addStock(Rows);
    QStringList seen;
    // The window's own connection.
    Database &listed = m_win->context().ADOConnection1();
    // Keeps only selects naming 库存表, so other tables' reads don't enter the list.
    listed.setStatementObserver([&](const QString &s) {
        if (s.startsWith(u"select"_s, Qt::CaseInsensitive) && s.contains(u"库存表"_s))
            seen << s;
    });
    // Constructed but not yet shown: only the page read may have run by now.
    Tstocknumdlg w(m_win->context());
    // The first page alone: nothing counted or summed yet.
    QCOMPARE(seen, QStringList{BookPage});
    QCOMPARE(w.rowCount(), 1000);
    QCOMPARE(w.countFooter()->text(), u"…"_s);
    QCOMPARE(w.quantityFooter()->text(), u"…"_s);
    QCOMPARE(w.footer()->text(), u"…"_s);
    WindowTesting::showAndWait(&w);
    // Showing starts the count; QTRY waits because its result arrives after show returns.
    QTRY_COMPARE(w.countFooter()->text(), u"总记录数:2500条"_s);
    // Observer dropped before the checks, so no later read is added to seen.
    listed.setStatementObserver({});
    // Then the count and the sums in one read, and the page read again beside them.
    QCOMPARE(seen.size(), 3);
    QVERIFY(seen[1].startsWith(u"select count(*), coalesce(sum(存货数量), 0), coalesce(sum(总价值), 0) from"_s));
    QCOMPARE(seen[2], BookPage);
    // 13750 units and 27500 yuan come from the whole 2500 rows, not from the 1000 loaded.
    QCOMPARE(w.quantityFooter()->text(), u"存货总数:13750.0"_s);
    QCOMPARE(w.footer()->text(), u"合计: 27500.00元"_s);
    QCOMPARE(w.rowCount(), 1000);
    QCOMPARE(current(w, u"货名"_s), goods(1));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestPagedLists::bookMovesAcrossPages()
{
    addStock(Rows);
    Tstocknumdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // Kept to check later that it is disabled at the list's last row.
    QToolButton *next = button(w, u"ToolButton6"_s);
    // "末一条" reaches the last row of the list, "第一条" the first.
    QTest::mouseClick(button(w, u"ToolButton7"_s), Qt::LeftButton);
    QCOMPARE(current(w, u"货名"_s), goods(Rows));
    QCOMPARE(w.currentPage(), 3);
    // Page 3 holds the remaining 2500 − 2000 = 500 rows.
    QCOMPARE(w.rowCount(), 500);
    QTest::mouseClick(button(w, u"ToolButton4"_s), Qt::LeftButton);
    QCOMPARE(current(w, u"货名"_s), goods(1));
    QCOMPARE(w.currentPage(), 1);
    // Past the page's end the page turns, and back.
    w.grid()->moveTo(999);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(current(w, u"货名"_s), goods(1001));
    QCOMPARE(w.currentPage(), 2);
    QCOMPARE(w.currentRow(), 0);
    QVERIFY(next->isEnabled());
    // ToolButton5 from row 0 of page 2 loads page 1 again and lands on its last row.
    QTest::mouseClick(button(w, u"ToolButton5"_s), Qt::LeftButton);
    QCOMPARE(current(w, u"货名"_s), goods(1000));
    QCOMPARE(w.currentPage(), 1);
    QCOMPARE(w.currentRow(), 999);
    // "下一条" at the last row of the list stops there.
    QTest::mouseClick(button(w, u"ToolButton7"_s), Qt::LeftButton);
    // Already at goods(2500), a next step leaves the position there and the button disabled.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(current(w, u"货名"_s), goods(Rows));
    QVERIFY(!next->isEnabled());
    // The footers stay those of the whole list.
    QCOMPARE(w.countFooter()->text(), u"总记录数:2500条"_s);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestPagedLists::bookDeletesOnTheSecondPage()
{
    addStock(Rows);
    Tstocknumdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    w.grid()->moveTo(999);
    QTest::mouseClick(button(w, u"ToolButton6"_s), Qt::LeftButton);
    // Page 2 row 499 is list position 1499, goods(1500), the last 一号库 row, with quantity 1500 % 10
    // + 1 = 1 worth 2.
    w.grid()->moveTo(499);
    QCOMPARE(current(w, u"货名"_s), goods(1500));
    // The answer is queued before the click that raises the confirmation.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(button(w, u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除此条记录吗？"_s});
    QCOMPARE(db().scalar(u"select count(*) from 库存表 where 货名 = ?"_s, {goods(1500)}).toInt(), 0);
    // The same page, the row after the deleted one in its place, the footers over what is left.
    QCOMPARE(w.currentPage(), 2);
    QCOMPARE(current(w, u"货名"_s), goods(1501));
    QCOMPARE(w.countFooter()->text(), u"总记录数:2499条"_s);
    // 13750 − 1 units and 27500 − 2 yuan: the footers are read again over the remaining 2499 rows.
    QCOMPARE(w.quantityFooter()->text(), u"存货总数:13749.0"_s);
    QCOMPARE(w.footer()->text(), u"合计: 27498.00元"_s);
    // " 刷新 " shows the whole book from its first row.
    QTest::mouseClick(button(w, u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(w.currentPage(), 1);
    QCOMPARE(current(w, u"货名"_s), goods(1));
    // The count is read again after the refresh, so it is waited for.
    QTRY_COMPARE(w.countFooter()->text(), u"总记录数:2499条"_s);
}

void TestPagedLists::bookPagesTheFinderResult()
{
    addStock(Rows);
    Tstocknumdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // showRows returns the rows loaded on the page, 1000 of the 1500 matches.
    QCOMPARE(w.showRows(u"select * from 库存表 where 存货库房 = ? order by ID"_s, {u"一号库"_s}), 1000);
    QTRY_COMPARE(w.countFooter()->text(), u"总记录数:1500条"_s);
    // The 1500 一号库 rows hold 150 blocks of 55, 8250 units worth 16500.
    QCOMPARE(w.footer()->text(), u"合计: 16500.00元"_s);
    // Paging follows the finder's statement: its last row is on page 2, which holds 500.
    QTest::mouseClick(button(w, u"ToolButton7"_s), Qt::LeftButton);
    QCOMPARE(current(w, u"货名"_s), goods(1500));
    QCOMPARE(w.currentPage(), 2);
    QCOMPARE(w.rowCount(), 500);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestPagedLists::everyRowIsExportedAndPrinted_data()
{
    QTest::addColumn<bool>("book");
    QTest::newRow("stock book") << true;
    QTest::newRow("consumption list") << false;
}

void TestPagedLists::everyRowIsExportedAndPrinted()
{
    QFETCH(bool, book);
    std::unique_ptr<TListWindow> w;
    if (book) {
        addStock(Rows);
        w = std::make_unique<Tstocknumdlg>(m_win->context());
    } else {
        addSales(Rows);
        w = std::make_unique<Tfrontselltotaldlg>(m_win->context());
    }
    WindowTesting::showAndWait(w.get());
    // Only the first page is loaded before printing and exporting.
    QCOMPARE(w->rowCount(), 1000);
    std::vector<QSqlRecord> printed;
    // The viewer is replaced so the report's rows are captured instead of shown.
    w->setReportViewer([&](ReportDocument &doc) { printed = doc.rows(); });
    QTest::mouseClick(button(*w, u"ToolButton10"_s), Qt::LeftButton);
    // All 2500 rows reach the report though the window holds 1000.
    QCOMPARE(int(printed.size()), Rows);
    const QString field = book ? u"货名"_s : u"货品名称"_s;
    // The report keeps each list's order: the book by ID from goods(1), consumption newest first
    // from goods(2500).
    QCOMPARE(printed.front().value(field).toString(), goods(book ? 1 : Rows));
    QCOMPARE(printed.back().value(field).toString(), goods(book ? Rows : 1));

    const QString path = m_win->home().path() + u"/清单.xlsx"_s;
    // The prompter supplies the save path before the export button asks for one.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(button(*w, u"ToolButton9"_s), Qt::LeftButton);
    // A finished export is opened on the desktop once, with the chosen path.
    QCOMPARE(m_desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    // The heading and every row of the list, not the page.
    QVERIFY(xml.contains(u"<c r=\"A%1\""_s.arg(Rows + 1)));
    QVERIFY(!xml.contains(u"<c r=\"A%1\""_s.arg(Rows + 2)));
    QVERIFY(xml.contains(u"<t>%1</t>"_s.arg(goods(book ? Rows : 1))));
    QVERIFY(m_prompter.messages().isEmpty());
    // The window still shows its page.
    QCOMPARE(w->rowCount(), 1000);
}

void TestPagedLists::consumptionShowsThePageBeforeTheCount()
{
    addSales(Rows);
    // The consumption list's page statement: newest day first and, within a day, highest ID first.
    const QString page = u"select * from 前台销售 order by 销售日期 desc, ID desc limit ? offset ?"_s;
    QStringList seen;
    Database &listed = m_win->context().ADOConnection1();
    listed.setStatementObserver([&](const QString &s) {
        if (s.startsWith(u"select"_s, Qt::CaseInsensitive) && s.contains(u"前台销售"_s))
            seen << s;
    });
    Tfrontselltotaldlg w(m_win->context());
    // As with the book, construction alone runs only the page read.
    QCOMPARE(seen, QStringList{page});
    QCOMPARE(w.FooterCount->text(), u"…"_s);
    QCOMPARE(w.FooterQuantity->text(), u"…"_s);
    QCOMPARE(w.FooterCost->text(), u"…"_s);
    WindowTesting::showAndWait(&w);
    QTRY_COMPARE(w.FooterCount->text(), u"合计:2500"_s);
    listed.setStatementObserver({});
    QCOMPARE(seen.size(), 3);
    // One read gives the count and both sums; coalesce keeps them 0 over an empty list.
    QVERIFY(seen[1].startsWith(u"select count(*), coalesce(sum(销售数量), 0), coalesce(sum(实收金额), 0) from"_s));
    QCOMPARE(seen[2], page);
    QCOMPARE(w.rowCount(), 1000);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestPagedLists::consumptionSortsTheWholeList()
{
    addSales(Rows);
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(current(w, u"货品名称"_s), goods(Rows));
    QTRY_COMPARE(w.FooterCount->text(), u"合计:2500"_s);
    // 1 + … + 2500 = 3126250 units, at 2 yuan each 6252500.
    QCOMPARE(w.FooterQuantity->text(), u"3126250.00"_s);
    QCOMPARE(w.FooterCost->text(), u"￥6,252,500.00"_s);
    const auto quantity = [&] { return current(w, u"销售数量"_s); };
    QToolButton *last = button(w, u"ToolButton7"_s);
    // Ascending over every row, not the page: the smallest first, the largest on the last page.
    clickTitle(w, u"销售数量"_s);
    QCOMPARE(quantity(), u"1"_s);
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(quantity(), u"2500"_s);
    QCOMPARE(w.currentPage(), 3);
    // A second click sorts descending and returns to page 1.
    clickTitle(w, u"销售数量"_s);
    QCOMPARE(w.currentPage(), 1);
    QCOMPARE(quantity(), u"2500"_s);
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(quantity(), u"1"_s);
    // The third click goes back to the newest day first.
    clickTitle(w, u"销售数量"_s);
    QCOMPARE(current(w, u"货品名称"_s), goods(Rows));
    // The sort indicator goes once the third click restores the default order.
    QVERIFY(!w.grid()->horizontalHeader()->isSortIndicatorShown());
    QTRY_COMPARE(w.FooterCount->text(), u"合计:2500"_s);
    // Sorting changes neither the count nor the sums.
    QCOMPARE(w.FooterCost->text(), u"￥6,252,500.00"_s);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestPagedLists::consumptionDeletesOnTheSecondPage()
{
    addSales(Rows);
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    w.grid()->moveTo(999);
    QTest::mouseClick(button(w, u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(w.currentPage(), 2);
    // Page 2 row 499 is list position 1499, goods(2500 − 1499) = goods(1001).
    w.grid()->moveTo(499);
    QCOMPARE(current(w, u"货品名称"_s), goods(1001));
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(button(w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"确信要删除此条数据吗？"_s});
    QCOMPARE(db().scalar(u"select count(*) from 前台销售"_s).toInt(), Rows - 1);
    QCOMPARE(w.currentPage(), 2);
    // The next row in list order, goods(1000), takes the deleted one's position on the same page.
    QCOMPARE(current(w, u"货品名称"_s), goods(1000));
    QCOMPARE(w.FooterCount->text(), u"合计:2499"_s);
    // 3126250 − 1001 units and 6252500 − 2002 yuan.
    QCOMPARE(w.FooterQuantity->text(), u"3125249.00"_s);
    QCOMPARE(w.FooterCost->text(), u"￥6,250,498.00"_s);
}

void TestPagedLists::lookOfTheLists()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    addStock(Rows);
    addSales(Rows);
    const auto look = [&](TListWindow &w, const QString &name) {
        w.setWindowState(Qt::WindowNoState);
        // A fixed size so the images are comparable between runs.
        w.resize(1100, 500);
        // The first page before the list is counted, then the counted footers.
        QVERIFY(!w.totalsKnown());
        // Grabbed before show, so the first image has the page with its footers still uncounted.
        QVERIFY(w.grab().save(folder + u"/"_s + name + u"-page.png"_s));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.totalsKnown());
        QCoreApplication::processEvents(); // the footers' new widths laid out, as before a paint
        QVERIFY(w.grab().save(folder + u"/"_s + name + u"-counted.png"_s));
    };
    Tstocknumdlg book(m_win->context());
    look(book, u"stocknumdlg"_s);
    Tfrontselltotaldlg list(m_win->context());
    look(list, u"frontselltotaldlg"_s);
}

QTEST_MAIN(TestPagedLists)
#include "tst_pagedlists.moc"
