/*
 * Drives the turnover, staff and member windows through their widgets. The test object holds a
 * scripted prompter that records messages and answers save dialogs, a clock fixed at 2024-05-31
 * 21:00, and a fake desktop that records opened files. init builds a WindowFixture, inserts the
 * same month of bills and two members, and starts the fixture with the prompter and clock before
 * handing the desktop to the context. Each test opens a window, fills dates, times, rate or
 * ranges, and clicks BitBtn1 for the statistic, BitBtn2 to print, BitBtn3 to export or BitBtn5 to
 * clear. It then checks listTexts, prompter texts, focus and statement counts. printOf swaps the
 * report viewer for a lambda that reads the document and writes a PDF.
 */
#include "C_consumedlg.h"
#include "DateEntry.h"
#include "Emp_andlg.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "ProgressWindow.h"
#include "ScriptedPrompter.h"
#include "Tableuseddlg.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The same layout as the bill of the domain test: amounts as text, and hours empty for an open
// bill.
struct Bill {
    QString number;
    QDate day;
    QString time;
    QString table;
    QString area;
    QString waiter;
    QString discounted;
    QString paid;
    QString customer;
    std::optional<double> hours;
};

// May 2024 as the domain test works it out: three bills of 1h, 1h30 and 30 min on A01, one of
// 2h5m30s on B01, two still open (A02, B02), one on either side of the month.
const Bill Month[] = {
    {u"202405010001"_s, QDate(2024, 5, 1), u"11:30:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"100"_s, u"98"_s, u"M001"_s,
     1.0},
    {u"202405020001"_s, QDate(2024, 5, 2), u"18:00:00"_s, u"A01"_s, u"大厅"_s, u"李四"_s, u"200.5"_s, u"200.5"_s,
     u"M002"_s, 1.5},
    {u"202405310001"_s, QDate(2024, 5, 31), u"20:15:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"50"_s, u"0"_s, u"M001"_s,
     0.5},
    {u"202405100001"_s, QDate(2024, 5, 10), u"12:00:00"_s, u"B01"_s, u"包间"_s, u"王五"_s, u"300"_s, u"300"_s,
     u"M003"_s, 2.0 + 5.0 / 60 + 30.0 / 3600},
    {u"202405200001"_s, QDate(2024, 5, 20), u"13:00:00"_s, u"A02"_s, u"大厅"_s, u"李四"_s, u"0"_s, u"0"_s, u"M002"_s,
     std::nullopt},
    {u"202405150001"_s, QDate(2024, 5, 15), u"09:00:00"_s, u"B02"_s, u"包间"_s, u"丁一"_s, u"0"_s, u"0"_s, QString(),
     std::nullopt},
    {u"202404300001"_s, QDate(2024, 4, 30), u"12:00:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"1000"_s, u"1000"_s,
     u"M001"_s, 1.0},
    {u"202406010001"_s, QDate(2024, 6, 1), u"12:00:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"80"_s, u"80"_s, u"M002"_s,
     1.0},
};

// Builds one expected list row from a braced list, so nested rows can be written inside a
// QList<QStringList> initialiser.
QStringList row(std::initializer_list<QString> cells)
{
    return QStringList(cells);
}

// What the report viewer saw: definition parts, cell texts per row, total texts, the page-1 footer
// and plain text. saved is savePdf's result, and pdf holds the file read back afterwards.
struct Printed {
    QString title;
    QStringList header;
    QStringList columns;
    QList<QStringList> cells;
    QStringList totals;
    QString footer;
    QString text;
    bool saved = false;
    QByteArray pdf;
};

// The viewer lambda captures p by reference and runs during the BitBtn2 click, so p is filled when
// the click returns. If the file cannot be opened, pdf stays empty and the %PDF checks fail.
Printed printOf(TUsageWindow &w, const QString &pdfPath)
{
    Printed p;
    w.setReportViewer([&](ReportDocument &doc) {
        p.title = doc.definition().title;
        p.header = doc.definition().headerLines;
        for (const ReportColumn &c : doc.definition().columns)
            p.columns << c.caption;
        for (const QSqlRecord &r : doc.rows())
            p.cells << doc.cells(r);
        for (const ReportTotal &t : doc.definition().totals)
            p.totals << doc.totalText(t);
        // The footer text as rendered for page 1.
        p.footer = doc.footerText(1);
        p.text = doc.toPlainText();
        p.saved = doc.savePdf(pdfPath);
    });
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QFile file(pdfPath);
    if (file.open(QIODevice::ReadOnly))
        p.pdf = file.readAll();
    return p;
}

