/*
 * Exercises the kit's date-range dialog, date and time entries, bar chart and progress windows as
 * real widgets: each test builds a window, shows it through WindowTesting, drives it with
 * simulated clicks and keys, and checks what it shows and what it passes on. Every message box and
 * question the windows raise goes to the one ScriptedPrompter member, which answers questions
 * queued with answer() beforehand and is cleared after each test. variant() builds the three
 * DateRangeConfig shapes that several tests share, and the fixed Today date makes every expected
 * date and text exact. The last test saves images of the windows to a folder instead of checking
 * behaviour.
 */
#include "BarChart.h"
#include "ChineseQt.h"
#include "Database.h"
#include "DateEntry.h"
#include "DateRangeDialog.h"
#include "FakeClock.h"
#include "ProgressWindow.h"
#include "ScriptedPrompter.h"
#include "Selectdatedlg.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Date every dialog and entry receives as today; expected texts such as 2024-06-02 are written
// from it, so changing it means changing those strings too.
const QDate Today(2024, 6, 2);

// A one-button message: Ok is both the only button and the default. Used for the bill clean-up's
// two refusals, which tests compare by text.
Prompter::Message box(Prompter::Icon icon, const QString &caption, const QString &text)
{
    return {icon, caption, text, Prompter::Ok, Prompter::Ok};
}

// The three shapes the dialog takes: the lists' clean-up, the bill review's clean-up and the period
// chooser of the statistics.
DateRangeConfig variant(const QString &name)
{
    // Starts from the config's defaults and each branch sets only what differs, so the period
    // chooser's object names and its run text expected in dateRangeLooks_data come from those
    // defaults.
    DateRangeConfig c;
    if (name == u"shift clean-up"_s) {
        c.objectName = u"shiftcleardlg"_s;
        c.caption = u"交班数据清理"_s;
        c.groupTitle = u"选择所要清理数据的时间范围"_s;
        c.fromLabel = u"从"_s;
        c.toLabel = u"到"_s;
        c.runButton = {u"SpeedButton1"_s, u"清理"_s};
        c.cancelButton = {u"SpeedButton2"_s, u"取消"_s};
    } else if (name == u"bill clean-up"_s) {
        c.objectName = u"selectdatedlg"_s;
        c.caption = u"数据清理"_s;
        c.groupTitle = u"选择时间区间"_s;
        c.toLabel = u"至"_s;
        c.fromName = u"dxDateEdit1"_s;
        c.toName = u"dxDateEdit2"_s;
        // Only this shape starts with empty dates and carries missingDate and wrongOrder messages,
        // which is why dateRangeChecksFirst uses it for every refused row.
        c.emptyDates = true;
        c.runButton = {u"BitBtn1"_s, u"清理"_s};
        c.missingDate = box(Prompter::Icon::Warning, u"警告"_s, u"请您输入要日期！"_s);
        c.wrongOrder = box(Prompter::Icon::Error, u"错误"_s, u"您输入的起始日期和结束日期有误！请您重新输入"_s);
    } else {
        // Any name other than the two above, a misspelt one included, yields the period chooser.
        c.objectName = u"datechoosedlg"_s;
        c.caption = u"时间区间选择"_s;
        c.groupTitle = u"区间选择"_s;
        c.fromLabel = u"从"_s;
        c.toLabel = u"到"_s;
        // Makes the run button the dialog's default, so Return in a date entry runs the command,
        // as dateRangeEnterRunsTheDefault checks.
        c.runIsDefault = true;
    }
    return c;
}

QStringList labelsOf(const QGroupBox *g)
{
    // Texts come in the order findChildren returns the labels, and dateRangeLooks compares them
    // with an ordered list.
    QStringList texts;
    for (const QLabel *l : g->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

} // namespace

// The back-office kit's own windows: the date-range dialog, the bar chart and the progress window.
class TestKitWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void dateRangeLooks_data();
    void dateRangeLooks();
    void dateRangeChecksFirst_data();
    void dateRangeChecksFirst();
    void dateRangeCommandDecidesTheClose_data();
    void dateRangeCommandDecidesTheClose();
    void dateRangeCancelRunsNothing();
    void dateRangeEnterRunsTheDefault();
    void dateEntryTakesADateAsWritten_data();
    void dateEntryTakesADateAsWritten();
    void emptyDateEntryStartsFromToday_data();
    void emptyDateEntryStartsFromToday();
    void emptyDateCalendarOpensAtToday();
    void optionalTimeEntry_data();
    void optionalTimeEntry();
    void cleanUpTakesTypedDates();
    void barChart();
    void barChartScale_data();
    void barChartScale();
    void progressWindow();
    void progressScopeClosesOnFailure();
    void shots();

private:
    // Shared by every test: a test queues answers before the click that asks and reads the
    // recorded texts and icons afterwards.
    ScriptedPrompter m_prompter;
};

