#include "AttendanceRecords.h"
#include "ClockIn.h"
#include "DbFixture.h"
#include "FaultInjection.h"
#include "Race.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Count = AttendanceRecords::Count;
using Listed = AttendanceRecords::Listed;

namespace {

const QDate Day(2026, 12, 16);
const QStringList Flags{u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s};

QDateTime at(const QString &time, const QDate &day = Day)
{
    return QDateTime(day, QTime::fromString(time, u"hh:mm:ss"_s));
}

QString outcomeOf(const ClockIn::Result &r)
{
    switch (r.outcome) {
    case ClockIn::Outcome::Arrived:
        return u"arrived"_s;
    case ClockIn::Outcome::Departed:
        return u"departed"_s;
    case ClockIn::Outcome::Refused:
        return r.refusal ? r.refusal->text : u"refused"_s;
    }
    return {};
}

QString textOf(const Count &c)
{
    return u"%1 %2 %3 %4 %5 %6 %7"_s.arg(c.number, c.name)
        .arg(c.onTime)
        .arg(c.late)
        .arg(c.leftEarly)
        .arg(c.absent)
        .arg(c.leave);
}

QStringList textsOf(const std::vector<Count> &counts)
{
    QStringList out;
    for (const Count &c : counts)
        out << textOf(c);
    return out;
}

} // namespace

// The attendance rows as hotel's list works with them: leave, deletion, the finder's conditions and
// the counts per employee over the listed period; each write failing at every statement, and raced
// against the clock-in program's punch and against itself.
class TestAttendanceRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void leaveIsWrittenBesideTheDaysRow();
    void leaveIsTheDayRowOfALaterPunch();
    void leaveRefusals_data();
    void leaveRefusals();
    void removeDeletesOneRow();
    void searchConditions_data();
    void searchConditions();
    void countOfTheListedMonth();
    void countCoversTheListedPeriodOnly();
    void countOfAnEmptyListDoesNothing();
    void countOfAnEmployeeWhoseRowsWent();
    void countOfAWholeStaff();

    void leaveFailingAtEveryStatement();
    void removeFailingAtEveryStatement();
    void countFailingAtEveryStatement();

    void punchVersusLeave_data();
    void punchVersusLeave();
    void punchAndLeaveAtOnce();
    void twoCounts();
    void countVersusPunch();
    void deletionVersusPunch_data();
    void deletionVersusPunch();

private:
    Database &db() { return m_fx->db(); }
    void clear();
    // 王芳's punch at 07:58 and her leave of that day, each telling m_told how it went.
    void morningPunch(Database &d);
    void morningLeave(Database &d);
    // After the two raced: what each was told, then the evening's punch.
    void checkMorningAndEvening();
    // A row of 考勤表; `flags` names the flags set ("正常", "迟到早退" ...). Its ID.
    qint64 addRow(const QString &number, const QDate &day, const QString &flags, const QString &shift = u"早班"_s,
                  Database *on = nullptr);
    // The listed rows of a search, as the window hands them over.
    std::vector<Listed> listed(const AttendanceRecords::Search &search = {}, Database *on = nullptr);
    // The employee's rows of the day, by ID: "上班 下班 flags 班次".
    QStringList day(const QString &number = u"0001"_s, const QDate &d = Day);
    QStringList stored();
    void addMonth();
    QStringList snapshot() { return TestData::tableSnapshot(db(), {u"考勤表"_s, u"考勤统计"_s, u"员工信息"_s}); }

    std::unique_ptr<DbFixture> m_fx;
    RaceTexts m_told;
};

void TestAttendanceRecords::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    clear();
}

void TestAttendanceRecords::cleanup()
{
    m_fx.reset();
}

