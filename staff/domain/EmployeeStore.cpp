/*
 * Reads and writes the employees of 员工信息 for the staff list and the editor, and supplies the fixed
 * duty and sex lists. checkSave vets a Draft before insert or update is called. Passwords are
 * trimmed and hashed with Secrets::hashPassword before any write, and optional text fields are
 * never stored as null. Each write runs as its own command through runCommand. insert maps a
 * unique violation to Refused, and every other DbError goes on to the caller.
 */
#include "EmployeeStore.h"

#include "ClockIn.h"
#include "CommonTexts.h"

#include "Bast.h"
#include "Database.h"
#include "Secrets.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;

// Builds a refusal that warns and names the field for focus; `select` becomes the refusal's third
// member, and only a mismatched confirmation sets it.
EmployeeStore::Refusal warn(const QString &text, EmployeeStore::Field focus, bool select = false)
{
    return {Prompter::Message::warning(text), focus, select};
}

// Empty entries are stored as empty text, never as null.
QVariant text(const QString &s)
{
    return QVariant(s.isNull() ? u""_s : s);
}

// One column list shared by list and find, so the names readEmployee looks up are always in the
// select.
const QString Columns = u"编号, 姓名, 性别, 类型, 联系方式, 考勤密码, 备注"_s;

EmployeeStore::Employee readEmployee(const QSqlRecord &r)
{
    return {r.value(u"编号"_s).toString(), r.value(u"姓名"_s).toString(),     r.value(u"性别"_s).toString(),
            r.value(u"类型"_s).toString(), r.value(u"联系方式"_s).toString(), r.value(u"考勤密码"_s).toString(),
            r.value(u"备注"_s).toString()};
}

} // namespace

EmployeeStore::EmployeeStore(Database &db, TBast &bast) : m_db(db), m_bast(bast) { }

QStringList EmployeeStore::fixedDuties()
{
    return {u"服务员"_s, u"领班"_s, u"大堂经理"_s};
}

QStringList EmployeeStore::sexes()
{
    return {u"男"_s, u"女"_s};
}

QStringList EmployeeStore::dutyChoices()
{
    QStringList duties = fixedDuties();
    QSqlQuery q = m_db.exec(u"select 员工职务 from 职务设置 order by ID"_s);
    while (q.next())
        duties << q.value(u"员工职务"_s).toString();
    return duties;
}

QString EmployeeStore::nextNumber()
{
    // Passes width 4, the same width nextFreeNumber pads to.
    return m_bast.NextNumber(u"员工信息"_s, u"编号"_s, 4);
}

std::vector<EmployeeStore::Employee> EmployeeStore::list()
{
    std::vector<Employee> out;
    // Sorting by length first keeps numbers in numeric order: 999 comes before 1000, although
    // plain text order would put 1000 first.
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 员工信息 order by length(编号), 编号"_s);
    while (q.next())
        out.push_back(readEmployee(q.record()));
    return out;
}

std::optional<EmployeeStore::Employee> EmployeeStore::find(const QString &number)
{
    // The number is trimmed, so one typed with stray spaces still finds its row.
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 员工信息 where 编号 = ?"_s, {number.trimmed()});
    if (!q.next())
        return std::nullopt;
    return readEmployee(q.record());
}

std::optional<EmployeeStore::Refusal> EmployeeStore::checkSave(const Draft &draft)
{
    if (draft.name.trimmed().isEmpty())
        return warn(u"为了方便您的管理，员工姓名不能为空！"_s, Field::Name);
    if (draft.sex.trimmed().isEmpty())
        return warn(u"为了方便您的管理，员工性别不能为空！"_s, Field::Sex);
    if (draft.duty.trimmed().isEmpty())
        return warn(u"为了方便您的管理，员工职位不能为空！"_s, Field::Duty);
    // With the password box unticked, the password and confirmation are not looked at; only the
    // three required fields above are checked.
    if (!draft.setPassword)
        return std::nullopt;
    if (draft.password.trimmed().isEmpty())
        return warn(u"请您输入考勤密码！"_s, Field::Password);
    if (draft.confirmation.trimmed().isEmpty())
        return warn(u"请您确认考勤密码！"_s, Field::Confirmation);
    // Both sides are trimmed, so " 12" and "12" match; insert and update hash the same trimmed
    // text.
    if (draft.password.trimmed() != draft.confirmation.trimmed())
        return warn(u"密码确认有误，请您重新填写！"_s, Field::Confirmation, true);
    return std::nullopt;
}

