/*
 * Drives the handover, settlement and shift settings dialogs through their widgets, against a
 * database and an ini store that a fresh window fixture sets up for each test. A scripted prompter
 * supplies the yes/no answers and records every message text, and a fake clock fixes the times the
 * dialogs show and save. Most tests first open a shift with known takings through the same login
 * steps the program uses. Each test then checks the labels, the saved rows and the TAVRO ini keys.
 */
#include "FakeClock.h"
#include "IniIo.h"
#include "Openshiftdlg.h"
#include "Reckoningdlg.h"
#include "Shiftdlg.h"
#include "Shifts.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

// The handover, settlement and shift settings windows.
class TestShiftWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void handoverShowsTheFigures();
    void handoverAnsweredNo();
    void handoverWithoutAnOpenShift();
    void settlementRefusesAnEmptySignature();
    void settlementEndsTheProgram();
    void settingsShowTheState_data();
    void settingsShowTheState();
    void settingsSwitchOff();
    void settingsSwitchOnNeedsTheFixedAmount();
    void settingsSwitchOnRestarts();
    void settingsFixedAmountIsReplacedByTyping_data();
    void settingsFixedAmountIsReplacedByTyping();
    void screenshots();

private:
    // Both accessors go through m_win, so they are only valid between init and cleanup.
    Database &db() { return m_win->db(); }
    TIniIo &ini() { return m_win->context().IniIo1(); }
    template <typename T> static T *child(QWidget &w, const QString &name)
    {
        // A missing widget aborts the run through qFatal instead of returning null, so callers can
        // dereference the result directly.
        T *c = w.findChild<T *>(name);
        if (!c)
            qFatal("no widget %s", qPrintable(name));
        return c;
    }
    QString label(QWidget &w, const QString &name) { return child<QLabel>(w, name)->text(); }
    // A shift opened with 200, with bills paying 350.50 and 30 taken out of the drawer.
    void openShiftWithTakings()
    {
        // Switches the feature on with a fixed starting amount of 200, so the drawer starts at
        // 200.
        Shifts::switchOn(ini(), true, Money::fromYuan(200));
        Shifts::Context c{m_win->context().ADOConnection1(), m_win->context().Bast1(), ini(), m_clock, u"老王"_s};
        Money start;
        // The start-cash callback answers Quit; the helper only requires runLoginSteps to report
        // success, which leaves one open shift numbered 0001.
        QVERIFY(Shifts::runLoginSteps(c, start, [] { return Shifts::StartCash::Quit; }));
        // Both bills carry shift number 0001, so they count toward the open shift: 100.25 + 250.25
        // = 350.50 across 2 bills.
        db().exec(
            u"insert into 消费单 (单号, 实付金额, 当班编号) values ('1', 100.25, '0001'), ('2', 250.25, '0001')"_s);
        // There is no where clause, so this sets the withdrawal on every row; after runLoginSteps
        // the table holds just the one open shift.
        db().exec(u"update 交班表 set 提款金额 = 30"_s);
    }

    // Answers are queued per test, and every prompt's text is recorded so tests can compare the
    // whole sequence.
    ScriptedPrompter m_prompter;
    FakeClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(19, 5, 30))};
    // Rebuilt in init and destroyed in cleanup, so no database or ini state carries over between
    // tests.
    std::unique_ptr<WindowFixture> m_win;
};

void TestShiftWindows::init()
{
    // Resets the clock because some tests move it forward, and the next test expects 19:05:30
    // again.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(19, 5, 30)));
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    // The empty password and the name match the cashier that beginSession and openShiftWithTakings
    // use.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '老王', '')"_s);
    QVERIFY(m_win->beginSession(u"老王"_s));
    // The settlement test expects this computer name to be saved as the register of the settlement
    // row.
    ini().WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"前台一"_s);
}

void TestShiftWindows::cleanup()
{
    // The fixture is released before the prompter's script is cleared, so each test starts with no
    // queued answers.
    m_win.reset();
    m_prompter.clear();
}