void TestKitWindows::cleanup()
{
    // QtTest calls cleanup after every test function and every data row, so clearing here keeps
    // one row's texts and queued answers out of the next row's comparisons.
    m_prompter.clear();
}

void TestKitWindows::dateRangeLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("objects"); // dates, run, cancel
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("runIsDefault");
    // Objects are listed as from entry, to entry, run button, cancel button. The bill clean-up row
    // has a single label because its config sets only toLabel.
    QTest::newRow("shift clean-up") << u"shift clean-up"_s << u"交班数据清理"_s << u"选择所要清理数据的时间范围"_s
                                    << QStringList{u"从"_s, u"到"_s}
                                    << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"SpeedButton1"_s,
                                                   u"SpeedButton2"_s}
                                    << QStringList{u"清理"_s, u"取消"_s} << false << false;
    // BitBtn2 is never set in variant, so that cancel name, like the period chooser's entry and
    // button names, is the dialog's default.
    QTest::newRow("bill clean-up") << u"bill clean-up"_s << u"数据清理"_s << u"选择时间区间"_s << QStringList{u"至"_s}
                                   << QStringList{u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"BitBtn1"_s, u"BitBtn2"_s}
                                   << QStringList{u"清理"_s, u"取消"_s} << true << false;
    QTest::newRow("period chooser") << u"period chooser"_s << u"时间区间选择"_s << u"区间选择"_s
                                    << QStringList{u"从"_s, u"到"_s}
                                    << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"BitBtn1"_s,
                                                   u"BitBtn2"_s}
                                    << QStringList{u"确定"_s, u"取消"_s} << false << true;
}

void TestKitWindows::dateRangeLooks()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, group);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, buttons);
    QFETCH(bool, empty);
    QFETCH(bool, runIsDefault);
    // Today only shows when the dates do not start empty: then both entries hold it and fromText
    // reads 2024-06-02.
    TDateRangeDialog d(variant(name), Today, m_prompter);
    QCOMPARE(d.windowTitle(), caption);
    QVERIFY(d.isModal());
    QCOMPARE(d.group()->title(), group);
    QCOMPARE(labelsOf(d.group()), labels);
    // Looking each object up by its expected name and comparing with the accessor proves the name
    // belongs to that very widget.
    QCOMPARE(d.findChild<QDateEdit *>(objects[0]), d.fromEdit());
    QCOMPARE(d.findChild<QDateEdit *>(objects[1]), d.toEdit());
    QCOMPARE(d.findChild<QPushButton *>(objects[2]), d.runButton());
    QCOMPARE(d.findChild<QPushButton *>(objects[3]), d.cancelButton());
    QCOMPARE((QStringList{d.runButton()->text(), d.cancelButton()->text()}), buttons);
    QCOMPARE(d.runButton()->isDefault(), runIsDefault);
    // An empty-dates dialog reports null QDates and an empty fromText instead of today.
    if (empty) {
        QVERIFY(d.from().isNull());
        QVERIFY(d.to().isNull());
        QCOMPARE(d.fromText(), QString());
    } else {
        QCOMPARE(d.from(), Today);
        QCOMPARE(d.to(), Today);
        QCOMPARE(d.fromText(), u"2024-06-02"_s);
    }
}

void TestKitWindows::dateRangeChecksFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("refusal"); // empty: the command runs
    // Refusals are matched by text only; their icons and captions come from box() in variant.
    const QString missing = u"请您输入要日期！"_s, wrong = u"您输入的起始日期和结束日期有误！请您重新输入"_s;
    QTest::newRow("both empty") << u"bill clean-up"_s << QDate() << QDate() << missing;
    QTest::newRow("first empty") << u"bill clean-up"_s << QDate() << Today << missing;
    QTest::newRow("second empty") << u"bill clean-up"_s << Today << QDate() << missing;
    // One day earlier is refused while equal dates in the one-day row run, so only a to date
    // strictly before the from date is wrong.
    QTest::newRow("second before the first") << u"bill clean-up"_s << Today << Today.addDays(-1) << wrong;
    QTest::newRow("one day") << u"bill clean-up"_s << Today << Today << QString();
    QTest::newRow("a month") << u"bill clean-up"_s << QDate(2024, 5, 1) << QDate(2024, 5, 31) << QString();
    // Without the checks configured, any order runs (the period chooser does not check it).
    QTest::newRow("unchecked order") << u"period chooser"_s << Today << Today.addDays(-3) << QString();
}

