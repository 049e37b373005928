/*
 * Drives the data-purge dialog Tdeletedatadlg through its widgets as a manager would, against a
 * fixture database holding purge-history records. A ScriptedPrompter records every message box and
 * supplies scripted answers. When nothing is scripted, it gives each box's default button. init
 * starts a fresh WindowFixture for each test, writes the PurgeHistory records into a temporary
 * directory, adds a manager who has the purge right and begins a session as that manager. Each
 * test then builds a dialog, sets ticks and dates directly or through fill, and clicks the purge
 * button. It compares the prompt texts, and a snapshot of the twelve purged tables, with what the
 * case requires.
 */
#include "DateEntry.h"
#include "Deletedatadlg.h"
#include "PurgeHistory.h"
#include "ScriptedPrompter.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The twelve tables that snapshot() captures; a purge that is refused, cancelled or faulted must
// leave every one of them exactly as before.
const QStringList PurgedTables{u"消费单"_s,   u"消费菜品明细"_s, u"消费菜品"_s, u"交班表"_s,
                               u"预定台位"_s, u"物品入库"_s,     u"前台结款"_s, u"前台销售"_s,
                               u"调拨表"_s,   u"支出入帐"_s,     u"挂帐信息"_s, u"考勤表"_s};
// The one confirmation text expected when all ten items are ticked and the PurgeHistory period is
// entered. It names the period's two dates and the items in checkbox order, and
// typedDatesAreTheOnesAsked compares against it too.
const QString Question
    = u"您确信要清理2026-11-10至2026-11-20期间的开单数据、交班记录、预定记录、入库记录、结款记录、前台销售、"
      "调拨记录、支出记录、挂帐记录、考勤记录吗？清理后的数据将无法恢复！"_s;
} // namespace

// The purge window driven as a manager drives it, over the records of five days around the period.
class TestDataPurgeWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithEmptyDatesAndTenItems();
    void refusedBeforeAnyQuestion_data();
    void refusedBeforeAnyQuestion();
    void answeringNoKeepsEverything();
    void purgeAfterYes();
    void typedDatesAreTheOnesAsked();
    void rightWithdrawnAfterTheLogin();
    void failureIsShownAndNothingGoes();
    void exitCloses();
    void lookOfTheWindow();

private:
    // Reaches the database through the window fixture, so it is usable only between init and
    // cleanup.
    Database &db() { return m_win->db(); }
    QStringList snapshot() { return TestData::tableSnapshot(db(), PurgedTables); }
    // The table name is concatenated into the SQL, so only the fixed table names used by these
    // tests belong here.
    int count(const QString &table) { return db().scalar(u"select count(*) from "_s + table).toInt(); }
    // Ticks by clicking, which toggles, so every box ends up ticked only on a fresh dialog where
    // all start unticked. With every false only the two dates are set, and the caller picks the
    // ticks.
    void fill(Tdeletedatadlg &w, bool every = true)
    {
        if (every)
            for (QCheckBox *box : w.GroupBox1->findChildren<QCheckBox *>())
                box->click();
        // Both dates come from PurgeHistory, so the period always matches the one the seeded
        // records were laid out around.
        DateEntry::setDate(w.dxDateEdit1, PurgeHistory::from());
        DateEntry::setDate(w.dxDateEdit2, PurgeHistory::to());
    }

    // Passed to the fixture at start and kept for the whole test; init clears it last so the
    // prompts of the login are not counted by the tests.
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDataPurgeWindow::init()
{
    m_win = std::make_unique<WindowFixture>();
    // The fixture must be running before the history is seeded, because db() goes through it.
    QVERIFY(m_win->start(m_prompter));
    m_dir = std::make_unique<QTemporaryDir>();
    PurgeHistory history(db(), m_dir->path());
    history.seed();
    history.write();
    // The manager row carries the purge right set to true. rightWithdrawnAfterTheLogin later sets
    // it to false after the session has begun.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 数据清理) values ('0101', '经理', '1', ?)"_s, {true});
    // The session begins only after the manager row exists, since it logs in by that name.
    QVERIFY(m_win->beginSession(u"经理"_s));
    m_prompter.clear();
}

void TestDataPurgeWindow::cleanup()
{
    // The window fixture goes first and the temporary directory second, so the directory the
    // history was written into outlives everything that may still refer to it.
    m_win.reset();
    m_dir.reset();
}

