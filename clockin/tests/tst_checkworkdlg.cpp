/*
 * Drives the clock-in window headless on a test clock with a scripted prompter. init() gives each
 * test a fresh home and database, seeded with three shifts, rules for two of them, and two
 * employees, one of whom has a hashed password. The clock starts at 07:58 on Day. open() builds
 * Services over those pieces, opens the existing database against ClockIn::tables(), and hands the
 * window the failure reason. punch() fills the shift, name and password boxes and clicks the
 * button. day() renders the employee's rows as strings, and the tests compare those strings
 * together with the prompter's messages and where the focus ends up.
 */
#include "Checkworkdlg.h"
#include "ClockIn.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Services.h"
#include "Startup.h"
#include "TempHome.h"
#include "WindowTesting.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The day every test punches on unless the clock is moved past midnight. day() queries this date
// by default.
const QDate Day(2026, 12, 16); // a Wednesday
const QString Done = u"考勤登记成功！"_s;
// The only message a window says when its database cannot be used, however it is used afterwards.
const QString ConnectFailed = u"数据库连接失败，请您配制一下软件运行环境！"_s;
} // namespace

// velmar's window, headless, on a fake clock: the labels follow the clock, a punch books one reading
// of it, refusals put the focus where the employee must act, and a missing database is said once.
class TestCheckworkdlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheClockAndTheLists();
    void labelsFollowTheClockEachTick_data();
    void labelsFollowTheClockEachTick();
    void timerDrivesTheLabels();
    void punchBooksOneReadingOfTheClock();
    void punches_data();
    void punches();
    void refusals_data();
    void refusals();
    void wrongPasswordsDelayTheNextPunches();
    void sharedNamesAreListedWithTheirNumbers();
    void listsAreReadAgainWhenOpened();
    void listThatCannotBeReadStaysAsItWas();
    void databaseFailureDuringAPunchIsShown();
    void failedConnectionIsSaidOnce_data();
    void failedConnectionIsSaidOnce();
    void exitClosesTheWindow();

    void lookOfTheWindow();

private:
    Database &db() { return m_fx->db(); }
    // velmar started on the test's home: its own connection through the settings.
    std::unique_ptr<Tcheckworkdlg> open();
    void addEmployee(const QString &number, const QString &name, const QString &password = QString());
    static void type(QComboBox *box, const QString &text);
    static void punch(Tcheckworkdlg &w, const QString &name, const QString &password, const QString &shift);
    // "上班 下班 flags 班次" of the employee's rows of the day, by ID.
    QStringList day(const QString &number, const QDate &date = Day);
    static QStringList items(QComboBox *box);

    // m_home and m_fx are created in init(). m_services is created in each open(), so it lives
    // only in tests that open the window.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    FakeClock m_clock;
    ScriptedPrompter m_prompter;
    std::unique_ptr<Services> m_services;
};

void TestCheckworkdlg::initTestCase()
{
    // Keeps hashing fast enough for the hashes made in init() and in individual tests.
    Secrets::useMinimumHashCostForTests();
}

void TestCheckworkdlg::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(m_fx->settingsText());
    // Emptied so each test sees only the rows seeded below.
    for (const QString &t : {u"考勤表"_s, u"考勤设置"_s, u"班次设置"_s, u"员工信息"_s})
        db().exec(u"delete from "_s + t);
    for (const QString &shift : {u"早班"_s, u"晚班"_s, u"夜班"_s})
        db().exec(u"insert into 班次设置 (班次) values (?)"_s, {shift});
    // 早班 runs from 08:00 to 17:00 with a 60-minute limit and 晚班 from 16:00 to 23:30 with a
    // 30-minute limit. 夜班 gets no rule, which gives the refusal case for a shift without one.
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('早班', '08:00:00', '17:00:00', 60)"_s);
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('晚班', '16:00:00', '23:30:00', 30)"_s);
    addEmployee(u"0001"_s, u"王芳"_s);
    // Employee 0001 has no password and is never asked for one. Employee 0002's password is 1234,
    // stored as a hash.
    addEmployee(u"0002"_s, u"李娜"_s, Secrets::hashPassword(u"1234"_s));
    // 07:58 is before 早班's start, so a plain punch with the default clock is on time.
    m_clock.set(QDateTime(Day, QTime(7, 58)));
    m_prompter.clear();
}

