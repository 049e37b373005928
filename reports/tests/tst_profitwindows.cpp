/*
 * Drives the profit window (Tpayoffdlg) and the period chooser (Tdatechoosedlg) headless against a
 * fixture database that init fills afresh for each test with bills, an on-account record,
 * expenses, a recharge, a front sale and a stock-in around one fixed day. Each test builds a
 * window through shown, changes a date or the area box, or makes a statement fail through the
 * connection. It then compares the twelve boxes, the chart's bars, the prompter's messages and the
 * report handed to a viewer callback. The fake clock fixes today and is reset in init, since two
 * tests move it, and cleanup drops the fixture so no test sees another's rows.
 */
#include "BarChart.h"
#include "Datechoosedlg.h"
#include "FakeClock.h"
#include "Payoffdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The fake clock's day: every today figure below is counted on it, and the month figures run from
// the first of its month up to it.
const QDate Day(2026, 12, 16);

// 开单数目 营业总额 挂帐数目 挂帐金额 额外支出 入帐净额 现金 刷卡 支票 购买入库 库存消耗 充值
const QStringList TodayAll{u"3"_s,      u"208.50"_s, u"1"_s,    u"256.00"_s, u"50.00"_s, u"1113.25"_s,
                           u"120.50"_s, u"88.00"_s,  u"0.00"_s, u"0.00"_s,   u"45.25"_s, u"1000.00"_s};
// Today's figures plus B04 (40 in cash) on the 1st, the 80 expense on the 10th and the 500
// stock-in. The net 1073.25 = 248.50 + 1000 − 130 − 45.25 leaves the stock-in out, just as
// TodayAll's 1113.25 = 208.50 + 1000 − 50 − 45.25.
const QStringList MonthAll{u"4"_s,      u"248.50"_s, u"1"_s,    u"256.00"_s, u"130.00"_s, u"1073.25"_s,
                           u"160.50"_s, u"88.00"_s,  u"0.00"_s, u"500.00"_s, u"45.25"_s,  u"1000.00"_s};
// Only the 包间 bills, B02 by card and B03 on account. The expense and the recharge still count but
// the 大厅 front sale does not, so the net is 88 + 1000 − 50 = 1038.00.
const QStringList TodayPrivate{u"2"_s,    u"88.00"_s, u"1"_s,    u"256.00"_s, u"50.00"_s, u"1038.00"_s,
                               u"0.00"_s, u"88.00"_s, u"0.00"_s, u"0.00"_s,   u"0.00"_s,  u"1000.00"_s};
// The 1st alone: B04's 40 in cash and the 500 stock-in, which leaves the net at 40.00.
const QStringList FirstOfTheMonth{u"1"_s,     u"40.00"_s, u"0"_s,    u"0.00"_s,   u"0.00"_s, u"40.00"_s,
                                  u"40.00"_s, u"0.00"_s,  u"0.00"_s, u"500.00"_s, u"0.00"_s, u"0.00"_s};

// The texts of the window's Edits in their order, compared whole against the lists above.
QStringList boxTexts(const Tpayoffdlg &w)
{
    QStringList out;
    for (QLineEdit *e : w.Edits)
        out << e->text();
    return out;
}

// Each bar as label=value with two decimals, so label and amount are checked in one string, e.g.
// 毛利=208.50.
QStringList barTexts(const TBarChart &chart)
{
    QStringList out;
    for (const TBarChart::Bar &b : chart.bars())
        out << b.label + u'=' + b.value.format(u"0.00"_s);
    return out;
}

} // namespace

// The profit window and its period chooser, headless: the figures in the boxes and the chart for each
// mode, area and date, the emptied window after a failure, the report and its PDF.
class TestProfitWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void boxesAndChart();
    void areaBoxRecomputes();
    void aChangedDateRecomputes();
    void aFailureEmptiesTheWindow();
    void reportOfTheFiguresShown();
    void reportPdfReadBack();
    void negativeNetBelowZero();
    void chooserOpensTheProfitOfThePeriod();
    void chooserCancelled();
    void closeButtonCloses();
    void lookOfTheWindows();

private:
    Database &db() { return m_win->db(); }
    std::unique_ptr<Tpayoffdlg> shown(const QString &mode,
                                      std::optional<ProfitStatistics::Period> chosen = std::nullopt);

    // Collects the messages the windows show, so tests assert their exact texts or that there were
    // none.
    ScriptedPrompter m_prompter;
    // Starts at noon of Day; init sets it again because negativeNetBelowZero and lookOfTheWindows
    // move it to the 10th.
    FakeClock m_clock{QDateTime(Day, QTime(12, 0))};
    std::unique_ptr<WindowFixture> m_win;
};