void TestShiftWindows::handoverShowsTheFigures()
{
    openShiftWithTakings();
    Tshiftdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"交班"_s);
    QCOMPARE(label(w, u"Label7"_s), u"老王"_s);
    // The shift's start time and the current time both come from the fake clock, so they match
    // until the clock is moved.
    QCOMPARE(label(w, u"Label8"_s), u"19:05:30"_s);
    QCOMPARE(label(w, u"Label9"_s), u"19:05:30"_s);
    QCOMPARE(label(w, u"Label10"_s), u"200"_s);
    QCOMPARE(label(w, u"Label16"_s), u"350.50"_s);
    QCOMPARE(label(w, u"Label11"_s), u"30.00"_s);
    // Drawer balance is start plus takings minus withdrawal: 200 + 350.50 − 30 = 520.50.
    QCOMPARE(label(w, u"Label12"_s), u"520.50"_s);
    QCOMPARE(label(w, u"Label14"_s), u"2"_s);
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(22, 0, 1)));
    // QTRY is needed because the dialog refreshes the current-time label on its own schedule, not
    // at once when the clock changes.
    QTRY_COMPARE(label(w, u"Label9"_s), u"22:00:01"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"交班后您将失去对软件的操作权，您确信要交班？"_s});
    QVERIFY(w.handedOver());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const QSqlRecord r
        = db().rows(u"select 是否交班, 交班时间, 当班营利额, 交班时钱箱余额, 开单数 from 交班表"_s).front();
    QCOMPARE(r.value(0).toBool(), true);
    // The handover time saved is the clock's time at the click, 22:00:01, not the time the dialog
    // opened.
    QCOMPARE(r.value(1).toString(), u"22:00:01"_s);
    QCOMPARE(Money::fromVariant(r.value(2)).format(u"0.00"_s), u"350.50"_s);
    QCOMPARE(Money::fromVariant(r.value(3)).format(u"0.00"_s), u"520.50"_s);
    QCOMPARE(r.value(4).toInt(), 2);
    // The ini keeps the balance without the trailing zero, so 520.50 is stored as 520.5.
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"REMAIN"_s), u"520.5"_s);
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"SHIFT"_s), u"1"_s);
}

void TestShiftWindows::handoverAnsweredNo()
{
    openShiftWithTakings();
    Tshiftdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // A No answer must leave the dialog open and the shift row unchanged; Escape then closes the
    // dialog.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QVERIFY(!w.handedOver());
    QVERIFY(w.isVisible());
    QCOMPARE(db().scalar(u"select count(*) from 交班表 where 是否交班 = ?"_s, {false}).toInt(), 1);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestShiftWindows::handoverWithoutAnOpenShift()
{
    // The feature is on, but no login steps ran, so no shift is open; the message comes while the
    // dialog is being shown and the button stays disabled.
    Shifts::switchOn(ini(), true, Money::fromYuan(200));
    Tshiftdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(m_prompter.texts(), QStringList{u"本机没有尚未交班的班次！"_s});
    QVERIFY(!child<QPushButton>(w, u"BitBtn1"_s)->isEnabled());
}

void TestShiftWindows::settlementRefusesAnEmptySignature()
{
    openShiftWithTakings();
    // The end-program callback fails the test if it is called, so neither refusal path may end the
    // program.
    Treckoningdlg w(m_win->context(), [] { QFAIL("the program must go on"); });
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"结款操作"_s);
    QCOMPARE(label(w, u"Label5"_s), u"2026-12-16"_s);
    QCOMPARE(label(w, u"Label6"_s), u"19:05:30"_s);
    QCOMPARE(label(w, u"Label7"_s), u"520.50"_s);
    QCOMPARE(label(w, u"Label9"_s), u"2"_s);
    // A name of spaces counts as empty, so the name is evidently trimmed before the check.
    child<QLineEdit>(w, u"Edit1"_s)->setText(u"  "_s);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您填写结款人姓名！"_s});
    QVERIFY(child<QLineEdit>(w, u"Edit1"_s)->hasFocus());
    // A No to the confirmation inserts no settlement row and keeps the dialog open.
    m_prompter.answer(Prompter::No);
    WindowTesting::typeText(child<QLineEdit>(w, u"Edit1"_s), u"张会计"_s);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.lastText(), u"确信张会计要结款吗？"_s);
    QCOMPARE(db().scalar(u"select count(*) from 前台结款"_s).toInt(), 0);
    QVERIFY(w.isVisible());
}

