/*
 * Drives the stock alarm window (Twarningstoredlg), the consumption list (Tfrontselltotaldlg), its
 * finder and its date-range clean-up dialog headless, with a new WindowFixture for each test. Each
 * test seeds rows with addStock or addSales, opens a window and clicks its buttons by object name.
 * It then compares what the grid shows, what the report viewer receives, what ScriptedPrompter was
 * asked and what stays in 前台销售. Prompter answers are scripted before the click that asks, and a
 * modal dialog is handled by a callback given to WindowTesting::onNextModal before the click that
 * opens it. lookOfTheWindows saves screenshots of the four windows.
 */
#include "DateEntry.h"
#include "Frontsellfinddlg.h"
#include "Frontselltotaldlg.h"
#include "IniIo.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Selectdatedlg.h"
#include "Warningstoredlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The fixed day the sales are dated against; the other sale days are two, one and six days before
// it, and the clean-up range in cleanUpChecks_data ends the day before it.
const QDate Today(2026, 12, 16);

// The captions of the columns shown, left to right.
QStringList headingsOf(const RecordGrid &grid)
{
    // Walks the sections in visual order and maps each to its logical index, so a moved column
    // counts where it is shown and a hidden one is skipped.
    QStringList out;
    const QHeaderView *h = grid.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            out << grid.model()->headerData(c, Qt::Horizontal).toString();
    }
    return out;
}

// Reads each row's display text for the field, so the grid's formatting (currency sign, trimmed
// decimals) is what gets compared.
QStringList column(const RecordListModel &m, const QString &field)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, m.fieldIndex(field))).toString();
    return out;
}

} // namespace

// The stock alarm, the consumption list with its search and its clean-up, driven headless.
class TestAlarmWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void alarmLists_data();
    void alarmLists();
    void alarmShowsQuantitiesThroughTheMask();
    void alarmReport();

    void consumptionWindow();
    void consumptionOrders();
    void deleteOnlyOnYes_data();
    void deleteOnlyOnYes();
    void deleteOnEmptyList();
    void titleClicksSort();
    void finderConditions_data();
    void finderConditions();
    void cleanUpChecks_data();
    void cleanUpChecks();
    void cleanUpShowsFailure();

    void lookOfTheWindows();

private:
    // Valid only between init and cleanup, while the fixture exists.
    Database &db() { return m_win->db(); }
    void addStock(const QString &goods, const QString &quantity, const QString &cost = u"12.5"_s);
    void addSale(const QDate &day, const QString &goods, const QString &area, const QString &quantity,
                 const QString &cost, const QString &cashier = u"王芳"_s, const QString &type = u"肉类"_s);
    void addSales();
    QStringList stored();
    QToolButton *tool(Tfrontselltotaldlg &w, const QString &name) { return w.findChild<QToolButton *>(name); }

    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestAlarmWindows::init()
{
    // A new fixture is created before each test function and destroyed after it in cleanup; start
    // must succeed before any window is built.
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter));
}

void TestAlarmWindows::cleanup()
{
    m_win.reset();
}

void TestAlarmWindows::addStock(const QString &goods, const QString &quantity, const QString &cost)
{
    // Every row gets type 肉类, warehouse 一号库, unit 斤 and total value 0. Quantity and cost are bound
    // as text, so a value like "1.879e-14" reaches the database as written.
    db().exec(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值) "
              u"values (?, '肉类', '一号库', '斤', ?, ?, 0)"_s,
              {goods, quantity, cost});
}

void TestAlarmWindows::addSale(const QDate &day, const QString &goods, const QString &area, const QString &quantity,
                               const QString &cost, const QString &cashier, const QString &type)
{
    // 实收金额 is computed here as quantity times cost, e.g. 1.5 × 20 = 30; the window's 成本合计 and its
    // ￥69.00 footer rest on these.
    db().exec(
        u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员) "
        u"values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {day, goods, area, type, quantity, cost, QString::number(quantity.toDouble() * cost.toDouble()), cashier});
}

