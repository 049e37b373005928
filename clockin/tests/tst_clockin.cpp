/*
 * Tests the punch logic, the verdict on an arrival, and the rule and shift store against a
 * database with the schema that is made new for each test. init() builds the fixture and clear()
 * seeds three shifts, rules for two of them and employee 0001 without a password; cleanup() drops
 * the fixture. The helpers at(), outcomeOf() and day() turn times, results and rows of a day into
 * strings that can be compared. The fault tests pass an operation and a table snapshot to
 * failAtEveryStatement. The race tests pass clear() as the reset, two operations that each get
 * their own Database, and a check to raceAtEveryStatement; the outcomes are gathered in m_told.
 */
#include "AttendanceRules.h"
#include "ClockIn.h"
#include "DbFixture.h"
#include "FaultInjection.h"
#include "Race.h"
#include "Secrets.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every punch uses this day unless another is given, and day() reads rows only for it, so a punch
// on the next day never appears in its output.
const QDate Day(2026, 12, 16);

QDateTime at(const QString &time, const QDate &day = Day)
{
    // A time not in the hh:mm:ss form gives an invalid QTime; for example, at(u"08:00:01"_s) is
    // that second on Day.
    return QDateTime(day, QTime::fromString(time, u"hh:mm:ss"_s));
}

QString outcomeOf(const ClockIn::Result &r)
{
    // A refusal yields its message text, so tests compare the exact words shown to the user;
    // "refused" appears only when a Refused result carries no refusal.
    switch (r.outcome) {
    case ClockIn::Outcome::Arrived:
        return u"arrived"_s;
    case ClockIn::Outcome::Departed:
        return u"departed"_s;
    case ClockIn::Outcome::Refused:
        return r.refusal ? r.refusal->text : u"refused"_s;
    }
    // Reached only for an outcome value outside the three enumerators, and yields an empty string.
    return {};
}

} // namespace

// The shifts and their rules, the judgement of a punch and the punch itself: one row per employee
// and day, judged by its own shift, written as one command.
class TestClockIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void arrivalVerdict_data();
    void arrivalVerdict();
    void punchesOfADay_data();
    void punchesOfADay();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void sharedNamesAreTold();
    void clearPasswordIsHashedOnce();
    void wrongPasswordsDelayTheNextTries();
    void ruleSaveReplacesTheRule();
    void ruleSaveRefusals_data();
    void ruleSaveRefusals();
    void shiftsAddAndRemove();
    void punchFailingAtEveryStatement();
    void ruleSaveFailingAtEveryStatement();

    void twoPunchesMakeOneDay();
    void punchVersusRuleSave();
    void twoRuleSaves();

private:
    Database &db() { return m_fx->db(); }
    void clear();
    void addEmployee(const QString &number, const QString &name, const QString &password = QString());
    // "上班 下班 flags班次" of the employee's rows of the day, by ID.
    QStringList day(const QString &number = u"0001"_s);
    // Covers the attendance, rules and employee tables but not 班次设置, so refusals are checked for
    // writes to the three tables that a punch or a rule save touches.
    QStringList snapshot() { return TestData::tableSnapshot(db(), {u"考勤表"_s, u"考勤设置"_s, u"员工信息"_s}); }

    // Made anew in init() for every test and every data row, so no rows carry over from one case
    // to the next.
    std::unique_ptr<DbFixture> m_fx;
    // Gathers outcome texts from both racing operations; take() returns them and empties the list.
    RaceTexts m_told;
};

void TestClockIn::initTestCase()
{
    // Keeps hashing quick, both for hashPassword in the tests and for the hash that replaces a
    // clear password during a punch.
    Secrets::useMinimumHashCostForTests();
}

void TestClockIn::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    clear();
}

void TestClockIn::cleanup()
{
    m_fx.reset();
}

