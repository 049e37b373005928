#pragma once

#include "AttendanceRules.h"
#include "PasswordThrottle.h"
#include "Prompter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <optional>
#include <vector>

class Database;

// A punch of the clock-in program: the first of an employee's day books the arrival and judges it
// against the start of the chosen shift; each later one books the departure and judges it against
// the end of the day row's own shift. The day's row is the employee's (by number) of that day with
// the lowest ID. The whole punch is one command, so two stations or a double press make one row.
class ClockIn {
public:
    // Wrong clock-in passwords are counted in `tries`, which the program keeps for its run (the
    // services' passwordTries); without it, in a count of this object's own.
    explicit ClockIn(Database &db);
    ClockIn(Database &db, PasswordThrottle &tries);

    // The employees the name box offers, in number order. A name that several share is shown with
    // its number ("张三（0007）"), so that each entry names one employee.
    struct Employee {
        QString number; // 编号
        QString name; // 姓名
        QString sex; // 性别
        QString password; // 考勤密码 as stored
        QString shown; // the name box's text
    };
    std::vector<Employee> employees();

    // The employee a typed or chosen text names: an entry's shown text, or a name that one employee has.
    struct Found {
        std::optional<Employee> employee;
        std::optional<Prompter::Message> refusal; // nobody of that name, or several
    };
    Found resolve(const QString &typed);

    // How a first punch is judged: seconds since midnight against the start and the limit in minutes.
    enum class Verdict { OnTime, Late, Absent };
    static Verdict arrival(const QTime &at, const AttendanceRules::Rule &rule);
    // A later punch before the end of the shift is an early departure.
    static bool leftEarly(const QTime &at, const AttendanceRules::Rule &rule);

    // The clock-in password: nothing is asked of an employee without one; a hash is verified, a
    // value of older data in the clear compared, both sides trimmed.
    static bool passwordMatches(const QString &stored, const QString &typed);

    enum class Outcome { Arrived, Departed, Refused };
    struct Result {
        Outcome outcome = Outcome::Refused;
        std::optional<Prompter::Message> refusal;
        enum class Field { None, Shift, Name, Password } focus = Field::None;
    };
    // One punch at `now` (date and time of one reading of the clock). The password is checked before
    // the command (the check is slow on purpose) and the command goes on only while the stored
    // password is still the one checked; a clear password that matched is stored as a hash. After a
    // few wrong passwords in a row for one employee, a try before the delay is over is refused
    // unchecked.
    Result punch(const QString &employeeText, const QString &password, const QString &shift, const QDateTime &now);

    // The tables a punch reads and writes: what the clock-in program needs of a database.
    static QStringList tables();

    static Prompter::Message doneMessage(); // "考勤登记成功！"
    static Prompter::Message wrongPasswordMessage(); // "密码错误，请您重新输入！"
    static Prompter::Message noRuleMessage(); // "该班次尚未设置考勤规则，请在考勤设置中设置！"
    static Prompter::Message absentMessage(); // "已旷工，登记无效！"
    static Prompter::Message unknownMessage(); // "该员工不存在，请您重新输入！"

private:
    Database &m_db;
    std::shared_ptr<PasswordThrottle> m_ownTries;
    PasswordThrottle *m_tries;
};