void TestCheckworkdlg::cleanup()
{
    m_services.reset();
    m_fx.reset();
    m_home.reset();
}

std::unique_ptr<Tcheckworkdlg> TestCheckworkdlg::open()
{
    // Built anew on each open(), so the settings a test writes beforehand are the ones the
    // connection reads.
    m_services = std::make_unique<Services>(m_home->path(), m_prompter, m_clock);
    m_services->serverDatabaseName = m_fx->databaseName();
    const ExistingDatabase r = openExistingDatabase(*m_services, ClockIn::tables());
    auto w = std::make_unique<Tcheckworkdlg>(*m_services, r.reason);
    WindowTesting::showAndWait(w.get());
    return w;
}

void TestCheckworkdlg::addEmployee(const QString &number, const QString &name, const QString &password)
{
    db().exec(u"insert into 员工信息 (编号, 姓名, 性别, 类型, 考勤密码) values (?, ?, '女', '服务员', ?)"_s,
              {number, name, password});
}

void TestCheckworkdlg::type(QComboBox *box, const QString &text)
{
    // Focus first, as an employee would. Clearing before typing means text left from an earlier
    // punch does not prefix the new name.
    box->setFocus();
    box->lineEdit()->clear();
    WindowTesting::typeText(box->lineEdit(), text);
    // The completer's list offers the names that contain the text; the employee goes on without it.
    if (QAbstractItemView *popup = box->completer()->popup(); popup->isVisible())
        QTest::keyClick(popup, Qt::Key_Escape);
}

void TestCheckworkdlg::punch(Tcheckworkdlg &w, const QString &name, const QString &password, const QString &shift)
{
    // findText gives -1 for a shift not in the list. An empty shift sets index -1, which blanks
    // the box for the no-shift case; any other unknown shift leaves the current choice unchanged.
    if (const int i = w.ComboBox2->findText(shift); i >= 0 || shift.isEmpty())
        w.ComboBox2->setCurrentIndex(i);
    type(w.ComboBox1, name);
    w.Edit1->setFocus();
    w.Edit1->clear();
    WindowTesting::typeText(w.Edit1, password);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
}

QStringList TestCheckworkdlg::day(const QString &number, const QDate &date)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(u"select 上班时间, 下班时间, 正常, 迟到, 早退, 旷工, 班次, 姓名 from 考勤表 "
                                         u"where 员工编号 = ? and 当班日期 = ? order by ID"_s,
                                         {number, date})) {
        QString flags;
        const QString names[] = {u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s};
        // Flags are appended in this fixed order, so a late row that left early renders as 迟到早退.
        for (int i = 0; i < 4; ++i)
            if (r.value(2 + i).toBool())
                flags += names[i];
        // An empty time renders as a dash. An arrival row without a departure therefore reads as
        // name, arrival time, dash, flags and shift.
        const auto orDash = [](const QVariant &v) { return v.toString().isEmpty() ? u"-"_s : v.toString(); };
        out << r.value(7).toString() + u' ' + orDash(r.value(0)) + u' ' + orDash(r.value(1)) + u' ' + flags + u' '
                + r.value(6).toString();
    }
    return out;
}

QStringList TestCheckworkdlg::items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

