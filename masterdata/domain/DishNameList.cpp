/*
 * Maps each of the three kinds to its table and name column, reads the names in row order, and
 * checks, stores, renames and deletes one name. The static helpers (stored, check and the
 * messages) need no database, so the window can refuse a name before any write. add, rename and
 * remove then run through runCommand and always write the name in its stored form, so the trimming
 * rule of stored applies to every write.
 */
#include "DishNameList.h"
#include "CommonTexts.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

DishNameList::DishNameList(Database &db, Kind kind) : m_db(db), m_kind(kind) { }

// Every Kind has a case; the empty text after the switch is reached only by a value outside the
// enum.
QString DishNameList::table(Kind kind)
{
    switch (kind) {
    case Kind::BigCategory:
        return u"菜品大类"_s;
    case Kind::SmallCategory:
        return u"菜品小类"_s;
    case Kind::Unit:
        return u"菜品单位"_s;
    }
    return {};
}

QString DishNameList::column(Kind kind)
{
    switch (kind) {
    case Kind::BigCategory:
        return u"类型"_s;
    case Kind::SmallCategory:
        return u"小类"_s;
    case Kind::Unit:
        return u"单位"_s;
    }
    return {};
}

// Unlike names(), this selects every column; ordering by ID gives the same creation order.
QString DishNameList::listStatement(Kind kind)
{
    return u"select * from "_s + table(kind) + u" order by ID"_s;
}

QStringList DishNameList::names()
{
    QStringList out;
    for (const QSqlRecord &r : m_db.rows(u"select "_s + column() + u" from "_s + table() + u" order by ID"_s))
        out << r.value(column()).toString();
    return out;
}

// Units keep the spaces that were typed, so " 份" and "份" are different units, while " 热菜 " is
// stored as "热菜".
QString DishNameList::stored(Kind kind, const QString &typed)
{
    return kind == Kind::Unit ? typed : typed.trimmed();
}

// The stored form is what is tested. A category name of only spaces is refused because trimming
// empties it, but a unit of spaces passes because units are not trimmed.
std::optional<Prompter::Message> DishNameList::check(Kind kind, const QString &typed)
{
    if (!stored(kind, typed).isEmpty())
        return std::nullopt;
    const QString text = kind == Kind::Unit ? u"菜品单位不能为空！请您填写或者取消操作！"_s
                                            : u"菜品类型不能为空！请您填写或者取消操作！"_s;
    return Prompter::Message::info(text);
}

Prompter::Message DishNameList::duplicateMessage(Kind kind)
{
    const QString text
        = kind == Kind::Unit ? u"您输入的信息已经存在，请您重新输入！"_s : u"您输入的类型已经存在，请您重新输入！"_s;
    return Prompter::Message::info(text);
}

Prompter::Message DishNameList::goneMessage(Kind kind)
{
    const QString text = kind == Kind::Unit ? u"该单位已被删除，无法保存！"_s : u"该类型已被删除，无法保存！"_s;
    return Prompter::Message::info(text);
}

Prompter::Message DishNameList::emptyModifyMessage()
{
    return Prompter::Message::warning(u"数据库为空,没有可以修改的数据!"_s);
}

Prompter::Message DishNameList::emptyDeleteMessage()
{
    return CommonMessages::emptyRecord();
}

// Each write is one statement; through runCommand it also joins a caller's command as a savepoint.
void DishNameList::add(const QString &typed)
{
    runCommand(m_db, [&](Transaction &tx) {
        m_db.write(u"insert into "_s + table() + u" ("_s + column() + u") values (?)"_s, {stored(m_kind, typed)});
        tx.commit();
    });
}

// Counts the updated rows: zero means the ID no longer exists, which is the case goneMessage
// covers.
bool DishNameList::rename(const QVariant &id, const QString &typed)
{
    return runCommand(m_db, [&](Transaction &tx) {
        const bool renamed = m_db.write(u"update "_s + table() + u" set "_s + column() + u" = ? where ID = ?"_s,
                                        {stored(m_kind, typed), id})
            > 0;
        tx.commit();
        return renamed;
    });
}

// The count is not checked, so an ID that is already gone is not reported.
void DishNameList::remove(const QVariant &id)
{
    runCommand(m_db, [&](Transaction &tx) {
        m_db.write(u"delete from "_s + table() + u" where ID = ?"_s, {id});
        tx.commit();
    });
}