void TestAttendanceRecords::clear()
{
    m_told.take();
    for (const QString &t : {u"考勤表"_s, u"考勤统计"_s, u"考勤设置"_s, u"班次设置"_s, u"员工信息"_s})
        db().exec(u"delete from "_s + t);
    db().exec(u"insert into 班次设置 (班次) values ('早班')"_s);
    db().exec(u"insert into 班次设置 (班次) values ('晚班')"_s);
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('早班', '08:00:00', '17:00:00', 60)"_s);
    for (const auto &[number, name, sex] :
         {std::tuple{u"0001"_s, u"王芳"_s, u"女"_s}, std::tuple{u"0002"_s, u"李强"_s, u"男"_s},
          std::tuple{u"0003"_s, u"赵敏"_s, u"女"_s}})
        db().exec(u"insert into 员工信息 (编号, 姓名, 性别, 类型) values (?, ?, ?, '服务员')"_s, {number, name, sex});
}

qint64 TestAttendanceRecords::addRow(const QString &number, const QDate &d, const QString &flags, const QString &shift,
                                     Database *on)
{
    Database &target = on ? *on : db();
    const QString name = target.scalar(u"select 姓名 from 员工信息 where 编号 = ?"_s, {number}).toString();
    QVariantList values{number, name, d, shift};
    for (const QString &f : Flags)
        values << flags.contains(f);
    target.exec(u"insert into 考勤表 (员工编号, 姓名, 性别, 当班日期, 班次, 上班时间, 正常, 迟到, 早退, 旷工, 请假) "
                u"values (?, ?, '女', ?, ?, '08:00:00', ?, ?, ?, ?, ?)"_s,
                values);
    return target.scalar(u"select max(ID) from 考勤表"_s).toLongLong();
}

std::vector<Listed> TestAttendanceRecords::listed(const AttendanceRecords::Search &search, Database *on)
{
    Database &source = on ? *on : db();
    const SearchFilter f = AttendanceRecords::searchFilter(search);
    std::vector<Listed> out;
    for (const QSqlRecord &r :
         source.rows(f.statement(AttendanceRecords::Table, AttendanceRecords::listOrder()), f.values()))
        out.push_back(
            {r.value(u"员工编号"_s).toString(), r.value(u"姓名"_s).toString(), r.value(u"当班日期"_s).toDate()});
    return out;
}

QStringList TestAttendanceRecords::day(const QString &number, const QDate &d)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(u"select 上班时间, 下班时间, 正常, 迟到, 早退, 旷工, 请假, 班次 from 考勤表 "
                                         u"where 员工编号 = ? and 当班日期 = ? order by ID"_s,
                                         {number, d})) {
        QString flags;
        for (int i = 0; i < 5; ++i)
            if (r.value(2 + i).toBool())
                flags += Flags[i];
        const auto orDash = [](const QVariant &v) { return v.toString().isEmpty() ? u"-"_s : v.toString(); };
        out << orDash(r.value(0)) + u' ' + orDash(r.value(1)) + u' ' + (flags.isEmpty() ? u"-"_s : flags) + u' '
                + r.value(7).toString();
    }
    return out;
}

QStringList TestAttendanceRecords::stored()
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(u"select 员工编号, 姓名, 正常当班, 迟到次数, 早退次数, 旷工次数, 请假次数 "
                                         u"from 考勤统计 order by 员工编号"_s))
        out << textOf({r.value(0).toString(), r.value(1).toString(), r.value(2).toInt(), r.value(3).toInt(),
                       r.value(4).toInt(), r.value(5).toInt(), r.value(6).toInt()});
    return out;
}

// 王芳 in March 2024: 20 days on time, 2 late, 1 absent, 1 leave, and a row on each side of the month;
// 李强: one day on time, one late with an early departure.
void TestAttendanceRecords::addMonth()
{
    addRow(u"0001"_s, QDate(2024, 2, 29), u"正常"_s);
    for (int d = 1; d <= 20; ++d)
        addRow(u"0001"_s, QDate(2024, 3, d), u"正常"_s);
    addRow(u"0001"_s, QDate(2024, 3, 21), u"迟到"_s);
    addRow(u"0001"_s, QDate(2024, 3, 22), u"迟到"_s);
    addRow(u"0001"_s, QDate(2024, 3, 25), u"旷工"_s);
    addRow(u"0001"_s, QDate(2024, 3, 27), u"请假"_s, u"晚班"_s);
    addRow(u"0001"_s, QDate(2024, 4, 1), u"迟到"_s);
    addRow(u"0002"_s, QDate(2024, 3, 10), u"正常"_s);
    addRow(u"0002"_s, QDate(2024, 3, 11), u"迟到早退"_s);
}