void TestClockIn::clear()
{
    // The race tests also use clear() as their reset, so texts left from an earlier interleaving
    // are dropped here.
    m_told.take();
    for (const QString &t : {u"考勤表"_s, u"考勤设置"_s, u"班次设置"_s, u"员工信息"_s})
        db().exec(u"delete from "_s + t);
    // Three shifts but rules for only two: 夜班 has none, which the no-rule case relies on and which
    // ruleSaveReplacesTheRule fills in.
    db().exec(u"insert into 班次设置 (班次) values ('早班')"_s);
    db().exec(u"insert into 班次设置 (班次) values ('晚班')"_s);
    db().exec(u"insert into 班次设置 (班次) values ('夜班')"_s);
    // Start 08:00 and a 60-minute limit: an arrival after 08:00:00 and before 09:00:00 is late,
    // and 09:00:00 is absence.
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('早班', '08:00:00', '17:00:00', 60)"_s);
    // Start 16:00 and a 30-minute limit, so 16:29:59 is still late rather than absent.
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('晚班', '16:00:00', '23:30:00', 30)"_s);
    // Employee 0001 has an empty password, which is why the tests punch for it with an empty
    // QString.
    addEmployee(u"0001"_s, u"王芳"_s);
}

void TestClockIn::addEmployee(const QString &number, const QString &name, const QString &password)
{
    db().exec(u"insert into 员工信息 (编号, 姓名, 性别, 类型, 考勤密码) values (?, ?, '女', '服务员', ?)"_s,
              {number, name, password});
}

QStringList TestClockIn::day(const QString &number)
{
    QStringList out;
    // Ordering by ID keeps insertion order, so a second row for the same day would show up as a
    // second entry and fail a one-row comparison.
    for (const QSqlRecord &r : db().rows(u"select 上班时间, 下班时间, 正常, 迟到, 早退, 旷工, 请假, 班次 from 考勤表 "
                                         u"where 员工编号 = ? and 当班日期 = ? order by ID"_s,
                                         {number, Day})) {
        QString flags;
        const QString names[] = {u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s};
        // Flags are joined in the fixed order of names[]; for example, a row that is both late and
        // early yields "迟到早退".
        for (int i = 0; i < 5; ++i)
            if (r.value(2 + i).toBool())
                flags += names[i];
        // Null or empty times print as "-"; for example, an arrival without a departure reads
        // "08:00:00 - 正常 早班".
        const auto orDash = [](const QVariant &v) { return v.toString().isEmpty() ? u"-"_s : v.toString(); };
        out << orDash(r.value(0)) + u' ' + orDash(r.value(1)) + u' ' + flags + u' ' + r.value(7).toString();
    }
    return out;
}

void TestClockIn::arrivalVerdict_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("verdict");
    // Only an arrival at or before the start is on time.
    QTest::newRow("early") << u"07:55:00"_s << 60 << u"on time"_s;
    QTest::newRow("at the start") << u"08:00:00"_s << 60 << u"on time"_s;
    // Late covers the span from one second after the start up to, but not including, start plus
    // limit: 08:00 + 60 min = 09:00:00, which is absence.
    QTest::newRow("a second late") << u"08:00:01"_s << 60 << u"late"_s;
    QTest::newRow("a second before the limit") << u"08:59:59"_s << 60 << u"late"_s;
    QTest::newRow("at the limit") << u"09:00:00"_s << 60 << u"absent"_s;
    // A limit of 0 leaves the late span empty, so one second past the start is already absence.
    QTest::newRow("limit 0: any delay is absence") << u"08:00:01"_s << 0 << u"absent"_s;
    QTest::newRow("long after") << u"15:00:00"_s << 60 << u"absent"_s;
}

void TestClockIn::arrivalVerdict()
{
    QFETCH(QString, time);
    QFETCH(int, limit);
    QFETCH(QString, verdict);
    // The fields are the shift, start, end and late limit in minutes; only the start and limit
    // affect an arrival here.
    const AttendanceRules::Rule rule{u"早班"_s, QTime(8, 0), QTime(17, 0), limit};
    const auto v = ClockIn::arrival(QTime::fromString(time, u"hh:mm:ss"_s), rule);
    QCOMPARE(v == ClockIn::Verdict::OnTime     ? u"on time"_s
                 : v == ClockIn::Verdict::Late ? u"late"_s
                                               : u"absent"_s,
             verdict);
}