void TestAlarmWindows::addSales()
{
    // Rows in ID order: 猪肉, 米饭, 猪肉丝, 鸡肉. Quantities add to 6.75 and amounts to 30 + 3 + 6 + 30 =
    // 69. Newest day first they read 米饭, 鸡肉, 猪肉, 猪肉丝. Only 米饭 has type 主食, 猪肉丝 and 鸡肉 are in 包间,
    // and the last cashier's name begins with the default one.
    addSale(QDate(2026, 12, 14), u"猪肉"_s, u"大厅"_s, u"1.5"_s, u"20"_s);
    addSale(Today, u"米饭"_s, u"大厅"_s, u"3"_s, u"1"_s, u"李明"_s, u"主食"_s);
    addSale(QDate(2026, 12, 10), u"猪肉丝"_s, u"包间"_s, u"0.25"_s, u"24"_s);
    addSale(QDate(2026, 12, 15), u"鸡肉"_s, u"包间"_s, u"2"_s, u"15"_s, u"王芳芳"_s);
}

QStringList TestAlarmWindows::stored()
{
    QStringList out;
    // Reads 前台销售 directly, past the window's model, so it shows what a delete or clean-up really
    // left in the table.
    for (const QSqlRecord &r : db().rows(u"select 货品名称 from 前台销售 order by ID"_s))
        out << r.value(0).toString();
    return out;
}

void TestAlarmWindows::alarmLists_data()
{
    QTest::addColumn<QString>("threshold"); // empty: never saved
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("group");
    // Stock is 鸭肉 -2, 鸡肉 4.99, 猪肉 5, 牛肉 6. A row is listed only when strictly below the threshold,
    // lowest quantity first, so 5 leaves out 猪肉 and 4.99 leaves out 鸡肉.
    QTest::newRow("below, not at") << u"5"_s << QStringList{u"鸭肉"_s, u"鸡肉"_s} << u"数据列表"_s;
    QTest::newRow("decimal threshold") << u"4.99"_s << QStringList{u"鸭肉"_s} << u"数据列表"_s;
    QTest::newRow("above all") << u"7"_s << QStringList{u"鸭肉"_s, u"鸡肉"_s, u"猪肉"_s, u"牛肉"_s} << u"数据列表"_s;
    // With nothing saved only 鸭肉 is listed, so the missing threshold acts as a value between -2
    // and 4.99, which the row name gives as -1.
    QTest::newRow("missing reads -1") << QString() << QStringList{u"鸭肉"_s} << u"数据列表"_s;
    // When nothing is listed, the group box title becomes this notice instead of 数据列表.
    QTest::newRow("none below") << u"-3"_s << QStringList{} << u"暂无低于库存预警数量的货品!"_s;
}

