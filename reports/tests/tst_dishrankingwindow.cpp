/*
 * Exercises the dish sales ranking window end to end against a fixture database that init seeds
 * with five bills spread over today, yesterday and the month before, including lines whose dish
 * number is unknown, null or empty. Each test opens a fresh window through open(), drives its
 * buttons, combo boxes, date and time boxes, then compares the two lists, the chart, the tab
 * captions and the period line with hand-computed rows. A ScriptedPrompter collects every message
 * box, a FakeClock pins the current date and a FakeDesktop records opened paths, so results depend
 * only on the seeded data. Report tests take the document through setReportViewer instead of
 * showing it.
 */
#include "BarChart.h"
#include "CommandBar.h"
#include "DateEntry.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "Paimingdlg.h"
#include "ProgressWindow.h"
#include "ReportDocument.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2024, 5, 8); // a Wednesday

// A list as it shows: one line per row, its cells joined by "|".
QStringList rowsOf(const QTreeWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        // Every column is read, so empty cells still leave their separators: a row with only its
        // last three cells filled starts with five bars, as TodaySoldTotal does.
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        out << cells.join(u'|');
    }
    return out;
}

// The first cell of each row but the totals row.
QStringList numbersOf(const QTreeWidget *list, bool withTotals)
{
    QStringList out;
    // withTotals drops the last row, which in the sold list is its totals row; the unsold list has
    // no totals row, so callers pass false and every row there is a dish number.
    const int n = list->topLevelItemCount() - (withTotals ? 1 : 0);
    for (int r = 0; r < n; ++r)
        out << list->topLevelItem(r)->text(0);
    return out;
}

QStringList tabsOf(const QTabWidget *tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

void choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    // A missing entry fails the test with the text as its message; QVERIFY2 then returns from this
    // helper only, and the caller goes on with the box unchanged.
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Totals row of today's unfiltered sold list from bills B1, B2 and B4: quantity 6 + 3 + 2 + 2 + 2
// + 1 = 16 and amount 48 + 84 + 10 + 76 + 30 + 12 = 260; B3 and B5 fall on other days.
const QString TodaySoldTotal = u"|||||总计：|16|260.00"_s;

} // namespace

// The dish sales ranking window driven as a manager would: the four periods, the history dates and
// their checks, the time window, the filters, the chart of the first ten, the reports, the export and
// the progress window.
class TestDishRankingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windowAsItShows();
    void periodButtons_data();
    void periodButtons();
    void historyRefused_data();
    void historyRefused();
    void filterChange();
    void filterChangeRefusedInHistory_data();
    void filterChangeRefusedInHistory();
    void filterWithNothingUnsold();
    void periodButtonSetsTheFiltersBack();
    void timeWindow();
    void chartOfTheFirstTen();
    void barsAreTheQuantitiesSold();
    void progressWindowBeforeEachStatement();
    void progressWindowClosedAfterAFailure_data();
    void progressWindowClosedAfterAFailure();
    void wholeYuan();
    void pagesFromTheToolbar();
    void soldReport();
    void unsoldReport_data();
    void unsoldReport();
    void printWithNothingToPrint();
    void excelExportsTheSoldList();
    void lookOfTheWindow();

private:
    // Goes through the fixture, so it is valid only between init and cleanup, while m_win is set.
    Database &db() { return m_win->db(); }
    void addBill(const QString &number, const QDate &day, const QString &time, const QString &area,
                 const std::vector<std::tuple<QVariant, double, QString>> &lines);
    void addHistory();
    std::unique_ptr<Tpaimingdlg> open();

    // Records every message box the window raises and answers its file dialogs; tests read it
    // through messages() and texts() and reset it with clear().
    ScriptedPrompter m_prompter;
    // The window reads the current date from this clock, so period tests move it with setDate;
    // init sets it back to Today at 20:00.
    FakeClock m_clock{QDateTime(Today, QTime(20, 0))};
    // Records the paths the window asks to open, which excelExportsTheSoldList reads back from
    // opened.
    FakeDesktop m_desktop;
    // Rebuilt in init and dropped in cleanup, so every test starts from the same seeded database.
    std::unique_ptr<WindowFixture> m_win;
};

void TestDishRankingWindow::init()
{
    // Reset for each test because the member outlives a test and would otherwise keep paths opened
    // by an earlier one.
    m_desktop = FakeDesktop();
    m_clock.set(QDateTime(Today, QTime(20, 0)));
    m_win = std::make_unique<WindowFixture>();
    // Seeding comes before start, so the window sees the seeded categories, subcategories and
    // areas from its first show.
    addHistory();
    // The settings text sets the money format; with 0.00 amounts show two decimals, and wholeYuan
    // rewrites the key to 0 for whole numbers.
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\n"_s, m_clock));
    m_win->context().setDesktop(&m_desktop);
}

void TestDishRankingWindow::cleanup()
{
    m_win.reset();
}

void TestDishRankingWindow::addBill(const QString &number, const QDate &day, const QString &time, const QString &area,
                                    const std::vector<std::tuple<QVariant, double, QString>> &lines)
{
    // The bill row goes in first, then one detail row per tuple of dish, quantity and amount; the
    // dish is a QVariant so that a null number can be stored.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位区域) values (?, ?, ?, ?)"_s,
              {number, day, time, area});
    for (const auto &[dish, quantity, amount] : lines)
        db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                  {number, dish, quantity, amount});
}

