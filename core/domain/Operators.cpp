/*
 * Reads and writes the operators table 管理员设置, whose rights are its Boolean columns in schema order
 * and whose rows are found by name. The two writes each run in one transaction through runCommand
 * and test their condition inside it: createFirstAdministrator counts the rows before inserting,
 * and replaceClearPassword only updates while the stored value is still the clear text. A
 * concurrent write from another workstation therefore turns into false or nothing rather than a
 * second first row or a lost change. Run checkFirstAdministrator on the typed values before
 * createFirstAdministrator.
 */
#include "Operators.h"

#include "Bast.h"
#include "Database.h"
#include "Schema.h"
#include "Secrets.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace Operators {

namespace {
const QString Table = u"管理员设置"_s;
}

// Every Boolean column the schema lists is a right, so the list and its order follow the schema.
QStringList rightColumns()
{
    QStringList rights;
    for (const ColumnDef &c : schemaTable(Table)->columns)
        if (c.kind == ColumnKind::Boolean)
            rights << c.name;
    return rights;
}

QStringList names(Database &db)
{
    QStringList list;
    QSqlQuery q = db.exec(u"select 姓名 from 管理员设置 order by 编号"_s);
    while (q.next())
        list << q.value(u"姓名"_s).toString();
    return list;
}

int count(Database &db)
{
    return db.scalar(u"select count(*) from 管理员设置"_s).toInt();
}

QSqlRecord row(Database &db, const QString &name)
{
    // The name is unique, so the first row is the only one; with none an empty record comes back.
    const auto rows = db.rows(u"select * from 管理员设置 where 姓名 = ?"_s, {name});
    return rows.empty() ? QSqlRecord() : rows.front();
}

bool holdsRight(Database &db, const QString &name, const QString &right)
{
    // The column's name goes into the statement: only the table's own rights are accepted.
    if (!rightColumns().contains(right))
        throw AppError(u"没有这项权限："_s + right);
    const QVariant held = db.scalar(u"select "_s + right + u" from 管理员设置 where 姓名 = ?"_s, {keyText(name)});
    // A value that is not valid counts as not held, just as a stored false does.
    return held.isValid() && held.toBool();
}

QString checkFirstAdministrator(const QString &name, const QString &password, const QString &repeated)
{
    // The length limit applies after trimming: "  张三  " counts as 2 characters. The password is
    // not trimmed, so a single space is accepted.
    if (name.trimmed().isEmpty())
        return u"请输入管理员的姓名！"_s;
    if (name.trimmed().size() > 20)
        return u"管理员的姓名不能超过20个字！"_s;
    if (password.isEmpty())
        return u"请输入管理员的口令！"_s;
    if (password != repeated)
        return u"两次输入的口令不一致，请重新输入！"_s;
    return {};
}

bool createFirstAdministrator(Database &db, const QString &name, const QString &password)
{
    const QString hash = Secrets::hashPassword(password);
    const QStringList rights = rightColumns();
    QString columns = u"编号, 姓名, 密码"_s;
    QString marks = u"?, ?, ?"_s;
    // The table is empty when the row goes in, so it takes the first number.
    QVariantList values{paddedNext(u"0"_s, 4), name.trimmed(), hash};
    // Columns, placeholders and values grow in step, one per right, so the statement's counts
    // always match; each right is set to true.
    for (const QString &r : rights) {
        columns += u", "_s + r;
        marks += u", ?"_s;
        values << QVariant(true);
    }
    return runCommand(db, [&](Transaction &tx) {
        // Another workstation may have created one meanwhile: only the first one counts.
        if (count(db) > 0)
            return false;
        db.write(u"insert into 管理员设置 ("_s + columns + u") values ("_s + marks + u')', values);
        tx.commit();
        return true;
    });
}

std::optional<QString> replaceClearPassword(Database &db, const QString &name, const QString &clearText,
                                            const QString &password)
{
    const QString hash = Secrets::hashPassword(password);
    const bool replaced = runCommand(db, [&](Transaction &tx) {
        const int changed
            = db.write(u"update 管理员设置 set 密码 = ? where 姓名 = ? and 密码 = ?"_s, {hash, name, clearText});
        tx.commit();
        return changed > 0;
    });
    return replaced ? std::optional<QString>(hash) : std::nullopt;
}

} // namespace Operators
