/*
 * Books one clock-in punch: it matches typed text to one employee, checks that employee's password
 * against a shared throttle, then in one database command either inserts the day's arrival row or
 * updates it with the departure. employees() reads the whole staff list and gives each entry its
 * shown text; resolve() matches against that list on every attempt. arrival() and leftEarly()
 * compare times as seconds since midnight with the shift's rule. The password check runs outside
 * the command. Inside the command the stored password is read again, and if it has changed the
 * command yields nothing, so punch() starts over from the lookup, at most three times.
 */
#include "ClockIn.h"

#include "Database.h"
#include "Secrets.h"
#include "Transaction.h"

#include <QHash>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds are dropped, so 08:10:00.900 counts as 29400 seconds, the same as 08:10:00.
int secondsOf(const QTime &t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// The outcome is left at Refused, its default, so callers tell refusals apart by outcome and show
// refusal with the focus named here.
ClockIn::Result refused(const Prompter::Message &message, ClockIn::Result::Field focus)
{
    ClockIn::Result r;
    r.refusal = message;
    r.focus = focus;
    return r;
}

} // namespace

// m_tries points into m_ownTries. The other constructor leaves m_ownTries empty and points at the
// caller's throttle, which therefore has to live as long as this object.
ClockIn::ClockIn(Database &db) : m_db(db), m_ownTries(std::make_shared<PasswordThrottle>()), m_tries(m_ownTries.get())
{
}

ClockIn::ClockIn(Database &db, PasswordThrottle &tries) : m_db(db), m_tries(&tries) { }

QStringList ClockIn::tables()
{
    return {u"员工信息"_s, u"班次设置"_s, u"考勤设置"_s, u"考勤表"_s};
}

Prompter::Message ClockIn::doneMessage()
{
    return Prompter::Message::info(u"考勤登记成功！"_s);
}

Prompter::Message ClockIn::wrongPasswordMessage()
{
    return Prompter::Message::warning(u"密码错误，请您重新输入！"_s);
}

Prompter::Message ClockIn::noRuleMessage()
{
    return Prompter::Message::warning(u"该班次尚未设置考勤规则，请在考勤设置中设置！"_s);
}

Prompter::Message ClockIn::absentMessage()
{
    return Prompter::Message::warning(u"已旷工，登记无效！"_s);
}

Prompter::Message ClockIn::unknownMessage()
{
    return Prompter::Message::warning(u"该员工不存在，请您重新输入！"_s);
}

std::vector<ClockIn::Employee> ClockIn::employees()
{
    const QString sql = u"select 编号, 姓名, 性别, 考勤密码 from 员工信息 order by 编号"_s;
    std::vector<Employee> out;
    QHash<QString, int> named;
    // Every punch reads the whole staff: straight off the query, since a record per row would cost
    // more than the list itself.
    QSqlQuery q = m_db.exec(sql);
    while (q.next()) {
        Employee e{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString(),
                   q.value(3).toString(), QString()};
        // Counts how many employees share each trimmed name. The counting runs over every row
        // before any shown text is set, because a name's total is known only after the whole list
        // has been read.
        ++named[e.name];
        out.push_back(std::move(e));
    }
    // A list cut short would make someone unknown.
    if (const QSqlError error = q.lastError(); error.isValid())
        throw DbError(u"数据库操作失败："_s + (error.databaseText().isEmpty() ? error.text() : error.databaseText()),
                      error.text(), sql);
    // For example, two rows named alike with numbers 0001 and 0007 show as the name followed by
    // （0001） and by （0007）. A unique name shows bare.
    for (Employee &e : out)
        e.shown = named.value(e.name) > 1 ? e.name + u"（"_s + e.number + u"）"_s : e.name;
    return out;
}

ClockIn::Found ClockIn::resolve(const QString &typed)
{
    const QString t = typed.trimmed();
    Found f;
    std::vector<Employee> byName;
    for (const Employee &e : employees()) {
        // An entry's shown text wins at once. A shared name never equals a shown text, because
        // those carry the number, so typing it bare reaches the byName count instead.
        if (e.shown == t) {
            f.employee = e;
            return f;
        }
        if (e.name == t)
            byName.push_back(e);
    }
    // One employee of that name is taken as the match. None gives the unknown message. Two or more
    // give a warning asking the employee to choose from the list.
    if (byName.size() == 1)
        f.employee = byName.front();
    else if (byName.empty())
        f.refusal = unknownMessage();
    else
        f.refusal = Prompter::Message::warning(u"有多名员工名为“"_s + t + u"”，请您从列表中选择！"_s);
    return f;
}

ClockIn::Verdict ClockIn::arrival(const QTime &at, const AttendanceRules::Rule &rule)
{
    // Worked example with start 08:00 and lateLimit 60: 08:00:00 gives 0, so OnTime. 08:10:00
    // gives 600, so Late. 09:00:00 gives 3600, which equals the limit and so is Absent.
    const int late = secondsOf(at) - secondsOf(rule.start);
    if (late <= 0)
        return Verdict::OnTime;
    if (late >= rule.lateLimit * 60)
        return Verdict::Absent;
    return Verdict::Late;
}

bool ClockIn::leftEarly(const QTime &at, const AttendanceRules::Rule &rule)
{
    // Strict comparison: a punch at exactly the end time is not early.
    return secondsOf(at) < secondsOf(rule.end);
}