void TestProfitWindows::init()
{
    // Reset first, or a test that moved the clock to the 10th would leave the next test's today
    // window on that day.
    m_clock.set(QDateTime(Day, QTime(12, 0)));
    m_win = std::make_unique<WindowFixture>();
    // A failed start ends the test here, before any row is written.
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    Database &d = db();
    // Two areas, which the area box lists after 全部 in this order.
    d.exec(u"insert into 台位区域设置 (区域名) values ('大厅'), ('包间')"_s);
    const QString bill
        = u"insert into 消费单 (单号, 营业日期, 台位区域, 实付金额, 是否挂帐, 是否刷卡) values (?, ?, ?, ?, ?, ?)"_s;
    // B01 is cash in 大厅, B02 card in 包间, and B03 an on-account bill of 0 in 包间 whose 256 sits in
    // 挂帐信息.
    d.exec(bill, {u"B01"_s, Day, u"大厅"_s, u"120.50"_s, false, false});
    d.exec(bill, {u"B02"_s, Day, u"包间"_s, u"88"_s, false, true});
    d.exec(bill, {u"B03"_s, Day, u"包间"_s, u"0"_s, true, false});
    d.exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('B03', 'C01', ?, 256)"_s, {Day});
    // B04 and the stock-in fall on the 1st, so they show only in periods that reach back to it.
    d.exec(bill, {u"B04"_s, QDate(2026, 12, 1), u"大厅"_s, u"40"_s, false, false});
    // The 50 expense, the 1000 recharge and the 45.25 front sale are on Day; the sale, which
    // belongs to 大厅, is what the consumption box shows.
    d.exec(u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 提款出处) values ('E01', ?, 50, '钱箱提款')"_s, {Day});
    d.exec(u"insert into 充值表 (会员编号, 充值日期, 充值金额) values ('C01', ?, 1000)"_s, {Day});
    d.exec(
        u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 销售单价, 实收金额) values (?, '鸡肉', '大厅', 1, 45.25, 45.25)"_s,
        {Day});
    d.exec(
        u"insert into 物品入库 (物品, 数量, 单价, 总金额, 已付金额, 入库日期) values ('鸡肉', 50, 10, 500, 500, ?)"_s,
        {QDate(2026, 12, 1)});
    // The 80 expense on the 10th is that day's only row, which negativeNetBelowZero uses for a net
    // of −80.
    d.exec(u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 提款出处) values ('E02', ?, 80, '财务提款')"_s,
           {QDate(2026, 12, 10)});
}

void TestProfitWindows::cleanup()
{
    // Drops the fixture and its database, so the next test starts from init's rows alone.
    m_win.reset();
}

std::unique_ptr<Tpayoffdlg> TestProfitWindows::shown(const QString &mode,
                                                     std::optional<ProfitStatistics::Period> chosen)
{
    // No parent: the returned unique_ptr owns the window and deletes it when the test ends.
    auto w = std::make_unique<Tpayoffdlg>(m_win->context(), mode, nullptr, chosen);
    w->show();
    return w;
}

void TestProfitWindows::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("todayCaption");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("boxes");
    // Every row passes the same period, 1st to Day; the today row still shows Day at both ends.
    QTest::newRow("今日营利") << u"今日营利"_s << true << Day << Day << TodayAll;
    QTest::newRow("本月营利") << u"本月营利"_s << false << QDate(2026, 12, 1) << Day << MonthAll;
    QTest::newRow("区间营利") << u"区间营利"_s << false << QDate(2026, 12, 1) << Day << MonthAll;
}

