#include "AttendanceRecords.h"

#include "Database.h"
#include "ReadSnapshot.h"
#include "Transaction.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString AttendanceRecords::Table = u"考勤表"_s;

namespace {

// Rows of 考勤统计 per insert: well inside both engines' limits on bound values, and few enough that
// preparing the statement stays cheap (SQLite's work per placeholder grows with their number). Full
// inserts share one text, so the statement is prepared once per connection and kept.
constexpr int RowsPerInsert = 100;
// Listed employees up to which the count names them in its statement.
constexpr size_t NamedEmployees = 50;

} // namespace

AttendanceRecords::AttendanceRecords(Database &db) : m_db(db) { }

QString AttendanceRecords::listOrder()
{
    return u"当班日期, ID"_s;
}

QString AttendanceRecords::listStatement()
{
    return u"select * from "_s + Table + u" order by "_s + listOrder();
}

QStringList AttendanceRecords::statuses()
{
    return {u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s};
}

QString AttendanceRecords::statusColumn(const QString &status)
{
    // The column comes from this fixed list, never from the typed text.
    static const QHash<QString, QString> columns{{u"正常"_s, u"正常"_s},
                                                 {u"迟到"_s, u"迟到"_s},
                                                 {u"早退"_s, u"早退"_s},
                                                 {u"旷工"_s, u"旷工"_s},
                                                 {u"请假"_s, u"请假"_s}};
    return columns.value(status.trimmed());
}

SearchFilter AttendanceRecords::searchFilter(const Search &search)
{
    SearchFilter f;
    f.contains(u"员工编号"_s, search.number);
    f.contains(u"姓名"_s, search.name);
    f.contains(u"班次"_s, search.shift);
    f.dateRange(u"当班日期"_s, search.from, search.to);
    if (const QString column = statusColumn(search.status); !column.isEmpty())
        f.add(column + u" = ?"_s, {true});
    return f;
}

std::optional<AttendanceRecords::Refusal> AttendanceRecords::addLeave(const QString &employeeNumber,
                                                                      const QString &shift, const QDate &day)
{
    const QString s = shift.trimmed();
    if (s.isEmpty())
        return Refusal{Prompter::Message::warning(u"请您选择班次！"_s), Field::Shift};
    if (!day.isValid())
        return Refusal{Prompter::Message::warning(u"请您选择请假日期！"_s), Field::Date};
    if (employeeNumber.trimmed().isEmpty())
        return Refusal{Prompter::Message::warning(u"请您选择请假的员工！"_s), Field::Employee};
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        const auto employee = m_db.rows(u"select 编号, 姓名, 性别 from 员工信息 where 编号 = ?"_s, {employeeNumber});
        if (employee.empty())
            return Refusal{Prompter::Message::warning(u"该员工已被其他工作站删除！"_s), Field::Employee};
        const QSqlRecord &e = employee.front();
        // Read as the punch reads its day: a punch racing this leave then conflicts with it, so the
        // leave never takes a lower ID than an arrival it did not see and become the day's row.
        m_db.rows(u"select ID from 考勤表 where 员工编号 = ? and 当班日期 = ?"_s, {e.value(0), day});
        m_db.exec(u"insert into 考勤表 (员工编号, 姓名, 性别, 当班日期, 班次, 正常, 迟到, 早退, 旷工, 请假) "
                  u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {e.value(0), e.value(1), e.value(2), day, s, false, false, false, false, true});
        tx.commit();
        return std::nullopt;
    });
}

bool AttendanceRecords::remove(qint64 id)
{
    return runCommand(m_db, [&](Transaction &tx) {
        const bool gone = m_db.write(u"delete from 考勤表 where ID = ?"_s, {id}) > 0;
        tx.commit();
        return gone;
    });
}