void TestCheckworkdlg::showsTheClockAndTheLists()
{
    auto w = open();
    QCOMPARE(w->windowTitle(), u"考勤记录"_s);
    QCOMPARE(w->GroupBox1->title(), u"当前日期时间"_s);
    QCOMPARE(w->Label1->text(), u"2026 年 12 月 16 日"_s);
    QCOMPARE(w->Label2->text(), u"07:58:00"_s);
    QCOMPARE(w->Label3->text(), u"周三"_s);
    QCOMPARE(items(w->ComboBox1), (QStringList{u"王芳"_s, u"李娜"_s}));
    QVERIFY(w->ComboBox1->isEditable());
    QVERIFY(w->ComboBox1->currentText().isEmpty());
    QCOMPARE(w->Edit1->echoMode(), QLineEdit::Password);
    QCOMPARE(items(w->ComboBox2), (QStringList{u"早班"_s, u"晚班"_s, u"夜班"_s}));
    QVERIFY(w->ComboBox2->currentText().isEmpty());
    QCOMPARE(w->BitBtn1->text(), u"登记考勤"_s);
    QCOMPARE(w->BitBtn2->text(), u"退出"_s);
    QVERIFY(w->BitBtn1->isEnabled());
    QVERIFY(!w->failureLabel->isVisible());
    // The shift box has the first focus.
    QCOMPARE(QApplication::focusWidget(), w->ComboBox2);
    QVERIFY(w->Timer1->isActive());
    QCOMPARE(w->Timer1->interval(), 1000);
    // A window of one size.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestCheckworkdlg::labelsFollowTheClockEachTick_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("a second later") << QDateTime(Day, QTime(23, 59, 59)) << u"2026 年 12 月 16 日"_s << u"23:59:59"_s
                                    << u"周三"_s;
    QTest::newRow("midnight: a new day") << QDateTime(Day.addDays(1), QTime(0, 0)) << u"2026 年 12 月 17 日"_s
                                         << u"00:00:00"_s << u"周四"_s;
    QTest::newRow("a new year on a Friday")
        << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)) << u"2027 年 01 月 01 日"_s << u"00:00:01"_s << u"周五"_s;
    QTest::newRow("Sunday") << QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7)) << u"2026 年 12 月 20 日"_s
                            << u"09:05:07"_s << u"周日"_s;
}

// The date and weekday follow the clock as the time does: a window left open past midnight shows
// the day its punches are booked on.
void TestCheckworkdlg::labelsFollowTheClockEachTick()
{
    QFETCH(QDateTime, at);
    // Opening at 23:59:58 makes every field of every data row differ from what the window showed
    // first.
    m_clock.set(QDateTime(Day, QTime(23, 59, 58)));
    auto w = open();
    QCOMPARE(w->Label2->text(), u"23:59:58"_s);
    m_clock.set(at);
    // Calls the tick slot directly, so the labels read the clock once, here.
    w->Timer1Timer();
    QTEST(w->Label1->text(), "date");
    QTEST(w->Label2->text(), "time");
    QTEST(w->Label3->text(), "weekday");
}

// The timer is what moves the labels (run at once here, instead of waiting a second).
void TestCheckworkdlg::timerDrivesTheLabels()
{
    auto w = open();
    m_clock.set(QDateTime(Day.addDays(1), QTime(0, 0, 5)));
    // Interval 0 fires the timer on the next turn of the event loop, and QTRY_COMPARE spins the
    // loop until the label changes.
    w->Timer1->start(0);
    QTRY_COMPARE(w->Label2->text(), u"00:00:05"_s);
    QCOMPARE(w->Label1->text(), u"2026 年 12 月 17 日"_s);
    QCOMPARE(w->Label3->text(), u"周四"_s);
}

void TestCheckworkdlg::punchBooksOneReadingOfTheClock()
{
    m_clock.set(QDateTime(Day, QTime(23, 59, 59)));
    auto w = open();
    // Past midnight before the next tick: the punch belongs to the new day, and the labels show it.
    m_clock.set(QDateTime(Day.addDays(1), QTime(0, 0, 1)));
    punch(*w, u"王芳"_s, QString(), u"晚班"_s);
    QCOMPARE(m_prompter.texts(), QStringList{Done});
    // Nothing is booked on the day the window was opened.
    QCOMPARE(day(u"0001"_s), QStringList());
    QCOMPARE(day(u"0001"_s, Day.addDays(1)), QStringList{u"王芳 00:00:01 - 正常 晚班"_s});
    QCOMPARE(w->Label1->text(), u"2026 年 12 月 17 日"_s);
    QCOMPARE(w->Label2->text(), u"00:00:01"_s);
    QCOMPARE(w->Label3->text(), u"周四"_s);
}