void TestKitWindows::dateRangeChecksFirst()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, refusal);
    DateRangeConfig c = variant(name);
    // Records the dates the command received; left empty, it shows the command never ran.
    QList<QDate> ran;
    c.command = [&](TDateRangeDialog &, const QDate &a, const QDate &b) {
        ran << a << b;
        return true;
    };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    d.setDates(from, to);
    // Focus goes to cancel first, so a refused run that ends with focus on the from entry proves
    // the dialog moved it there.
    d.cancelButton()->setFocus();
    QTest::mouseClick(d.runButton(), Qt::LeftButton);
    if (refusal.isEmpty()) {
        QCOMPARE(ran, (QList<QDate>{from, to}));
        QVERIFY(m_prompter.messages().isEmpty());
        // A command returning true closes the dialog as Accepted.
        QCOMPARE(d.result(), int(QDialog::Accepted));
    } else {
        QVERIFY(ran.isEmpty());
        QCOMPARE(m_prompter.texts(), QStringList{refusal});
        QCOMPARE(QApplication::focusWidget(), d.fromEdit());
        QVERIFY(d.isVisible());
    }
}

void TestKitWindows::dateRangeCommandDecidesTheClose_data()
{
    QTest::addColumn<int>("outcome"); // 0 closes, 1 stays, 2 fails
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("texts");
    // The question is built from the dialog's shown texts, so 2024-05-01 and 2024-06-02 come from
    // setDates below through fromText and toText.
    QTest::newRow("done") << 0 << true << QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s};
    QTest::newRow("not confirmed") << 1 << false << QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s};
    // On failure the exception's message follows a fixed prefix as a second text, and the dialog
    // stays open for another try.
    QTest::newRow("failed") << 2 << false
                            << QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s,
                                           u"操作失败：disk full"_s};
}

void TestKitWindows::dateRangeCommandDecidesTheClose()
{
    QFETCH(int, outcome);
    QFETCH(bool, closes);
    QFETCH(QStringList, texts);
    DateRangeConfig c = variant(u"bill clean-up"_s);
    // The command asks its own question with the dates as the dialog shows them.
    c.command = [outcome](TDateRangeDialog &d, const QDate &, const QDate &) {
        // The question is asked before the throw, so every row records it as the first text.
        const bool yes
            = d.prompter().yesNo(Prompter::Icon::Warning, u"警告"_s,
                                 u"您确信要删除"_s + d.fromText() + u"至"_s + d.toText() + u"期间的数据吗？"_s);
        if (outcome == 2)
            throw std::runtime_error("disk full");
        // Only outcome 0 with a yes closes; outcome 1 returns false although the scripted answer
        // is yes.
        return yes && outcome == 0;
    };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    d.setDates(QDate(2024, 5, 1), Today);
    // Queued before the click because yesNo returns its answer within the click's handling.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(d.runButton(), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(d.isVisible(), !closes);
    // An open dialog still holds result 0, the value QDialog keeps until it is accepted or
    // rejected.
    QCOMPARE(d.result(), closes ? int(QDialog::Accepted) : 0);
}