void TestDishRankingWindow::addHistory()
{
    // These become the category and subcategory combo items, in this order after the 全部 entry.
    TestData::addCategories(db(), {u"热菜"_s, u"凉菜"_s, u"酒水"_s}, {u"川菜"_s, u"粤菜"_s, u"啤酒"_s});
    // The two areas fill ComboBox2; B2 is the only bill in the second one.
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    db().exec(u"insert into 台位区域设置 (区域名) values ('包间')"_s);
    // Numbers are chosen to test ordering: digits sort before upper case and upper before lower,
    // so lists run 002, B07, Z06, b05 and so on.
    TestData::addDishes(db(),
                        {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"002"_s, u"白切鸡"_s, u"BQJ"_s, 48, u"份"_s, u"热菜"_s, u"粤菜"_s},
                         {u"003"_s, u"拍黄瓜"_s, u"PHG"_s, 12, u"份"_s, u"凉菜"_s, u"川菜"_s},
                         {u"004"_s, u"青岛啤酒"_s, u"QDPJ"_s, 8, u"瓶"_s, u"酒水"_s, u"啤酒"_s},
                         {u"b05"_s, u"夫妻肺片"_s, u"FQFP"_s, 32, u"份"_s, u"凉菜"_s, u"川菜"_s},
                         {u"Z06"_s, u"叉烧"_s, u"CS"_s, 38, u"份"_s, u"热菜"_s, u"粤菜"_s}});
    // B07 goes in by hand with a NULL subcategory, which the unsold list shows as 无, and with a
    // category that is not among the combo items.
    db().exec(
        u"insert into 菜品 (菜品编号, 菜品全名, 单价, 单位, 大类, 小类) values ('B07', '米饭', 2, '碗', '主食', NULL)"_s);
    // B1 at 11:30 is the only bill inside the 11:00 to 12:00 window the time tests use.
    addBill(u"B1"_s, Today, u"11:30:00"_s, u"大厅"_s,
            {{u"001"_s, 2, u"56"_s}, {u"003"_s, 1, u"12"_s}, {u"004"_s, 3, u"24"_s}});
    // B2 is the only bill in the second area, so filtering by that area yields exactly its three
    // lines.
    addBill(u"B2"_s, Today, u"18:15:00"_s, u"包间"_s,
            {{u"001"_s, 1, u"28"_s}, {u"Z06"_s, 2, u"76"_s}, {u"004"_s, 3, u"24"_s}});
    // Yesterday's bill: outside today's lists, but inside this week, this month and the history
    // range ending on May 7.
    addBill(u"B3"_s, Today.addDays(-1), u"12:00:00"_s, u"大厅"_s, {{u"002"_s, 1, u"48"_s}});
    // Three lines whose dish has no row in the dish table: a99, a null number and an empty number.
    // The last two show as one row with an empty number, quantity 2 and amount 10, and none of the
    // three ever appears among unsold dishes.
    addBill(u"B4"_s, Today, u"19:00:00"_s, u"大厅"_s,
            {{u"a99"_s, 2, u"30"_s}, {QVariant(QMetaType(QMetaType::QString)), 1, u"5"_s}, {u""_s, 1, u"5"_s}});
    // Falls in April, so it is counted only by April's month and by history ranges that start on
    // April 30.
    addBill(u"B5"_s, QDate(2024, 4, 30), u"20:00:00"_s, u"大厅"_s, {{u"b05"_s, 1, u"32"_s}});
}

std::unique_ptr<Tpaimingdlg> TestDishRankingWindow::open()
{
    auto w = std::make_unique<Tpaimingdlg>(m_win->context());
    w->show();
    // Only warns when exposure times out, so the comparisons that follow report the real failure.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("the window did not show");
    return w;
}