void TestProfitWindows::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, todayCaption);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, boxes);
    auto w = shown(mode, ProfitStatistics::Period{QDate(2026, 12, 1), Day});
    QCOMPARE(w->windowTitle(), u"营利统计"_s);
    QCOMPARE(w->Mode, mode);
    // Label1 keeps its today caption in every mode and only its visibility follows the mode; in
    // today mode the second date and its captions are hidden.
    QCOMPARE(w->Label1->text(), u"今日营利"_s);
    QCOMPARE(w->Label2->text(), u"到"_s);
    QCOMPARE(w->Label3->text(), u"营利"_s);
    QCOMPARE(w->Label1->isVisible(), todayCaption);
    QCOMPARE(w->Label2->isVisible(), !todayCaption);
    QCOMPARE(w->Label3->isVisible(), !todayCaption);
    QVERIFY(w->DateTimePicker1->isVisible());
    QCOMPARE(w->DateTimePicker2->isVisible(), !todayCaption);
    QCOMPARE(w->DateTimePicker1->date(), from);
    QCOMPARE(w->DateTimePicker2->date(), to);
    QCOMPARE(boxTexts(*w), boxes);
    // shown() holds the period the figures were counted for, and that period is what the report
    // prints.
    QVERIFY(w->shown());
    QCOMPARE(w->shown()->from, from);
    QCOMPARE(w->shown()->to, to);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestProfitWindows::boxesAndChart()
{
    auto w = shown(Tpayoffdlg::TodayMode);
    QCOMPARE(w->GroupBox1->title(), u"帐目清单"_s);
    QStringList captions;
    // Each caption is found by name and must be the buddy of the box with the same number, which
    // is read-only and styled red.
    for (int i = 1; i <= 12; ++i) {
        auto *caption = w->findChild<QLabel *>(u"Caption%1"_s.arg(i));
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), static_cast<QWidget *>(w->edit(i)));
        captions << caption->text();
        QCOMPARE(w->edit(i)->objectName(), u"Edit%1"_s.arg(i));
        QVERIFY(w->edit(i)->isReadOnly());
        QVERIFY(w->edit(i)->styleSheet().contains(u"red"_s));
    }
    QCOMPARE(captions,
             (QStringList{u"开单数目"_s, u"营业总额"_s, u"挂帐数目"_s, u"挂帐金额"_s, u"额外支出"_s, u"入帐净额"_s,
                          u"现金结帐总额"_s, u"刷卡结帐总额"_s, u"支票结帐总额"_s, u"购买入库支出"_s, u"库存消耗金额"_s,
                          u"充值总额"_s}));
    QCOMPARE(w->Label16->text(), u"台位区域选择"_s);
    QVERIFY(w->ComboBox1->isEditable());
    QCOMPARE(w->ComboBox1->currentText(), u"全部"_s);
    QStringList areas;
    for (int i = 0; i < w->ComboBox1->count(); ++i)
        areas << w->ComboBox1->itemText(i);
    // 全部 first, then the areas in the order init inserted them.
    QCOMPARE(areas, (QStringList{u"全部"_s, u"大厅"_s, u"包间"_s}));
    QCOMPARE(w->SpeedButton1->text(), u"打印报表"_s);
    QCOMPARE(w->SpeedButton2->text(), u"关闭"_s);

    QCOMPARE(w->Chart1->objectName(), u"Chart1"_s);
    QCOMPARE(w->Chart1->chart()->title(), u"帐目曲线图"_s);
    // The chart orders its bars apart from the boxes: 毛利 is the business total 208.50 and 净利 the
    // net 1113.25.
    QCOMPARE(barTexts(*w->Chart1),
             (QStringList{u"开单数=3.00"_s, u"挂帐数=1.00"_s, u"支出额=50.00"_s, u"现金结帐=120.50"_s,
                          u"刷卡结帐=88.00"_s, u"支票结帐=0.00"_s, u"购买入库=0.00"_s, u"库存消耗=45.25"_s,
                          u"挂帐额=256.00"_s, u"毛利=208.50"_s, u"充值=1000.00"_s, u"净利=1113.25"_s}));
    // No value marks on the profit chart; one colour per bar.
    QVERIFY(w->Chart1->valueMarks().isEmpty());
    // A repeated colour would shrink the set below twelve.
    QSet<QRgb> colours;
    for (int i = 0; i < 12; ++i)
        colours.insert(w->Chart1->colorOf(i).rgb());
    QCOMPARE(colours.size(), 12);
}