void TestShiftWindows::settlementEndsTheProgram()
{
    openShiftWithTakings();
    bool ended = false;
    // The callback stands in for ending the program; QTRY waits for it because it may run after
    // the click returns.
    Treckoningdlg w(m_win->context(), [&] { ended = true; });
    WindowTesting::showAndWait(&w);
    // The spaces around the name are dropped in both the prompt and the saved row.
    child<QLineEdit>(w, u"Edit1"_s)->setText(u" 张会计 "_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QTRY_VERIFY(ended);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"确信张会计要结款吗？"_s, u"成功结款！软件将自行关闭，如果继续运营，请您重新登陆软件！"_s}));
    const QSqlRecord r
        = db().rows(
                  u"select 序号, 当班收款机, 结款日期, 结款时间, 结款时当班收银员, 结款金额, 结款人, 当班与交班编号 from 前台结款"_s)
              .front();
    // The first settlement gets a six-digit, zero-padded serial.
    QCOMPARE(r.value(0).toString(), u"000001"_s);
    QCOMPARE(r.value(1).toString(), u"前台一"_s);
    QCOMPARE(r.value(2).toDate(), QDate(2026, 12, 16));
    QCOMPARE(r.value(3).toString(), u"19:05:30"_s);
    QCOMPARE(r.value(4).toString(), u"老王"_s);
    QCOMPARE(Money::fromVariant(r.value(5)).format(u"0.00"_s), u"520.50"_s);
    QCOMPARE(r.value(6).toString(), u"张会计"_s);
    QCOMPARE(r.value(7).toString(), u"0001"_s);
    // Settling leaves the shift's bill count unchanged.
    QCOMPARE(db().scalar(u"select 开单数 from 交班表"_s).toInt(), 2);
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"RECKONING"_s), u"1"_s);
}

void TestShiftWindows::settingsShowTheState_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("policyEnabled");
    QTest::addColumn<bool>("entryEnabled");
    QTest::addColumn<QString>("entry");
    QTest::newRow("off") << u"0 0 0"_s << u"RadioButton1"_s << false << false << QString();
    QTest::newRow("on, typed amount") << u"1 0 0"_s << u"RadioButton3"_s << true << false << QString();
    // The box shows at least two integer digits and one decimal: 200 shows as "200.0", 5 as
    // "05.0".
    QTest::newRow("on, fixed 200") << u"1 1 200"_s << u"RadioButton4"_s << true << true << u"200.0"_s;
    QTest::newRow("on, fixed 5") << u"1 1 5"_s << u"RadioButton4"_s << true << true << u"05.0"_s;
}