void TestCheckworkdlg::punches_data()
{
    QTest::addColumn<QStringList>("punches"); // "name|password|shift|hh:mm:ss"
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("on time") << QStringList{u"王芳||早班|07:58:00"_s} << QStringList{Done} << u"0001"_s
                             << QStringList{u"王芳 07:58:00 - 正常 早班"_s};
    // 16:30 is before 早班's 17:00 end, so 早退 replaces 正常.
    QTest::newRow("on time, then an early departure")
        << QStringList{u"王芳||早班|08:00:00"_s, u"王芳||早班|16:30:00"_s} << QStringList{Done, Done} << u"0001"_s
        << QStringList{u"王芳 08:00:00 16:30:00 早退 早班"_s};
    // 08:10 is 600 seconds late, under the 3600-second limit, so the row is 迟到. The spaces around
    // the second password are trimmed, and a departure after the end keeps the flags as they were.
    QTest::newRow("late with a password, then after the end")
        << QStringList{u"李娜|1234|早班|08:10:00"_s, u"李娜| 1234 |早班|17:05:00"_s} << QStringList{Done, Done}
        << u"0002"_s << QStringList{u"李娜 08:10:00 17:05:00 迟到 早班"_s};
    // 09:00 is exactly 60 minutes after the start, so the arrival is 旷工 and the later punch is
    // refused.
    QTest::newRow("absent, then refused")
        << QStringList{u"王芳||早班|09:00:00"_s, u"王芳||早班|17:30:00"_s} << QStringList{Done, u"已旷工，登记无效！"_s}
        << u"0001"_s << QStringList{u"王芳 09:00:00 - 旷工 早班"_s};
}

void TestCheckworkdlg::punches()
{
    QFETCH(QStringList, punches);
    QFETCH(QStringList, told);
    QFETCH(QString, number);
    QFETCH(QStringList, rows);
    auto w = open();
    for (int i = 0; i < punches.size(); ++i) {
        // Fields of a row: name, password, shift, time. An empty password field means nothing is
        // typed.
        const QStringList p = punches[i].split(u'|');
        m_clock.set(QDateTime(Day, QTime::fromString(p[3], u"hh:mm:ss"_s)));
        punch(*w, p[0], p[1], p[2]);
        QCOMPARE(m_prompter.lastText(), told[i]);
        QCOMPARE(m_prompter.messages().back().icon,
                 told[i] == Done ? Prompter::Icon::Information : Prompter::Icon::Warning);
        // A refusal keeps the entered fields instead of clearing them; that is checked in
        // refusals().
        if (told[i] != Done)
            continue;
        // Ready for the next employee; the shift stays.
        QVERIFY(w->ComboBox1->currentText().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->ComboBox1);
        QVERIFY(w->Edit1->text().isEmpty());
        QCOMPARE(w->ComboBox2->currentText(), p[2]);
    }
    QCOMPARE(m_prompter.texts(), told);
    QCOMPARE(day(number), rows);
}

void TestCheckworkdlg::wrongPasswordsDelayTheNextPunches()
{
    addEmployee(u"0003"_s, u"张敏"_s, Secrets::hashPassword(u"5678"_s));
    auto w = open();
    const auto tryPunch = [&](const QString &name, const QString &password) {
        m_prompter.clear();
        punch(*w, name, password, u"早班"_s);
        return m_prompter.lastText();
    };
    const QString wrong = u"密码错误，请您重新输入！"_s;
    // Three wrong tries in a row each get the plain message. The fourth try is then inside the
    // delay.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tryPunch(u"李娜"_s, u"0000"_s), wrong);
    // Not even the right password is checked before the delay is over.
    QCOMPARE(tryPunch(u"李娜"_s, u"1234"_s), u"密码已经连续输错3次，请您2秒后再试！"_s);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(QApplication::focusWidget(), w->Edit1);
    QCOMPARE(w->Edit1->selectedText(), u"1234"_s);
    QCOMPARE(db().scalar(u"select count(*) from 考勤表"_s).toInt(), 0);
    // The next employee in the queue is not held up, nor one without a password.
    QCOMPARE(tryPunch(u"张敏"_s, u"5678"_s), u"考勤登记成功！"_s);
    QCOMPARE(tryPunch(u"王芳"_s, QString()), u"考勤登记成功！"_s);
    // A wrong one after the delay doubles it.
    m_clock.set(m_clock.now().addSecs(2));
    QCOMPARE(tryPunch(u"李娜"_s, u"0000"_s), wrong);
    QCOMPARE(tryPunch(u"李娜"_s, u"1234"_s), u"密码已经连续输错4次，请您4秒后再试！"_s);
    m_clock.set(m_clock.now().addSecs(4));
    QCOMPARE(tryPunch(u"李娜"_s, u"1234"_s), u"考勤登记成功！"_s);
    // The punches refused during each delay booked nothing, so one row remains.
    QCOMPARE(day(u"0002"_s).size(), 1);
    // The right password cleared the count.
    QCOMPARE(tryPunch(u"李娜"_s, u"0000"_s), wrong);
    QCOMPARE(tryPunch(u"李娜"_s, u"1234"_s), u"考勤登记成功！"_s);
}

