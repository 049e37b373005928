/*
 * Checks and stores the customer types of 顾客类型, and lists and applies member upgrades between
 * them. A draft passes check, valuesOf turns it into stored values, and add or change writes them
 * as one command in which a unique-key failure becomes Duplicate. Customers name their type in
 * 顾客信息.类型, so change renames those customers in the same command, and remove refuses while any
 * customer has the type. due reads the rows of the upgrade statement, and upgrade applies the
 * ticked ones, each only if the member still has the type that was shown.
 */
#include "CustomerTypes.h"

#include "Database.h"
#include "Transaction.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace CustomerTypes {

namespace {

Prompter::Message conversionError(const QString &text, const QString &kind)
{
    return Prompter::Message::error(u"'"_s + text + u"' is not a valid "_s + kind + u" value"_s);
}

// A limit box shows "0" when it is empty.
std::optional<int> limitOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    // Text that is not an int, such as "12.5" or "abc", gives nothing; check turns that into a
    // conversion error.
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Runs a save as one command; a name that another type has already comes back as Duplicate.
template <typename Write> SaveResult saveUnlessDuplicate(Database &db, Write &&write)
{
    try {
        return runCommand(db, std::forward<Write>(write));
    } catch (const DbError &e) {
        if (isUniqueViolation(e))
            return SaveResult::Duplicate;
        throw;
    }
}

} // namespace

std::optional<Refusal> check(const Draft &d)
{
    // Refusals come in this order: name empty, rate empty, rate not a number, rate out of range,
    // then the limits, which are checked only when the range box is ticked.
    if (d.name.trimmed().isEmpty())
        return Refusal{Prompter::Message::info(u"类型不能为空请您填写！"_s), Field::Name};
    if (d.rate.trimmed().isEmpty())
        return Refusal{Prompter::Message::info(u"享受折率不能为空请您填写！"_s), Field::Rate};
    bool ok = false;
    const double rate = d.rate.trimmed().toDouble(&ok);
    if (!ok)
        return Refusal{conversionError(d.rate.trimmed(), u"floating point"_s), Field::Rate};
    // Both ends are allowed: "1" and "10" pass, while "0.5" and "10.5" are refused.
    if (rate > 10 || rate < 1)
        return Refusal{Prompter::Message::info(u"您输入的折率有误！正确的折率应该在1-10之间！请您重新输入！"_s),
                       Field::Rate};
    if (d.ranged) {
        const auto lower = limitOf(d.lower);
        if (!lower)
            return Refusal{conversionError(d.lower.trimmed(), u"integer"_s), Field::Lower};
        const auto upper = limitOf(d.upper);
        if (!upper)
            return Refusal{conversionError(d.upper.trimmed(), u"integer"_s), Field::Upper};
        // A negative limit focuses the lower box even when only the upper one is negative. Lower
        // 500 with upper 100 is refused next, while lower 100 with upper 100 passes.
        if (*lower < 0 || *upper < 0)
            return Refusal{Prompter::Message::info(u"请入上下限积分值，积分值不能小于0！请您重新输入！"_s),
                           Field::Lower};
        if (*upper < *lower)
            return Refusal{Prompter::Message::info(u"积分下限值不能大于积分上限值！请您重新输入！"_s), Field::Lower};
    }
    return std::nullopt;
}

Values valuesOf(const Draft &d)
{
    Values v;
    v.name = d.name.trimmed();
    v.rate = d.rate.trimmed().toDouble();
    v.ranged = d.ranged;
    // An unranged type keeps both limits at 0. For a checked ranged draft both limits parse, so
    // value_or never applies there.
    if (d.ranged) {
        v.lower = limitOf(d.lower).value_or(0);
        v.upper = limitOf(d.upper).value_or(0);
    }
    return v;
}

SaveResult add(Database &db, const Values &t)
{
    return saveUnlessDuplicate(db, [&](Transaction &tx) {
        db.write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, ?, ?, ?, ?)"_s,
                 {t.name, t.rate, t.ranged, t.lower, t.upper});
        tx.commit();
        return SaveResult::Saved;
    });
}

SaveResult change(Database &db, qint64 id, const Values &t)
{
    return saveUnlessDuplicate(db, [&](Transaction &tx) {
        // The name as stored now: the editor's copy may be older than another workstation's rename.
        const QVariant old = db.scalar(u"select 类型 from 顾客类型 where 编号 = ?"_s, {id});
        // No row under `id` means the type was deleted, and nothing is written.
        if (!old.isValid())
            return SaveResult::Gone;
        db.write(u"update 顾客类型 set 类型 = ?, 折率 = ?, 启用 = ?, 积分下限 = ?, 积分上限 = ? where 编号 = ?"_s,
                 {t.name, t.rate, t.ranged, t.lower, t.upper, id});
        // Customers are moved by the old stored name. For example, renaming "A" to "B" rewrites
        // every 顾客信息.类型 of "A".
        if (old.toString() != t.name)
            db.write(u"update 顾客信息 set 类型 = ? where 类型 = ?"_s, {t.name, old.toString()});
        tx.commit();
        return SaveResult::Saved;
    });
}