void TestShiftWindows::settingsShowTheState()
{
    QFETCH(QString, settings);
    QFETCH(QString, checked);
    // The three fields are OPENSHIFT, AUTO and CASH, in that order.
    const QStringList s = settings.split(u' ');
    ini().WriteString(u"TAVRO"_s, u"OPENSHIFT"_s, s[0]);
    ini().WriteString(u"TAVRO"_s, u"AUTO"_s, s[1]);
    ini().WriteString(u"TAVRO"_s, u"CASH"_s, s[2]);
    Topenshiftdlg w(m_win->context(), {});
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"交班设置"_s);
    QVERIFY(child<QRadioButton>(w, checked)->isChecked());
    QTEST(child<QRadioButton>(w, u"RadioButton3"_s)->isEnabled(), "policyEnabled");
    QTEST(child<QRadioButton>(w, u"RadioButton4"_s)->isEnabled(), "policyEnabled");
    QTEST(child<QLineEdit>(w, u"Edit1"_s)->isEnabled(), "entryEnabled");
    QTEST(child<QLineEdit>(w, u"Edit1"_s)->text(), "entry");
    // Switching the feature back and forth follows the stored policy.
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton1"_s), Qt::LeftButton);
    QVERIFY(!child<QRadioButton>(w, u"RadioButton3"_s)->isEnabled());
    QVERIFY(child<QLineEdit>(w, u"Edit1"_s)->text().isEmpty());
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton2"_s), Qt::LeftButton);
    // Turning it back on restores the policy and amount from the stored settings rather than from
    // what was shown before.
    QVERIFY(child<QRadioButton>(w, s[1] == u"1"_s ? u"RadioButton4"_s : u"RadioButton3"_s)->isChecked());
    QTEST(child<QLineEdit>(w, u"Edit1"_s)->text(), "entry");
}

void TestShiftWindows::settingsSwitchOff()
{
    // Switching off with an open shift must close that shift as both handed over and settled.
    openShiftWithTakings();
    bool restarted = false;
    Topenshiftdlg w(m_win->context(), [&] { restarted = true; });
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton1"_s), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"交班功能已经关闭！"_s});
    // Switching off needs no restart, so the callback must not be called; the dialog closes after
    // the message.
    QVERIFY(!restarted);
    QVERIFY(!w.isVisible());
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"OPENSHIFT"_s), u"0"_s);
    const QSqlRecord r = db().rows(u"select 是否交班, 是否结款, 结款人, 交班时钱箱余额 from 交班表"_s).front();
    QCOMPARE(r.value(0).toBool(), true);
    QCOMPARE(r.value(1).toBool(), true);
    QCOMPARE(r.value(2).toString(), u"老王"_s);
    QCOMPARE(Money::fromVariant(r.value(3)).format(u"0.00"_s), u"520.50"_s);
    // Both bills are detached from the shift by blanking their shift number.
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 当班编号 = ''"_s).toInt(), 2);
}

void TestShiftWindows::settingsSwitchOnNeedsTheFixedAmount()
{
    // OPENSHIFT is not written here, so the dialog starts with the feature off.
    bool restarted = false;
    Topenshiftdlg w(m_win->context(), [&] { restarted = true; });
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton2"_s), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton4"_s), Qt::LeftButton);
    child<QLineEdit>(w, u"Edit1"_s)->clear();
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入固定的钱箱初始化金额！"_s});
    QVERIFY(child<QLineEdit>(w, u"Edit1"_s)->hasFocus());
    QVERIFY(!restarted);
    // The refusal saves nothing, so the feature stays off in the ini.
    QVERIFY(!ini().ReadBool(u"TAVRO"_s, u"OPENSHIFT"_s));
}

void TestShiftWindows::settingsSwitchOnRestarts()
{
    bool restarted = false;
    Topenshiftdlg w(m_win->context(), [&] { restarted = true; });
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton2"_s), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(w, u"RadioButton4"_s), Qt::LeftButton);
    QLineEdit *edit = child<QLineEdit>(w, u"Edit1"_s);
    // Choosing the fixed policy selects all of the box's text, so typing replaces it.
    QCOMPARE(edit->selectedText(), edit->text());
    edit->clear();
    WindowTesting::typeText(edit, u"2a50.5"_s); // the letter is not taken
    QCOMPARE(edit->text(), u"250.5"_s);
    QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"交班功能已经开启！需要重新启动软件才能生效！"_s});
    QVERIFY(restarted);
    QStringList keys;
    for (const QString &k : {u"OPENSHIFT"_s, u"AUTO"_s, u"CASH"_s, u"REMAIN"_s, u"SHIFT"_s, u"RECKONING"_s})
        keys << ini().ReadString(u"TAVRO"_s, k);
    // In order: feature on, fixed policy, amount 250.5, balance 0, shift 0, and RECKONING 1.
    QCOMPARE(keys.join(u' '), u"1 1 250.5 0 0 1"_s);
}