void TestKitWindows::dateRangeCancelRunsNothing()
{
    DateRangeConfig c = variant(u"shift clean-up"_s);
    bool ran = false;
    // The assignment yields true, which would have closed the dialog as Accepted had the command
    // run.
    c.command = [&](TDateRangeDialog &, const QDate &, const QDate &) { return ran = true; };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
    QVERIFY(!ran);
    // Cancel closes as Rejected without running the command, although the default dates are valid.
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestKitWindows::dateRangeEnterRunsTheDefault()
{
    DateRangeConfig c = variant(u"period chooser"_s);
    QList<QDate> ran;
    c.command = [&](TDateRangeDialog &, const QDate &a, const QDate &b) {
        ran << a << b;
        return true;
    };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    // Return goes to the from entry, not a button; only the run button being the default makes the
    // dialog act on it.
    d.fromEdit()->setFocus();
    QTest::keyClick(d.fromEdit(), Qt::Key_Return);
    // The period chooser starts filled, so both dates are Today.
    QCOMPARE(ran, (QList<QDate>{Today, Today}));
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestKitWindows::dateEntryTakesADateAsWritten_data()
{
    QTest::addColumn<bool>("empty"); // the entry starts empty, or with a date and reached by Tab
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    // Each writing is tried twice: typed into an empty entry through typeDate, and typed over a
    // filled entry reached by Tab.
    for (const bool empty : {true, false}) {
        const char *start = empty ? "empty" : "filled";
        QTest::addRow("%s, with dashes", start) << empty << u"2026-12-17"_s << QDate(2026, 12, 17);
        QTest::addRow("%s, digits only", start) << empty << u"20261217"_s << QDate(2026, 12, 17);
        QTest::addRow("%s, short month and day", start) << empty << u"2026-1-5"_s << QDate(2026, 1, 5);
        QTest::addRow("%s, slashes", start) << empty << u"2026/2/3"_s << QDate(2026, 2, 3);
        QTest::addRow("%s, dots", start) << empty << u"2025.11.30"_s << QDate(2025, 11, 30);
    }
}

void TestKitWindows::dateEntryTakesADateAsWritten()
{
    QFETCH(bool, empty);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QWidget w;
    // A line edit placed before the entry lets Tab move focus into it the way a user would.
    auto *before = new QLineEdit(&w);
    QDateEdit *entry = DateEntry::create(u"dxDateEdit1"_s, &w, empty, Today);
    auto *layout = new QVBoxLayout(&w);
    layout->addWidget(before);
    layout->addWidget(entry);
    WindowTesting::showAndWait(&w);
    if (empty) {
        QVERIFY(DateEntry::isEmpty(entry));
        WindowTesting::typeDate(entry, typed);
    } else {
        // A date unlike every typed one, so a right result can only come from the typing.
        DateEntry::setDate(entry, QDate(2020, 5, 5));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QTest::keyClicks(entry, typed);
    }
    QCOMPARE(DateEntry::dateOf(entry), date);
    // The entry then shows yyyy-MM-dd whatever was typed; for example 2026/2/3 ends up shown as
    // 2026-02-03.
    QCOMPARE(entry->text(), date.toString(u"yyyy-MM-dd"_s));
}

void TestKitWindows::emptyDateEntryStartsFromToday_data()
{
    QTest::addColumn<int>("key");
    // Every stepping key, down and page up included, must bring an empty entry to today rather
    // than a day or a month away from it.
    QTest::newRow("up") << int(Qt::Key_Up);
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("page up") << int(Qt::Key_PageUp);
}

void TestKitWindows::emptyDateEntryStartsFromToday()
{
    QFETCH(int, key);
    QDateEdit *entry = DateEntry::create(u"dxDateEdit1"_s, nullptr, true, Today);
    // The entry has no parent, so the unique_ptr owns it and deletes it at the end.
    std::unique_ptr<QDateEdit> owner(entry);
    WindowTesting::showAndWait(entry);
    QTest::keyClick(entry, Qt::Key(key));
    QCOMPARE(DateEntry::dateOf(entry), Today);
    QCOMPARE(entry->text(), u"2024-06-02"_s);
}

void TestKitWindows::optionalTimeEntry_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown"); // after the key
    QTest::newRow("seconds, up") << u"hh:mm:ss"_s << true << int(Qt::Key_Up) << u"01:00:00"_s;
    // A digit starts the time at zero instead of stepping it, and a disabled entry ignores the key
    // and keeps its one-space empty text.
    QTest::newRow("seconds, a digit") << u"hh:mm:ss"_s << true << int(Qt::Key_0) << u"00:00:00"_s;
    QTest::newRow("minutes, up") << u"hh:mm"_s << true << int(Qt::Key_Up) << u"01:00"_s;
    QTest::newRow("disabled, up") << u"hh:mm"_s << false << int(Qt::Key_Up) << u" "_s;
}

void TestKitWindows::optionalTimeEntry()
{
    QFETCH(QString, format);
    QFETCH(bool, enabled);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QWidget w;
    QTimeEdit *entry = OptionalTimeEntry::create(u"dxTimeEdit1"_s, &w, format);
    QCOMPARE(entry->objectName(), u"dxTimeEdit1"_s);
    QCOMPARE(entry->displayFormat(), format);
    // A single space is how an unset time shows; timeOf is then invalid.
    QCOMPARE(entry->text(), u" "_s);
    QVERIFY(!OptionalTimeEntry::timeOf(entry).isValid());
    entry->setEnabled(enabled);
    WindowTesting::showAndWait(&w);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key(key));
    QCOMPARE(entry->text(), shown);
    QCOMPARE(OptionalTimeEntry::timeOf(entry).isValid(), enabled);

    OptionalTimeEntry::setTime(entry, QTime(11, 30));
    QCOMPARE(OptionalTimeEntry::timeOf(entry), QTime(11, 30));
    // An invalid QTime empties the entry again, back to the single space.
    OptionalTimeEntry::setTime(entry, QTime());
    QVERIFY(!OptionalTimeEntry::timeOf(entry).isValid());
    QCOMPARE(entry->text(), u" "_s);
}