void TestCheckworkdlg::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("wrong password") << u"李娜"_s << u"4321"_s << u"早班"_s << u"密码错误，请您重新输入！"_s
                                    << u"Edit1"_s;
    // An employee who has a password is refused when the box is left empty.
    QTest::newRow("no password typed") << u"李娜"_s << QString() << u"早班"_s << u"密码错误，请您重新输入！"_s
                                       << u"Edit1"_s;
    QTest::newRow("no shift") << u"王芳"_s << QString() << QString() << u"请选择班次！"_s << u"ComboBox2"_s;
    // A name of blanks is trimmed to nothing and refused as a missing name, with the focus on the
    // name box.
    QTest::newRow("no name") << u"  "_s << QString() << u"早班"_s << u"请输入员工姓名！"_s << u"ComboBox1"_s;
    QTest::newRow("nobody of that name") << u"王大锤"_s << QString() << u"早班"_s << u"该员工不存在，请您重新输入！"_s
                                         << u"ComboBox1"_s;
    // 夜班 is in the shift list but has no rule.
    QTest::newRow("a shift without a rule")
        << u"王芳"_s << QString() << u"夜班"_s << u"该班次尚未设置考勤规则，请在考勤设置中设置！"_s << u"ComboBox2"_s;
}

void TestCheckworkdlg::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, shift);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto w = open();
    punch(*w, name, password, shift);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (focus == u"Edit1"_s) {
        // The wrong password stays, selected, so that typing replaces it.
        QCOMPARE(w->Edit1->text(), password);
        QCOMPARE(w->Edit1->selectedText(), password);
    }
    // What was entered stays for the correction.
    QCOMPARE(w->ComboBox1->currentText(), name);
    QCOMPARE(w->ComboBox2->currentText(), shift);
    // No refusal writes a row.
    QCOMPARE(db().scalar(u"select count(*) from 考勤表"_s).toInt(), 0);
}

void TestCheckworkdlg::sharedNamesAreListedWithTheirNumbers()
{
    addEmployee(u"0007"_s, u"王芳"_s);
    auto w = open();
    // Listed in number order. Both entries of the shared name carry their numbers, while the
    // unique name stays bare.
    QCOMPARE(items(w->ComboBox1), (QStringList{u"王芳（0001）"_s, u"李娜"_s, u"王芳（0007）"_s}));
    // The bare name names two employees.
    punch(*w, u"王芳"_s, QString(), u"早班"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"有多名员工名为“王芳”，请您从列表中选择！"_s});
    QCOMPARE(QApplication::focusWidget(), w->ComboBox1);
    QCOMPARE(db().scalar(u"select count(*) from 考勤表"_s).toInt(), 0);
    // Chosen from the list: that one's day. An employee added in hotel meanwhile is listed afterwards.
    addEmployee(u"0009"_s, u"赵敏"_s);
    m_prompter.clear();
    // Index 2 is the second entry with the shared name, employee 0007. The click punches without
    // any typing.
    w->ComboBox1->setCurrentIndex(2);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Done});
    QCOMPARE(day(u"0007"_s), QStringList{u"王芳 07:58:00 - 正常 早班"_s});
    QCOMPARE(day(u"0001"_s), QStringList());
    QCOMPARE(items(w->ComboBox1), (QStringList{u"王芳（0001）"_s, u"李娜"_s, u"王芳（0007）"_s, u"赵敏"_s}));
    // Typed with the number, as the list shows it.
    m_prompter.clear();
    punch(*w, u"王芳（0001）"_s, QString(), u"早班"_s);
    QCOMPARE(m_prompter.texts(), QStringList{Done});
    QCOMPARE(day(u"0001"_s), QStringList{u"王芳 07:58:00 - 正常 早班"_s});
}

