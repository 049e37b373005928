/*
 * Reads and writes the shift list and each shift's attendance rule through the given Database.
 * Reads query it directly. Every write runs inside runCommand with a Transaction that the lambda
 * commits after its statements. saveRule checks its inputs before touching the database, then
 * replaces the rule within one command. timeText and timeOf convert between QTime and the text
 * form the tables store.
 */
#include "AttendanceRules.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

AttendanceRules::AttendanceRules(Database &db) : m_db(db) { }

Prompter::Message AttendanceRules::savedMessage()
{
    return Prompter::Message::info(u"设置成功！"_s);
}

QString AttendanceRules::timeText(const QTime &time)
{
    // An invalid time is stored as empty text, which timeOf reads back as an invalid time.
    return time.isValid() ? time.toString(u"hh:mm:ss"_s) : QString();
}

QTime AttendanceRules::timeOf(const QString &text)
{
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, u"hh:mm:ss"_s);
    // The fallback lets a stored "8:30:00" read as 08:30:00; any other form yields an invalid
    // QTime.
    if (!time.isValid())
        time = QTime::fromString(t, u"h:mm:ss"_s);
    return time;
}

QStringList AttendanceRules::shifts()
{
    QStringList out;
    for (const QSqlRecord &r : m_db.rows(u"select 班次 from 班次设置"_s))
        out << r.value(0).toString();
    return out;
}

std::optional<AttendanceRules::Rule> AttendanceRules::rule(const QString &shift)
{
    const auto rows
        = m_db.rows(u"select 班次, 上班时间, 下班时间, 迟到时限 from 考勤设置 where 班次 = ?"_s, {shift.trimmed()});
    // When several rows match, only the first is used.
    if (rows.empty())
        return std::nullopt;
    Rule r;
    r.shift = rows.front().value(0).toString();
    r.start = timeOf(rows.front().value(1).toString());
    r.end = timeOf(rows.front().value(2).toString());
    bool ok = false;
    // Text that is not a number leaves ok false, so the rule is rejected below.
    r.lateLimit = rows.front().value(3).toInt(&ok);
    // A rule that cannot judge a punch is no rule.
    if (!r.start.isValid() || !r.end.isValid() || !ok || r.lateLimit < 0)
        return std::nullopt;
    return r;
}

std::optional<Prompter::Message> AttendanceRules::addShift(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return Prompter::Message::warning(u"请您填写班次！"_s);
    runCommand(m_db, [&](Transaction &tx) {
        m_db.exec(u"insert into 班次设置 (班次) values (?)"_s, {n});
        // The insert takes effect only through this commit.
        tx.commit();
    });
    return std::nullopt;
}

bool AttendanceRules::removeShift(const QString &name)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // A count above zero means the shift existed; a missing name still commits and yields
        // false.
        const bool gone = m_db.write(u"delete from 班次设置 where 班次 = ?"_s, {name}) > 0;
        tx.commit();
        return gone;
    });
}

std::optional<AttendanceRules::Refusal> AttendanceRules::saveRule(const QString &shift, const QTime &start,
                                                                  const QTime &end, const QString &lateLimit)
{
    const QString s = shift.trimmed();
    if (s.isEmpty())
        return Refusal{Prompter::Message::warning(u"请您选择班次"_s), Field::Shift};
    const QString limitText = lateLimit.trimmed();
    // Only plain digits pass, so "-5", "+5", "3 0" and empty text are refused; toInt then also
    // fails on overflow, for example "99999999999".
    bool ok = !limitText.isEmpty();
    for (const QChar c : limitText)
        ok = ok && c >= u'0' && c <= u'9';
    const int limit = ok ? limitText.toInt(&ok) : 0;
    // A day has 1440 minutes; a longer limit means nobody is ever absent, which a larger number says no better.
    if (!ok || limit > 100000)
        return Refusal{Prompter::Message::warning(u"迟到时限必须是不小于0的整数！"_s), Field::LateLimit};
    if (!start.isValid() || !end.isValid())
        return Refusal{Prompter::Message::warning(u"请您填写上下班时间！"_s), Field::None};
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        // This counts the shift table as a whole, inside the same command as the write; the chosen
        // shift itself is not looked up.
        if (m_db.scalar(u"select count(*) from 班次设置"_s).toInt() == 0)
            return Refusal{Prompter::Message::warning(u"请您先在“班次设置”中添加班次！"_s), Field::Shift};
        // Deleting every rule row of the shift first leaves exactly one rule for it once the
        // insert commits.
        m_db.exec(u"delete from 考勤设置 where 班次 = ?"_s, {s});
        m_db.exec(u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values (?, ?, ?, ?)"_s,
                  {s, timeText(start), timeText(end), limit});
        tx.commit();
        // No refusal means the rule was saved, and savedMessage is what confirms it.
        return std::nullopt;
    });
}