// Sets both dates through DateEntry, the same way the window's own boxes are filled.
void setPeriod(TUsageWindow &w, const QDate &from, const QDate &to)
{
    DateEntry::setDate(w.dxDateEdit1, from);
    DateEntry::setDate(w.dxDateEdit2, to);
}

} // namespace

// The turnover, staff and member windows driven as a manager would: what they show on opening, the
// period and its checks, the time window, the rate and the ranges with their refusals, the reports
// (a PDF written and read back) and the exports.
class TestUsageWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void turnoverOpensOnToday();
    void turnoverOfTheMonth();
    void turnoverTimeWindow();
    void periodChecks_data();
    void periodChecks();
    void failureEmptiesTheList();

    void staffAtARate();
    void staffWithTheRateEmptied();
    void staffRefusesARateThatIsNoNumber();
    void staffChargesTheRateTyped_data();
    void staffChargesTheRateTyped();

    void membersOpenOnEveryBill();
    void memberRanges();
    void memberRefusesABoxThatIsNoNumber_data();
    void memberRefusesABoxThatIsNoNumber();
    void memberClearConditions();
    void switchedOffTimesStayEmpty();

    void printAndExportRefusedWithoutFigures();
    void turnoverReport();
    void staffReport();
    void memberReport();
    void exports_data();
    void exports();
    void lookOfTheWindows();

private:
    // Both the database and the context belong to m_win, so they are valid only between init and
    // cleanup.
    Database &db() { return m_win->db(); }
    AppContext &context() { return m_win->context(); }
    void addBill(const Bill &b);

    ScriptedPrompter m_prompter;
    // Every window opening on "today" opens on 2024-05-31, and reports print that date.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 31), QTime(21, 0))};
    FakeDesktop m_desktop;
    // Recreated by init for each test function, so each test starts from the Month bills alone.
    std::unique_ptr<WindowFixture> m_win;
};

void TestUsageWindows::init()
{
    // The desktop is a member of the test object, so it is reset here; without this, files opened
    // by an earlier export would still be listed.
    m_desktop = FakeDesktop();
    m_win = std::make_unique<WindowFixture>();
    for (const Bill &b : Month)
        addBill(b);
    // Only M001 and M002 are added. M003's bill therefore belongs to no member and is never
    // listed.
    for (const auto &[number, name, type] :
         {std::tuple{u"M001"_s, u"张先生"_s, u"金卡"_s}, std::tuple{u"M002"_s, u"李女士"_s, u"银卡"_s}})
        db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型) values (?, ?, ?)"_s, {number, name, type});
    // The fixture must start for the windows to have a context; the prompter and clock given here
    // are the ones the checks read.
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\n"_s, m_clock));
    // Set after start, so exports open their files on the fake desktop and not on a real one.
    context().setDesktop(&m_desktop);
}

void TestUsageWindows::cleanup()
{
    m_win.reset();
}

void TestUsageWindows::addBill(const Bill &b)
{
    // Same insert as the domain test: hours divided by 24 into days, and a typed null for an open
    // bill or a missing customer.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 台位区域, 开单服务员, 折后金额, 实付金额, "
              u"客户编号, 占用时间) "
              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {b.number, b.day, b.time, b.table, b.area, b.waiter, Money::parse(b.discounted)->toVariant(),
               Money::parse(b.paid)->toVariant(),
               b.customer.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(b.customer),
               b.hours ? QVariant(*b.hours / 24.0) : QVariant(QMetaType::fromType<double>())});
}

// ---- Turnover --------------------------------------------------------------------------------------------