EmployeeStore::SaveResult EmployeeStore::insert(const Draft &draft, QString *usedNumber)
{
    // Hashed outside the command, so a command that runs again reuses this hash. When the box is
    // unticked, the null string is stored as empty text by text().
    const QString hash = draft.setPassword ? Secrets::hashPassword(draft.password.trimmed()) : QString();
    const QString typed = draft.number.trimmed();
    try {
        // The free number is looked up in the command that takes it, so two workstations adding at
        // once end with two numbers.
        const QString number = runCommand(m_db, [&](Transaction &tx) {
            QString n = typed;
            // A typed number that is already in use is not refused; the row takes the number after
            // the highest one stored.
            if (n.isEmpty() || m_db.scalar(u"select count(*) from 员工信息 where 编号 = ?"_s, {n}).toInt() > 0)
                n = nextFreeNumber();
            m_db.write(
                u"insert into 员工信息 (编号, 姓名, 性别, 类型, 联系方式, 考勤密码, 备注) values (?, ?, ?, ?, ?, ?, ?)"_s,
                {n, draft.name.trimmed(), draft.sex.trimmed(), draft.duty.trimmed(), text(draft.phone), text(hash),
                 text(draft.remark)});
            tx.commit();
            return n;
        });
        if (usedNumber)
            *usedNumber = number;
        return SaveResult::Saved;
    } catch (const DbError &e) {
        // A unique violation means the number was taken anyway, for instance by another
        // workstation inserting the same number at the same moment.
        if (isUniqueViolation(e))
            return SaveResult::Refused;
        throw;
    }
}

QString EmployeeStore::nextFreeNumber()
{
    // As nextNumber(), but a failure goes to the command (which may run again) instead of a message.
    const QVariant last = m_db.scalar(u"select 编号 from 员工信息 where 编号 is not null "
                                      u"order by length(ltrim(编号, '0')) desc, ltrim(编号, '0') desc limit 1"_s);
    // An empty table, or a highest number that is blank, starts the numbering at 0001.
    return last.isValid() && !last.toString().trimmed().isEmpty() ? paddedNext(last.toString(), 4)
                                                                  : u"1"_s.rightJustified(4, u'0');
}

EmployeeStore::SaveResult EmployeeStore::update(const QString &number, const Draft &draft)
{
    QString sql = u"update 员工信息 set 姓名 = ?, 性别 = ?, 类型 = ?, 联系方式 = ?, 备注 = ?"_s;
    QVariantList values{draft.name.trimmed(), draft.sex.trimmed(), draft.duty.trimmed(), text(draft.phone),
                        text(draft.remark)};
    // The password column enters the statement only when the box is ticked, so an unticked save
    // keeps the stored hash.
    if (draft.setPassword) {
        sql += u", 考勤密码 = ?"_s;
        values << Secrets::hashPassword(draft.password.trimmed());
    }
    sql += u" where 编号 = ?"_s;
    values << number.trimmed();
    return runCommand(m_db, [&](Transaction &tx) {
        // No matching row means the employee was deleted in the meantime; the command returns
        // Refused without committing.
        if (m_db.write(sql, values) == 0)
            return SaveResult::Refused;
        tx.commit();
        return SaveResult::Saved;
    });
}

bool EmployeeStore::remove(const QString &number)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // True only when a row was deleted; false when that number was already gone.
        const bool gone = m_db.write(u"delete from 员工信息 where 编号 = ?"_s, {number.trimmed()}) > 0;
        tx.commit();
        return gone;
    });
}

bool EmployeeStore::clockInPasswordMatches(const QString &stored, const QString &typed)
{
    // The clock-in program's own test, so that both programs accept the same passwords.
    return ClockIn::passwordMatches(stored, typed);
}

Prompter::Message EmployeeStore::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"完成"_s);
}

Prompter::Message EmployeeStore::saveFailedMessage()
{
    return Prompter::Message::warning(u"您录入的编号已经存在，请您重新输入！"_s);
}

Prompter::Message EmployeeStore::modifyEmptyMessage()
{
    return Prompter::Message::warning(u"库中数据为空，无法执行修改操作！"_s);
}

Prompter::Message EmployeeStore::deleteEmptyMessage()
{
    return CommonMessages::emptyRecord();
}

Prompter::Message EmployeeStore::deleteQuestion()
{
    return Prompter::Message::deleteQuestion();
}