void TestClockIn::punchesOfADay_data()
{
    QTest::addColumn<QString>("before"); // a row of the day already there: "leave" or empty
    QTest::addColumn<QStringList>("punches"); // "shift hh:mm:ss"
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows");
    const QString ok = u"arrived"_s, off = u"departed"_s;
    // Each day keeps one row that holds both times and a single set of flags.
    QTest::newRow("on time, then at the end") << QString() << QStringList{u"早班 07:58:00"_s, u"早班 17:00:00"_s}
                                              << QStringList{ok, off} << QStringList{u"07:58:00 17:00:00 正常 早班"_s};
    // A second departure overwrites the departure time with 17:05, but the early flag set by the
    // 16:30 punch stays.
    QTest::newRow("early departure, then again after the end")
        << QString() << QStringList{u"早班 08:00:00"_s, u"早班 16:30:00"_s, u"早班 17:05:00"_s}
        << QStringList{ok, off, off} << QStringList{u"08:00:00 17:05:00 早退 早班"_s};
    // 08:10 is late under the 60-minute limit, and 12:00 is before 17:00, so both flags are set.
    QTest::newRow("late then early") << QString() << QStringList{u"早班 08:10:00"_s, u"早班 12:00:00"_s}
                                     << QStringList{ok, off} << QStringList{u"08:10:00 12:00:00 迟到早退 早班"_s};
    // An arrival at the limit is still booked and flagged absent; a later departure is then
    // refused and leaves the departure time empty.
    QTest::newRow("absent, then refused")
        << QString() << QStringList{u"早班 09:00:00"_s, u"早班 17:30:00"_s} << QStringList{ok, u"已旷工，登记无效！"_s}
        << QStringList{u"09:00:00 - 旷工 早班"_s};
    // The departure is judged by the shift the day began with, not by the one chosen now.
    QTest::newRow("departure by the day's own shift")
        << QString() << QStringList{u"早班 08:00:00"_s, u"晚班 16:45:00"_s} << QStringList{ok, off}
        << QStringList{u"08:00:00 16:45:00 早退 早班"_s};
    // 16:29:59 is within the evening shift's 30 minutes.
    QTest::newRow("late on the evening shift")
        << QString() << QStringList{u"晚班 16:29:59"_s} << QStringList{ok} << QStringList{u"16:29:59 - 迟到 晚班"_s};
    // With no rule for the chosen shift, the punch is refused and no row is written.
    QTest::newRow("a shift without a rule")
        << QString() << QStringList{u"夜班 22:00:00"_s}
        << QStringList{u"该班次尚未设置考勤规则，请在考勤设置中设置！"_s} << QStringList{};
    // A leave row of the day is taken as the day's row.
    QTest::newRow("leave taken as the day") << u"leave"_s << QStringList{u"早班 09:30:00"_s} << QStringList{off}
                                            << QStringList{u"- 09:30:00 早退请假 早班"_s};
}

void TestClockIn::punchesOfADay()
{
    QFETCH(QString, before);
    QFETCH(QStringList, punches);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);
    // The leave row has no times, so the punch is taken as a departure on it: 09:30 is before
    // 17:00, giving 早退 together with 请假.
    if (before == u"leave"_s)
        db().exec(
            u"insert into 考勤表 (员工编号, 姓名, 性别, 当班日期, 班次, 请假) values ('0001', '王芳', '女', ?, '早班', ?)"_s,
            {Day, true});
    QStringList got;
    for (const QString &p : punches) {
        const QStringList parts = p.split(u' ');
        // A new ClockIn for each punch means that anything carried from one punch to the next must
        // live in the database.
        got << outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), parts[0], at(parts[1])));
    }
    QCOMPARE(got, told);
    QCOMPARE(day(), rows);
    // The next day starts a row of its own.
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), u"早班"_s, at(u"07:00:00"_s, Day.addDays(1)))),
             u"arrived"_s);
}

void TestClockIn::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    using F = ClockIn::Result::Field;
    // A shift of only a space counts as none chosen, so the input is trimmed before this check.
    QTest::newRow("no shift") << u"王芳"_s << QString() << u" "_s << u"请选择班次！"_s << int(F::Shift);
    QTest::newRow("no name") << u" "_s << QString() << u"早班"_s << u"请输入员工姓名！"_s << int(F::Name);
    QTest::newRow("nobody of that name") << u"王大锤"_s << QString() << u"早班"_s << u"该员工不存在，请您重新输入！"_s
                                         << int(F::Name);
    // Employee 0002 gets the hash of "1234" in the test body, so "4321" fails the check.
    QTest::newRow("wrong password") << u"李娜"_s << u"4321"_s << u"早班"_s << u"密码错误，请您重新输入！"_s
                                    << int(F::Password);
    // An empty password against a stored one is refused as wrong, not skipped.
    QTest::newRow("no password typed") << u"李娜"_s << QString() << u"早班"_s << u"密码错误，请您重新输入！"_s
                                       << int(F::Password);
}