void TestCheckworkdlg::listsAreReadAgainWhenOpened()
{
    auto w = open();
    w->ComboBox2->setCurrentIndex(1); // 晚班
    // Partial text in the name box, which has to survive the list being read again.
    type(w->ComboBox1, u"张"_s);
    // hotel adds a shift with its rule and an employee, and removes a shift, while velmar runs.
    db().exec(u"insert into 班次设置 (班次) values ('中班')"_s);
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('中班', '07:30:00', '15:30:00', 30)"_s);
    // Removing 夜班 shows that reading the list again also drops shifts, not only adds them.
    db().exec(u"delete from 班次设置 where 班次 = '夜班'"_s);
    addEmployee(u"0003"_s, u"张敏"_s);
    // The list stays as it was until the drop-down is opened.
    QCOMPARE(items(w->ComboBox2), (QStringList{u"早班"_s, u"晚班"_s, u"夜班"_s}));

    // Opening each drop-down reads its list again and keeps what the box showed.
    QTest::mouseClick(w->ComboBox2, Qt::LeftButton);
    QTRY_VERIFY(w->ComboBox2->view()->isVisible());
    QCOMPARE(items(w->ComboBox2), (QStringList{u"早班"_s, u"晚班"_s, u"中班"_s}));
    QCOMPARE(w->ComboBox2->currentText(), u"晚班"_s);
    w->ComboBox2->hidePopup();
    // F4 opens an editable combo box's list from the keyboard, the path used for the name box.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(w->ComboBox1, &f4);
    QTRY_VERIFY(w->ComboBox1->view()->isVisible());
    QCOMPARE(items(w->ComboBox1), (QStringList{u"王芳"_s, u"李娜"_s, u"张敏"_s}));
    QCOMPARE(w->ComboBox1->currentText(), u"张"_s);
    w->ComboBox1->hidePopup();
    QCOMPARE(m_prompter.texts(), QStringList());

    // The new employee clocks in on the new shift.
    m_clock.set(QDateTime(Day, QTime(7, 25)));
    // 07:25 is five minutes before 中班's 07:30 start, so the punch is on time.
    punch(*w, u"张敏"_s, QString(), u"中班"_s);
    QCOMPARE(m_prompter.texts(), QStringList{Done});
    QCOMPARE(day(u"0003"_s), QStringList{u"张敏 07:25:00 - 正常 中班"_s});
}

void TestCheckworkdlg::listThatCannotBeReadStaysAsItWas()
{
    auto w = open();
    w->ComboBox2->setCurrentIndex(0);
    // The first statement after this fails, which is the read of the shift list when it is opened.
    m_services->ADOConnection1.failAtStatement(1);
    QTest::mouseClick(w->ComboBox2, Qt::LeftButton);
    QTRY_VERIFY(w->ComboBox2->view()->isVisible());
    w->ComboBox2->hidePopup();
    QCOMPARE(m_prompter.texts(), QStringList{u"数据库操作失败：连接中断。"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(items(w->ComboBox2), (QStringList{u"早班"_s, u"晚班"_s, u"夜班"_s}));
    QCOMPARE(w->ComboBox2->currentText(), u"早班"_s);
}

void TestCheckworkdlg::databaseFailureDuringAPunchIsShown()
{
    auto w = open();
    // The failure hits the punch's first statement, so the error shows and nothing is booked.
    m_services->ADOConnection1.failAtStatement(1);
    punch(*w, u"王芳"_s, QString(), u"早班"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据库操作失败：连接中断。"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(db().scalar(u"select count(*) from 考勤表"_s).toInt(), 0);
    // The window goes on: the same punch again is booked.
    m_prompter.clear();
    // The boxes still hold the entries, so clicking again repeats the same punch.
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Done});
    QCOMPARE(day(u"0001"_s), QStringList{u"王芳 07:58:00 - 正常 早班"_s});
}

void TestCheckworkdlg::failedConnectionIsSaidOnce_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason"); // %1: the database file
    QTest::newRow("embedded file missing")
        << u"missing file"_s << u"数据库文件不存在：%1。请先运行 hotel 建立数据库。"_s;
    QTest::newRow("database of a newer program") << u"newer"_s << u"数据库由更新版本的程序建立，本程序无法使用。"_s;
    QTest::newRow("server not answering") << u"no server"_s << u"无法连接数据库。"_s;
    QTest::newRow("older database without the shift rules")
        << u"older"_s << u"数据库中缺少数据表“考勤设置”。请先运行 hotel 升级数据库。"_s;
}