void TestKitWindows::emptyDateCalendarOpensAtToday()
{
    // The program's clock decides what today is.
    const FakeClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    // This overload takes the clock, so the calendar's today is the fake 2026-12-17 instead of
    // Today or the system date.
    QDateEdit *entry = DateEntry::create(u"dxDateEdit1"_s, nullptr, true, clock);
    std::unique_ptr<QDateEdit> owner(entry);
    entry->resize(180, entry->sizeHint().height());
    WindowTesting::showAndWait(entry);
    QCalendarWidget *calendar = WindowTesting::openCalendar(entry);
    QVERIFY(calendar);
    QCOMPARE(calendar->yearShown(), 2026);
    QCOMPARE(calendar->monthShown(), 12);
    QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 17));
    // Only shown: closed without a choice the entry stays empty.
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Escape);
    QVERIFY(!calendar->isVisible());
    QVERIFY(DateEntry::isEmpty(entry));
    // Chosen, the day is the entry's.
    calendar = WindowTesting::openCalendar(entry);
    QVERIFY(calendar);
    // Return on the calendar's day table picks the highlighted day, which is today.
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
    QCOMPARE(DateEntry::dateOf(entry), QDate(2026, 12, 17));
    // With a date, the calendar opens at it.
    DateEntry::setDate(entry, QDate(2025, 3, 8));
    calendar = WindowTesting::openCalendar(entry);
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 8));
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Escape);
    QCOMPARE(DateEntry::dateOf(entry), QDate(2025, 3, 8));
}

void TestKitWindows::cleanUpTakesTypedDates()
{
    Database db; // the clean-up below is the window's only use of it
    QList<QDate> removed;
    Tselectdatedlg::CleanUp cleanUp;
    // The removal only records the range it is given; the database is never touched.
    cleanUp.remove = [&](Database &, const QDate &from, const QDate &to) { removed << from << to; };
    Tselectdatedlg d(db, m_prompter, Today, u"tmtotaldlg"_s, cleanUp);
    WindowTesting::showAndWait(&d);
    // The entries start empty, yet the calendar opens at Today; escaping must leave them empty for
    // typeDate below.
    QCalendarWidget *calendar = WindowTesting::openCalendar(d.dxDateEdit1);
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), Today);
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Escape);
    WindowTesting::typeDate(d.dxDateEdit1, u"2024-05-01"_s);
    WindowTesting::typeDate(d.dxDateEdit2, u"2024-06-02"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    // The queued yes answers the confirmation; the second text is the message shown once the
    // removal is done.
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s, u"消费数据清理完毕！"_s}));
    QCOMPARE(removed, (QList<QDate>{QDate(2024, 5, 1), QDate(2024, 6, 2)}));
    QVERIFY(!d.isVisible());
}