void TestProfitWindows::areaBoxRecomputes()
{
    auto w = shown(Tpayoffdlg::TodayMode);
    // Index 2 is 包间; choosing it recomputes at once.
    w->ComboBox1->setCurrentIndex(2);
    QCOMPARE(boxTexts(*w), TodayPrivate);
    QCOMPARE(w->shown()->area, u"包间"_s);
    // A typed area, trimmed; one no bill carries keeps the figures of no area.
    w->ComboBox1->setEditText(u" 大厅 "_s);
    // After trimming the spaces, only B01 and its 120.50 remain for 大厅.
    QCOMPARE(w->shown()->area, u"大厅"_s);
    QCOMPARE(w->edit(1)->text(), u"1"_s);
    QCOMPARE(w->edit(2)->text(), u"120.50"_s);
    // 露台 has no bills: the counts are zero, while the expense and the recharge still give the net
    // 0 + 1000 − 50 = 950.00.
    w->ComboBox1->setEditText(u"露台"_s);
    QCOMPARE(boxTexts(*w),
             (QStringList{u"0"_s, u"0.00"_s, u"0"_s, u"0.00"_s, u"50.00"_s, u"950.00"_s, u"0.00"_s, u"0.00"_s,
                          u"0.00"_s, u"0.00"_s, u"0.00"_s, u"1000.00"_s}));
    // An empty text counts as every area again.
    w->ComboBox1->setEditText(QString());
    QCOMPARE(boxTexts(*w), TodayAll);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestProfitWindows::aChangedDateRecomputes()
{
    {
        // Today's window: the visible date is both ends.
        auto w = shown(Tpayoffdlg::TodayMode);
        // Only the from picker shows in today mode; moving it to the 1st makes the 1st both ends.
        w->DateTimePicker1->setDate(QDate(2026, 12, 1));
        QCOMPARE(boxTexts(*w), FirstOfTheMonth);
        QCOMPARE(w->shown()->from, QDate(2026, 12, 1));
        QCOMPARE(w->shown()->to, QDate(2026, 12, 1));
        // Then another area keeps that date.
        w->ComboBox1->setCurrentIndex(1);
        // Index 1 is 大厅, whose only bill on the 1st is B04's 40.
        QCOMPARE(w->edit(2)->text(), u"40.00"_s);
        QCOMPARE(w->shown()->to, QDate(2026, 12, 1));
    }
    auto w = shown(Tpayoffdlg::MonthMode);
    QCOMPARE(boxTexts(*w), MonthAll);
    // Month mode ends at the to picker; ending it at the 1st leaves only that day.
    w->DateTimePicker2->setDate(QDate(2026, 12, 1));
    QCOMPARE(boxTexts(*w), FirstOfTheMonth);
    // A from date after the to date is taken: nothing in such a range.
    w->DateTimePicker1->setDate(Day);
    // With from on the 16th and to on the 1st, no bill, expense or recharge falls inside, so the
    // net is 0.00 as well.
    QCOMPARE(w->edit(1)->text(), u"0"_s);
    QCOMPARE(w->edit(6)->text(), u"0.00"_s);
    QCOMPARE(w->shown()->from, Day);
    QCOMPARE(w->shown()->to, QDate(2026, 12, 1));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestProfitWindows::aFailureEmptiesTheWindow()
{
    auto w = shown(Tpayoffdlg::TodayMode);
    QCOMPARE(boxTexts(*w), TodayAll);
    // Counts the viewer's calls; a print from an emptied window must not reach it.
    int previews = 0;
    w->setReportViewer([&](ReportDocument &) { ++previews; });
    // Any of the reads failing: nothing of the earlier figures stays beside the new area.
    for (qint64 at = 1; at <= 7; ++at) {
        m_prompter.clear();
        // Makes the at-th statement fail; 0 turns this off again before the checks read the
        // database.
        m_win->context().ADOConnection1().failAtStatement(at);
        // Flips between index 1 and 2 so each round really changes the area and recomputes;
        // setting the current index to its own value would change nothing.
        w->ComboBox1->setCurrentIndex(w->ComboBox1->currentIndex() == 2 ? 1 : 2);
        m_win->context().ADOConnection1().failAtStatement(0);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据库操作失败：连接中断。"_s});
        // Twelve empty boxes, no bars, no shown period, and no transaction left open by the failed
        // read.
        QCOMPARE(boxTexts(*w), QStringList(12));
        QVERIFY(w->Chart1->bars().empty());
        QVERIFY(!w->shown());
        QCOMPARE(m_win->context().ADOConnection1().transactionDepth(), 0);
        m_prompter.clear();
        // Printing with nothing shown only tells the user there is nothing to print.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"当前没有可以打印的数据!"_s});
        QCOMPARE(previews, 0);
    }
    // Shown again, they print again.
    m_prompter.clear();
    // 全部 reads without a failure and refills the boxes and the chart, so a print reaches the
    // viewer once.
    w->ComboBox1->setCurrentIndex(0);
    QCOMPARE(boxTexts(*w), TodayAll);
    QCOMPARE(w->Chart1->bars().size(), size_t(12));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(previews, 1);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestProfitWindows::reportOfTheFiguresShown()
{
    auto w = shown(Tpayoffdlg::MonthMode);
    w->ComboBox1->setCurrentIndex(1);
    QString title, text;
    QStringList header, captions, cells;
    // The viewer runs on each print and overwrites what it records, except captions, which it
    // appends to and which are checked only after the first print.
    w->setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        header = doc.definition().headerLines;
        for (const ReportColumn &c : doc.definition().columns)
            captions << c.caption;
        QCOMPARE(doc.rows().size(), size_t(1));
        cells = doc.cells(doc.rows().front());
        text = doc.toPlainText();
    });
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(title, u"营利统计"_s);
    QCOMPARE(header, (QStringList{u"2026-12-01 到 2026-12-16"_s, u"所属区域：大厅"_s}));
    // Left and right half of each line.
    QCOMPARE(captions,
             (QStringList{u"开单数目"_s, u"营业总额"_s, u"挂帐数目"_s, u"挂帐金额"_s, u"现金支付"_s, u"刷卡支付"_s,
                          u"支票支付"_s, u"入库金额"_s, u"库存消耗"_s, u"充值金额"_s, u"额外支出"_s, u"入帐净额"_s}));
    // Month and 大厅: B01 and B04 make 160.50, all in cash; the net is 985.25 = 160.50 + 1000 − 130
    // − 45.25.
    QCOMPARE(
        cells,
        (QStringList{u"2 张"_s, u"160.50 元"_s, u"0 笔"_s, u"0.00 元"_s, u"160.50 元"_s, u"0.00 元"_s, u"0.00 元"_s,
                     u"500.00 元"_s, u"45.25 元"_s, u"1000.00 元"_s, u"130.00 元"_s, u"985.25 元"_s}));
    // The print time comes from the fake clock.
    QVERIFY(text.contains(u"打印时间：2026-12-16 12:00:00"_s));
    QVERIFY(text.contains(u"入帐净额"_s));
    QVERIFY(text.contains(u"985.25 元"_s));

    // The report prints the period of the figures, not a date picked since and not shown.
    w->DateTimePicker2->setDate(QDate(2026, 12, 1));
    w->ComboBox1->setCurrentText(u"全部"_s);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    // With the to date on the 1st and the area on 全部, the report shows the 1st to the 1st and
    // B04's single bill.
    QCOMPARE(header, (QStringList{u"2026-12-01 到 2026-12-01"_s, u"所属区域：全部"_s}));
    QCOMPARE(cells.front(), u"1 张"_s);
    // An empty area text prints as all areas.
    w->ComboBox1->setEditText(QString());
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(header.back(), u"所属区域：全部"_s);
}

void TestProfitWindows::reportPdfReadBack()
{
    auto w = shown(Tpayoffdlg::TodayMode);
    // Saved into the fixture's home folder and read back below as bytes.
    const QString pdf = m_win->home().path() + u"/营利统计.pdf"_s;
    bool saved = false;
    // savePdf runs inside the viewer, which is where the report document is handed over.
    w->setReportViewer([&](ReportDocument &doc) { saved = doc.savePdf(pdf); });
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // One portrait A4 page.
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    // The [^s] keeps /Type /Pages out, so exactly one page object is counted.
    QCOMPARE(QString::fromLatin1(bytes).count(pageObject), 1);
    // A width of 595 points is A4 in portrait; on a failure the first 2000 bytes are printed.
    QVERIFY2(bytes.contains("/MediaBox [0 0 595"), bytes.left(2000).constData());
    QVERIFY(bytes.contains("/Title"));
}

void TestProfitWindows::negativeNetBelowZero()
{
    // The 10th holds only the 80 expense, with no bill, recharge or sale, so the net is 0 − 80 =
    // −80.00.
    m_clock.set(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    auto w = shown(Tpayoffdlg::TodayMode);
    QCOMPARE(w->edit(5)->text(), u"80.00"_s);
    QCOMPARE(w->edit(6)->text(), u"-80.00"_s);
    QCOMPARE(w->Chart1->bars().back().label, u"净利"_s);
    QCOMPARE(w->Chart1->bars().back().value, Money::fromYuan(-80));
    // The chart's range must reach below zero for the negative bar and up to the 80 expense.
    QVERIFY(w->Chart1->minimum() < 0);
    QVERIFY(w->Chart1->maximum() >= 80);
}

void TestProfitWindows::chooserOpensTheProfitOfThePeriod()
{
    // A profit-mode chooser starts with both dates on the clock's day.
    Tdatechoosedlg chooser(m_win->context(), Tdatechoosedlg::ProfitMode);
    QCOMPARE(chooser.windowTitle(), u"时间区间选择"_s);
    QCOMPARE(chooser.Mode, u"营利"_s);
    QCOMPARE(chooser.group()->title(), u"区间选择"_s);
    QCOMPARE(chooser.fromEdit()->objectName(), u"DateTimePicker1"_s);
    QCOMPARE(chooser.toEdit()->objectName(), u"DateTimePicker2"_s);
    QCOMPARE(chooser.fromEdit()->date(), Day);
    QCOMPARE(chooser.toEdit()->date(), Day);
    QCOMPARE(chooser.runButton()->text(), u"确定"_s);
    QVERIFY(chooser.runButton()->isDefault());
    QCOMPARE(chooser.cancelButton()->text(), u"取消"_s);
    // Picks the 1st to Day, the month's range, so the window it opens must show MonthAll.
    chooser.setDates(QDate(2026, 12, 1), Day);
    chooser.show();
    QStringList seen, boxes;
    QString mode;
    QDate from, to;
    // Handles the next modal window: records its mode, dates and figures, then closes it with 关闭
    // so that the run button's click can return.
    WindowTesting::onNextModal(this, seen, [&](QWidget *modal) {
        auto *w = qobject_cast<Tpayoffdlg *>(modal);
        QVERIFY(w);
        mode = w->Mode;
        from = w->DateTimePicker1->date();
        to = w->DateTimePicker2->date();
        boxes = boxTexts(*w);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    });
    QTest::mouseClick(chooser.runButton(), Qt::LeftButton);
    // Exactly one modal opened, the profit window, named by its object name.
    QCOMPARE(seen, QStringList{u"payoffdlg"_s});
    QCOMPARE(mode, u"区间营利"_s);
    QCOMPARE(from, QDate(2026, 12, 1));
    QCOMPARE(to, Day);
    QCOMPARE(boxes, MonthAll);
    // The chooser goes with the profit window.
    QVERIFY(!chooser.isVisible());
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
}

void TestProfitWindows::chooserCancelled()
{
    Tdatechoosedlg chooser(m_win->context(), Tdatechoosedlg::ProfitMode);
    chooser.show();
    // Cancel rejects the chooser and leaves no modal window behind.
    QTest::mouseClick(chooser.cancelButton(), Qt::LeftButton);
    QVERIFY(!chooser.isVisible());
    QCOMPARE(chooser.result(), int(QDialog::Rejected));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestProfitWindows::closeButtonCloses()
{
    auto w = shown(Tpayoffdlg::TodayMode);
    QVERIFY(w->isVisible());
    // 关闭 hides the window; the unique_ptr still owns it.
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    QVERIFY(!w->isVisible());
}

void TestProfitWindows::lookOfTheWindows()
{
    // Names the folder the captures are saved to; the test checks only that each save succeeds.
    LUNET_SCREENSHOT_FOLDER(folder);
    {
        auto w = shown(Tpayoffdlg::MonthMode);
        // Waits for the window to be exposed and delivers queued events, so the grab sees it laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        WindowTesting::deliverQueued();
        QVERIFY(w->grab().save(folder + u"/payoffdlg.png"_s));
        // The report's page as it lays out.
        ReportDocument report = w->report();
        QTextDocument &doc = report.document();
        // Lays the report out at a width of 700; the image then takes the document's resulting
        // size on a white background.
        doc.setTextWidth(700);
        QImage page(doc.size().toSize(), QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        doc.drawContents(&painter);
        painter.end();
        QVERIFY(page.save(folder + u"/payoffdlg-report.png"_s));
    }
    {
        // The 10th gives the today window its negative net.
        m_clock.set(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        auto w = shown(Tpayoffdlg::TodayMode);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        WindowTesting::deliverQueued();
        QVERIFY(w->grab().save(folder + u"/payoffdlg-today.png"_s));
    }
    Tdatechoosedlg chooser(m_win->context(), Tdatechoosedlg::ProfitMode);
    WindowTesting::showAndWait(&chooser);
    QVERIFY(chooser.grab().save(folder + u"/datechoosedlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestProfitWindows)
#include "tst_profitwindows.moc"
