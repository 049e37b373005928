/*
 * Reads and changes the operator table: the list, the rights granted, inserting, updating and
 * deleting operators, and changing passwords, with the checks and prompt messages the operator
 * window shows around them. Rights are the columns that Operators::rightColumns names, one
 * true/false column each, so insert and update build their column lists from them. Rows are found
 * by number and name together, and a write that finds no row is reported as Gone. Writes that must
 * stay together run through runCommand with a Transaction. Password checks go through a
 * PasswordThrottle, counted per operator, before Secrets verifies them.
 */
#include "OperatorStore.h"

#include "Bast.h"
#include "Database.h"
#include "Operators.h"
#include "Secrets.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

// Only the numbering in nextNumber uses this name; the SQL texts below spell out the table
// themselves.
const QString Table = u"管理员设置"_s;

using Icon = Prompter::Icon;

// Numbers tried before an insert gives up: more workstations than this do not add operators at once.
constexpr int NumberAttempts = 50;

// Shared by the login check and the old-password check of a change; each passes the field that
// gets the focus back.
OperatorStore::Refusal wrongPassword(OperatorStore::Field focus)
{
    return {Prompter::Message::error(u"您的口令不正确，请您重新输入！"_s), focus, true, false};
}

// The wait after wrong passwords in a row, then the check itself, counted for the operator.
std::optional<OperatorStore::Refusal> checkCounted(const QString &name, const QString &stored, const QString &typed,
                                                   PasswordThrottle &tries, const QDateTime &now,
                                                   OperatorStore::Field focus)
{
    const QString key = PasswordThrottle::operatorKey(name);
    // While the throttle still imposes a wait for this operator, the password is not verified and
    // nothing is recorded, so this try does not count.
    if (const auto wait = tries.refusal(key, now, u"口令"_s))
        return OperatorStore::Refusal{{*wait, focus, true}, false};
    const bool right = Secrets::verifyPassword(typed, stored);
    // Every verified try is recorded under the operator's key, whether it was right or wrong.
    tries.record(key, now, right);
    if (!right)
        return wrongPassword(focus);
    return std::nullopt;
}

} // namespace

OperatorStore::OperatorStore(Database &db, TBast &bast) : m_db(db), m_bast(bast) { }

QStringList OperatorStore::rights()
{
    return Operators::rightColumns();
}

std::vector<OperatorStore::Entry> OperatorStore::list()
{
    std::vector<Entry> entries;
    // Sorting by length first puts numbers made of plain digits in numeric order: 9 comes before
    // 10, whereas text order alone would put 10 first.
    QSqlQuery q = m_db.exec(u"select 编号, 姓名 from 管理员设置 order by length(编号), 编号"_s);
    while (q.next()) {
        const QSqlRecord r = q.record();
        entries.push_back({r.value(u"编号"_s).toString(), r.value(u"姓名"_s).toString()});
    }
    return entries;
}

QString OperatorStore::nextNumber()
{
    // The number is only a proposal: insert moves on to another number when a different
    // workstation has taken this one since.
    return m_bast.NextNumber(Table, u"编号"_s, 4);
}

QStringList OperatorStore::grantedRights(const Entry &entry)
{
    const auto found = m_db.rows(u"select * from 管理员设置 where 编号 = ? and 姓名 = ?"_s, {entry.number, entry.name});
    QStringList granted;
    // No row matches when the operator was deleted or renamed elsewhere after the list was read;
    // no rights are shown then.
    if (found.empty())
        return granted;
    for (const QString &right : rights())
        if (found.front().value(right).toBool())
            granted << right;
    return granted;
}

std::optional<OperatorStore::Refusal> OperatorStore::checkSave(const Draft &draft, bool adding)
{
    // This is checked on every save; the password rules below apply only when adding, because
    // update never writes the password.
    if (draft.number.trimmed().isEmpty() || draft.name.trimmed().isEmpty())
        return Refusal{Prompter::Message::info(u"您必须设置编号和登陆人员！"_s), Field::Name};
    if (!adding)
        return std::nullopt;
    if (draft.password.isEmpty())
        return Refusal{Prompter::Message::warning(u"为了系统的安全性，您必须为所添加的登陆人员设置一个口令！"_s),
                       Field::Password};
    if (draft.confirmation != draft.password)
        return Refusal{Prompter::Message::error(u"您的口令确认错误！请您从新确认！"_s), Field::Confirmation, true};
    return std::nullopt;
}

bool OperatorStore::needsNoRightsConfirmation(const Draft &draft, bool adding)
{
    return adding && draft.granted.isEmpty();
}