void TestKitWindows::barChart()
{
    TBarChart chart(u"Chart1"_s);
    chart.setTitle(u"帐目曲线图"_s);
    QCOMPARE(chart.objectName(), u"Chart1"_s);
    QCOMPARE(chart.chart()->title(), u"帐目曲线图"_s);
    std::vector<TBarChart::Bar> bars;
    const QStringList labels{u"开单数"_s,   u"挂帐数"_s,   u"支出额"_s, u"现金结帐"_s, u"刷卡结帐"_s, u"支票结帐"_s,
                             u"购买入库"_s, u"库存消耗"_s, u"挂帐额"_s, u"毛利"_s,     u"充值"_s,     u"净利"_s};
    for (int i = 0; i < labels.size(); ++i)
        bars.push_back({labels[i], Money::fromUnits(i * 125000 - 250000)}); // -25 … 112.5
    chart.setBars(bars);
    QCOMPARE(chart.labels(), labels);
    std::set<QRgb> colours;
    for (int i = 0; i < labels.size(); ++i)
        colours.insert(chart.colorOf(i).rgb());
    QCOMPARE(int(colours.size()), int(labels.size())); // one colour per bar
    QCOMPARE(chart.valueMarks(), QStringList()); // marks off by default

    // The second argument is the marks' format: 0.00 gives two decimals.
    chart.setValueMarks(true, u"0.00"_s);
    QCOMPARE(chart.valueMarks().size(), labels.size());
    QCOMPARE(chart.valueMarks().first(), u"-25.00"_s);
    QCOMPARE(chart.valueMarks()[2], u"0.00"_s);
    QCOMPARE(chart.valueMarks().last(), u"112.50"_s);
    // Exact amounts: no binary rounding in the marks.
    chart.setBars({{u"净利"_s, *Money::parse(u"0.105"_s)}});
    // Traced as an exact 0.105, half of the last place rounds up to 0.11.
    QCOMPARE(chart.valueMarks(), QStringList{u"0.11"_s});
    chart.setValueMarks(true, u"0"_s);
    // Format 0 shows no decimals, so the same amount reads 0.
    QCOMPARE(chart.valueMarks(), QStringList{u"0"_s});
    chart.setValueMarks(false);
    QCOMPARE(chart.valueMarks(), QStringList());

    chart.clear();
    QVERIFY(chart.labels().isEmpty());
    QVERIFY(chart.bars().empty());
}

void TestKitWindows::barChartScale_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("belowZero");
    QTest::newRow("all positive") << QList<double>{10, 250.5, 3} << false;
    QTest::newRow("a negative net") << QList<double>{100, -40.25} << true;
    QTest::newRow("all negative") << QList<double>{-5, -12} << true;
    QTest::newRow("nothing but zeros") << QList<double>{0, 0} << false;
}

void TestKitWindows::barChartScale()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, belowZero);
    TBarChart chart(u"Chart1"_s);
    std::vector<TBarChart::Bar> bars;
    for (double v : values)
        bars.push_back({QString::number(v), *Money::fromDouble(v)});
    chart.setBars(bars);
    // Zero is always on the scale, so negative bars hang below it and positive ones stand on it.
    QVERIFY(chart.minimum() <= 0);
    QVERIFY(chart.maximum() >= 0);
    // Even all zeros must give a scale of some width, so maximum stays above minimum.
    QVERIFY(chart.maximum() > chart.minimum());
    QCOMPARE(chart.minimum() < 0, belowZero);
    for (double v : values) {
        QVERIFY(v >= chart.minimum());
        QVERIFY(v <= chart.maximum());
    }
}

void TestKitWindows::progressWindow()
{
    QWidget owner;
    // open shows the window at once; the QPointer only holds it here until the explicit delete at
    // the end.
    QPointer<TProgressWindow> w = TProgressWindow::open(u"并台"_s, u"正在进行并台操作,请稍候......"_s, 3, &owner);
    QVERIFY(w->isVisible());
    QVERIFY(w->isWindow());
    QCOMPARE(w->size(), QSize(300, 140));
    QVERIFY(w->windowFlags().testFlag(Qt::Tool));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w->windowTitle(), u"并台"_s);
    QCOMPARE(w->findChild<QLabel *>(u"ProgressText"_s)->text(), u"正在进行并台操作,请稍候......"_s);
    QProgressBar *bar = w->findChild<QProgressBar *>(u"ProgressBar1"_s);
    QCOMPARE(bar, w->bar());
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 0);
    // Centred on the screen (within the frame's few pixels).
    const QPoint off = w->frameGeometry().center() - w->screen()->availableGeometry().center();
    // Manhattan length adds the x and y offsets, so 8 allows, for example, 4 pixels each way.
    QVERIFY2(off.manhattanLength() <= 8, qPrintable(u"%1, %2"_s.arg(off.x()).arg(off.y())));
    w->step();
    QCOMPARE(bar->value(), 1);
    // Five more steps from 1 would reach 6; the bar stops at its maximum of 3.
    for (int i = 0; i < 5; ++i)
        w->step();
    QCOMPARE(bar->value(), 3); // never past its end
    // A negative value is held at the bar's minimum of 0.
    w->setValue(-4);
    QCOMPARE(bar->value(), 0);
    // finish jumps straight to the maximum, whatever the current value.
    w->finish();
    QCOMPARE(bar->value(), 3);
    delete w;
}