void TestUsageWindows::turnoverOpensOnToday()
{
    // On opening, both dates are set from the clock, the time window is off and the list already
    // holds 05-31: only B3, paid 0.
    Ttableuseddlg w(context());
    QCOMPARE(w.windowTitle(), u"台位使用统计"_s);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(DateEntry::dateOf(w.dxDateEdit1), QDate(2024, 5, 31));
    QCOMPARE(DateEntry::dateOf(w.dxDateEdit2), QDate(2024, 5, 31));
    QVERIFY(!w.CheckBox1->isChecked());
    QVERIFY(!w.dxTimeEdit1->isEnabled());
    QVERIFY(!w.dxTimeEdit2->isEnabled());
    QCOMPARE(w.MoneyFormat, u"0.00"_s);
    // Reads the column captions from the header item.
    QStringList headings;
    for (int c = 0; c < w.ListView1->columnCount(); ++c)
        headings << w.ListView1->headerItem()->text(c);
    QCOMPARE(headings, (QStringList{u"台位名称"_s, u"所属区域"_s, u"合计占用时间"_s, u"翻台次数"_s, u"销售额"_s}));
    // The totals row puts 总计： under the count column and the total sales under the sales column.
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"A01"_s, u"大厅"_s, u" 0小时30分0秒"_s, u"1"_s, u"0.0"_s}),
                                 row({QString(), QString(), QString(), u"总计："_s, u"0.00"_s})}));
    QCOMPARE(w.GroupBox2->title(), u"2024-05-31 数据明细:"_s);
    // The progress window went with the filling.
    QVERIFY(w.findChildren<TProgressWindow *>().isEmpty());
}

void TestUsageWindows::turnoverOfTheMonth()
{
    Ttableuseddlg w(context());
    w.show();
    // Only the start date changes; the end stays 05-31 from opening.
    DateEntry::setDate(w.dxDateEdit1, QDate(2024, 5, 1));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"B01"_s, u"包间"_s, u" 2小时5分30秒"_s, u"1"_s, u"300.0"_s}),
                                 row({u"B02"_s, u"包间"_s, u"占用时间统计失败!"_s, u"1"_s, u"0.0"_s}),
                                 row({u"A01"_s, u"大厅"_s, u" 3小时0分0秒"_s, u"3"_s, u"298.5"_s}),
                                 row({u"A02"_s, u"大厅"_s, u"占用时间统计失败!"_s, u"1"_s, u"0.0"_s}),
                                 row({QString(), QString(), QString(), u"总计："_s, u"598.50"_s})}));
    QCOMPARE(w.GroupBox2->title(), u"2024-05-01 至 2024-05-31 数据明细:"_s);
    QCOMPARE(w.PeriodCaption(), u"2024-05-01 至 2024-05-31 数据明细:"_s);
    // After the statistic, focus is on the statistic button.
    QCOMPARE(w.focusWidget(), w.BitBtn1);
}

void TestUsageWindows::turnoverTimeWindow()
{
    Ttableuseddlg w(context());
    w.show();
    // Focus is checked below, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    DateEntry::setDate(w.dxDateEdit1, QDate(2024, 5, 1));
    // Clicked 5 pixels from the left at mid-height rather than at the default centre. Ticking
    // enables both time boxes and moves focus into the first.
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton, {}, QPoint(5, w.CheckBox1->height() / 2));
    QVERIFY(w.CheckBox1->isChecked());
    QVERIFY(w.dxTimeEdit1->isEnabled());
    QVERIFY(w.dxTimeEdit2->isEnabled());
    QCOMPARE(w.focusWidget(), w.dxTimeEdit1);
    // Both times empty: refused, the list as it was.
    const QList<QStringList> before = w.listTexts();
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"统计时间不能为空!"_s});
    QCOMPARE(w.focusWidget(), w.dxTimeEdit1);
    QCOMPARE(w.listTexts(), before);
    m_prompter.clear();
    // Set through the static helper, which is the same one timeOf reads back.
    TUsageWindow::setTime(w.dxTimeEdit1, QTime(11, 0));
    TUsageWindow::setTime(w.dxTimeEdit2, QTime(13, 0));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    // The window 11:00–13:00 holds B1 at 11:30, B4 at 12:00 and the open B5 at 13:00; B2 at 18:00
    // falls outside. The total is 98 + 300 + 0 = 398.00.
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"B01"_s, u"包间"_s, u" 2小时5分30秒"_s, u"1"_s, u"300.0"_s}),
                                 row({u"A01"_s, u"大厅"_s, u" 1小时0分0秒"_s, u"1"_s, u"98.0"_s}),
                                 row({u"A02"_s, u"大厅"_s, u"占用时间统计失败!"_s, u"1"_s, u"0.0"_s}),
                                 row({QString(), QString(), QString(), u"总计："_s, u"398.00"_s})}));
    QCOMPARE(w.GroupBox2->title(), u"2024-05-01 11:00:00 至 2024-05-31 13:00:00 数据明细:"_s);
    // Unticking disables the boxes and keeps what they hold.
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton, {}, QPoint(5, w.CheckBox1->height() / 2));
    QVERIFY(!w.dxTimeEdit1->isEnabled());
    QCOMPARE(TUsageWindow::timeOf(w.dxTimeEdit1), QTime(11, 0));
}