// ---- Leave and deletion ----------------------------------------------------------------------------

void TestAttendanceRecords::leaveIsWrittenBesideTheDaysRow()
{
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), u"早班"_s, at(u"08:10:00"_s))), u"arrived"_s);
    // The name and sex are the employee's as stored, not as some list showed them.
    db().exec(u"update 员工信息 set 姓名 = '王芳芳' where 编号 = '0001'"_s);
    QVERIFY(!AttendanceRecords(db()).addLeave(u"0001"_s, u" 晚班 "_s, Day));
    QCOMPARE(day(), (QStringList{u"08:10:00 - 迟到 早班"_s, u"- - 请假 晚班"_s}));
    const QSqlRecord leave = db().rows(u"select * from 考勤表 where 请假 = ?"_s, {true}).front();
    QCOMPARE(leave.value(u"姓名"_s).toString(), u"王芳芳"_s);
    QCOMPARE(leave.value(u"性别"_s).toString(), u"女"_s);
    QCOMPARE(leave.value(u"当班日期"_s).toDate(), Day);
    QVERIFY(leave.isNull(u"上班时间"_s));
    QVERIFY(leave.isNull(u"下班时间"_s));
    // A second leave for the same day is another row again.
    QVERIFY(!AttendanceRecords(db()).addLeave(u"0001"_s, u"早班"_s, Day));
    QCOMPARE(day().size(), 3);
}

void TestAttendanceRecords::leaveIsTheDayRowOfALaterPunch()
{
    QVERIFY(!AttendanceRecords(db()).addLeave(u"0001"_s, u"早班"_s, Day));
    // The clock-in program finds the leave as the day's row: the punch books a departure on it.
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), u"早班"_s, at(u"17:30:00"_s))), u"departed"_s);
    QCOMPARE(day(), QStringList{u"- 17:30:00 请假 早班"_s});
}

void TestAttendanceRecords::leaveRefusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    using F = AttendanceRecords::Field;
    QTest::newRow("no shift") << u"0001"_s << u"  "_s << Day << u"请您选择班次！"_s << int(F::Shift);
    QTest::newRow("no shift, no date") << u"0001"_s << QString() << QDate() << u"请您选择班次！"_s << int(F::Shift);
    QTest::newRow("no date") << u"0001"_s << u"早班"_s << QDate() << u"请您选择请假日期！"_s << int(F::Date);
    QTest::newRow("nobody chosen") << QString() << u"早班"_s << Day << u"请您选择请假的员工！"_s << int(F::Employee);
    QTest::newRow("employee gone") << u"0009"_s << u"早班"_s << Day << u"该员工已被其他工作站删除！"_s
                                   << int(F::Employee);
}

void TestAttendanceRecords::leaveRefusals()
{
    QFETCH(QString, number);
    QFETCH(QString, shift);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(int, field);
    const QStringList before = snapshot();
    const auto r = AttendanceRecords(db()).addLeave(number, shift, date);
    QVERIFY(r);
    QCOMPARE(r->message.text, text);
    QCOMPARE(r->message.icon, Prompter::Icon::Warning);
    QCOMPARE(int(r->focus), field);
    QCOMPARE(snapshot(), before);
}

void TestAttendanceRecords::removeDeletesOneRow()
{
    const qint64 first = addRow(u"0001"_s, Day, u"正常"_s);
    addRow(u"0001"_s, Day, u"请假"_s);
    QVERIFY(AttendanceRecords(db()).remove(first));
    QVERIFY(!AttendanceRecords(db()).remove(first));
    QCOMPARE(day(), QStringList{u"08:00:00 - 请假 早班"_s});
}