void TestDishRankingWindow::windowAsItShows()
{
    auto w = open();
    QCOMPARE(w->objectName(), u"paimingdlg"_s);
    QCOMPARE(w->windowTitle(), u"菜品销售明细"_s);
    QVERIFY(w->isModal());
    QCOMPARE(w->MoneyFormat, u"0.00"_s);
    QCOMPARE(w->Mode, u"今日排名"_s);
    // Each tool button must carry its caption and be reachable in the command bar under its own
    // object name.
    const std::pair<QToolButton *, QString> tools[]
        = {{w->ToolButton6, u"列表"_s},  {w->ToolButton1, u"图示"_s},     {w->ToolButton2, u"未售菜品"_s},
           {w->ToolButton8, u"Excel"_s}, {w->ToolButton9, u"打印报表"_s}, {w->ToolButton11, u"退出"_s}};
    for (const auto &[b, caption] : tools) {
        QCOMPARE(b->text(), caption);
        QCOMPARE(w->ToolBar1->command(b->objectName()), b);
    }
    QCOMPARE(w->N1->text(), u"销售菜品打印"_s);
    QCOMPARE(w->N2->text(), u"未售菜品打印"_s);
    QCOMPARE(w->SpeedButton1->text(), u"统计今日明细"_s);
    QCOMPARE(w->SpeedButton2->text(), u"统计本周明细"_s);
    QCOMPARE(w->SpeedButton3->text(), u"统计本月明细"_s);
    QCOMPARE(w->SpeedButton4->text(), u"统计历史明细"_s);
    QCOMPARE(w->Label9->text(), u"选择历史日期"_s);
    // Both history dates start empty, so SpeedButton4 refuses until they are filled, as
    // historyRefused checks.
    QVERIFY(DateEntry::isEmpty(w->dxDateEdit1));
    QVERIFY(DateEntry::isEmpty(w->dxDateEdit2));
    QCOMPARE(w->CheckBox1->text(), u"启用时间段条件查询"_s);
    QVERIFY(!w->CheckBox1->isChecked());
    QVERIFY(!w->dxTimeEdit1->isEnabled());
    QVERIFY(!w->dxTimeEdit2->isEnabled());
    // An empty time box reads as an invalid time, which is how an unset end of the window looks.
    QVERIFY(!Tpaimingdlg::timeOf(w->dxTimeEdit1).isValid());
    QCOMPARE(w->dxTimeEdit1->displayFormat(), u"hh:mm"_s);
    QCOMPARE(itemsOf(w->ComboBox1), (QStringList{u"全部"_s, u"热菜"_s, u"凉菜"_s, u"酒水"_s}));
    QCOMPARE(itemsOf(w->ComboBox3), (QStringList{u"全部"_s, u"川菜"_s, u"粤菜"_s, u"啤酒"_s}));
    QCOMPARE(itemsOf(w->ComboBox2), (QStringList{u"全部"_s, u"大厅"_s, u"包间"_s}));
    for (QComboBox *box : {w->ComboBox1, w->ComboBox2, w->ComboBox3}) {
        QVERIFY(box->isEditable());
        QCOMPARE(box->currentText(), u"全部"_s);
    }

    // Today's lists, from the first show.
    QCOMPARE(tabsOf(w->PageControl1),
             (QStringList{u"今日菜品销售排名列表"_s, u"今日菜品销售排名图示"_s, u"今日未销售菜品明细表"_s}));
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
    QCOMPARE(w->Label1->text(), u"2024-05-08 (星期三)"_s);
    QVERIFY(w->Label3->isHidden());
    QVERIFY(w->Label2->isHidden());
    QCOMPARE(w->ListView1->headerItem()->text(0), u"菜品编号"_s);
    QStringList headings;
    for (int c = 0; c < w->ListView1->columnCount(); ++c)
        headings << w->ListView1->headerItem()->text(c);
    QCOMPARE(headings,
             (QStringList{u"菜品编号"_s, u"菜品全名"_s, u"菜品大类"_s, u"菜品小类"_s, u"销售单价"_s, u"销售单位"_s,
                          u"销售数量"_s, u"销售总额"_s}));
    QCOMPARE(w->ListView2->columnCount(), 7);
    // Ordered by quantity sold, largest first; equal quantities go by dish number, so the empty
    // number, Z06 and a99, each with 2, follow in that order.
    QCOMPARE(rowsOf(w->ListView1),
             (QStringList{u"004|青岛啤酒|酒水|啤酒|8.0|瓶|6|48.00"_s, u"001|宫保鸡丁|热菜|川菜|28.0|份|3|84.00"_s,
                          u"||||||2|10.00"_s, u"Z06|叉烧|热菜|粤菜|38.0|份|2|76.00"_s, u"a99||||||2|30.00"_s,
                          u"003|拍黄瓜|凉菜|川菜|12.0|份|1|12.00"_s, TodaySoldTotal}));
    // Unsold rows have seven columns, no amount and quantity 0, in dish number order; 002 is here
    // because it sold only yesterday.
    QCOMPARE(rowsOf(w->ListView2),
             (QStringList{u"002|白切鸡|热菜|粤菜|48.0|份|0"_s, u"B07|米饭|主食|无|2.0|碗|0"_s,
                          u"b05|夫妻肺片|凉菜|川菜|32.0|份|0"_s}));
    QCOMPARE(w->Chart1->chart()->title(), u"菜品销售排名前十名图示"_s);
    // Bars without a name go by their number.
    QCOMPARE(w->Chart1->labels(),
             (QStringList{u"青岛啤酒"_s, u"宫保鸡丁"_s, QString(), u"叉烧"_s, u"a99"_s, u"拍黄瓜"_s}));
    // One mark per bar, in the order of the sold list, each the quantity sold.
    QCOMPARE(w->Chart1->valueMarks(), (QStringList{u"6"_s, u"3"_s, u"2"_s, u"2"_s, u"2"_s, u"1"_s}));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestDishRankingWindow::periodButtons_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("tab"); // the first tab's caption
    QTest::addColumn<QString>("from"); // the period line
    QTest::addColumn<QString>("to"); // empty: hidden with its "至"
    QTest::addColumn<QStringList>("sold");
    QTest::addColumn<QStringList>("unsold");

    // Sold numbers for any range holding B1 to B4: 002 and 003 both sold 1 and come last, 002
    // first by number.
    const QStringList weekSold{u"004"_s, u"001"_s, QString(), u"Z06"_s, u"a99"_s, u"002"_s, u"003"_s};
    // Today's lists keep the time window, 11:00 to 12:00.
    QTest::newRow("today") << Today << u"SpeedButton1"_s << u"今日排名"_s << u"今日菜品销售排名列表"_s
                           << u"2024-05-08 (星期三)"_s << QString() << QStringList{u"004"_s, u"001"_s, u"003"_s}
                           << QStringList{u"002"_s, u"B07"_s, u"Z06"_s, u"b05"_s};
    // The week starts on Sunday: from a Wednesday it runs Sunday to Wednesday and so also counts
    // yesterday's bill B3.
    QTest::newRow("week") << Today << u"SpeedButton2"_s << u"本周排名"_s << u"本周菜品销售排名列表"_s
                          << u"2024-05-05 (星期日)"_s << u"2024-05-08 (星期三)"_s << weekSold
                          << QStringList{u"B07"_s, u"b05"_s};
    QTest::newRow("week on a Thursday") << Today.addDays(1) << u"SpeedButton2"_s << u"本周排名"_s
                                        << u"本周菜品销售排名列表"_s << u"2024-05-05 (星期日)"_s
                                        << u"2024-05-09 (星期四)"_s << weekSold << QStringList{u"B07"_s, u"b05"_s};
    // From a Monday the week is only Sunday and Monday, which hold no bills, so every dish in the
    // table is unsold and the sold list holds just its totals row.
    QTest::newRow("week on a Monday: yesterday and today")
        << QDate(2024, 5, 6) << u"SpeedButton2"_s << u"本周排名"_s << u"本周菜品销售排名列表"_s
        << u"2024-05-05 (星期日)"_s << u"2024-05-06 (星期一)"_s << QStringList()
        << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s, u"b05"_s};
    // A Sunday starts a week of its own one day; the Saturday row after it checks that the week
    // then spans all seven days.
    QTest::newRow("week on a Sunday: the day alone")
        << QDate(2024, 5, 12) << u"SpeedButton2"_s << u"本周排名"_s << u"本周菜品销售排名列表"_s
        << u"2024-05-12 (星期日)"_s << u"2024-05-12 (星期日)"_s << QStringList()
        << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s, u"b05"_s};
    QTest::newRow("week on a Saturday: seven days")
        << QDate(2024, 5, 11) << u"SpeedButton2"_s << u"本周排名"_s << u"本周菜品销售排名列表"_s
        << u"2024-05-05 (星期日)"_s << u"2024-05-11 (星期六)"_s << weekSold << QStringList{u"B07"_s, u"b05"_s};
    QTest::newRow("month") << Today << u"SpeedButton3"_s << u"本月排名"_s << u"本月菜品销售排名列表"_s
                           << u"2024-05-01 (星期三)"_s << u"2024-05-08 (星期三)"_s << weekSold
                           << QStringList{u"B07"_s, u"b05"_s};
    QTest::newRow("month on its last day")
        << QDate(2024, 5, 31) << u"SpeedButton3"_s << u"本月排名"_s << u"本月菜品销售排名列表"_s
        << u"2024-05-01 (星期三)"_s << u"2024-05-31 (星期五)"_s << weekSold << QStringList{u"B07"_s, u"b05"_s};
    // The month starts on the first: on May 1 the range is that day alone, so B5 from April 30 is
    // left out.
    QTest::newRow("month on the first: April's bill left out")
        << QDate(2024, 5, 1) << u"SpeedButton3"_s << u"本月排名"_s << u"本月菜品销售排名列表"_s
        << u"2024-05-01 (星期三)"_s << u"2024-05-01 (星期三)"_s << QStringList()
        << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s, u"b05"_s};
    // In April only B5 falls in range, so b05 is the one dish sold and every other dish is unsold.
    QTest::newRow("month on the last day of April")
        << QDate(2024, 4, 30) << u"SpeedButton3"_s << u"本月排名"_s << u"本月菜品销售排名列表"_s
        << u"2024-04-01 (星期一)"_s << u"2024-04-30 (星期二)"_s << QStringList{u"b05"_s}
        << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s};
    // History takes the date boxes that periodButtons fills, April 30 to May 7, catching B5 and B3
    // but none of today's bills.
    QTest::newRow("history") << Today << u"SpeedButton4"_s << u"历史排名"_s << u"所选时间段菜品销售排名列表"_s
                             << u"2024-04-30 (星期二)"_s << u"2024-05-07 (星期二)"_s << QStringList{u"002"_s, u"b05"_s}
                             << QStringList{u"001"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s};
}