void TestUsageWindows::periodChecks_data()
{
    // emptyDate picks which date box is cleared: 1 for the start, 2 for the end.
    QTest::addColumn<int>("window"); // 0 turnover, 1 staff
    QTest::addColumn<int>("emptyDate");
    for (int window : {0, 1})
        for (int date : {1, 2})
            QTest::addRow("%s, date %d empty", window == 0 ? "turnover" : "staff", date) << window << date;
}

void TestUsageWindows::periodChecks()
{
    QFETCH(int, window);
    QFETCH(int, emptyDate);
    std::unique_ptr<TUsageWindow> w;
    if (window == 0)
        w = std::make_unique<Ttableuseddlg>(context());
    else
        w = std::make_unique<Temp_andlg>(context());
    w->show();
    const QList<QStringList> before = w->listTexts();
    // Either box empty gives the same message, and focus goes to the start date box in both cases.
    DateEntry::setDate(emptyDate == 1 ? w->dxDateEdit1 : w->dxDateEdit2, QDate());
    const qint64 statements = context().ADOConnection1().statementCount();
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"统计日期不能为空!"_s});
    QCOMPARE(w->focusWidget(), w->dxDateEdit1);
    QCOMPARE(w->listTexts(), before);
    // No statement was run for a refused period.
    QCOMPARE(context().ADOConnection1().statementCount(), statements);
}

void TestUsageWindows::failureEmptiesTheList()
{
    Ttableuseddlg w(context());
    w.show();
    QCOMPARE(w.listTexts().size(), 2);
    // Makes the next statistic fail at its first statement; it is switched off again right after
    // the click, so later reads work.
    context().ADOConnection1().failAtStatement(1);
    DateEntry::setDate(w.dxDateEdit1, QDate(2024, 5, 1));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    context().ADOConnection1().failAtStatement(0);
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    // No figures of the former period beside the new dates, and nothing to print.
    QVERIFY(w.listTexts().isEmpty());
    // The title goes back to 数据列表, so no old caption describes an empty list.
    QCOMPARE(w.GroupBox2->title(), u"数据列表"_s);
    QVERIFY(w.findChildren<TProgressWindow *>().isEmpty());
    m_prompter.clear();
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    // With the list empty, printing is refused with the no-data message.
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空,没有可以打印的项目!"_s});
}

// ---- Staff ---------------------------------------------------------------------------------------------------

void TestUsageWindows::staffAtARate()
{
    Temp_andlg w(context());
    QCOMPARE(w.windowTitle(), u"员工业绩统计"_s);
    // The rate box holds 0 before the window is shown. On showing, the list is already filled for
    // 05-31 at 0%.
    QCOMPARE(w.Edit1->text(), u"0"_s);
    w.show();
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"张三"_s, u"2024-05-31"_s, u"1"_s, u"0.0"_s, u"0%"_s, u"0.00"_s}),
                                 row({QString(), QString(), QString(), QString(), u"提成总计："_s, u"0.00"_s})}));
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.Edit1->setText(u"5"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    // Each staff row repeats the period text in its second column.
    const QString p = u"2024-05-01至2024-05-31"_s;
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"丁一"_s, p, u"1"_s, u"0.0"_s, u"5%"_s, u"0.00"_s}),
                                 row({u"张三"_s, p, u"2"_s, u"98.0"_s, u"5%"_s, u"4.90"_s}),
                                 row({u"李四"_s, p, u"2"_s, u"200.5"_s, u"5%"_s, u"10.03"_s}),
                                 row({u"王五"_s, p, u"1"_s, u"300.0"_s, u"5%"_s, u"15.00"_s}),
                                 row({QString(), QString(), QString(), QString(), u"提成总计："_s, u"29.93"_s})}));
    QCOMPARE(w.PeriodText(), p);
}

