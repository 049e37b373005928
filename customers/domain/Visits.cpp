/*
 * Checks a follow-up visit in the editor's order, writes it to 客户回访 with one command per add or
 * change, gives the list's two statements, and scans 顾客信息 for birthdays on a chosen day. add and
 * change both bind through valuesOf, so the insert and the update fill the same five columns in
 * the same order.
 */
#include "Visits.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace Visits {

namespace {

QVariantList valuesOf(const Visit &v)
{
    // The order must match the column lists of both statements; change appends the ID as the sixth
    // value for its where clause. The time is bound as text in hh:mm:ss form.
    return {v.customer.trimmed(), v.sex, v.day, v.time.toString(u"hh:mm:ss"_s), v.opinion};
}

} // namespace

std::optional<Refusal> check(const Visit &v)
{
    // The first failing check wins, so a visit with neither a name nor a date is refused for the
    // name.
    if (v.customer.trimmed().isEmpty())
        return Refusal{Prompter::Message::info(u"请您填写客户名！"_s), Field::Customer};
    if (!v.day.isValid())
        return Refusal{Prompter::Message::info(u"请您填写回访日期！"_s), Field::Day};
    if (!v.time.isValid())
        return Refusal{Prompter::Message::info(u"请您填写回访时间！"_s), Field::Time};
    return std::nullopt;
}

qint64 add(Database &db, const Visit &v)
{
    return runCommand(db, [&](Transaction &tx) {
        db.write(u"insert into 客户回访 (客户名, 性别, 回访日期, 回访时间, 客户意见) values (?, ?, ?, ?, ?)"_s,
                 valuesOf(v));
        // The new ID is read as the highest one while the insert's command is still open, before
        // the commit.
        const qint64 id = db.scalar(u"select max(ID) from 客户回访"_s).toLongLong();
        tx.commit();
        return id;
    });
}

bool change(Database &db, qint64 id, const Visit &v)
{
    return runCommand(db, [&](Transaction &tx) {
        QVariantList values = valuesOf(v);
        values << id;
        // The count of rows written is compared with zero, so an ID that matches no row gives
        // false.
        const bool found
            = db.write(
                  u"update 客户回访 set 客户名 = ?, 性别 = ?, 回访日期 = ?, 回访时间 = ?, 客户意见 = ? where ID = ?"_s,
                  values)
            > 0;
        tx.commit();
        return found;
    });
}

QString newestFirst()
{
    return u"select * from 客户回访 order by ID desc"_s;
}

QString oldestFirst()
{
    return u"select * from 客户回访 order by ID"_s;
}

std::vector<Birthday> birthdaysOn(Database &db, const QDate &today, int daysAhead)
{
    // Only month and day are compared, so the year of birth plays no part. For example, today
    // 2024-02-27 with daysAhead 2 gives 2024-02-29, so those born on 29 February only match in a
    // leap year.
    const QDate target = today.addDays(daysAhead);
    std::vector<Birthday> out;
    for (const QSqlRecord &r : db.rows(u"select 顾客编号, 顾客名, 性别, 生日, 联系电话 from 顾客信息"_s)) {
        const QDate born = r.value(u"生日"_s).toDate();
        if (born.isValid() && born.month() == target.month() && born.day() == target.day())
            out.push_back({r.value(u"顾客编号"_s).toString(), r.value(u"顾客名"_s).toString(),
                           r.value(u"性别"_s).toString(), born, r.value(u"联系电话"_s).toString()});
    }
    return out;
}

} // namespace Visits