void TestKitWindows::progressScopeClosesOnFailure()
{
    QWidget owner;
    QPointer<TProgressWindow> seen;
    try {
        // The scope opens the window on construction and closes it when the scope is left, by an
        // exception too.
        ProgressScope progress(u"统计"_s, u"正在统计中，请稍候......"_s, 10, &owner);
        seen = progress.window();
        QVERIFY(seen->isVisible());
        progress.step();
        QCOMPARE(seen->bar()->value(), 1);
        // Throwing leaves the scope, so the scope's destructor runs before the catch.
        throw std::runtime_error("the statement failed");
    } catch (const std::runtime_error &) {
    }
    // A null QPointer shows the window was deleted, not merely hidden, and owner keeps no progress
    // window among its children.
    QVERIFY(seen.isNull());
    QVERIFY(owner.findChildren<TProgressWindow *>().isEmpty());
}

void TestKitWindows::shots()
{
    // Gives folder the image directory's path; mkpath then makes it if it is absent.
    LUNET_SCREENSHOT_FOLDER(folder);
    QDir().mkpath(folder);
    for (const QString &name : {u"shift clean-up"_s, u"bill clean-up"_s, u"period chooser"_s}) {
        TDateRangeDialog d(variant(name), Today, m_prompter);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Names follow the shape with spaces turned into dashes, e.g. daterange-bill-clean-up.png.
        QVERIFY(d.grab().save(folder + u"/daterange-"_s + QString(name).replace(u' ', u'-') + u".png"_s));
    }
    TBarChart chart(u"Chart1"_s);
    chart.setTitle(u"帐目曲线图"_s);
    chart.setValueMarks(true);
    const QStringList labels{u"开单数"_s,   u"挂帐数"_s,   u"支出额"_s, u"现金结帐"_s, u"刷卡结帐"_s, u"支票结帐"_s,
                             u"购买入库"_s, u"库存消耗"_s, u"挂帐额"_s, u"毛利"_s,     u"充值"_s,     u"净利"_s};
    // Only the last value is negative, so the image shows one bar below zero.
    const QList<double> values{23, 2, 150, 1280.5, 460, 0, 820, 310.25, 96, 1740.5, 200, -360.75};
    std::vector<TBarChart::Bar> bars;
    for (int i = 0; i < labels.size(); ++i)
        bars.push_back({labels[i], *Money::fromDouble(values[i])});
    chart.setBars(bars);
    chart.resize(900, 420);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QVERIFY(chart.grab().save(folder + u"/barchart.png"_s));
    QWidget owner;
    ProgressScope progress(u"并台"_s, u"正在进行并台操作,请稍候......"_s, 4, &owner);
    // One step of four, so the saved image shows a partly filled bar.
    progress.step();
    QVERIFY(QTest::qWaitForWindowExposed(progress.window()));
    QVERIFY(progress.window()->grab().save(folder + u"/progress.png"_s));
    // An empty date entry's calendar as the programs show it, in Chinese.
    QVERIFY(ChineseQt::install(*QCoreApplication::instance()));
    QDateEdit *entry = DateEntry::create(u"dxDateEdit1"_s, nullptr, true, Today);
    std::unique_ptr<QDateEdit> entryOwner(entry);
    entry->resize(180, entry->sizeHint().height());
    WindowTesting::showAndWait(entry);
    QCalendarWidget *calendar = WindowTesting::openCalendar(entry);
    QVERIFY(calendar);
    // The calendar pops up as its own window, so its window() is grabbed rather than the entry.
    QVERIFY(calendar->window()->grab().save(folder + u"/calendar.png"_s));
}

// QTEST_MAIN creates a full QApplication, which these widgets need, unlike the GUI-less main of
// the lock tests.
QTEST_MAIN(TestKitWindows)
#include "tst_kitwindows.moc"