void TestDishRankingWindow::periodButtons()
{
    QFETCH(QDate, today);
    QFETCH(QString, button);
    QFETCH(QString, to);
    m_clock.setDate(today);
    auto w = open();
    // The time window is on before the button; every period but today's switches it off.
    w->CheckBox1->click();
    Tpaimingdlg::setTime(w->dxTimeEdit1, QTime(11, 0));
    Tpaimingdlg::setTime(w->dxTimeEdit2, QTime(12, 0));
    // The history dates are filled for every row; of the four buttons only SpeedButton4 reads
    // them.
    DateEntry::setDate(w->dxDateEdit1, QDate(2024, 4, 30));
    DateEntry::setDate(w->dxDateEdit2, QDate(2024, 5, 7));
    // Starting on the third tab shows that each period button brings the first tab back.
    w->PageControl1->setCurrentWidget(w->TabSheet3);
    QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QTEST(w->Mode, "mode");
    QTEST(w->PageControl1->tabText(0), "tab");
    QTEST(w->Label1->text(), "from");
    QCOMPARE(w->Label2->text(), to);
    QCOMPARE(w->Label2->isHidden(), to.isEmpty());
    QCOMPARE(w->Label3->isHidden(), to.isEmpty());
    QTEST(numbersOf(w->ListView1, true), "sold");
    QTEST(numbersOf(w->ListView2, false), "unsold");
    // The sold list ends with a totals row in every case, even when no dish sold in the period.
    QCOMPARE(w->ListView1->topLevelItem(w->ListView1->topLevelItemCount() - 1)->text(5), u"总计："_s);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
    // Only today's button keeps the tick, the enabled boxes and the times; every other period also
    // clears both times.
    const bool todays = button == u"SpeedButton1"_s;
    QCOMPARE(w->CheckBox1->isChecked(), todays);
    QCOMPARE(w->dxTimeEdit1->isEnabled(), todays);
    QCOMPARE(w->dxTimeEdit2->isEnabled(), todays);
    QCOMPARE(Tpaimingdlg::timeOf(w->dxTimeEdit1).isValid(), todays);
    QCOMPARE(Tpaimingdlg::timeOf(w->dxTimeEdit2).isValid(), todays);
}

void TestDishRankingWindow::historyRefused_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // A missing first date is reported before a missing second one, and the wrong order sends
    // focus back to the first box.
    QTest::newRow("no dates") << QDate() << QDate() << u"请输起始始日期!"_s << u"dxDateEdit1"_s;
    QTest::newRow("no first date") << QDate() << Today << u"请输起始始日期!"_s << u"dxDateEdit1"_s;
    QTest::newRow("no second date") << Today << QDate() << u"请输入截止日期!"_s << u"dxDateEdit2"_s;
    QTest::newRow("wrong order") << Today << Today.addDays(-1) << u"起始日期大于截止日期,无法查询!"_s
                                 << u"dxDateEdit1"_s;
}

void TestDishRankingWindow::historyRefused()
{
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    QFETCH(QString, focus);
    auto w = open();
    // Focus is checked below, so the window has to be active before the press.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Today's lists and bars before the refused press, to show the refusal changes none of them.
    const QStringList sold = rowsOf(w->ListView1), unsold = rowsOf(w->ListView2), bars = w->Chart1->labels();
    DateEntry::setDate(w->dxDateEdit1, first);
    DateEntry::setDate(w->dxDateEdit2, second);
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    QTEST(m_prompter.texts().join(u'/'), "text");
    // The mode and the captions change; the lists and the period line stay.
    QCOMPARE(w->Mode, u"历史排名"_s);
    QCOMPARE(w->PageControl1->tabText(2), u"所选时间段未销售菜品明细表"_s);
    QCOMPARE(rowsOf(w->ListView1), sold);
    QCOMPARE(rowsOf(w->ListView2), unsold);
    QCOMPARE(w->Chart1->labels(), bars);
    QCOMPARE(w->Label1->text(), u"2024-05-08 (星期三)"_s);
    // Retried, since the focus change can land after the click has returned.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    // The reports still print the lists shown, for the period they are for.
    QString title;
    // The viewer replaces showing the report, so the title is read without a dialog.
    w->setReportViewer([&](ReportDocument &doc) { title = doc.definition().title; });
    // Triggering it after the refusal still yields today's title, because the lists were never
    // replaced.
    w->N1->trigger();
    QCOMPARE(title, u"今日菜品销售排名"_s);
}

void TestDishRankingWindow::filterChange()
{
    auto w = open();
    // Restricts today to the second area, where only B2 was ordered: 3 + 2 + 1 = 6 items and 24 +
    // 76 + 28 = 128.
    choose(w->ComboBox2, u"包间"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(rowsOf(w->ListView1),
             (QStringList{u"004|青岛啤酒|酒水|啤酒|8.0|瓶|3|24.00"_s, u"Z06|叉烧|热菜|粤菜|38.0|份|2|76.00"_s,
                          u"001|宫保鸡丁|热菜|川菜|28.0|份|1|28.00"_s, u"|||||总计:|6|128.00"_s}));
    // The unsold list narrows too: 003, sold only in the hall, now counts as unsold here.
    QCOMPARE(numbersOf(w->ListView2, false), (QStringList{u"002"_s, u"003"_s, u"B07"_s, u"b05"_s}));
    QCOMPARE(w->Chart1->labels(), (QStringList{u"青岛啤酒"_s, u"叉烧"_s, u"宫保鸡丁"_s}));
    // A filter leaves the mode as it was.
    QCOMPARE(w->Mode, u"今日排名"_s);
    // A second filter narrows with the first; a typed text confirmed with Enter counts as well.
    choose(w->ComboBox1, u"热菜"_s);
    // Hot dishes in the second area: Z06 with 2 before 001 with 1; of the hot dishes only 002 did
    // not sell there.
    QCOMPARE(numbersOf(w->ListView1, true), (QStringList{u"Z06"_s, u"001"_s}));
    QCOMPARE(numbersOf(w->ListView2, false), (QStringList{u"002"_s}));
    // Cleared first so the typed text replaces the current entry instead of being appended to it.
    w->ComboBox3->lineEdit()->clear();
    WindowTesting::typeText(w->ComboBox3->lineEdit(), u"川菜"_s);
    QTest::keyClick(w->ComboBox3->lineEdit(), Qt::Key_Return);
    // With the subcategory added only 001 passes, and it sold, so the unsold list is empty and the
    // window says so in a message.
    QCOMPARE(numbersOf(w->ListView1, true), (QStringList{u"001"_s}));
    QCOMPARE(numbersOf(w->ListView2, false), QStringList());
    QCOMPARE(m_prompter.texts(), QStringList{u"没有销售数量为0的菜品！"_s});
    // In the week's mode the filters take the week.
    m_prompter.clear();
    // The period button resets the filters, so only the category filter applies to the week below:
    // 84 + 76 + 48 = 208 in the totals row after three dishes, and no hot dish is left unsold.
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    choose(w->ComboBox1, u"热菜"_s);
    QCOMPARE(numbersOf(w->ListView1, true), (QStringList{u"001"_s, u"Z06"_s, u"002"_s}));
    QCOMPARE(w->ListView1->topLevelItem(3)->text(7), u"208.00"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"没有销售数量为0的菜品！"_s});
}