void TestCheckworkdlg::failedConnectionIsSaidOnce()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    if (setup == u"missing file"_s) {
        // Points the settings at the embedded file and removes that file. The expected reason
        // names the file with native separators.
        m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
        QFile::remove(m_home->sqlitePath());
        reason = reason.arg(QDir::toNativeSeparators(m_home->sqlitePath()));
    } else if (setup == u"newer"_s) {
        // Marks the database with a version higher than this program's.
        db().exec(u"update "_s + SchemaUpgrade::VersionTable + u" set 版本 = 99"_s);
    } else if (setup == u"older"_s) {
        // The required-table check then finds 考勤设置 missing.
        db().exec(u"drop table 考勤设置"_s);
    } else {
        // Nothing listens on port 1 of this machine.
        m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=MSSQL\nSERVER=127.0.0.1:1\nUID=hotel\nPWD=x\n"_s);
    }
    auto w = open();
    QCOMPARE(m_prompter.texts(), QStringList{ConnectFailed});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QVERIFY(!w->connected());
    // The button is disabled and both lists stay empty while the reason is shown in the window
    // itself.
    QVERIFY(!w->BitBtn1->isEnabled());
    QVERIFY(w->failureLabel->isVisible());
    QCOMPARE(w->failureLabel->text(), reason);
    QCOMPARE(w->ComboBox1->count(), 0);
    QCOMPARE(w->ComboBox2->count(), 0);
    // The clock goes on; nothing else is said, however the window is used.
    m_clock.set(QDateTime(Day, QTime(8, 0, 1)));
    w->Timer1Timer();
    QCOMPARE(w->Label2->text(), u"08:00:01"_s);
    // The click on the disabled button, a direct call of its slot, and hiding and showing the
    // window again all add no message.
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    w->BitBtn1Click();
    w->hide();
    WindowTesting::showAndWait(w.get());
    QCOMPARE(m_prompter.texts(), QStringList{ConnectFailed});
    // The checks after each setup show that nothing was created or upgraded: no file was made, the
    // version is unchanged and no table was added back.
    if (setup == u"missing file"_s)
        QVERIFY(!QFile::exists(m_home->sqlitePath()));
    if (setup == u"newer"_s)
        QCOMPARE(db().scalar(u"select 版本 from "_s + SchemaUpgrade::VersionTable).toInt(), 99);
    if (setup == u"older"_s)
        QVERIFY(!db().hasTable(u"考勤设置"_s));
}

void TestCheckworkdlg::exitClosesTheWindow()
{
    auto w = open();
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    // Exit hides the window without a prompt.
    QVERIFY(!w->isVisible());
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestCheckworkdlg::lookOfTheWindow()
{
    // Names the folder that holds the window's screenshots.
    LUNET_SCREENSHOT_FOLDER(folder);
    m_clock.set(QDateTime(Day, QTime(8, 3, 27)));
    {
        auto w = open();
        w->ComboBox2->setCurrentIndex(0);
        w->ComboBox1->setEditText(u"王芳"_s);
        WindowTesting::typeText(w->Edit1, u"1234"_s);
        QVERIFY(w->grab().save(folder + u"/checkworkdlg.png"_s));
        // A shift added while the window is open, in the opened list.
        db().exec(u"insert into 班次设置 (班次) values ('中班')"_s);
        QTest::mouseClick(w->ComboBox2, Qt::LeftButton);
        QTRY_VERIFY(w->ComboBox2->view()->isVisible());
        // The opened list is a window of its own. Its position is mapped into the window's
        // coordinates, and the shot is sized to cover both and drawn over white.
        QWidget *list = w->ComboBox2->view()->window();
        const QRect at(w->mapFromGlobal(list->pos()), list->size());
        QPixmap shot(w->rect().united(at).size());
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, w->grab());
        painter.drawPixmap(at.topLeft(), list->grab());
        painter.end();
        QVERIFY(shot.save(folder + u"/checkworkdlg-shifts.png"_s));
        w->ComboBox2->hidePopup();
    }
    // The last shot shows the window whose database file is missing.
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    QFile::remove(m_home->sqlitePath());
    auto w = open();
    QVERIFY(w->grab().save(folder + u"/checkworkdlg-failed.png"_s));
}

LUNET_DB_TEST_MAIN(TestCheckworkdlg)
#include "tst_checkworkdlg.moc"