void TestDataPurgeWindow::opensWithEmptyDatesAndTenItems()
{
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"数据清理"_s);
    QVERIFY(w.isModal());
    QCOMPARE(w.Label1->text(), u"选择所要清理数据的时期区间"_s);
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit1));
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit2));
    QCOMPARE(w.dxDateEdit1->objectName(), u"dxDateEdit1"_s);
    QCOMPARE(w.dxDateEdit2->objectName(), u"dxDateEdit2"_s);
    QCOMPARE(w.GroupBox1->title(), u"清理项目"_s);
    QStringList boxes;
    // Ten boxes in the order their texts are compared, each looked up by object name and required
    // to start unticked.
    for (const QString &name : {u"CheckBox1"_s, u"CheckBox2"_s, u"CheckBox3"_s, u"CheckBox4"_s, u"CheckBox6"_s,
                                u"CheckBox7"_s, u"CheckBox8"_s, u"CheckBox9"_s, u"CheckBox10"_s, u"CheckBox11"_s}) {
        auto *box = w.findChild<QCheckBox *>(name);
        // Names the missing box in the failure message, so a renamed widget is reported directly.
        QVERIFY2(box, qPrintable(name));
        QVERIFY(!box->isChecked());
        boxes << box->text();
    }
    QCOMPARE(boxes,
             (QStringList{u"开单数据"_s, u"交班记录"_s, u"预定记录"_s, u"入库记录"_s, u"结款记录"_s, u"前台销售"_s,
                          u"调拨记录"_s, u"支出记录"_s, u"挂帐记录"_s, u"考勤记录"_s}));
    QCOMPARE(w.BitBtn1->text(), u"清理"_s);
    // The purge button is the default one, so Enter in the dialog starts a purge and reaches the
    // confirmation question.
    QVERIFY(w.BitBtn1->isDefault());
    QCOMPARE(w.BitBtn2->text(), u"退出"_s);
}

// Four ways the purge is refused before any confirmation. The ticks are checked first, so the row
// with nothing ticked fails even with a valid period. An empty date is reported before a reversed
// period. Only the date refusals move the focus back to the first date.
void TestDataPurgeWindow::refusedBeforeAnyQuestion_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("focusOnFirstDate");
    QTest::newRow("nothing ticked") << false << PurgeHistory::from() << PurgeHistory::to()
                                    << u"请您选择所要清理的数据对象！"_s << false;
    QTest::newRow("first date empty") << true << QDate() << PurgeHistory::to() << u"请您所要清理数据的时间区间！"_s
                                      << true;
    QTest::newRow("second date empty") << true << PurgeHistory::from() << QDate() << u"请您所要清理数据的时间区间！"_s
                                       << true;
    QTest::newRow("first after second") << true << PurgeHistory::to() << PurgeHistory::from()
                                        << u"您输入的起始日期和结束日期有误！请您重新输入"_s << true;
}

void TestDataPurgeWindow::refusedBeforeAnyQuestion()
{
    QFETCH(bool, ticked);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    QFETCH(bool, focusOnFirstDate);
    const QStringList before = snapshot();
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // Makes the dialog the active window so QApplication::focusWidget reports its widgets when the
    // focus is checked.
    QApplication::setActiveWindow(&w);
    if (ticked)
        w.CheckBox9->click();
    DateEntry::setDate(w.dxDateEdit1, from);
    DateEntry::setDate(w.dxDateEdit2, to);
    // Focus starts on the exit button, so finding it later on the first date proves the dialog
    // moved it there.
    w.BitBtn2->setFocus();
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // Exactly one prompt, the refusal, with no confirmation question before it.
    QCOMPARE(m_prompter.texts(), QStringList{message});
    if (focusOnFirstDate)
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.dxDateEdit1));
    QVERIFY(w.isVisible());
    QCOMPARE(snapshot(), before);
}

void TestDataPurgeWindow::answeringNoKeepsEverything()
{
    const QStringList before = snapshot();
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    fill(w);
    // The question defaults to No, so dismissing it, or pressing Enter at it, never purges.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton); // no answer scripted: the default, No
    QCOMPARE(m_prompter.texts(), QStringList{Question});
    QCOMPARE(m_prompter.messages().front().defaultButton, Prompter::No);
    QCOMPARE(snapshot(), before);
}