void TestDishRankingWindow::filterChangeRefusedInHistory_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QString>("text");
    QTest::newRow("first date emptied") << QDate() << Today << u"请输起始始日期!"_s;
    QTest::newRow("second date emptied") << Today << QDate() << u"请输入截止日期!"_s;
    QTest::newRow("dates turned round") << Today << QDate(2024, 4, 30) << u"起始日期大于截止日期,无法查询!"_s;
}

void TestDishRankingWindow::filterChangeRefusedInHistory()
{
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    auto w = open();
    // Starts from a valid history range, April 30 to May 7, so there are lists for the refusal to
    // keep.
    DateEntry::setDate(w->dxDateEdit1, QDate(2024, 4, 30));
    DateEntry::setDate(w->dxDateEdit2, QDate(2024, 5, 7));
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    const QStringList sold = rowsOf(w->ListView1), unsold = rowsOf(w->ListView2);
    const QString from = w->Label1->text(), to = w->Label2->text();
    DateEntry::setDate(w->dxDateEdit1, first);
    DateEntry::setDate(w->dxDateEdit2, second);
    // In history mode a filter change checks the date boxes as they stand now and refuses with the
    // same messages as SpeedButton4.
    choose(w->ComboBox2, u"大厅"_s);
    QTEST(m_prompter.texts().join(u'/'), "text");
    QCOMPARE(rowsOf(w->ListView1), sold);
    QCOMPARE(rowsOf(w->ListView2), unsold);
    QCOMPARE(w->Label1->text(), from);
    QCOMPARE(w->Label2->text(), to);
    // Good dates again: the filter takes them as they now stand.
    m_prompter.clear();
    // May 7 alone in the hall holds only B3, hence a single 002 row of 48.
    DateEntry::setDate(w->dxDateEdit1, QDate(2024, 5, 7));
    DateEntry::setDate(w->dxDateEdit2, QDate(2024, 5, 7));
    choose(w->ComboBox2, u"大厅"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(rowsOf(w->ListView1), (QStringList{u"002|白切鸡|热菜|粤菜|48.0|份|1|48.00"_s, u"|||||总计:|1|48.00"_s}));
    QCOMPARE(w->Label1->text(), u"2024-05-07 (星期二)"_s);
}

void TestDishRankingWindow::filterWithNothingUnsold()
{
    auto w = open();
    // Drinks hold only 004, which sold, so the filtered unsold list is empty and a message says
    // so.
    choose(w->ComboBox1, u"酒水"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"没有销售数量为0的菜品！"_s});
    QCOMPARE(w->ListView2->topLevelItemCount(), 0);
    QCOMPARE(numbersOf(w->ListView1, true), QStringList{u"004"_s});
    // The unfiltered list says nothing when it is empty.
    m_prompter.clear();
    // Leaves only dishes that sold today, so the unsold list is empty with no filter at all; this
    // time no message appears.
    db().exec(u"delete from 菜品 where 菜品编号 not in ('001', '003', '004', 'Z06')"_s);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w->ListView2->topLevelItemCount(), 0);
}

void TestDishRankingWindow::periodButtonSetsTheFiltersBack()
{
    auto w = open();
    choose(w->ComboBox1, u"热菜"_s);
    choose(w->ComboBox2, u"包间"_s);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w->ComboBox1->currentText(), u"全部"_s);
    QCOMPARE(w->ComboBox2->currentText(), u"全部"_s);
    QCOMPARE(rowsOf(w->ListView1).last(), TodaySoldTotal);
    // Six dish rows and the totals row, as on the first show.
    QCOMPARE(w->ListView1->topLevelItemCount(), 7);
}

void TestDishRankingWindow::timeWindow()
{
    auto w = open();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const QStringList all = rowsOf(w->ListView1);
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    QVERIFY(w->CheckBox1->isChecked());
    QVERIFY(w->dxTimeEdit1->isEnabled());
    QVERIFY(w->dxTimeEdit2->isEnabled());
    QVERIFY(!Tpaimingdlg::timeOf(w->dxTimeEdit1).isValid());
    // Ticking the box moves focus to the first time box.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->dxTimeEdit1));
    // A key makes the empty box a time.
    QTest::keyClick(w->dxTimeEdit1, Qt::Key_Up);
    QVERIFY(Tpaimingdlg::timeOf(w->dxTimeEdit1).isValid());
    Tpaimingdlg::setTime(w->dxTimeEdit1, QTime(11, 0));
    Tpaimingdlg::setTime(w->dxTimeEdit2, QTime(12, 0));
    // Ticking alone recomputes nothing.
    QCOMPARE(rowsOf(w->ListView1), all);
    // Today's button applies the window: only B1 at 11:30 is inside, giving 3 + 2 + 1 = 6 items
    // and 24 + 56 + 12 = 92.
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(rowsOf(w->ListView1),
             (QStringList{u"004|青岛啤酒|酒水|啤酒|8.0|瓶|3|24.00"_s, u"001|宫保鸡丁|热菜|川菜|28.0|份|2|56.00"_s,
                          u"003|拍黄瓜|凉菜|川菜|12.0|份|1|12.00"_s, u"|||||总计：|6|92.00"_s}));
    QCOMPARE(numbersOf(w->ListView2, false), (QStringList{u"002"_s, u"B07"_s, u"Z06"_s, u"b05"_s}));
    // A filter change in today's mode keeps the window.
    choose(w->ComboBox2, u"大厅"_s);
    QCOMPARE(numbersOf(w->ListView1, true), (QStringList{u"004"_s, u"001"_s, u"003"_s}));
    // Only one end given: no condition.
    Tpaimingdlg::setTime(w->dxTimeEdit2, QTime());
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(rowsOf(w->ListView1).last(), TodaySoldTotal);
    // Unticking empties and disables the boxes.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    QVERIFY(!w->dxTimeEdit1->isEnabled());
    QVERIFY(!Tpaimingdlg::timeOf(w->dxTimeEdit1).isValid());
    // The week switches it off, and a later filter change there takes no time window.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    Tpaimingdlg::setTime(w->dxTimeEdit1, QTime(11, 0));
    Tpaimingdlg::setTime(w->dxTimeEdit2, QTime(12, 0));
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    QVERIFY(!w->CheckBox1->isChecked());
    QVERIFY(!w->dxTimeEdit1->isEnabled());
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    Tpaimingdlg::setTime(w->dxTimeEdit1, QTime(11, 0));
    Tpaimingdlg::setTime(w->dxTimeEdit2, QTime(12, 0));
    // Choosing the category again recomputes the week; all seven sold numbers come back even
    // though the boxes hold 11:00 to 12:00.
    choose(w->ComboBox1, u"全部"_s);
    QCOMPARE(numbersOf(w->ListView1, true),
             (QStringList{u"004"_s, u"001"_s, QString(), u"Z06"_s, u"a99"_s, u"002"_s, u"003"_s}));
}