void TestAttendanceRecords::searchConditions_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("found"); // "number day" in the list's order
    const QString like = u" like upper(?) escape '\\'"_s;
    const QDate d10(2024, 3, 10), d11(2024, 3, 11), d21(2024, 3, 21), d22(2024, 3, 22), d25(2024, 3, 25);
    QTest::newRow("absent") << QString() << QString() << QString() << u"旷工"_s << QDate() << QDate() << u"旷工 = ?"_s
                            << QStringList{u"0001 2024-03-25"_s};
    QTest::newRow("late") << QString() << QString() << QString() << u"迟到"_s << QDate() << QDate() << u"迟到 = ?"_s
                          << QStringList{u"0002 2024-03-11"_s, u"0001 2024-03-21"_s, u"0001 2024-03-22"_s,
                                         u"0001 2024-04-01"_s};
    QTest::newRow("left early") << QString() << QString() << QString() << u" 早退 "_s << QDate() << QDate()
                                << u"早退 = ?"_s << QStringList{u"0002 2024-03-11"_s};
    QTest::newRow("leave") << QString() << QString() << QString() << u"请假"_s << QDate() << QDate() << u"请假 = ?"_s
                           << QStringList{u"0001 2024-03-27"_s};
    QTest::newRow("on time, days") << QString() << QString() << QString() << u"正常"_s << d10 << d11
                                   << u"当班日期 >= ? and 当班日期 <= ? and 正常 = ?"_s
                                   << QStringList{u"0001 2024-03-10"_s, u"0002 2024-03-10"_s, u"0001 2024-03-11"_s};
    // Another text in the status box names no column: it adds nothing, and never reaches the statement.
    QTest::newRow("other status text") << u"0002"_s << QString() << QString() << u"正常 = 1 or 1 = 1"_s << QDate()
                                       << QDate() << u"upper(员工编号)"_s + like
                                       << QStringList{u"0002 2024-03-10"_s, u"0002 2024-03-11"_s};
    QTest::newRow("one date only") << u"0002"_s << QString() << QString() << QString() << d10 << QDate()
                                   << u"upper(员工编号)"_s + like
                                   << QStringList{u"0002 2024-03-10"_s, u"0002 2024-03-11"_s};
    QTest::newRow("name and shift") << QString() << u"芳"_s << u"晚"_s << QString() << QDate() << QDate()
                                    << u"upper(姓名)"_s + like + u" and upper(班次)"_s + like
                                    << QStringList{u"0001 2024-03-27"_s};
    QTest::newRow("all, in their order") << u"01"_s << u"王"_s << u"早"_s << u"迟到"_s << d21 << d25
                                         << u"upper(员工编号)"_s + like + u" and upper(姓名)"_s + like
            + u" and upper(班次)"_s + like + u" and 当班日期 >= ? and 当班日期 <= ? and 迟到 = ?"_s
                                         << QStringList{u"0001 2024-03-21"_s, u"0001 2024-03-22"_s};
    QTest::newRow("typed wildcard is literal")
        << u"%"_s << QString() << QString() << QString() << d22 << d22
        << u"upper(员工编号)"_s + like + u" and 当班日期 >= ? and 当班日期 <= ?"_s << QStringList{};
    QTest::newRow("nothing") << QString() << u"  "_s << QString() << QString() << QDate() << QDate() << QString()
                             << QStringList{};
}

void TestAttendanceRecords::searchConditions()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, shift);
    QFETCH(QString, status);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, where);
    QFETCH(QStringList, found);
    addMonth();
    const AttendanceRecords::Search s{number, name, shift, status, from, to};
    const SearchFilter f = AttendanceRecords::searchFilter(s);
    QCOMPARE(f.where(), where);
    if (f.isEmpty())
        return;
    QStringList rows;
    for (const Listed &l : listed(s))
        rows << l.number + u' ' + l.day.toString(u"yyyy-MM-dd"_s);
    QCOMPARE(rows, found);
}

// ---- Counts ----------------------------------------------------------------------------------------

void TestAttendanceRecords::countOfTheListedMonth()
{
    addMonth();
    db().exec(u"insert into 考勤统计 (员工编号, 姓名, 正常当班) values ('0003', '赵敏', 9)"_s);
    AttendanceRecords::Search march;
    march.from = QDate(2024, 3, 1);
    march.to = QDate(2024, 3, 31);
    const AttendanceRecords::Counts c = AttendanceRecords(db()).count(listed(march));
    QCOMPARE(c.periodStart, QDate(2024, 3, 1));
    QCOMPARE(c.periodEnd, QDate(2024, 3, 27));
    const QStringList expected{u"0001 王芳 20 2 0 1 1"_s, u"0002 李强 1 1 1 0 0"_s};
    QCOMPARE(textsOf(c.rows), expected);
    // The scratch table holds exactly that count; what an earlier count left is gone.
    QCOMPARE(stored(), expected);
}