void TestUsageWindows::staffWithTheRateEmptied()
{
    Temp_andlg w(context());
    w.show();
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    // An emptied rate is run as 0, and the box is written back to "0".
    w.Edit1->clear();
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w.Edit1->text(), u"0"_s);
    // The four waiter rows, without the totals row.
    for (const QStringList &r : w.listTexts().mid(0, 4)) {
        QCOMPARE(r[4], u"0%"_s);
        QCOMPARE(r[5], u"0.00"_s);
    }
    QCOMPARE(w.listTexts().last().last(), u"0.00"_s);
}

void TestUsageWindows::staffRefusesARateThatIsNoNumber()
{
    Temp_andlg w(context());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QList<QStringList> before = w.listTexts();
    // The box takes only digits from the keyboard; a pasted text still reaches the statistic.
    QTest::keyClicks(w.Edit1, u"x"_s);
    // The key is rejected by the box, so "0" remains.
    QCOMPARE(w.Edit1->text(), u"0"_s);
    w.Edit1->setText(u"abc"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"“abc”不是有效的数值"_s});
    QCOMPARE(w.focusWidget(), w.Edit1);
    // The refused text is selected so that the next keystroke replaces it.
    QCOMPARE(w.Edit1->selectedText(), u"abc"_s);
    QCOMPARE(w.listTexts(), before);
}

void TestUsageWindows::staffChargesTheRateTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: the statistic runs
    QTest::addColumn<QString>("rate"); // the rate cell of each row
    QTest::addColumn<QString>("zhang"); // 张三's commission on 98.0
    QTest::addColumn<QString>("total");
    // At 3.5 %: 98 → 3.43, 200.5 → 7.0175 → 7.02, 300 → 10.50, total 20.95. At 12 %: 11.76 + 24.06
    // + 36.00 = 71.82.
    QTest::newRow("a fraction") << u"3.5"_s << QString() << u"3.5%"_s << u"3.43"_s << u"20.95"_s;
    QTest::newRow("a whole rate") << u"12"_s << QString() << u"12%"_s << u"11.76"_s << u"71.82"_s;
    // The box lets this text through from the keyboard (checked below), but the statistic refuses
    // it.
    QTest::newRow("two points") << u"3.5.1"_s << u"“3.5.1”不是有效的数值"_s << QString() << QString() << QString();
}

void TestUsageWindows::staffChargesTheRateTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, rate);
    QFETCH(QString, zhang);
    QFETCH(QString, total);
    Temp_andlg w(context());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    const QList<QStringList> before = w.listTexts();
    w.Edit1->setFocus();
    // Selecting the "0" makes the typed text replace it instead of following it.
    w.Edit1->selectAll();
    QTest::keyClicks(w.Edit1, typed);
    // What was typed is what the box holds: no key is dropped unseen.
    QCOMPARE(w.Edit1->text(), typed);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    if (!message.isEmpty()) {
        QCOMPARE(m_prompter.texts(), QStringList{message});
        QCOMPARE(w.listTexts(), before);
        return;
    }
    QVERIFY(m_prompter.messages().isEmpty());
    const QList<QStringList> shown = w.listTexts();
    QCOMPARE(shown.size(), 5);
    for (const QStringList &r : shown.mid(0, 4))
        QCOMPARE(r[4], rate);
    // Row 0 is 丁一, so 张三 is row 1.
    QCOMPARE(shown[1][0], u"张三"_s);
    QCOMPARE(shown[1][5], zhang);
    QCOMPARE(shown.last().last(), total);
}

// ---- Members ---------------------------------------------------------------------------------------------------

void TestUsageWindows::membersOpenOnEveryBill()
{
    // Unlike the other two windows, this one opens with empty dates and lists every bill, with
    // 全部记录 as its period.
    Tc_consumedlg w(context());
    QCOMPARE(w.windowTitle(), u"会员消费统计"_s);
    w.show();
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit1));
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit2));
    QVERIFY(!w.dxTimeEdit1->isEnabled());
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"M001"_s, u"张先生"_s, u"金卡"_s, u"全部记录"_s, u"3"_s, u"1150.00"_s}),
                                 row({u"M002"_s, u"李女士"_s, u"银卡"_s, u"全部记录"_s, u"3"_s, u"280.50"_s}),
                                 row({QString(), QString(), QString(), u"总计："_s, u"6"_s, u"1430.50"_s})}));
    QCOMPARE(w.PeriodText(), u"全部记录"_s);
}