void TestDishRankingWindow::chartOfTheFirstTen()
{
    // Eleven dishes more on today's bill: 1 to 11 of each, so the ten largest push the others out.
    for (int i = 1; i <= 11; ++i) {
        // Numbers C01 to C11, zero-padded to two digits.
        const QString number = u"C%1"_s.arg(i, 2, 10, QChar(u'0'));
        TestData::addDishes(db(),
                            {{number, u"新菜"_s + QString::number(i), QString(), 10, u"份"_s, u"热菜"_s, u"川菜"_s}});
        // Dish i sells i + 10 at 10 each: C11 sells 21 for 210 and C01 sells 11 for 110.
        addBill(u"N"_s + number, Today, u"13:00:00"_s, u"大厅"_s,
                {{number, double(i + 10), QString::number((i + 10) * 10)}});
    }
    auto w = open();
    // Only ten bars, quantities 21 down to 12, so C01 with 11 and every seeded dish, none above 6,
    // are left out.
    QCOMPARE(w->Chart1->bars().size(), size_t(10));
    QStringList labels;
    for (int i = 11; i >= 2; --i)
        labels << u"新菜"_s + QString::number(i);
    QCOMPARE(w->Chart1->labels(), labels);
    QCOMPARE(w->Chart1->valueMarks(),
             (QStringList{u"21"_s, u"20"_s, u"19"_s, u"18"_s, u"17"_s, u"16"_s, u"15"_s, u"14"_s, u"13"_s, u"12"_s}));
    // Each of the ten bars must get its own colour.
    QSet<QRgb> colours;
    for (int i = 0; i < 10; ++i)
        colours.insert(w->Chart1->colorOf(i).rgb());
    QCOMPARE(colours.size(), 10);
    // The list itself is not cut: 11 new dishes, the 6 seeded rows and the totals row.
    QCOMPARE(w->ListView1->topLevelItemCount(), 11 + 6 + 1);
    // A filter replaces the chart too; nothing sold leaves it empty.
    choose(w->ComboBox3, u"啤酒"_s);
    QCOMPARE(w->Chart1->labels(), QStringList{u"青岛啤酒"_s});
    // Filters stack: the second area, the cold category and the beer subcategory together match no
    // sold line, leaving no bars and a totals row of zeros.
    choose(w->ComboBox2, u"包间"_s);
    choose(w->ComboBox1, u"凉菜"_s);
    QVERIFY(w->Chart1->bars().empty());
    QCOMPARE(rowsOf(w->ListView1), QStringList{u"|||||总计:|0|0.00"_s});
}

void TestDishRankingWindow::barsAreTheQuantitiesSold()
{
    // Halves and a quarter on today's bills: the list rounds them, the bars stand for what was sold.
    TestData::addDishes(db(),
                        {{u"H1"_s, u"半份鱼"_s, QString(), 40, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"H2"_s, u"例汤"_s, QString(), 10, u"份"_s, u"热菜"_s, u"川菜"_s}});
    // Quantities 2.5, 0.5 and 0.25; with B1's single portion, 003 then totals 1.25 today.
    addBill(u"H"_s, Today, u"13:00:00"_s, u"大厅"_s,
            {{u"H1"_s, 2.5, u"100"_s}, {u"H2"_s, 0.5, u"5"_s}, {u"003"_s, 0.25, u"3"_s}});
    auto w = open();
    const QStringList sold = rowsOf(w->ListView1);
    // The list shows 2.5 as 2 and 0.5 as 0, while the amounts stay exact.
    QVERIFY(sold.contains(u"H1|半份鱼|热菜|川菜|40.0|份|2|100.00"_s));
    QVERIFY(sold.contains(u"H2|例汤|热菜|川菜|10.0|份|0|5.00"_s));
    std::map<QString, std::pair<qint64, QString>> bars;
    const QStringList marks = w->Chart1->valueMarks();
    QCOMPARE(marks.size(), qsizetype(w->Chart1->bars().size()));
    // Keyed by label, since the order among these bars is not what this test checks.
    for (size_t i = 0; i < w->Chart1->bars().size(); ++i)
        bars[w->Chart1->bars()[i].label] = {w->Chart1->bars()[i].value.units(), marks[qsizetype(i)]};
    using Bar = std::pair<qint64, QString>; // the height in ten-thousandths, the mark
    // units() counts ten-thousandths, so 2.5 is 25000, and the mark keeps the fraction.
    QCOMPARE(bars[u"半份鱼"_s], Bar(25000, u"2.5"_s));
    QCOMPARE(bars[u"例汤"_s], Bar(5000, u"0.5"_s));
    QCOMPARE(bars[u"拍黄瓜"_s], Bar(12500, u"1.25"_s));
    QCOMPARE(bars[u"青岛啤酒"_s], Bar(60000, u"6"_s));
}

void TestDishRankingWindow::progressWindowBeforeEachStatement()
{
    auto w = open();
    QStringList seen;
    Database &program = m_win->context().ADOConnection1();
    program.setStatementObserver([&](const QString &) {
        const auto windows = w->findChildren<TProgressWindow *>();
        seen << (windows.size() == 1 && windows.front()->isVisible() ? windows.front()->text()->text() : u"<none>"_s);
    });
    // The week's press runs three statements, each seen with the progress window up; afterwards no
    // progress window is left among the window's children.
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    program.setStatementObserver({});
    QCOMPARE(seen, QStringList(3, u"正在统计已销售的菜品，请稍候......"_s));
    QVERIFY(w->findChildren<TProgressWindow *>().isEmpty());
}