void TestClockIn::refusalsWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, shift);
    QFETCH(QString, message);
    QFETCH(int, focus);
    // Added before the snapshot, so the hashed password is part of the state the refusal must
    // leave alone.
    addEmployee(u"0002"_s, u"李娜"_s, Secrets::hashPassword(u"1234"_s));
    const QStringList before = snapshot();
    const auto r = ClockIn(db()).punch(name, password, shift, at(u"08:00:00"_s));
    QCOMPARE(outcomeOf(r), message);
    QCOMPARE(int(r.focus), focus);
    // Nothing is written by any refusal: no attendance row and no change to a rule or an employee.
    QCOMPARE(snapshot(), before);
    // After the refusal, a correct punch still arrives, and " 1234 " with spaces matches, so the
    // typed password is trimmed before the check.
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"李娜"_s, u" 1234 "_s, u"早班"_s, at(u"08:00:00"_s))), u"arrived"_s);
}

void TestClockIn::sharedNamesAreTold()
{
    // Employee 0007 gets the same name as 0001.
    addEmployee(u"0007"_s, u"王芳"_s);
    QStringList shown;
    for (const auto &e : ClockIn(db()).employees())
        shown << e.shown;
    // Each entry shows the name with the number in full-width parentheses, in the order of the
    // numbers.
    QCOMPARE(shown, (QStringList{u"王芳（0001）"_s, u"王芳（0007）"_s}));
    // The bare shared name is refused with a request to choose from the list, rather than booked
    // for the first match.
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), u"早班"_s, at(u"08:00:00"_s))),
             u"有多名员工名为“王芳”，请您从列表中选择！"_s);
    // The shown form with the number picks employee 0007 alone.
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳（0007）"_s, QString(), u"早班"_s, at(u"08:00:00"_s))), u"arrived"_s);
    // Each keeps a day of their own.
    QCOMPARE(day(u"0001"_s), QStringList());
    QCOMPARE(day(u"0007"_s), QStringList{u"08:00:00 - 正常 早班"_s});
}

void TestClockIn::clearPasswordIsHashedOnce()
{
    addEmployee(u"0002"_s, u"李娜"_s, u"1234"_s); // older data in the clear
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"李娜"_s, u"1234"_s, u"早班"_s, at(u"08:00:00"_s))), u"arrived"_s);
    // After the first punch, the stored clear value has been replaced by a hash that still matches
    // "1234".
    const QString stored = db().scalar(u"select 考勤密码 from 员工信息 where 编号 = '0002'"_s).toString();
    QVERIFY(Secrets::isHashed(stored));
    QVERIFY(ClockIn::passwordMatches(stored, u"1234"_s));
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"李娜"_s, u"1234"_s, u"早班"_s, at(u"17:00:00"_s))), u"departed"_s);
    // The second punch leaves the stored hash unchanged, so only a clear value is rewritten.
    QCOMPARE(db().scalar(u"select 考勤密码 from 员工信息 where 编号 = '0002'"_s).toString(), stored);
}

void TestClockIn::wrongPasswordsDelayTheNextTries()
{
    addEmployee(u"0002"_s, u"李娜"_s, u"1234"_s); // in the clear: counted as a hash is
    // One throttle is shared by every punch in the lambda, so wrong tries by the same employee add
    // up across ClockIn instances.
    PasswordThrottle tries;
    const auto punchAt = [&](const QString &password, const QString &time) {
        return outcomeOf(ClockIn(db(), tries).punch(u"李娜"_s, password, u"早班"_s, at(time)));
    };
    const QString wrong = u"密码错误，请您重新输入！"_s;
    QCOMPARE(punchAt(u"1"_s, u"07:50:00"_s), wrong);
    QCOMPARE(punchAt(u"2"_s, u"07:50:00"_s), wrong);
    QCOMPARE(punchAt(u"3"_s, u"07:50:00"_s), wrong);
    const QStringList before = snapshot();
    // After three wrong tries in a row, a try one second later is refused even with the right
    // password, and the message gives a wait of 1 second.
    QCOMPARE(punchAt(u"1234"_s, u"07:50:01"_s), u"密码已经连续输错3次，请您1秒后再试！"_s);
    // Refused unchecked: the clear password is not yet replaced by its hash.
    QCOMPARE(snapshot(), before);
    // By 07:50:02 the wait has passed; the successful punch resets the count for 0002 to 0.
    QCOMPARE(punchAt(u"1234"_s, u"07:50:02"_s), u"arrived"_s);
    QCOMPARE(tries.wrongInARow(PasswordThrottle::employeeKey(u"0002"_s)), 0);
}