void TestAttendanceRecords::countCoversTheListedPeriodOnly()
{
    addMonth();
    // The late rows alone are listed (11 March to 1 April), but each listed employee's rows of that
    // period count, whatever the finder left out.
    AttendanceRecords::Search late;
    late.status = u"迟到"_s;
    const AttendanceRecords::Counts c = AttendanceRecords(db()).count(listed(late));
    QCOMPARE(c.periodStart, QDate(2024, 3, 11));
    QCOMPARE(c.periodEnd, QDate(2024, 4, 1));
    const QStringList expected{u"0001 王芳 10 3 0 1 1"_s, u"0002 李强 0 1 1 0 0"_s};
    QCOMPARE(textsOf(c.rows), expected);
    QCOMPARE(stored(), expected);
}

void TestAttendanceRecords::countOfAnEmptyListDoesNothing()
{
    db().exec(u"insert into 考勤统计 (员工编号, 姓名, 正常当班) values ('0003', '赵敏', 9)"_s);
    const QStringList before = snapshot();
    const AttendanceRecords::Counts c = AttendanceRecords(db()).count({});
    QVERIFY(c.rows.empty());
    QVERIFY(!c.periodStart.isValid());
    QCOMPARE(snapshot(), before);
}

void TestAttendanceRecords::countOfAnEmployeeWhoseRowsWent()
{
    addRow(u"0001"_s, Day, u"正常"_s);
    const qint64 gone = addRow(u"0003"_s, Day, u"迟到"_s);
    const std::vector<Listed> shown = listed();
    // Another workstation deletes 赵敏's row after it was listed: she has no rows now, which is a count of 0.
    QVERIFY(AttendanceRecords(db()).remove(gone));
    const AttendanceRecords::Counts c = AttendanceRecords(db()).count(shown);
    QCOMPARE(textsOf(c.rows), (QStringList{u"0001 王芳 1 0 0 0 0"_s, u"0003 赵敏 0 0 0 0 0"_s}));
}

void TestAttendanceRecords::countOfAWholeStaff()
{
    // More employees than the count names in its statement, and more than one insert of the scratch
    // table holds: the count goes over everyone's rows of the period and keeps the listed employees.
    constexpr int Staff = 120;
    QStringList expected;
    for (int i = 1; i <= Staff; ++i) {
        const QString number = u"1%1"_s.arg(i, 3, 10, QChar(u'0'));
        const QString name = u"员工%1"_s.arg(i);
        db().exec(u"insert into 员工信息 (编号, 姓名, 性别, 类型) values (?, ?, '女', '服务员')"_s, {number, name});
        addRow(number, Day.addDays(-2), u"正常"_s);
        if (i % 3 == 0)
            addRow(number, Day.addDays(-1), u"迟到"_s, u"晚班"_s);
        addRow(number, Day, i % 2 ? u"正常"_s : u"请假"_s);
        expected
            << u"%1 %2 %3 %4 0 0 %5"_s.arg(number, name).arg(i % 2 ? 2 : 1).arg(i % 3 == 0 ? 1 : 0).arg(i % 2 ? 0 : 1);
    }
    // Someone whose only row of the period the finder leaves out is not counted.
    addRow(u"0003"_s, Day.addDays(-1), u"旷工"_s, u"晚班"_s);
    AttendanceRecords::Search early;
    early.shift = u"早班"_s;
    const AttendanceRecords::Counts c = AttendanceRecords(db()).count(listed(early));
    QCOMPARE(c.periodStart, Day.addDays(-2));
    QCOMPARE(c.periodEnd, Day);
    QCOMPARE(textsOf(c.rows), expected);
    QCOMPARE(stored(), expected);
}

// ---- Failures ----------------------------------------------------------------------------------------