bool ClockIn::passwordMatches(const QString &stored, const QString &typed)
{
    const QString s = stored.trimmed();
    // An empty stored password accepts whatever was typed.
    if (s.isEmpty())
        return true;
    if (Secrets::isHashed(s))
        return Secrets::verifyPassword(typed.trimmed(), s);
    return s == typed.trimmed();
}

ClockIn::Result ClockIn::punch(const QString &employeeText, const QString &password, const QString &shift,
                               const QDateTime &now)
{
    using F = Result::Field;
    // The shift is checked before the name, so a punch missing both is refused on the shift.
    const QString chosenShift = shift.trimmed();
    if (chosenShift.isEmpty())
        return refused(Prompter::Message::warning(u"请选择班次！"_s), F::Shift);
    if (employeeText.trimmed().isEmpty())
        return refused(Prompter::Message::warning(u"请输入员工姓名！"_s), F::Name);
    const QDate day = now.date();
    // The reading is cut to whole seconds, so the booked time and the verdict use the same second.
    const QTime at = QTime(now.time().hour(), now.time().minute(), now.time().second());

    // A password changed between the check and the command is checked again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Found found = resolve(employeeText);
        if (!found.employee)
            return refused(*found.refusal, F::Name);
        const Employee e = *found.employee;
        // A refusal from the throttle comes before the match, so a try made during the delay is
        // never verified. record() then feeds both right and wrong results into that employee's
        // count.
        if (!e.password.trimmed().isEmpty()) {
            const QString key = PasswordThrottle::employeeKey(e.number);
            if (const auto wait = m_tries->refusal(key, now, u"密码"_s))
                return refused(*wait, F::Password);
            const bool right = passwordMatches(e.password, password);
            m_tries->record(key, now, right);
            if (!right)
                return refused(wrongPasswordMessage(), F::Password);
        }
        // A clear password that matched is hashed here, before the command and outside its
        // transaction. Hashing is skipped when the stored value is empty or already hashed.
        const QString clear = e.password.trimmed();
        const QString hash
            = !clear.isEmpty() && !Secrets::isHashed(clear) ? Secrets::hashPassword(password.trimmed()) : QString();

        const auto result = runCommand(m_db, [&](Transaction &tx) -> std::optional<Result> {
            const auto stored = m_db.rows(u"select 姓名, 性别, 考勤密码 from 员工信息 where 编号 = ?"_s, {e.number});
            if (stored.empty())
                return refused(unknownMessage(), F::Name);
            // The raw stored value is compared with the value read before the check. A difference
            // returns nothing, which makes the loop resolve and check again.
            if (stored.front().value(2).toString() != e.password)
                return std::nullopt;
            // The old value in the where clause stops this from overwriting a password that
            // changed after the read above.
            if (!hash.isEmpty())
                m_db.exec(u"update 员工信息 set 考勤密码 = ? where 编号 = ? and 考勤密码 = ?"_s,
                          {hash, e.number, e.password});
            AttendanceRules rules(m_db);
            Result r;
            const auto rows
                = m_db.rows(u"select ID, 班次, 旷工 from 考勤表 where 员工编号 = ? and 当班日期 = ? order by ID"_s,
                            {e.number, day});
            // No row yet for that number and day means this punch is the arrival, judged by the
            // chosen shift's rule.
            if (rows.empty()) {
                const auto rule = rules.rule(chosenShift);
                if (!rule)
                    return refused(noRuleMessage(), F::Shift);
                const Verdict v = arrival(at, *rule);
                // write(): the punch's statements stay prepared on the connection from one punch to the next.
                m_db.write(u"insert into 考勤表 (员工编号, 姓名, 性别, 当班日期, 班次, 上班时间, 下班时间, 正常, 迟到, "
                           u"早退, 旷工, 请假) "
                           u"values (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?)"_s,
                           {e.number, stored.front().value(0).toString(), stored.front().value(1).toString(), day,
                            chosenShift, AttendanceRules::timeText(at), v == Verdict::OnTime, v == Verdict::Late, false,
                            v == Verdict::Absent, false});
                r.outcome = Outcome::Arrived;
            } else {
                const QSqlRecord &row = rows.front();
                // A day already marked absent takes no departure.
                if (row.value(2).toBool())
                    return refused(absentMessage(), F::None);
                // The departure is judged by the shift the day began with.
                auto rule = rules.rule(row.value(1).toString());
                if (!rule)
                    rule = rules.rule(chosenShift);
                if (!rule)
                    return refused(noRuleMessage(), F::Shift);
                // An early departure sets 早退 and clears 正常. It leaves 迟到 untouched, so a late
                // arrival that also leaves early carries both flags.
                if (leftEarly(at, *rule))
                    m_db.write(u"update 考勤表 set 下班时间 = ?, 早退 = ?, 正常 = ? where ID = ?"_s,
                               {AttendanceRules::timeText(at), true, false, row.value(0)});
                else
                    m_db.write(u"update 考勤表 set 下班时间 = ? where ID = ?"_s,
                               {AttendanceRules::timeText(at), row.value(0)});
                r.outcome = Outcome::Departed;
            }
            // Only the two booking paths commit. Every refusal inside the command returns before
            // this line.
            tx.commit();
            return r;
        });
        if (result)
            return *result;
    }
    // Reached only after three attempts in which the stored password changed between the check and
    // the command.
    return refused(wrongPasswordMessage(), F::Password);
}