void TestClockIn::ruleSaveReplacesTheRule()
{
    AttendanceRules rules(db());
    // An empty result means saved; the shift name is trimmed, so " 夜班 " is stored as 夜班.
    QVERIFY(!rules.saveRule(u" 夜班 "_s, QTime(22, 0), QTime(6, 0), u"45"_s));
    // A second save for the same shift replaces the rule, and an end before the start is accepted.
    QVERIFY(!rules.saveRule(u"夜班"_s, QTime(21, 30), QTime(5, 30), u"20"_s));
    QCOMPARE(db().scalar(u"select count(*) from 考勤设置 where 班次 = '夜班'"_s).toInt(), 1);
    const auto r = rules.rule(u"夜班"_s);
    QVERIFY(r);
    QCOMPARE(r->start, QTime(21, 30));
    QCOMPARE(r->end, QTime(5, 30));
    QCOMPARE(r->lateLimit, 20);
    // A shift without a stored rule gives an empty result.
    QVERIFY(!rules.rule(u"无此班"_s));
    QCOMPARE(AttendanceRules::savedMessage().text, u"设置成功！"_s);
}

void TestClockIn::ruleSaveRefusals_data()
{
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("noShifts");
    QTest::addColumn<QString>("message");
    // Each case returns a message and must leave the snapshot unchanged.
    QTest::newRow("no shift chosen") << u" "_s << u"60"_s << false << u"请您选择班次"_s;
    QTest::newRow("empty limit") << u"早班"_s << QString() << false << u"迟到时限必须是不小于0的整数！"_s;
    QTest::newRow("negative limit") << u"早班"_s << u"-5"_s << false << u"迟到时限必须是不小于0的整数！"_s;
    QTest::newRow("fraction") << u"早班"_s << u"1.5"_s << false << u"迟到时限必须是不小于0的整数！"_s;
    // The value exceeds the int range and is refused like any other bad limit.
    QTest::newRow("absurd") << u"早班"_s << u"99999999999"_s << false << u"迟到时限必须是不小于0的整数！"_s;
    // With 班次设置 emptied, any save is refused before the limit is looked at.
    QTest::newRow("no shifts at all") << u"早班"_s << u"60"_s << true << u"请您先在“班次设置”中添加班次！"_s;
}

void TestClockIn::ruleSaveRefusals()
{
    QFETCH(QString, shift);
    QFETCH(QString, limit);
    QFETCH(bool, noShifts);
    QFETCH(QString, message);
    if (noShifts)
        db().exec(u"delete from 班次设置"_s);
    const QStringList before = snapshot();
    // A refusal comes back as a value that holds a message, which is the reverse of the empty
    // result on success.
    const auto r = AttendanceRules(db()).saveRule(shift, QTime(8, 0), QTime(17, 0), limit);
    QVERIFY(r);
    QCOMPARE(r->message.text, message);
    QCOMPARE(snapshot(), before);
}

void TestClockIn::shiftsAddAndRemove()
{
    AttendanceRules rules(db());
    // A blank name is refused with a message, while success returns an empty value.
    QCOMPARE(rules.addShift(u"  "_s)->text, u"请您填写班次！"_s);
    // The trimmed name is appended, so the list keeps insertion order with 中班 last.
    QVERIFY(!rules.addShift(u" 中班 "_s));
    QCOMPARE(rules.shifts(), (QStringList{u"早班"_s, u"晚班"_s, u"夜班"_s, u"中班"_s}));
    // removeShift reports true only when a shift was removed, so the second call for the same name
    // is false.
    QVERIFY(rules.removeShift(u"早班"_s));
    QVERIFY(!rules.removeShift(u"早班"_s));
    QCOMPARE(rules.shifts(), (QStringList{u"晚班"_s, u"夜班"_s, u"中班"_s}));
    // Its rule stays.
    QVERIFY(rules.rule(u"早班"_s));
}

