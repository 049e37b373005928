/*
 * Maps each kind of managers' record list to its table, date column, key column and sort order,
 * and builds the list statements and the clean-up delete from these helpers as SQL text. clear
 * binds the day range plus the one flag that keptCondition needs, and runs the delete as one
 * command.
 */
#include "ShiftRecords.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace ShiftRecords {

QString modeOf(Kind kind)
{
    switch (kind) {
    case Kind::Shifts:
        return u"交班记录明细"_s;
    case Kind::Settlements:
        return u"结款记录明细"_s;
    case Kind::Expenses:
        return u"支出入帐"_s;
    }
    // Reached only for a value outside the three kinds; the empty string matches no mode.
    return {};
}

std::optional<Kind> kindOf(const QString &mode)
{
    // Tries the three kinds in turn against modeOf, so any other text gives nullopt.
    for (Kind k : {Kind::Shifts, Kind::Settlements, Kind::Expenses})
        if (modeOf(k) == mode)
            return k;
    return std::nullopt;
}

QString table(Kind kind)
{
    switch (kind) {
    case Kind::Shifts:
        return u"交班表"_s;
    case Kind::Settlements:
        return u"前台结款"_s;
    case Kind::Expenses:
        return u"支出入帐"_s;
    }
    return {};
}

QString dateColumn(Kind kind)
{
    switch (kind) {
    case Kind::Shifts:
        return u"当班日期"_s;
    case Kind::Settlements:
        return u"结款日期"_s;
    case Kind::Expenses:
        return u"支出日期"_s;
    }
    return {};
}

namespace {

QString keyColumn(Kind kind)
{
    switch (kind) {
    case Kind::Shifts:
        return u"编号"_s;
    case Kind::Settlements:
        return u"序号"_s;
    case Kind::Expenses:
        return u"入帐编号"_s;
    }
    return {};
}

// What a clean-up leaves whatever its day: the rows an open shift still stands on.
QString keptCondition(Kind kind)
{
    switch (kind) {
    case Kind::Shifts:
        return u"是否交班 = ?"_s;
    case Kind::Settlements:
        // A settlement stays while its trimmed 当班与交班编号 names a shift whose 是否交班 equals the bound
        // flag.
        return u"not exists (select 1 from 交班表 s where s.是否交班 = ? and trim(s.编号) = trim(前台结款.当班与交班编号))"_s;
    case Kind::Expenses:
        return u"not (提款出处 = '钱箱提款' and exists (select 1 from 交班表 s where s.是否交班 = ? "
               u"and trim(s.客户机编号) = trim(支出入帐.提款机号) and s.当班日期 <= 支出入帐.支出日期))"_s;
    }
    return {};
}

} // namespace

namespace {

// The numbers are text: ordered by value, a longer number (without its padding zeros) is the larger,
// so "10000" comes after "9999" on both engines.
QString byValue(Kind kind, const QString &direction)
{
    // Example: '0012' gives digits '12' of length 2. '10000' has length 5 and '9999' length 4, so
    // descending length puts '10000' first. Equal lengths fall back to the digit text, then the
    // raw column.
    const QString digits = u"ltrim(trim("_s + keyColumn(kind) + u"), '0')"_s;
    return u"length("_s + digits + u") "_s + direction + u", "_s + digits + u' ' + direction + u", "_s + keyColumn(kind)
        + u' ' + direction;
}

} // namespace

QString order(Kind kind)
{
    return byValue(kind, u"desc"_s);
}

QString listStatement(Kind kind)
{
    return u"select * from "_s + table(kind) + u" order by "_s + order(kind);
}

QString afterClearStatement(Kind kind)
{
    return kind == Kind::Shifts ? listStatement(kind)
                                : u"select * from "_s + table(kind) + u" order by "_s + byValue(kind, u"asc"_s);
}

Prompter::Message clearQuestion(Kind kind)
{
    const QString what = kind == Kind::Shifts ? u"交班"_s : kind == Kind::Settlements ? u"结款"_s : u"支出"_s;
    return {Prompter::Icon::Warning, u"警告"_s,
            u"清理此时间段内的数据将使此时间段内的"_s + what + u"纪录无法完全清空！您确信要清理此时间段内的"_s + what
                + u"数据吗？"_s,
            Prompter::Ok | Prompter::Cancel, Prompter::Cancel};
}

Prompter::Message clearedMessage()
{
    return Prompter::Message::info(u"消费数据清理完毕！"_s);
}

int clear(Database &db, Kind kind, const QDate &from, const QDate &to)
{
    const QString column = dateColumn(kind);
    // For shifts the condition picks what is deleted: with the flag true it matches closed shifts,
    // so open ones stay. Values bind in the order from, to, flag.
    const QString sql = u"delete from "_s + table(kind) + u" where "_s + column + u" >= ? and "_s + column
        + u" <= ? and "_s + keptCondition(kind);
    // A shift is open while 是否交班 is off: the shifts keep those rows, the others keep what such a
    // shift refers to.
    const QVariant flag = kind == Kind::Shifts ? QVariant(true) : QVariant(false);
    return runCommand(db, [&](Transaction &tx) {
        const int n = db.write(sql, {from, to, flag});
        tx.commit();
        return n;
    });
}

} // namespace ShiftRecords