void TestUsageWindows::memberRanges()
{
    Tc_consumedlg w(context());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    // Typed as a person types: the amount boxes take a decimal point, the count boxes do not.
    QTest::keyClicks(w.Edit1, u"150"_s);
    QTest::keyClicks(w.Edit2, u"200.5"_s);
    // The point and the letter are rejected, leaving 2 in the count-from box while the count-to
    // box stays empty.
    QTest::keyClicks(w.Edit3, u"2.x"_s);
    QCOMPARE(w.Edit3->text(), u"2"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    const QString p = u"2024-05-01至2024-05-31"_s;
    // The count range has one box filled: no condition. The stored value paid 0 of M001's 50.
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({u"M002"_s, u"李女士"_s, u"银卡"_s, p, u"2"_s, u"200.50"_s}),
                                 row({u"M001"_s, u"张先生"_s, u"金卡"_s, p, u"2"_s, u"150.00"_s}),
                                 row({QString(), QString(), QString(), u"总计："_s, u"4"_s, u"350.50"_s})}));
    // The count range is now 2 to 1. Each member has 2 May bills, so none is kept and only the
    // totals row remains.
    QTest::keyClicks(w.Edit4, u"1"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(w.listTexts(),
             (QList<QStringList>{row({QString(), QString(), QString(), u"总计："_s, u"0"_s, u"0.00"_s})}));
}

void TestUsageWindows::memberRefusesABoxThatIsNoNumber_data()
{
    QTest::addColumn<QString>("box");
    // The row name is the box's objectName, found again below with findChild.
    for (const char *box : {"Edit1", "Edit2", "Edit3", "Edit4"})
        QTest::newRow(box) << QString::fromLatin1(box);
}

void TestUsageWindows::memberRefusesABoxThatIsNoNumber()
{
    QFETCH(QString, box);
    Tc_consumedlg w(context());
    w.show();
    const QList<QStringList> before = w.listTexts();
    // All four boxes hold a valid 1, so the only refusal comes from the box under test.
    for (QLineEdit *e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4})
        e->setText(u"1"_s);
    auto *bad = w.findChild<QLineEdit *>(box);
    QVERIFY(bad);
    // 1o0 carries a letter o between the digits.
    bad->setText(u"1o0"_s);
    const qint64 statements = context().ADOConnection1().statementCount();
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"“1o0”不是有效的数值"_s});
    QCOMPARE(w.focusWidget(), bad);
    QCOMPARE(w.listTexts(), before);
    QCOMPARE(context().ADOConnection1().statementCount(), statements);
}

void TestUsageWindows::memberClearConditions()
{
    Tc_consumedlg w(context());
    w.show();
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton, {}, QPoint(5, w.CheckBox1->height() / 2));
    QVERIFY(w.dxTimeEdit1->isEnabled());
    TUsageWindow::setTime(w.dxTimeEdit1, QTime(11, 0));
    TUsageWindow::setTime(w.dxTimeEdit2, QTime(12, 0));
    for (QLineEdit *e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4})
        e->setText(u"7"_s);
    // The clear button empties the dates, unticks the window, leaves both times invalid and
    // empties all four boxes.
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit1));
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit2));
    QVERIFY(!w.CheckBox1->isChecked());
    QVERIFY(!w.dxTimeEdit1->isEnabled());
    QVERIFY(!w.dxTimeEdit2->isEnabled());
    QVERIFY(!TUsageWindow::timeOf(w.dxTimeEdit1).isValid());
    QVERIFY(!TUsageWindow::timeOf(w.dxTimeEdit2).isValid());
    for (QLineEdit *e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4})
        QVERIFY(e->text().isEmpty());
}

// ---- Reports and exports -------------------------------------------------------------------------------------