void TestAttendanceRecords::leaveFailingAtEveryStatement()
{
    failAtEveryStatement(
        db(), [&] { AttendanceRecords(db()).addLeave(u"0002"_s, u"早班"_s, Day); }, [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(day(u"0002"_s), QStringList{u"- - 请假 早班"_s});
}

void TestAttendanceRecords::removeFailingAtEveryStatement()
{
    const qint64 id = addRow(u"0001"_s, Day, u"正常"_s);
    addRow(u"0002"_s, Day, u"正常"_s);
    failAtEveryStatement(
        db(), [&] { QVERIFY(AttendanceRecords(db()).remove(id)); }, [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(day(u"0001"_s).isEmpty());
    QCOMPARE(day(u"0002"_s).size(), 1);
}

void TestAttendanceRecords::countFailingAtEveryStatement()
{
    addMonth();
    db().exec(u"insert into 考勤统计 (员工编号, 姓名, 正常当班) values ('0003', '赵敏', 9)"_s);
    const std::vector<Listed> all = listed();
    // A failure anywhere, in the reading or in the refill, leaves the scratch table as it was and gives
    // no figures (the exception), so that nothing is shown as a count of 0.
    failAtEveryStatement(
        db(), [&] { AttendanceRecords(db()).count(all); }, [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stored(), (QStringList{u"0001 王芳 21 3 0 1 1"_s, u"0002 李强 1 1 1 0 0"_s}));
}

// ---- Two stations --------------------------------------------------------------------------------

void TestAttendanceRecords::punchVersusLeave_data()
{
    QTest::addColumn<bool>("punchFirst");
    QTest::newRow("the punch raced") << true;
    QTest::newRow("the leave raced") << false;
}

void TestAttendanceRecords::punchVersusLeave()
{
    QFETCH(bool, punchFirst);
    const Race::Command punch = [this](Database &d) { morningPunch(d); };
    const Race::Command leave = [this](Database &d) { morningLeave(d); };
    raceAtEveryStatement(
        *m_fx, [&] { clear(); }, punchFirst ? punch : leave, punchFirst ? leave : punch,
        [&](qint64) { checkMorningAndEvening(); });
}

void TestAttendanceRecords::punchAndLeaveAtOnce()
{
    concurrentRounds(
        *m_fx, 100, [&] { clear(); }, [this](Database &d) { morningPunch(d); },
        [this](Database &d) { morningLeave(d); }, [&](int) { checkMorningAndEvening(); });
}

void TestAttendanceRecords::morningPunch(Database &d)
{
    m_told.add(outcomeOf(ClockIn(d).punch(u"王芳"_s, QString(), u"早班"_s, at(u"07:58:00"_s))));
}

void TestAttendanceRecords::morningLeave(Database &d)
{
    const auto r = AttendanceRecords(d).addLeave(u"0001"_s, u"早班"_s, Day);
    m_told.add(r ? r->message.text : u"leave"_s);
}

void TestAttendanceRecords::checkMorningAndEvening()
{
    const QStringList told = m_told.take();
    // The leave is always written. The punch either came first (an arrival, the leave beside it) or
    // found the leave as the day's row (a departure on it, early by the shift). Either way the day's
    // row stays the first one written, and the evening's punch completes it.
    QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), u"早班"_s, at(u"17:30:00"_s))), u"departed"_s);
    const QStringList rows = day();
    if (told == QStringList{u"arrived"_s, u"leave"_s}) {
        QCOMPARE(rows, (QStringList{u"07:58:00 17:30:00 正常 早班"_s, u"- - 请假 早班"_s}));
    } else {
        QCOMPARE(told, (QStringList{u"departed"_s, u"leave"_s}));
        QCOMPARE(rows, QStringList{u"- 17:30:00 早退请假 早班"_s});
    }
}

void TestAttendanceRecords::twoCounts()
{
    std::vector<Listed> march, late;
    AttendanceRecords::Counts first, second;
    const QStringList marchCounts{u"0001 王芳 20 2 0 1 1"_s, u"0002 李强 1 1 1 0 0"_s};
    const QStringList lateCounts{u"0001 王芳 10 3 0 1 1"_s, u"0002 李强 0 1 1 0 0"_s};
    const auto prepare = [&] {
        clear();
        addMonth();
        AttendanceRecords::Search s;
        s.from = QDate(2024, 3, 1);
        s.to = QDate(2024, 3, 31);
        march = listed(s);
        s = {};
        s.status = u"迟到"_s;
        late = listed(s);
    };
    raceAtEveryStatement(
        *m_fx, prepare, [&](Database &d) { first = AttendanceRecords(d).count(march); },
        [&](Database &d) { second = AttendanceRecords(d).count(late); },
        [&](qint64) {
            // Each workstation shows its own count whole; the shared table holds one of them whole.
            QCOMPARE(textsOf(first.rows), marchCounts);
            QCOMPARE(textsOf(second.rows), lateCounts);
            const QStringList table = stored();
            QVERIFY2(table == marchCounts || table == lateCounts, qPrintable(table.join(u',')));
        });
}

void TestAttendanceRecords::countVersusPunch()
{
    std::vector<Listed> shown;
    AttendanceRecords::Counts counted;
    const auto prepare = [&] {
        clear();
        addRow(u"0001"_s, Day.addDays(-1), u"正常"_s);
        addRow(u"0002"_s, Day, u"正常"_s);
        shown = listed();
    };
    raceAtEveryStatement(
        *m_fx, prepare, [&](Database &d) { counted = AttendanceRecords(d).count(shown); },
        [&](Database &d) {
            m_told.add(outcomeOf(ClockIn(d).punch(u"王芳"_s, QString(), u"早班"_s, at(u"08:30:00"_s))));
        },
        [&](qint64) {
            // The punch is never held up or lost; the count saw the day before it or after it, whole.
            QCOMPARE(m_told.take(), QStringList{u"arrived"_s});
            QCOMPARE(day(), QStringList{u"08:30:00 - 迟到 早班"_s});
            const QStringList counts = textsOf(counted.rows);
            QVERIFY2(counts == (QStringList{u"0001 王芳 1 0 0 0 0"_s, u"0002 李强 1 0 0 0 0"_s})
                         || counts == (QStringList{u"0001 王芳 1 1 0 0 0"_s, u"0002 李强 1 0 0 0 0"_s}),
                     qPrintable(counts.join(u',')));
            QCOMPARE(stored(), counts);
        });
}

void TestAttendanceRecords::deletionVersusPunch_data()
{
    QTest::addColumn<bool>("punchFirst");
    QTest::newRow("the punch raced") << true;
    QTest::newRow("the deletion raced") << false;
}

void TestAttendanceRecords::deletionVersusPunch()
{
    QFETCH(bool, punchFirst);
    qint64 id = 0;
    const auto prepare = [&] {
        clear();
        QCOMPARE(outcomeOf(ClockIn(db()).punch(u"王芳"_s, QString(), u"早班"_s, at(u"07:50:00"_s))), u"arrived"_s);
        id = db().scalar(u"select ID from 考勤表"_s).toLongLong();
    };
    const Race::Command punch = [this](Database &d) {
        m_told.add(outcomeOf(ClockIn(d).punch(u"王芳"_s, QString(), u"早班"_s, at(u"16:00:00"_s))));
    };
    const Race::Command deletion
        = [&](Database &d) { m_told.add(AttendanceRecords(d).remove(id) ? u"deleted"_s : u"gone"_s); };
    raceAtEveryStatement(*m_fx, prepare, punchFirst ? punch : deletion, punchFirst ? deletion : punch, [&](qint64) {
        const QStringList told = m_told.take();
        const QStringList rows = day();
        // Either the departure was booked on the row that then went, or the row went first and the
        // punch began a new day (16:00 is long past the limit). Never a departure on a deleted row.
        if (told == QStringList{u"deleted"_s, u"departed"_s}) {
            QVERIFY2(rows.isEmpty(), qPrintable(rows.join(u',')));
        } else {
            QCOMPARE(told, (QStringList{u"arrived"_s, u"deleted"_s}));
            QCOMPARE(rows, QStringList{u"16:00:00 - 旷工 早班"_s});
        }
    });
}

LUNET_DB_CORE_TEST_MAIN(TestAttendanceRecords)
#include "tst_attendancerecords.moc"