int customersOf(Database &db, qint64 id)
{
    // Counts by the type's current name; an `id` with no row counts 0.
    return db.scalar(u"select count(*) from 顾客信息 where 类型 in (select 类型 from 顾客类型 where 编号 = ?)"_s, {id})
        .toInt();
}

RemoveResult remove(Database &db, qint64 id)
{
    return runCommand(db, [&](Transaction &tx) {
        // The count and the delete share one command, so a type that has customers is kept.
        if (customersOf(db, id) > 0)
            return RemoveResult::InUse;
        const bool gone = db.write(u"delete from 顾客类型 where 编号 = ?"_s, {id}) > 0;
        tx.commit();
        // Gone means the row was already deleted; the commit runs either way.
        return gone ? RemoveResult::Removed : RemoveResult::Gone;
    });
}

Prompter::Message duplicateMessage()
{
    return Prompter::Message::error(u"您输入的信息库中已存在，请您重新录入！"_s);
}

Prompter::Message inUseMessage()
{
    return Prompter::Message::info(u"已有顾客属于此类型，不能删除！请先更改这些顾客的类型。"_s);
}

QString dueStatement()
{
    // Types without a range (0 to 0) are no upgrade target: otherwise every member of one unranged
    // type with no points would be due for every other one.
    return u"select 顾客信息.顾客编号, 顾客信息.顾客名, 顾客信息.性别, 顾客信息.联系电话, T1.类型 as 当前所属类型, "
           u"T2.类型 as 可升级类型为 "
           u"from ((顾客信息 left join (select 类型, 积分上限 from 顾客类型) T1 on 顾客信息.类型 = T1.类型) "
           u"left join (select 类型, 积分下限, 积分上限 from 顾客类型 where 启用 = ?) T2 "
           u"on (顾客信息.积分 between T2.积分下限 and T2.积分上限) and 顾客信息.类型 <> T2.类型) "
           u"where T1.积分上限 <= T2.积分下限 "
           u"order by 顾客信息.顾客编号, T2.积分下限, T2.类型"_s;
}

QVariantList dueValues()
{
    // Binds the 启用 = ? of the statement to true, so only types with a range become targets.
    return {true};
}

std::vector<Due> due(Database &db)
{
    // Read straight off the result: the list can hold a row for most members.
    QSqlQuery q = db.exec(dueStatement(), dueValues());
    const QSqlRecord columns = q.record();
    // Each column's position is looked up once by its alias and then used for every row.
    const int number = columns.indexOf(u"顾客编号"_s), name = columns.indexOf(u"顾客名"_s),
              sex = columns.indexOf(u"性别"_s), phone = columns.indexOf(u"联系电话"_s),
              current = columns.indexOf(u"当前所属类型"_s), target = columns.indexOf(u"可升级类型为"_s);
    std::vector<Due> out;
    while (q.next())
        out.push_back({q.value(number).toString(), q.value(name).toString(), q.value(sex).toString(),
                       q.value(phone).toString(), q.value(current).toString(), q.value(target).toString()});
    return out;
}

UpgradeOutcome upgrade(Database &db, const std::vector<Upgrade> &ticked)
{
    // The later ticked row of a member wins, as if the rows were applied one after the other.
    std::vector<Upgrade> last;
    QHash<QString, qsizetype> at;
    // For example, ticked rows A→Gold, B→Silver, A→Platinum become A→Platinum, B→Silver. A member
    // keeps the place of their first row and takes the value of their last.
    for (const Upgrade &u : ticked) {
        if (const auto it = at.constFind(u.number); it != at.cend()) {
            last[*it] = u;
        } else {
            at.insert(u.number, qsizetype(last.size()));
            last.push_back(u);
        }
    }
    return runCommand(db, [&](Transaction &tx) {
        UpgradeOutcome out;
        for (const Upgrade &u : last) {
            // The type shown must still be the member's, and the new one must still exist.
            if (db.write(u"update 顾客信息 set 类型 = ? where 顾客编号 = ? and 类型 = ? "
                         u"and exists (select 1 from 顾客类型 where 类型 = ?)"_s,
                         {u.to, u.number, u.shownType, u.to})
                > 0)
                out.upgraded << u.number;
            else
                out.notUpgraded << u.number;
        }
        tx.commit();
        return out;
    });
}

} // namespace CustomerTypes