void TestAlarmWindows::alarmLists()
{
    QFETCH(QString, threshold);
    QFETCH(QStringList, listed);
    QFETCH(QString, group);
    addStock(u"猪肉"_s, u"5"_s);
    addStock(u"鸡肉"_s, u"4.99"_s);
    addStock(u"鸭肉"_s, u"-2"_s);
    addStock(u"牛肉"_s, u"6"_s);
    // Written through the context's ini store before the window is built, so the window sees it
    // when it opens.
    if (!threshold.isEmpty())
        m_win->context().IniIo1().WriteString(u"TAVRO"_s, u"STORENUM"_s, threshold);
    Twarningstoredlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"低于库存预警数量的库存数据"_s);
    QVERIFY(w.isModal());
    QCOMPARE(w.findChild<QGroupBox *>(u"GroupBox1"_s)->title(), group);
    auto *grid = w.findChild<RecordGrid *>(u"DBGrid1"_s);
    QVERIFY(grid);
    QCOMPARE(column(*grid->recordModel(), u"货名"_s), listed);
    const QStringList headings = headingsOf(*grid);
    // The grid calls the cost column 进货单价; the report checked in alarmReport calls it 成本均价.
    QCOMPARE(headings,
             (QStringList{u"货名"_s, u"货品类型"_s, u"存货单位"_s, u"进货单价"_s, u"存货数量"_s, u"存货库房"_s}));
    QCOMPARE(w.findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"打印报表"_s);
    QCOMPARE(w.findChild<QPushButton *>(u"BitBtn3"_s)->text(), u"excel导出"_s);
    auto *quit = w.findChild<QPushButton *>(u"BitBtn4"_s);
    QCOMPARE(quit->text(), u"退    出"_s);
    // 退出 only closes the dialog and prompts nothing.
    QTest::mouseClick(quit, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestAlarmWindows::alarmShowsQuantitiesThroughTheMask()
{
    // As an older version's float arithmetic left the rows.
    addStock(u"花生米"_s, u"9.799999999999998"_s, u"12"_s);
    addStock(u"鸡肉"_s, u"1.879e-14"_s, u"15"_s);
    // With threshold 10 both rows are listed. 1.879e-14 sorts first and shows as 0, and
    // 9.799999999999998 shows as 9.8, in the grid and in the printed report alike.
    m_win->context().IniIo1().WriteString(u"TAVRO"_s, u"STORENUM"_s, u"10"_s);
    Twarningstoredlg w(m_win->context());
    QStringList printed;
    // The callback takes the place of showing the report; cell 4 is 存货数量 in the report's column
    // order.
    w.setReportViewer([&](ReportDocument &doc) {
        for (const QSqlRecord &row : doc.rows())
            printed << doc.cells(row).at(4);
    });
    WindowTesting::showAndWait(&w);
    auto *grid = w.findChild<RecordGrid *>(u"DBGrid1"_s);
    QCOMPARE(column(*grid->recordModel(), u"存货数量"_s), (QStringList{u"0"_s, u"9.8"_s}));
    QTest::mouseClick(w.findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
    QCOMPARE(printed, (QStringList{u"0"_s, u"9.8"_s}));
}

void TestAlarmWindows::alarmReport()
{
    addStock(u"鸡肉"_s, u"2"_s, u"12.5"_s);
    m_win->context().IniIo1().WriteString(u"TAVRO"_s, u"STORENUM"_s, u"3"_s);
    Twarningstoredlg w(m_win->context());
    QStringList seen;
    w.setReportViewer([&](ReportDocument &doc) {
        seen << doc.definition().title;
        for (const ReportColumn &c : doc.definition().columns)
            seen << c.caption;
        // Only one row is stored, so front() is that row; money shows as 12.50元 and page 1's
        // footer as 第1页.
        seen << doc.cells(doc.rows().front());
        seen << doc.footerText(1);
    });
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(w.findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
    QCOMPARE(
        seen,
        (QStringList{u"库存预警数据"_s, u"货名"_s, u"货品类型"_s, u"存货单位"_s, u"成本均价"_s, u"存货数量"_s,
                     u"存货库房"_s, u"鸡肉"_s, u"肉类"_s, u"斤"_s, u"12.50元"_s, u"2"_s, u"一号库"_s, u"第1页"_s}));
}

void TestAlarmWindows::consumptionWindow()
{
    addSales();
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"库存消耗明细"_s);
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QStringList captions;
    // Listed in the toolbar's expected order, not by their numbers; QVERIFY2 names a missing
    // button.
    for (const QString &n :
         {u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton14"_s, u"ToolButton13"_s, u"ToolButton4"_s, u"ToolButton5"_s,
          u"ToolButton6"_s, u"ToolButton7"_s, u"ToolButton9"_s, u"ToolButton10"_s, u"ToolButton12"_s}) {
        QToolButton *b = tool(w, n);
        QVERIFY2(b, qPrintable(n));
        captions << b->text();
    }
    QCOMPARE(captions,
             (QStringList{u" 刷新 "_s, u" 查询 "_s, u"删除"_s, u"数据清理"_s, u"第一条"_s, u"上一条"_s, u"下一条"_s,
                          u"末一条"_s, u"Excel"_s, u" 打印 "_s, u" 退出 "_s}));
    auto *grid = w.findChild<RecordGrid *>(u"DBGridEh1"_s);
    QVERIFY(grid);
    const QStringList headings = headingsOf(*grid);
    QCOMPARE(headings,
             (QStringList{u"消耗日期"_s, u"名称"_s, u"类型"_s, u"数量"_s, u"成本单价"_s, u"成本合计"_s, u"所属区域"_s,
                          u"当班收银员"_s}));
    // Opening shows the newest day first, so the unit costs read 1, 15, 20, 24 with a ￥ sign and
    // two decimals.
    QCOMPARE(column(*grid->recordModel(), u"销售单价"_s),
             (QStringList{u"￥1.00"_s, u"￥15.00"_s, u"￥20.00"_s, u"￥24.00"_s}));
    // The row count, then quantity 1.5 + 3 + 0.25 + 2 = 6.75, then the 69 of amounts from
    // addSales.
    QCOMPARE(w.findChild<QLabel *>(u"FooterCount"_s)->text(), u"合计:4"_s);
    QCOMPARE(w.findChild<QLabel *>(u"FooterQuantity"_s)->text(), u"6.75"_s);
    QCOMPARE(w.findChild<QLabel *>(u"FooterCost"_s)->text(), u"￥69.00"_s);
    // The report: its title, headings and a row with its money followed by 元.
    QStringList seen;
    w.setReportViewer([&](ReportDocument &doc) {
        seen << doc.definition().title;
        for (const ReportColumn &c : doc.definition().columns)
            seen << c.caption;
        // The first report row is today's 米饭. The report leaves out 所属区域, so it has seven columns
        // against the grid's eight.
        seen << doc.cells(doc.rows().front());
    });
    QTest::mouseClick(tool(w, u"ToolButton10"_s), Qt::LeftButton);
    QCOMPARE(seen,
             (QStringList{u"库存消耗明细"_s, u"消耗日期"_s, u"名称"_s, u"类型"_s, u"数量"_s, u"成本单价"_s,
                          u"成本合计"_s, u"当班收银员"_s, u"2026-12-16"_s, u"米饭"_s, u"主食"_s, u"3"_s, u"1.00元"_s,
                          u"3.00元"_s, u"李明"_s}));
}

void TestAlarmWindows::consumptionOrders()
{
    addSales();
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // Reads through w.model(), the rows the window holds at that moment.
    const auto names = [&] { return column(*w.model(), u"货品名称"_s); };
    const QStringList byDate{u"米饭"_s, u"鸡肉"_s, u"猪肉"_s, u"猪肉丝"_s};
    QCOMPARE(names(), byDate);
    // " 刷新 " reloads in ID order, unlike the newest-day-first order the window opens with.
    QTest::mouseClick(tool(w, u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(names(), (QStringList{u"猪肉"_s, u"米饭"_s, u"猪肉丝"_s, u"鸡肉"_s}));
    // After a delete, the newest day first again.
    w.grid()->moveTo(0);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(tool(w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(names(), (QStringList{u"米饭"_s, u"鸡肉"_s, u"猪肉丝"_s}));
    // New postings show after " 刷新 ".
    addSale(Today, u"牛肉"_s, u"大厅"_s, u"1"_s, u"30"_s);
    QCOMPARE(names().size(), 3);
    QTest::mouseClick(tool(w, u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(names(), (QStringList{u"米饭"_s, u"猪肉丝"_s, u"鸡肉"_s, u"牛肉"_s}));
}

void TestAlarmWindows::deleteOnlyOnYes_data()
{
    QTest::addColumn<int>("answer"); // 0: none scripted (Enter takes the default)
    QTest::addColumn<bool>("deletes");
    QTest::newRow("Yes") << int(Prompter::Yes) << true;
    QTest::newRow("No") << int(Prompter::No) << false;
    QTest::newRow("Esc or the close box") << int(Prompter::Cancel) << false;
    // The question's default button is No, so Enter with no scripted answer keeps the row.
    QTest::newRow("Enter") << 0 << false;
}

void TestAlarmWindows::deleteOnlyOnYes()
{
    QFETCH(int, answer);
    QFETCH(bool, deletes);
    addSales();
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    w.grid()->moveTo(1); // 鸡肉
    if (answer)
        m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(tool(w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"确信要删除此条数据吗？"_s});
    const Prompter::Message &asked = m_prompter.messages().front();
    // Only Yes and No are offered, with No as the default.
    QCOMPARE(asked.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(asked.defaultButton, Prompter::No);
    QCOMPARE(stored(),
             deletes ? (QStringList{u"猪肉"_s, u"米饭"_s, u"猪肉丝"_s})
                     : (QStringList{u"猪肉"_s, u"米饭"_s, u"猪肉丝"_s, u"鸡肉"_s}));
    // Checks the window's own row count as well as the table.
    QCOMPARE(w.rowCount(), deletes ? 3 : 4);
}

void TestAlarmWindows::deleteOnEmptyList()
{
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(tool(w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的数据！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
}

void TestAlarmWindows::titleClicksSort()
{
    addSales();
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QHeaderView *header = w.grid()->horizontalHeader();
    const int quantity = w.model()->fieldIndex(u"销售数量"_s);
    // Clicks the middle of a section in the header viewport, as a user would, instead of calling
    // sort directly.
    const auto click = [&](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
    };
    const auto quantities = [&] { return column(*w.model(), u"销售数量"_s); };
    click(quantity);
    QCOMPARE(quantities(), (QStringList{u"0.25"_s, u"1.5"_s, u"2"_s, u"3"_s}));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(quantity);
    QCOMPARE(quantities(), (QStringList{u"3"_s, u"2"_s, u"1.5"_s, u"0.25"_s}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // A third click on the same column turns sorting off and restores the newest-day-first order.
    click(quantity);
    QCOMPARE(column(*w.model(), u"货品名称"_s), (QStringList{u"米饭"_s, u"鸡肉"_s, u"猪肉"_s, u"猪肉丝"_s}));
    QVERIFY(!header->isSortIndicatorShown());
    // A sort orders the rows of a search, not the whole table.
    w.showRows(u"select * from 前台销售 where 所属区域 = ? order by 销售日期 desc"_s, {u"包间"_s});
    click(quantity);
    QCOMPARE(quantities(), (QStringList{u"0.25"_s, u"2"_s}));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestAlarmWindows::finderConditions_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("found"); // newest day first; empty: nothing found
    QTest::newRow("名称 contains") << u"Edit1"_s << u"猪肉"_s << QString() << QStringList{u"猪肉"_s, u"猪肉丝"_s};
    QTest::newRow("收银员 needs the exact name")
        << u"ComboBox1"_s << u"王芳"_s << QString() << QStringList{u"猪肉"_s, u"猪肉丝"_s};
    QTest::newRow("收银员 part of a name finds nothing") << u"ComboBox1"_s << u"王"_s << QString() << QStringList{};
    QTest::newRow("所属区域 equal") << u"ComboBox2"_s << u"包间"_s << QString() << QStringList{u"鸡肉"_s, u"猪肉丝"_s};
    QTest::newRow("类型 equal") << u"ComboBox3"_s << u"主食"_s << QString() << QStringList{u"米饭"_s};
    QTest::newRow("成本单价 both ends") << u"Edit2"_s << u"15"_s << u"20"_s << QStringList{u"鸡肉"_s, u"猪肉"_s};
    QTest::newRow("消耗数量 fractions") << u"Edit3"_s << u"0.25"_s << u"1.5"_s << QStringList{u"猪肉"_s, u"猪肉丝"_s};
    QTest::newRow("消耗日期 both days") << u"dxDateEdit1"_s << u"2026-12-14"_s << u"2026-12-15"_s
                                        << QStringList{u"鸡肉"_s, u"猪肉"_s};
}

void TestAlarmWindows::finderConditions()
{
    QFETCH(QString, box);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, found);
    addSales();
    // Two cashier names, so the finder's ComboBox1 holds exactly these, the first one first.
    db().exec(u"insert into 管理员设置 (编号, 姓名) values ('0901', '王芳'), ('0902', '李明')"_s);
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    Tfrontsellfinddlg f(w.db(), w.prompter(), w, &w);
    WindowTesting::showAndWait(&f);
    QCOMPARE(f.windowTitle(), u"查询"_s);
    QCOMPARE(f.findChild<QGroupBox *>(u"GroupBox1"_s)->title(), u"查询条件"_s);
    QCOMPARE(f.findChild<QPushButton *>(u"BitBtn1"_s)->text(), u"查询"_s);
    QCOMPARE(f.findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"清空"_s);
    QCOMPARE(f.findChild<QPushButton *>(u"BitBtn3"_s)->text(), u"退出"_s);
    auto *cashiers = f.findChild<QComboBox *>(u"ComboBox1"_s);
    QCOMPARE(cashiers->count(), 2);
    QCOMPARE(cashiers->itemText(0), u"王芳"_s);
    // Tries a line edit, then a combo, then the date edits by the box name. Edit2 pairs with Edit4
    // for the cost range and Edit3 with Edit5 for the quantity range.
    if (auto *e = f.findChild<QLineEdit *>(box)) {
        e->setText(first);
        const QString secondName = box == u"Edit2"_s ? u"Edit4"_s : u"Edit5"_s;
        if (!second.isEmpty())
            f.findChild<QLineEdit *>(secondName)->setText(second);
    } else if (auto *c = f.findChild<QComboBox *>(box)) {
        // Set as edit text, so a name that is not in the list, such as part of one, can still be
        // searched.
        c->setEditText(first);
    } else {
        DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit1"_s), QDate::fromString(first, Qt::ISODate));
        DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit2"_s), QDate::fromString(second, Qt::ISODate));
    }
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    // Results replace the window's rows, newest day first. Ranges include both ends, so cost 15 to
    // 20 finds 鸡肉 at 15 and 猪肉 at 20.
    QCOMPARE(column(*w.model(), u"货品名称"_s), found);
    // When nothing is found the finder shows a notice and stays open; otherwise it closes with no
    // message.
    if (found.isEmpty()) {
        QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
        QVERIFY(f.isVisible());
    } else {
        QVERIFY(m_prompter.messages().isEmpty());
        QVERIFY(!f.isVisible());
    }
}

void TestAlarmWindows::cleanUpChecks_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("answer"); // to the confirmation
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("left");
    const QStringList all{u"猪肉"_s, u"米饭"_s, u"猪肉丝"_s, u"鸡肉"_s};
    // The question quotes the chosen range in ISO form.
    const QString question = u"您确信要删除2026-12-14至2026-12-15期间的数据吗？"_s;
    QTest::newRow("a date missing") << QDate() << Today << int(Prompter::Yes) << QStringList{u"请您输入要日期！"_s}
                                    << all;
    QTest::newRow("wrong order") << Today << QDate(2026, 12, 14) << int(Prompter::Yes)
                                 << QStringList{u"您输入的起始日期和结束日期有误！请您重新输入"_s} << all;
    QTest::newRow("No keeps") << QDate(2026, 12, 14) << QDate(2026, 12, 15) << int(Prompter::No)
                              << QStringList{question} << all;
    QTest::newRow("the close box keeps") << QDate(2026, 12, 14) << QDate(2026, 12, 15) << int(Prompter::Cancel)
                                         << QStringList{question} << all;
    QTest::newRow("Enter keeps") << QDate(2026, 12, 14) << QDate(2026, 12, 15) << 0 << QStringList{question} << all;
    // Both ends are inclusive: the sales on the first and last day of the range go, while today's
    // 米饭 and the older 猪肉丝 stay.
    QTest::newRow("Yes deletes both ends")
        << QDate(2026, 12, 14) << QDate(2026, 12, 15) << int(Prompter::Yes)
        << QStringList{question, u"消费数据清理完毕！"_s} << QStringList{u"米饭"_s, u"猪肉丝"_s};
}

void TestAlarmWindows::cleanUpChecks()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, left);
    addSales();
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QStringList seen;
    bool closed = false;
    // Registered before the click that opens the dialog. The callback runs while the dialog is
    // modal, and seen collects an identifier of each modal that appeared.
    WindowTesting::onNextModal(&w, seen, [&](QWidget *dialog) {
        auto *d = qobject_cast<Tselectdatedlg *>(dialog);
        QVERIFY(d);
        QCOMPARE(d->Mode, u"frontselltatoldlg"_s);
        QCOMPARE(d->windowTitle(), u"数据清理"_s);
        QCOMPARE(d->findChild<QGroupBox *>(u"GroupBox1"_s)->title(), u"选择时间区间"_s);
        QCOMPARE(d->findChild<QPushButton *>(u"BitBtn1"_s)->text(), u"清理"_s);
        QCOMPARE(d->findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"取消"_s);
        // Both dates start empty.
        QVERIFY(d->from().isNull());
        d->setDates(from, to);
        if (answer)
            m_prompter.answer(Prompter::Button(answer));
        QTest::mouseClick(d->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        // Captured inside the callback, while the dialog still exists.
        closed = !d->isVisible();
    });
    QTest::mouseClick(tool(w, u"ToolButton13"_s), Qt::LeftButton);
    QCOMPARE(seen, QStringList{u"selectdatedlg"_s});
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(stored(), left);
    // Two prompts (the question and the done notice) mean the clean-up ran, and only then does the
    // dialog close.
    const bool done = texts.size() == 2;
    QCOMPARE(closed, done);
    if (done) {
        // front() is the confirmation, asked with No as the default.
        QCOMPARE(m_prompter.messages().front().defaultButton, Prompter::No);
        // " 刷新 " ran: the rows in ID order.
        QCOMPARE(column(*w.model(), u"货品名称"_s), left);
    }
}

void TestAlarmWindows::cleanUpShowsFailure()
{
    addSales();
    Tfrontselltotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QStringList seen;
    bool open = false;
    WindowTesting::onNextModal(&w, seen, [&](QWidget *dialog) {
        auto *d = qobject_cast<Tselectdatedlg *>(dialog);
        QVERIFY(d);
        d->setDates(QDate(2026, 12, 1), Today);
        m_prompter.answer(Prompter::Yes);
        // The database is made to fail only around the 清理 click and reset to 0 right after, so the
        // checks below run normally.
        w.db().failAtStatement(1);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        w.db().failAtStatement(0);
        open = d->isVisible();
    });
    QTest::mouseClick(tool(w, u"ToolButton13"_s), Qt::LeftButton);
    // Failure keeps the dialog open, shows a second message other than the done notice, and leaves
    // all four sales, though the range covers every one of them.
    QVERIFY(open);
    QCOMPARE(m_prompter.texts().size(), 2);
    QVERIFY(!m_prompter.texts().contains(u"消费数据清理完毕！"_s));
    QCOMPARE(stored().size(), 4);
}

void TestAlarmWindows::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    addSales();
    addStock(u"鸡肉"_s, u"2"_s);
    addStock(u"青岛啤酒"_s, u"-1.5"_s, u"48"_s);
    addStock(u"花生米"_s, u"4.799999999999998"_s, u"12"_s);
    m_win->context().IniIo1().WriteString(u"TAVRO"_s, u"STORENUM"_s, u"5"_s);
    {
        // In its own scope, so the alarm window is destroyed before the consumption list opens.
        Twarningstoredlg w(m_win->context());
        WindowTesting::showAndWait(&w);
        QVERIFY(w.grab().save(folder + u"/warningstoredlg.png"_s));
    }
    Tfrontselltotaldlg w(m_win->context());
    // Leaves the maximized state and fixes the size, so the screenshot has a set size.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1000, 500);
    WindowTesting::showAndWait(&w);
    QVERIFY(w.grab().save(folder + u"/frontselltotaldlg.png"_s));
    Tfrontsellfinddlg f(w.db(), w.prompter(), w, &w);
    WindowTesting::showAndWait(&f);
    QVERIFY(f.grab().save(folder + u"/frontsellfinddlg.png"_s));
    f.close();
    // Built directly with Today, the same mode key and the CleanUp tag rather than through 数据清理,
    // so no modal callback is needed.
    Tselectdatedlg d(w.db(), w.prompter(), Today, u"frontselltatoldlg"_s, Tselectdatedlg::CleanUp{}, &w);
    WindowTesting::showAndWait(&d);
    QVERIFY(d.grab().save(folder + u"/selectdatedlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestAlarmWindows)
#include "tst_alarmwindows.moc"