Prompter::Message OperatorStore::noRightsQuestion()
{
    return Prompter::Message::question(u"您所创建的登陆人员没有任何权限，他将不能执行任何系统操作，您确信要创建吗？"_s,
                                       u"提示"_s, Prompter::Yes | Prompter::No, Prompter::Yes);
}

Prompter::Message OperatorStore::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"成功"_s);
}

Prompter::Message OperatorStore::duplicateMessage()
{
    return Prompter::Message::info(u"您所录入的信息已经存在，请您重新录入！"_s);
}

Prompter::Message OperatorStore::goneSaveMessage()
{
    return Prompter::Message::info(u"该管理员已被删除，无法保存！"_s);
}

Prompter::Message OperatorStore::goneDeleteMessage()
{
    return Prompter::Message::info(u"该管理员已被删除！"_s);
}

// The password is hashed once, outside the transaction, so every retry with another number reuses
// the same hash.
OperatorStore::SaveResult OperatorStore::insert(const Draft &draft, QString *usedNumber)
{
    const QString hash = Secrets::hashPassword(draft.password);
    const QString name = draft.name.trimmed();
    QString columns = u"编号, 姓名, 密码"_s;
    QString marks = u"?, ?, ?"_s;
    QVariantList ticks;
    for (const QString &right : rights()) {
        columns += u", "_s + right;
        marks += u", ?"_s;
        ticks << QVariant(draft.granted.contains(right));
    }
    const QString insertSql = u"insert into 管理员设置 ("_s + columns + u") values ("_s + marks + u')';
    try {
        const std::optional<QString> stored = runCommand(m_db, [&](Transaction &tx) -> std::optional<QString> {
            // An existing name refuses the insert before any number is tried; the lambda's nullopt
            // then becomes Refused.
            if (m_db.scalar(u"select count(*) from 管理员设置 where 姓名 = ?"_s, {name}).toInt() > 0)
                return std::nullopt;
            // A number taken by another workstation since "添加" gives way to the next one.
            QString number = draft.number;
            // Each unique violation that is not about the name moves to paddedNext(number, 4), for
            // up to 50 attempts; the number that finally went in is returned and given to the
            // caller through usedNumber.
            for (int attempt = 1;; ++attempt) {
                try {
                    // A savepoint, so that a taken number leaves the transaction usable on PostgreSQL.
                    Transaction row(m_db);
                    m_db.exec(insertSql, QVariantList{number, name, hash} + ticks);
                    row.commit();
                    break;
                } catch (const DbError &e) {
                    // A taken name (the key's name is in the driver's text) is not cured by another number.
                    if (!isUniqueViolation(e) || attempt >= NumberAttempts || e.driverText().contains(u"姓名"_s))
                        throw;
                    number = paddedNext(number, 4);
                }
            }
            // The outer transaction is committed only after one insert has succeeded.
            tx.commit();
            return number;
        });
        if (!stored)
            return SaveResult::Refused;
        if (usedNumber)
            *usedNumber = *stored;
        return SaveResult::Saved;
    } catch (const DbError &e) {
        // The name was taken by another workstation at the same moment.
        if (isUniqueViolation(e))
            return SaveResult::Refused;
        throw;
    }
}

OperatorStore::SaveResult OperatorStore::update(const Entry &original, const Draft &draft)
{
    QString assignments = u"姓名 = ?"_s;
    QVariantList values{draft.name.trimmed()};
    for (const QString &right : rights()) {
        assignments += u", "_s + right + u" = ?"_s;
        values << QVariant(draft.granted.contains(right));
    }
    // The listed row's number and name go last, matching the two placeholders of the where clause.
    values << original.number << original.name;
    try {
        // The row is found by its number and name as listed: nothing changed means it is gone.
        const int changed
            = m_db.write(u"update 管理员设置 set "_s + assignments + u" where 编号 = ? and 姓名 = ?"_s, values);
        return changed > 0 ? SaveResult::Saved : SaveResult::Gone;
    } catch (const DbError &e) {
        // Only the name and the rights are set here, so a unique violation means the new name
        // already belongs to another operator.
        if (isUniqueViolation(e))
            return SaveResult::Refused;
        throw;
    }
}

OperatorStore::DeleteRule OperatorStore::deleteRule(int row, int operatorCount)
{
    // Only the first listed row gets extra protection. Row 0 with one operator gives Refused, row
    // 0 with three gives WarnThenConfirm, and any other row gives Confirm.
    if (row != 0)
        return DeleteRule::Confirm;
    return operatorCount <= 1 ? DeleteRule::Refused : DeleteRule::WarnThenConfirm;
}