AttendanceRecords::Counts AttendanceRecords::count(const std::vector<Listed> &listed)
{
    Counts out;
    if (listed.empty())
        return out;
    out.periodStart = listed.front().day;
    out.periodEnd = listed.back().day;

    // Each listed employee once, named as in the first row listed for them.
    QHash<QString, int> rowOf;
    for (const Listed &l : listed) {
        if (rowOf.contains(l.number))
            continue;
        rowOf.insert(l.number, int(out.rows.size()));
        out.rows.push_back(Count{l.number, l.name});
    }

    QVariantList values{true, true, true, true, true, out.periodStart, out.periodEnd};
    QString sql = u"select 员工编号, "
                  u"sum(case when 正常 = ? then 1 else 0 end), sum(case when 迟到 = ? then 1 else 0 end), "
                  u"sum(case when 早退 = ? then 1 else 0 end), sum(case when 旷工 = ? then 1 else 0 end), "
                  u"sum(case when 请假 = ? then 1 else 0 end) "
                  u"from 考勤表 where 当班日期 >= ? and 当班日期 <= ?"_s;
    // A few employees are asked for by number (the index on number and day finds their rows). For a
    // whole staff the list would cost each row of the period more than it leaves out, so then every
    // employee of the period is counted and those not listed are passed over below.
    if (out.rows.size() <= NamedEmployees) {
        QStringList marks;
        for (const Count &c : out.rows) {
            marks << u"?"_s;
            values << c.number;
        }
        sql += u" and 员工编号 in ("_s + marks.join(u", "_s) + u')';
    }
    sql += u" group by 员工编号"_s;
    std::vector<QSqlRecord> found;
    {
        // One consistent reading, which a punch at the same moment does not wait for.
        ReadSnapshot snapshot(m_db);
        found = m_db.rows(sql, values);
    }
    for (const QSqlRecord &r : found) {
        const auto it = rowOf.constFind(r.value(0).toString());
        if (it == rowOf.cend())
            continue;
        Count &c = out.rows[size_t(*it)];
        c.onTime = r.value(1).toInt();
        c.late = r.value(2).toInt();
        c.leftEarly = r.value(3).toInt();
        c.absent = r.value(4).toInt();
        c.leave = r.value(5).toInt();
    }
    // An employee whose rows went since they were listed has none in the period: a true zero.
    std::sort(out.rows.begin(), out.rows.end(), [](const Count &a, const Count &b) { return a.number < b.number; });

    runCommand(m_db, [&](Transaction &tx) {
        // Nothing reads the scratch table back and the next count refills it, so on the server its
        // commit need not wait for the disk (a crash can only lose this refill, never half of it).
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(u"SET LOCAL synchronous_commit TO OFF"_s);
        m_db.exec(u"delete from 考勤统计"_s);
        for (size_t from = 0; from < out.rows.size(); from += RowsPerInsert) {
            const size_t to = std::min(out.rows.size(), from + RowsPerInsert);
            QStringList tuples;
            QVariantList v;
            for (size_t i = from; i < to; ++i) {
                const Count &c = out.rows[i];
                tuples << u"(?, ?, ?, ?, ?, ?, ?)"_s;
                v << c.number << c.name << c.onTime << c.late << c.leftEarly << c.absent << c.leave;
            }
            m_db.write(
                u"insert into 考勤统计 (员工编号, 姓名, 正常当班, 迟到次数, 早退次数, 旷工次数, 请假次数) values "_s
                    + tuples.join(u", "_s),
                v);
        }
        tx.commit();
    });
    return out;
}

Prompter::Message AttendanceRecords::emptyDeleteMessage()
{
    return Prompter::Message::warning(u"没有可以删除的数据！"_s);
}

Prompter::Message AttendanceRecords::deleteQuestion()
{
    return Prompter::Message::question(u"您确信要删除此数据！"_s);
}

Prompter::Message AttendanceRecords::goneMessage()
{
    return Prompter::Message::warning(u"该考勤记录已被其他工作站删除！"_s);
}

Prompter::Message AttendanceRecords::emptyPrintMessage()
{
    return Prompter::Message::warning(u"数据为空,没有可以打印的项目!"_s);
}