void TestDishRankingWindow::progressWindowClosedAfterAFailure_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("statement");
    // The snapshot's start, the sold statement, the unsold statement.
    QTest::newRow("today, snapshot") << u"SpeedButton1"_s << 1;
    QTest::newRow("today, sold statement") << u"SpeedButton1"_s << 2;
    QTest::newRow("today, unsold statement") << u"SpeedButton1"_s << 3;
    QTest::newRow("week") << u"SpeedButton2"_s << 2;
    QTest::newRow("month, unsold statement") << u"SpeedButton3"_s << 3;
    QTest::newRow("filter change") << u"ComboBox2"_s << 3;
}

void TestDishRankingWindow::progressWindowClosedAfterAFailure()
{
    QFETCH(QString, button);
    QFETCH(int, statement);
    auto w = open();
    Database &program = m_win->context().ADOConnection1();
    bool progressOnTopOfTheError = true;
    // Makes the statement with this number fail; the call with 0 below turns failing off before
    // the checks.
    program.failAtStatement(statement);
    // The filter change row fails through the area box instead of a button.
    if (button.startsWith(u"ComboBox"_s)) {
        choose(w->ComboBox2, u"大厅"_s);
    } else {
        QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
    }
    program.failAtStatement(0);
    progressOnTopOfTheError = !w->findChildren<TProgressWindow *>().isEmpty();
    QVERIFY(!progressOnTopOfTheError);
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    // Nothing of the earlier lists is left beside the new period.
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    QCOMPARE(w->ListView2->topLevelItemCount(), 0);
    QVERIFY(w->Chart1->bars().empty());
    // After the failure the window counts as not shown and no transaction stays open.
    QVERIFY(!w->shown());
    QCOMPARE(program.transactionDepth(), 0);
    m_prompter.clear();
    // With both lists empty, triggering both of these only prompts that there is nothing to print.
    w->N1->trigger();
    w->N2->trigger();
    QCOMPARE(m_prompter.texts(), (QStringList{u"没有可以打印的数据！"_s, u"没有可以打印的数据！"_s}));
    // The next press works again.
    m_prompter.clear();
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(rowsOf(w->ListView1).last(), TodaySoldTotal);
}

void TestDishRankingWindow::wholeYuan()
{
    // Writing 0 under this key makes MoneyFormat 0, so amounts show with no decimals.
    m_win->context().IniIo1().WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, u"0"_s);
    // 003 on B1 now costs 12.5, shown as 13; a99's line becomes 0.4, shown as 0.
    db().exec(u"update 消费菜品明细 set 价格 = 12.5 where 消费单号 = 'B1' and 菜品编号 = '003'"_s);
    db().exec(u"update 消费菜品明细 set 价格 = 0.4 where 菜品编号 = 'a99'"_s);
    auto w = open();
    QCOMPARE(w->MoneyFormat, u"0"_s);
    QCOMPARE(w->ListView1->topLevelItem(5)->text(7), u"13"_s);
    QCOMPARE(w->ListView1->topLevelItem(4)->text(7), u"0"_s);
    // The totals add the amounts shown: 48 + 84 + 10 + 76 + 0 + 13.
    QCOMPARE(rowsOf(w->ListView1).last(), u"|||||总计：|16|231"_s);
    // Unit prices keep one decimal.
    QCOMPARE(w->ListView1->topLevelItem(0)->text(4), u"8.0"_s);
}

void TestDishRankingWindow::pagesFromTheToolbar()
{
    auto w = open();
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
    QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet3);
    QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
    // The exit button hides the window.
    QTest::mouseClick(w->ToolButton11, Qt::LeftButton);
    QVERIFY(!w->isVisible());
}

void TestDishRankingWindow::soldReport()
{
    auto w = open();
    QString title, footer, text;
    QStringList header, headings, totals;
    std::vector<QStringList> cells;
    // The PDF goes into the fixture's home directory.
    const QString pdf = m_win->home().path() + u"/今日菜品销售排名.pdf"_s;
    bool saved = false;
    w->setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        header = doc.definition().headerLines;
        for (const ReportColumn &c : doc.definition().columns)
            headings << c.caption;
        for (const QSqlRecord &r : doc.rows())
            cells.push_back(doc.cells(r));
        // The report table has no totals; the sums come as whole footer lines instead.
        QVERIFY(doc.definition().totals.empty());
        totals = doc.definition().footerLines;
        // The footer text for page 2 is asked for directly, though the saved file has a single
        // page.
        footer = doc.footerText(2);
        text = doc.toPlainText();
        saved = doc.savePdf(pdf);
    });
    w->N1->trigger();
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(title, u"今日菜品销售排名"_s);
    QCOMPARE(header, (QStringList{u"统计日期：2024-05-08"_s, u"打印时间：2024-05-08"_s}));
    QCOMPARE(headings,
             (QStringList{u"菜品编号"_s, u"菜名"_s, u"菜品大类"_s, u"菜品小类"_s, u"销售单价"_s, u"销售单位"_s,
                          u"销售数量"_s, u"销售总额"_s}));
    // Six dish rows: the list's totals row is not a report row.
    QCOMPARE(cells.size(), size_t(6));
    QCOMPARE(cells[0],
             (QStringList{u"004"_s, u"青岛啤酒"_s, u"酒水"_s, u"啤酒"_s, u"8.0"_s, u"瓶"_s, u"6"_s, u"48.00"_s}));
    // a99 has no dish record, so every descriptive cell is empty.
    QCOMPARE(cells[4], (QStringList{u"a99"_s, {}, {}, {}, {}, {}, u"2"_s, u"30.00"_s}));
    // Whole lines under the table, never squeezed into the number columns.
    QCOMPARE(totals, (QStringList{u"销售总量：16"_s, u"销售总额：260.00元"_s}));
    QCOMPARE(footer, u"第2页"_s);
    for (const QString &part :
         {u"今日菜品销售排名"_s, u"统计日期：2024-05-08"_s, u"宫保鸡丁"_s, u"销售总额：260.00元"_s})
        QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Matches page objects but not the /Pages tree node, so the count is the number of pages.
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QCOMPARE(QString::fromLatin1(bytes).count(pageObject), 1);
    QVERIFY(bytes.contains("/MediaBox [0 0 595"));
}