Prompter::Message OperatorStore::onlyOperatorMessage()
{
    return Prompter::Message::warning(u"您必须保留一个管理员，否则将无法登陆系统！"_s);
}

Prompter::Message OperatorStore::firstOperatorQuestion()
{
    Prompter::Message m = Prompter::Message::question(
        u"您可以修改此管理员的属性，但建议您不要删除此管理员和修改他的权限，这样将有可能导致系统错误，"
        u"使您无法登陆系统！您还要删除吗？"_s,
        u"警告"_s);
    // The message stays a question with its buttons, but it shows the warning icon.
    m.icon = Icon::Warning;
    return m;
}

Prompter::Message OperatorStore::deleteQuestion()
{
    return Prompter::Message::question(u"您确信要删除此管理员吗？"_s, u"提示"_s);
}

OperatorStore::RemoveResult OperatorStore::remove(const Entry &entry)
{
    return runCommand(m_db, [&](Transaction &tx) {
        // Touching every row first makes a second workstation's delete wait for this one, so its count
        // below sees this delete and the table never ends up empty.
        m_db.write(u"update 管理员设置 set 编号 = 编号"_s);
        // The subquery counts the rows as they are before the delete, so with only one row left
        // nothing is deleted.
        const int deleted = m_db.write(
            u"delete from 管理员设置 where 编号 = ? and 姓名 = ? and (select count(*) from 管理员设置) > 1"_s,
            {entry.number, entry.name});
        RemoveResult result = RemoveResult::Removed;
        // When nothing was deleted, a row that still exists was the last operator; otherwise
        // another workstation deleted it first.
        if (deleted == 0)
            result = m_db.scalar(u"select count(*) from 管理员设置 where 编号 = ? and 姓名 = ?"_s,
                                 {entry.number, entry.name})
                         .toInt()
                    > 0
                ? RemoveResult::LastOperator
                : RemoveResult::Gone;
        tx.commit();
        return result;
    });
}

std::optional<OperatorStore::Refusal> OperatorStore::checkPasswordChange(const QString &name, const QString &stored,
                                                                         const QString &oldPassword,
                                                                         const QString &newPassword,
                                                                         const QString &confirmation,
                                                                         PasswordThrottle &tries, const QDateTime &now)
{
    // The old password goes through the throttle first, so the new password and its confirmation
    // are looked at only once the old one is right.
    if (auto refusal = checkCounted(name, stored, oldPassword, tries, now, Field::OldPassword))
        return refusal;
    if (newPassword.isEmpty())
        return Refusal{Prompter::Message::info(u"请您输入您的新口令！"_s), Field::NewPassword};
    if (confirmation != newPassword)
        return Refusal{Prompter::Message::error(u"您输入的口令前后不一致，请您重新输入！"_s), Field::NewPassword, true,
                       true};
    return std::nullopt;
}

Prompter::Message OperatorStore::passwordChangedMessage()
{
    return Prompter::Message::info(u"您的新口令已经生效，请您记牢！"_s, u"修改成功"_s);
}

std::optional<QSqlRecord> OperatorStore::storePassword(const Entry &entry, const QString &password)
{
    // The password is hashed before the transaction starts, so the transaction holds only the
    // update and the read-back.
    const QString hash = Secrets::hashPassword(password);
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<QSqlRecord> {
        // No row updated means the operator was deleted or renamed in the meantime; nullopt is
        // returned and commit is never reached.
        if (m_db.write(u"update 管理员设置 set 密码 = ? where 编号 = ? and 姓名 = ?"_s,
                       {hash, entry.number, entry.name})
            == 0)
            return std::nullopt;
        // Read back in the same transaction, so that the row kept for the run is the one just written.
        const auto rows
            = m_db.rows(u"select * from 管理员设置 where 编号 = ? and 姓名 = ?"_s, {entry.number, entry.name});
        tx.commit();
        // The update has just matched this row in the same transaction, so rows holds at least one
        // record.
        return rows.front();
    });
}

std::optional<OperatorStore::Refusal> OperatorStore::checkOwnPassword(const QString &name, const QString &stored,
                                                                      const QString &typed, PasswordThrottle &tries,
                                                                      const QDateTime &now)
{
    // The login check of an operator's own password, throttled and counted like the old password
    // of a change, with the focus going to the password field.
    return checkCounted(name, stored, typed, tries, now, Field::Password);
}