// The fixed amount box opens showing "00.0" with the focus; whether the cashier clicks into it or
// comes back to it by Tab, what is typed replaces it. What is saved is what the box shows when it
// opens again; an amount finer than it shows is refused with the box's message.
void TestShiftWindows::settingsFixedAmountIsReplacedByTyping_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // TAVRO.CASH after
    QTest::addColumn<QString>("reopened");
    const QString on = u"交班功能已经开启！需要重新启动软件才能生效！"_s;
    const QString refused = u"请您输入固定的钱箱初始化金额！"_s;
    QTest::newRow("click, 500") << u"click"_s << u"500"_s << on << u"500"_s << u"500.0"_s;
    QTest::newRow("tab, 500") << u"tab"_s << u"500"_s << on << u"500"_s << u"500.0"_s;
    QTest::newRow("click, 12.5") << u"click"_s << u"12.5"_s << on << u"12.5"_s << u"12.5"_s;
    QTest::newRow("click, finer than shown") << u"click"_s << u"0.05"_s << refused << u"0"_s << u"00.0"_s;
    QTest::newRow("tab, finer than shown") << u"tab"_s << u"12.25"_s << refused << u"0"_s << u"00.0"_s;
}

void TestShiftWindows::settingsFixedAmountIsReplacedByTyping()
{
    QFETCH(QString, route);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ini().WriteString(u"TAVRO"_s, u"OPENSHIFT"_s, u"1"_s);
    ini().WriteString(u"TAVRO"_s, u"AUTO"_s, u"1"_s);
    ini().WriteString(u"TAVRO"_s, u"CASH"_s, u"0"_s);
    bool restarted = false;
    {
        Topenshiftdlg w(m_win->context(), [&] { restarted = true; });
        WindowTesting::showAndWait(&w);
        QLineEdit *edit = child<QLineEdit>(w, u"Edit1"_s);
        // A stored CASH of 0 is shown as "00.0".
        QCOMPARE(edit->text(), u"00.0"_s);
        if (route == u"tab"_s)
            WindowTesting::tabInto(edit);
        else
            WindowTesting::clickInto(edit);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        QTest::mouseClick(child<QPushButton>(w, u"BitBtn1"_s), Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{message});
        // The restart callback runs only when the switch-on message is shown; a refusal never
        // restarts.
        QCOMPARE(restarted, message.startsWith(u"交班功能已经开启"_s));
        if (!restarted) {
            QVERIFY(edit->hasFocus());
            // After a refusal the box keeps the focus with the typed text selected, so retyping
            // replaces it.
            QCOMPARE(edit->selectedText(), typed);
        }
    }
    // A refused amount leaves CASH at its earlier value of 0.
    QTEST(ini().ReadString(u"TAVRO"_s, u"CASH"_s), "stored");
    m_prompter.clear();
    // An empty callback is passed because this dialog is only opened to read the box.
    Topenshiftdlg again(m_win->context(), {});
    WindowTesting::showAndWait(&again);
    QTEST(child<QLineEdit>(again, u"Edit1"_s)->text(), "reopened");
}

void TestShiftWindows::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    openShiftWithTakings();
    Tshiftdlg s(m_win->context());
    WindowTesting::showAndWait(&s);
    // Each dialog is grabbed while it is shown, and the test fails if the image cannot be saved.
    QVERIFY(s.grab().save(folder + u"/shiftdlg.png"_s));
    Treckoningdlg r(m_win->context(), {});
    WindowTesting::showAndWait(&r);
    QVERIFY(r.grab().save(folder + u"/reckoningdlg.png"_s));
    Topenshiftdlg o(m_win->context(), {});
    WindowTesting::showAndWait(&o);
    QVERIFY(o.grab().save(folder + u"/openshiftdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestShiftWindows)
#include "tst_shiftwindows.moc"