void TestClockIn::punchFailingAtEveryStatement()
{
    addEmployee(u"0002"_s, u"李娜"_s, u"1234"_s);
    // The first lambda is the punch to repeat with a fault at each statement, and the second gives
    // the table state to compare.
    failAtEveryStatement(
        db(), [&] { ClockIn(db()).punch(u"李娜"_s, u"1234"_s, u"早班"_s, at(u"08:00:00"_s)); },
        [&] { return snapshot(); });
    // Stops early so later checks do not pile further failures onto one that has already been
    // reported.
    if (QTest::currentTestFailed())
        return;
    // Once the fault runs are over, exactly one arrival row exists, not one per attempt.
    QCOMPARE(day(u"0002"_s), QStringList{u"08:00:00 - 正常 早班"_s});
    failAtEveryStatement(
        db(), [&] { ClockIn(db()).punch(u"李娜"_s, u"1234"_s, u"早班"_s, at(u"16:00:00"_s)); },
        [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    // The departure at 16:00 is before 17:00, so it is flagged early on the same row.
    QCOMPARE(day(u"0002"_s), QStringList{u"08:00:00 16:00:00 早退 早班"_s});
}

void TestClockIn::ruleSaveFailingAtEveryStatement()
{
    failAtEveryStatement(
        db(), [&] { AttendanceRules(db()).saveRule(u"早班"_s, QTime(9, 0), QTime(18, 0), u"15"_s); },
        [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    // The rule ends with the saved limit of 15.
    QCOMPARE(AttendanceRules(db()).rule(u"早班"_s)->lateLimit, 15);
}

// ---- Two stations --------------------------------------------------------------------------------

void TestClockIn::twoPunchesMakeOneDay()
{
    // punch(time) builds one racing operation that books a punch on the connection it is given and
    // records the outcome text.
    auto punch = [&](const QString &time) {
        return [this, time](Database &d) {
            m_told.add(outcomeOf(ClockIn(d).punch(u"王芳"_s, QString(), u"早班"_s, at(time))));
        };
    };
    // clear() resets the tables and m_told before each interleaving of the 07:59:00 and 07:59:30
    // punches.
    raceAtEveryStatement(
        *m_fx, [&] { clear(); }, punch(u"07:59:00"_s), punch(u"07:59:30"_s),
        [&](qint64) {
            // One arrival; the other punch found its row and became the departure.
            QCOMPARE(m_told.take(), (QStringList{u"arrived"_s, u"departed"_s}));
            // Exactly one row exists; the second punch at 07:59 counts as a departure before
            // 17:00, so the row ends with 早退.
            const QStringList rows = day();
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows.front().endsWith(u"早退 早班"_s), qPrintable(rows.front()));
        });
}

void TestClockIn::punchVersusRuleSave()
{
    raceAtEveryStatement(
        *m_fx, [&] { clear(); },
        [&](Database &d) {
            m_told.add(outcomeOf(ClockIn(d).punch(u"王芳"_s, QString(), u"早班"_s, at(u"08:30:00"_s))));
        },
        [&](Database &d) {
            // Moves the start to 09:00, so the 08:30 punch is judged differently depending on
            // which rule it sees.
            const auto r = AttendanceRules(d).saveRule(u"早班"_s, QTime(9, 0), QTime(18, 0), u"60"_s);
            m_told.add(r ? r->message.text : u"saved"_s);
        },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"arrived"_s, u"saved"_s}));
            // Judged by one rule whole: late by the old one, on time by the new one.
            const QStringList rows = day();
            // 08:30 is late under the 08:00 start and on time under the 09:00 start; a mix of the
            // two rules would match neither row.
            QVERIFY2(rows == QStringList{u"08:30:00 - 迟到 早班"_s} || rows == QStringList{u"08:30:00 - 正常 早班"_s},
                     qPrintable(rows.join(u',')));
            // The save replaced the rule rather than adding a second row for the shift.
            QCOMPARE(db().scalar(u"select count(*) from 考勤设置 where 班次 = '早班'"_s).toInt(), 1);
        });
}

void TestClockIn::twoRuleSaves()
{
    auto save = [&](const QString &limit) {
        return [this, limit](Database &d) {
            const auto r = AttendanceRules(d).saveRule(u"早班"_s, QTime(8, 0), QTime(17, 0), limit);
            m_told.add(r ? r->message.text : u"saved"_s);
        };
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear(); }, save(u"10"_s), save(u"20"_s),
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"saved"_s, u"saved"_s}));
            // Whichever save ends last, the shift keeps exactly one rule row.
            QCOMPARE(db().scalar(u"select count(*) from 考勤设置 where 班次 = '早班'"_s).toInt(), 1);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestClockIn)
#include "tst_clockin.moc"