void TestDishRankingWindow::unsoldReport_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("rows");
    // Row counts follow the unsold lists: 3 for today, 2 for the week and the month, and 6 for May
    // 1 to 7, where only B3 sold.
    QTest::newRow("today") << u"SpeedButton1"_s << u"今日未销售的菜品"_s << u"统计日期：2024-05-08"_s << 3;
    // The week's period line names weekdays rather than dates.
    QTest::newRow("week") << u"SpeedButton2"_s << u"本周未销售的菜品"_s << u"统计日期：星期日至星期三"_s << 2;
    QTest::newRow("month") << u"SpeedButton3"_s << u"本月未销售的菜品"_s << u"统计日期：2024-05-01至2024-05-08"_s << 2;
    QTest::newRow("history") << u"SpeedButton4"_s << u"未销售的菜品"_s << u"统计日期：2024-05-01至2024-05-07"_s << 6;
}

void TestDishRankingWindow::unsoldReport()
{
    QFETCH(QString, button);
    QFETCH(int, rows);
    auto w = open();
    // Dates are filled for every row so the history button has a range; the other buttons ignore
    // them.
    DateEntry::setDate(w->dxDateEdit1, QDate(2024, 5, 1));
    DateEntry::setDate(w->dxDateEdit2, QDate(2024, 5, 7));
    QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
    QString title;
    QStringList header, headings;
    std::vector<QStringList> cells;
    const QString pdf = m_win->home().path() + u"/unsold.pdf"_s;
    bool saved = false;
    w->setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        header = doc.definition().headerLines;
        for (const ReportColumn &c : doc.definition().columns)
            headings << c.caption;
        for (const QSqlRecord &r : doc.rows())
            cells.push_back(doc.cells(r));
        QVERIFY(doc.definition().totals.empty());
        saved = doc.savePdf(pdf);
    });
    w->N2->trigger();
    QVERIFY(m_prompter.messages().isEmpty());
    QTEST(title, "title");
    QTEST(header.value(0), "period");
    QCOMPARE(header.value(1), u"打印时间：2024-05-08"_s);
    QCOMPARE(headings,
             (QStringList{u"菜品编号"_s, u"菜名"_s, u"菜品大类"_s, u"菜品小类"_s, u"销售单价"_s, u"销售单位"_s,
                          u"销售数量"_s}));
    QCOMPARE(int(cells.size()), rows);
    // Every unsold row ends with quantity 0.
    QCOMPARE(cells.back().last(), u"0"_s);
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));
}

void TestDishRankingWindow::printWithNothingToPrint()
{
    // June 1 has no bills and the dish table is emptied, so neither list holds a dish.
    m_clock.setDate(QDate(2024, 6, 1));
    db().exec(u"delete from 菜品"_s);
    auto w = open();
    bool shown = false;
    w->setReportViewer([&](ReportDocument &) { shown = true; });
    w->N1->trigger();
    w->N2->trigger();
    QCOMPARE(m_prompter.texts(), (QStringList{u"没有可以打印的数据！"_s, u"没有可以打印的数据！"_s}));
    // Neither report reaches the viewer.
    QVERIFY(!shown);
    // The sold list holds its totals row alone.
    QCOMPARE(rowsOf(w->ListView1), QStringList{u"|||||总计：|0|0.00"_s});
}

void TestDishRankingWindow::excelExportsTheSoldList()
{
    auto w = open();
    const QString path = m_win->home().path() + u"/排名.xlsx"_s;
    // The prompter answers the save dialog with this path; after exporting, the window opens the
    // file through the desktop.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w->ToolButton8, Qt::LeftButton);
    QCOMPARE(m_desktop.opened, QStringList{path});
    // Cell text is matched as <t> elements in the sheet's XML read back from the saved workbook.
    const QString xml = TestData::sheetXml(path);
    for (const QString &part : {u"<t>菜品编号</t>"_s, u"<t>宫保鸡丁</t>"_s, u"<t>总计：</t>"_s, u"<t>260.00</t>"_s})
        QVERIFY2(xml.contains(part), qPrintable(part));
}

void TestDishRankingWindow::lookOfTheWindow()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    // Eight dishes with quantities 1 to 8, except C03 at 2.5, so the chart shows whole and
    // fractional bars.
    for (int i = 1; i <= 8; ++i) {
        const QString number = u"C%1"_s.arg(i, 2, 10, QChar(u'0'));
        TestData::addDishes(db(),
                            {{number, u"招牌菜"_s + QString::number(i), QString(), 10, u"份"_s, u"热菜"_s, u"川菜"_s}});
        // One dish sold by halves: its bar stands for 2.5.
        addBill(u"N"_s + number, Today, u"13:00:00"_s, u"大厅"_s,
                {{number, i == 3 ? 2.5 : double(i), QString::number(i * 10)}});
    }
    auto w = open();
    w->resize(1100, 680);
    // Delivers queued events so the layout and chart settle before the grab.
    WindowTesting::deliverQueued();
    QVERIFY(w->grab().save(folder + u"/paimingdlg.png"_s));
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    WindowTesting::deliverQueued();
    QVERIFY(w->grab().save(folder + u"/paimingdlg-chart.png"_s));
    w->PageControl1->setCurrentWidget(w->TabSheet3);
    // The time window is ticked and filled only for the picture; nothing is recomputed until the
    // month press.
    w->CheckBox1->click();
    Tpaimingdlg::setTime(w->dxTimeEdit1, QTime(11, 0));
    Tpaimingdlg::setTime(w->dxTimeEdit2, QTime(14, 30));
    QVERIFY(w->grab().save(folder + u"/paimingdlg-unsold.png"_s));
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    QVERIFY(w->grab().save(folder + u"/paimingdlg-month.png"_s));
    // Lays each report out at the image width and paints it onto one white page-sized image.
    const auto render = [&](ReportDocument doc, const QString &name) {
        QImage page(900, 700, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        doc.document().setTextWidth(page.width());
        doc.document().drawContents(&painter);
        painter.end();
        QVERIFY(page.save(folder + u"/paiming-report-"_s + name + u".png"_s));
    };
    render(w->soldReport(), u"sold"_s);
    render(w->unsoldReport(), u"unsold"_s);
    // A progress window on its own at 4 of 10, for its picture.
    TProgressWindow progress(u"菜品销售明细"_s, u"正在统计已销售的菜品，请稍候......"_s, 10);
    progress.setValue(4);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    QVERIFY(progress.grab().save(folder + u"/paiming-progress.png"_s));
}

LUNET_DB_TEST_MAIN(TestDishRankingWindow)
#include "tst_dishrankingwindow.moc"