// The wheel turned or a key pressed over a time box that is switched off leaves it empty: switched on,
// it searches no time until one is entered.
void TestUsageWindows::switchedOffTimesStayEmpty()
{
    Tc_consumedlg w(context());
    w.show();
    QVERIFY(!w.dxTimeEdit1->isEnabled());
    // One wheel notch upward (120) sent straight to the disabled first time box.
    QWheelEvent wheel(QPointF(5, 5), w.dxTimeEdit1->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.dxTimeEdit1, &wheel);
    QTest::keyClick(w.dxTimeEdit2, Qt::Key_Up);
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton, {}, QPoint(5, w.CheckBox1->height() / 2));
    QVERIFY(w.dxTimeEdit1->isEnabled());
    for (QTimeEdit *box : {w.dxTimeEdit1, w.dxTimeEdit2}) {
        QVERIFY2(!TUsageWindow::timeOf(box).isValid(), qPrintable(box->objectName()));
        // An empty time box displays a single space.
        QCOMPARE(box->text(), u" "_s);
    }
}

void TestUsageWindows::printAndExportRefusedWithoutFigures()
{
    Tc_consumedlg w(context());
    w.show();
    // A count range of 9 to 9 keeps no member, leaving only the totals row.
    w.Edit3->setText(u"9"_s);
    w.Edit4->setText(u"9"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(w.listTexts().size(), 1); // the totals row alone
    bool shown = false;
    // shown stays false unless the viewer is reached.
    w.setReportViewer([&](ReportDocument &) { shown = true; });
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    // Printing is refused first and exporting second, each with its own message.
    QCOMPARE(m_prompter.texts(), (QStringList{u"数据为空,没有可以打印的项目!"_s, u"暂无要导出的数据!"_s}));
    QVERIFY(!shown);
    QVERIFY(m_desktop.opened.isEmpty());
}

void TestUsageWindows::turnoverReport()
{
    Ttableuseddlg w(context());
    w.show();
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // The boxes changed after the statistic: the report names the period of its figures.
    DateEntry::setDate(w.dxDateEdit2, QDate(2024, 6, 30));
    const Printed p = printOf(w, m_win->home().path() + u"/翻台.pdf"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(p.title, u"翻台数据统计"_s);
    // The header carries the period of the figures shown (May), not the 06-30 now in the box.
    QCOMPARE(p.header, QStringList{u"2024-05-01 至 2024-05-31 数据明细:"_s});
    QCOMPARE(p.columns, (QStringList{u"台位名称"_s, u"所属区域"_s, u"合计占用时间"_s, u"翻台次数"_s, u"销售额"_s}));
    QCOMPARE(p.cells,
             (QList<QStringList>{row({u"B01"_s, u"包间"_s, u" 2小时5分30秒"_s, u"1"_s, u"300.0"_s}),
                                 row({u"B02"_s, u"包间"_s, u"占用时间统计失败!"_s, u"1"_s, u"0.0"_s}),
                                 row({u"A01"_s, u"大厅"_s, u" 3小时0分0秒"_s, u"3"_s, u"298.5"_s}),
                                 row({u"A02"_s, u"大厅"_s, u"占用时间统计失败!"_s, u"1"_s, u"0.0"_s})}));
    QCOMPARE(p.totals, QStringList{u"合计销售额:598.50"_s});
    QCOMPARE(p.footer, u"第1页"_s);
    QVERIFY(p.text.contains(u"合计销售额:598.50"_s));
    QVERIFY(p.saved);
    QVERIFY(p.pdf.startsWith("%PDF"));
    // Matches /Type /Page but not /Pages, so the count is the number of pages: one.
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QCOMPARE(QString::fromLatin1(p.pdf).count(pageObject), 1);
}

void TestUsageWindows::staffReport()
{
    Temp_andlg w(context());
    w.show();
    setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.Edit1->setText(u"5"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    const Printed p = printOf(w, m_win->home().path() + u"/业绩.pdf"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(p.title, u"员工业绩统计"_s);
    // The staff and member reports head with the print date from the clock instead of the period.
    QCOMPARE(p.header, QStringList{u"打印日期:2024-05-31"_s});
    QCOMPARE(p.columns, (QStringList{u"员工"_s, u"统计时间"_s, u"点单数"_s, u"销售额"_s, u"提成比"_s, u"提成金额"_s}));
    // The texts of the list rows of the same position.
    QCOMPARE(p.cells, w.listTexts().mid(0, 4));
    QCOMPARE(p.totals, QStringList{u"合计提成:29.93"_s});
    QVERIFY(p.saved);
    QVERIFY(p.pdf.startsWith("%PDF"));
}

void TestUsageWindows::memberReport()
{
    Tc_consumedlg w(context());
    w.show();
    const Printed p = printOf(w, m_win->home().path() + u"/会员.pdf"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(p.title, u"会员消费统计"_s);
    QCOMPARE(p.header, QStringList{u"打印日期:2024-05-31"_s});
    QCOMPARE(p.columns,
             (QStringList{u"编号"_s, u"姓名"_s, u"会员类型"_s, u"统计时间"_s, u"消费次数"_s, u"消费金额"_s}));
    QCOMPARE(p.cells,
             (QList<QStringList>{row({u"M001"_s, u"张先生"_s, u"金卡"_s, u"全部记录"_s, u"3"_s, u"1150.00"_s}),
                                 row({u"M002"_s, u"李女士"_s, u"银卡"_s, u"全部记录"_s, u"3"_s, u"280.50"_s})}));
    // The member totals are two texts: the bill count and the consumption sum.
    QCOMPARE(p.totals, (QStringList{u"合计:6"_s, u"1430.50"_s}));
    QVERIFY(p.saved);
    QVERIFY(p.pdf.startsWith("%PDF"));
    QVERIFY(p.pdf.contains("/MediaBox"));
}

void TestUsageWindows::exports_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("parts");
    // Fragments of the sheet XML returned by TestData::sheetXml: captions, cell texts and the
    // totals label, each inside a t element.
    QTest::newRow("turnover") << 0
                              << QStringList{u"<t>合计占用时间</t>"_s, u"<t>B01</t>"_s, u" 2小时5分30秒</t>"_s,
                                             u"<t>总计：</t>"_s};
    QTest::newRow("staff") << 1 << QStringList{u"<t>提成金额</t>"_s, u"<t>李四</t>"_s, u"<t>提成总计：</t>"_s};
    QTest::newRow("members") << 2 << QStringList{u"<t>消费金额</t>"_s, u"<t>张先生</t>"_s, u"<t>全部记录</t>"_s};
}

void TestUsageWindows::exports()
{
    QFETCH(int, window);
    QFETCH(QStringList, parts);
    std::unique_ptr<TUsageWindow> w;
    if (window == 0)
        w = std::make_unique<Ttableuseddlg>(context());
    else if (window == 1)
        w = std::make_unique<Temp_andlg>(context());
    else
        w = std::make_unique<Tc_consumedlg>(context());
    w->show();
    // The member window already lists every bill on opening; the other two are run for May first.
    if (window < 2) {
        setPeriod(*w, QDate(2024, 5, 1), QDate(2024, 5, 31));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    }
    const QString path = m_win->home().path() + u"/统计.xlsx"_s;
    // The prompter answers the save dialog with this path, so no dialog waits for input.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    // A successful export opens the written file on the desktop.
    QCOMPARE(m_desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    for (const QString &part : parts)
        QVERIFY2(xml.contains(part), qPrintable(part));
}

void TestUsageWindows::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    const auto shoot = [&](TUsageWindow &w, const QString &name) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setPeriod(w, QDate(2024, 5, 1), QDate(2024, 5, 31));
        // The member window is shot with the figures it opened on, every bill, even though the
        // dates are set.
        if (name != u"c_consumedlg"_s)
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QVERIFY(w.grab().save(folder + u'/' + name + u".png"_s));
        // The window's report document, laid out at the page width and drawn onto a white 1000×700
        // image.
        ReportDocument doc = w.report();
        QImage page(1000, 700, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        doc.document().setTextWidth(page.width());
        doc.document().drawContents(&painter);
        painter.end();
        QVERIFY(page.save(folder + u'/' + name + u"-report.png"_s));
    };
    {
        Ttableuseddlg w(context());
        shoot(w, u"tableuseddlg"_s);
    }
    {
        Temp_andlg w(context());
        // The rate is set before the shot, so the staff list and report show 3.5%.
        w.Edit1->setText(u"3.5"_s);
        shoot(w, u"emp_andlg"_s);
    }
    {
        Tc_consumedlg w(context());
        shoot(w, u"c_consumedlg"_s);
    }
}

LUNET_DB_TEST_MAIN(TestUsageWindows)
#include "tst_usagewindows.moc"