void TestDataPurgeWindow::purgeAfterYes()
{
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    fill(w);
    // Only the confirmation gets an answer; the later success message falls back to its own
    // default.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(
        m_prompter.texts(),
        (QStringList{Question,
                     u"数据清理成功！\n以下数据仍在使用，未清理：台位仍占用的开单1张，尚未交班的交班记录1条。"_s}));
    // The dialog stays open after a purge so another period can be entered.
    QVERIFY(w.isVisible());
    // Two days of each outside the period; the open table's bill, the open shift and the standing
    // reservation inside it.
    for (const QString &table : {u"物品入库"_s, u"前台结款"_s, u"前台销售"_s, u"调拨表"_s, u"支出入帐"_s, u"考勤表"_s})
        QCOMPARE(count(table), 2);
    QCOMPARE(count(u"交班表"_s), 3);
    QCOMPARE(count(u"预定台位"_s), 3);
    QCOMPARE(count(u"消费单"_s), 6);
    QCOMPARE(count(u"挂帐信息"_s), 5);
    // Of the bills dated inside the period, only the one still held by an occupied table survives.
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 营业日期 = ?"_s, {PurgeHistory::inside()}).toInt(), 1);
}

void TestDataPurgeWindow::typedDatesAreTheOnesAsked()
{
    const QStringList before = snapshot();
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    fill(w);
    // Clears both dates so the period is entered by typing rather than kept from fill.
    DateEntry::setDate(w.dxDateEdit1, {});
    DateEntry::setDate(w.dxDateEdit2, {});
    // An empty date's calendar opens at today.
    QCalendarWidget *calendar = WindowTesting::openCalendar(w.dxDateEdit2);
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), m_win->services().clock.today());
    // Escape on the calendar's day grid closes the popup without choosing, which must leave the
    // date empty.
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Escape);
    QVERIFY(DateEntry::isEmpty(w.dxDateEdit2));
    WindowTesting::typeDate(w.dxDateEdit1, u"2026-11-10"_s);
    WindowTesting::typeDate(w.dxDateEdit2, u"2026-11-20"_s);
    // The question must name the typed dates, which shows the dialog reads the text as typed and
    // not a value left over from the calendar.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton); // no answer scripted: the default, No
    QCOMPARE(m_prompter.texts(), QStringList{Question});
    QCOMPARE(snapshot(), before);
}

void TestDataPurgeWindow::rightWithdrawnAfterTheLogin()
{
    const QStringList before = snapshot();
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    fill(w);
    // The right is withdrawn after login and after the dialog is open. The refusal that comes
    // after the question shows that the right is read from the database when the purge runs.
    db().exec(u"update 管理员设置 set 数据清理 = ? where 姓名 = '经理'"_s, {false});
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{Question, u"您没有数据清理的权限！"_s}));
    QCOMPARE(snapshot(), before);
}

void TestDataPurgeWindow::failureIsShownAndNothingGoes()
{
    const QStringList before = snapshot();
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    fill(w);
    m_prompter.answer(Prompter::Yes);
    // Makes the sixth statement on the connection fail. The purge then has to roll back whatever
    // it wrote before that statement.
    m_win->context().ADOConnection1().failAtStatement(6);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // Switches the fault off before the checks below, so their own queries run normally.
    m_win->context().ADOConnection1().failAtStatement(0);
    QCOMPARE(m_prompter.messages().size(), 2);
    QCOMPARE(m_prompter.messages().at(1).icon, Prompter::Icon::Error);
    QVERIFY(!m_prompter.texts().join(u'\n').contains(u"数据清理成功！"_s));
    // No transaction may stay open after the failure, or later statements on the connection would
    // join it.
    QCOMPARE(m_win->context().ADOConnection1().transactionDepth(), 0);
    QCOMPARE(snapshot(), before);
    QVERIFY(w.isVisible());
}

void TestDataPurgeWindow::exitCloses()
{
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    // Exit closes without a prompt and reports Rejected.
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestDataPurgeWindow::lookOfTheWindow()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    Tdeletedatadlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QVERIFY(w.grab().save(folder + u"/deletedatadlg-empty.png"_s));
    // Sets only the dates, so that the screenshot shows just two ticked items.
    fill(w, false);
    w.CheckBox1->click();
    w.CheckBox10->click();
    QVERIFY(w.grab().save(folder + u"/deletedatadlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestDataPurgeWindow)
#include "tst_datapurgewindow.moc"
