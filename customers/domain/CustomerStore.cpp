/*
 * Reads and writes the customer rows of 顾客信息 for the editor, the quick entry and the finder. Every
 * save goes through write, which takes a column list and a value list in the same order, builds
 * one update or insert from them and runs it as one command. A unique-key failure from that
 * command becomes Duplicate. When an update changes the number, every column listed in References
 * moves to the new number in the same command, and remove refuses while any of those columns still
 * holds the number. The checks, the search filter and the messages are static and need no
 * database.
 */
#include "CustomerStore.h"

#include "Bast.h"
#include "CommonTexts.h"
#include "Database.h"
#include "Errors.h"
#include "Members.h"
#include "Transaction.h"

#include <QSqlRecord>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;

// check sets `select` only for a number that is present but badly formed; every refusal for an
// empty entry leaves it false.
CustomerStore::Refusal warn(const QString &text, CustomerStore::Field focus, bool select = false)
{
    return {Prompter::Message::warning(text), focus, select};
}

// Empty entries are stored as empty text, never as null.
QVariant text(const QString &s)
{
    // The value is trimmed first, so " 张三 " is stored as "张三" and a string of spaces is stored as
    // empty text.
    return QVariant(s.trimmed().isNull() ? u""_s : s.trimmed());
}

// An invalid date, which is what an empty birthday gives, becomes a null QVariant that still
// carries the QDate type, so the column is written as null.
QVariant day(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Shown when the number is present but isValidNumber rejects it.
const QString NumberRefusal = u"顾客编号只能由英文字母、数字和符号组成，不能有空格，最长20位！"_s;

// Every column that holds a customer's number, besides the customer's own.
const std::pair<const char16_t *, const char16_t *> References[] = {
    {u"消费单", u"客户编号"},   {u"挂帐信息", u"顾客编号"}, {u"预定台位", u"顾客编号"},   {u"充值表", u"会员编号"},
    {u"积分记录", u"顾客编号"}, {u"积分兑换", u"会员编号"}, {u"顾客信息", u"推荐人编号"},
};

// A whole number typed into a range; nothing when the entry is empty.
std::optional<qint64> wholeNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // For example, " 15 " gives 15 and "" gives nothing, while "1.5" or "12a" throws with the
    // trimmed text in the message.
    if (!ok)
        throw AppError(u"“"_s + t + u"”不是有效的数值"_s);
    return n;
}

} // namespace

CustomerStore::CustomerStore(Database &db, TBast &bast) : m_db(db), m_bast(bast) { }

QString CustomerStore::nextNumber()
{
    return m_bast.NextNumber(u"顾客信息"_s, u"顾客编号"_s, 5);
}

QStringList CustomerStore::typeChoices()
{
    QStringList types;
    for (const QSqlRecord &r : m_db.rows(u"select 类型 from 顾客类型 order by 编号"_s))
        types << r.value(0).toString().trimmed();
    return types;
}

std::optional<CustomerStore::Customer> CustomerStore::find(const QString &number)
{
    // A key that isLookupKey rejects finds nothing and runs no query; the number is trimmed before
    // it is bound.
    if (!Members::isLookupKey(number))
        return std::nullopt;
    const auto rows = m_db.rows(u"select * from 顾客信息 where 顾客编号 = ?"_s, {number.trimmed()});
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    auto s = [&r](const QString &column) { return r.value(column).toString().trimmed(); };
    Customer c;
    c.number = s(u"顾客编号"_s);
    c.name = s(u"顾客名"_s);
    c.sex = s(u"性别"_s);
    c.type = s(u"类型"_s);
    c.phone = s(u"联系电话"_s);
    c.birthday = r.value(u"生日"_s).toDate();
    c.idNumber = s(u"身份证号"_s);
    c.email = s(u"电子邮箱"_s);
    c.address = s(u"通信地址"_s);
    c.postcode = s(u"邮编"_s);
    c.employer = s(u"工作单位"_s);
    c.interests = s(u"兴趣"_s);
    c.hobbies = s(u"爱好"_s);
    // The remark is read without trimming, unlike the other text columns.
    c.remark = r.value(u"备注"_s).toString();
    c.points = r.value(u"积分"_s).toInt();
    c.usablePoints = r.value(u"可用积分"_s).toInt();
    c.usedPoints = r.value(u"已用积分"_s).toInt();
    c.balance = Money::fromVariant(r.value(u"储蓄金额"_s));
    c.referrer = {s(u"推荐人编号"_s), s(u"推荐人姓名"_s), s(u"推荐人性别"_s), s(u"推荐人类型"_s)};
    return c;
}

std::optional<CustomerStore::Referrer> CustomerStore::lookupReferrer(const QString &number)
{
    if (!Members::isLookupKey(number))
        return std::nullopt;
    const auto rows = m_db.rows(u"select 顾客名, 性别, 类型 from 顾客信息 where 顾客编号 = ?"_s, {number.trimmed()});
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    // The number returned is the trimmed argument, not the value stored in the column.
    return Referrer{number.trimmed(), r.value(u"顾客名"_s).toString().trimmed(),
                    r.value(u"性别"_s).toString().trimmed(), r.value(u"类型"_s).toString().trimmed()};
}

bool CustomerStore::isValidNumber(const QString &number)
{
    return Members::checkedNumber(number).has_value();
}

namespace {

// The checks of "保存" in their order; the two entry windows word them differently.
struct CheckTexts {
    const char16_t *number, *name, *type;
};

// Returns only the first refusal, in this order: number empty, number malformed, name, phone,
// type. For example, a draft with an empty name and an empty phone gets only the name's refusal.
std::optional<CustomerStore::Refusal> check(const QString &number, const QString &name, const QString &phone,
                                            const QString &type, const CheckTexts &texts)
{
    using F = CustomerStore::Field;
    const auto emptyText = [](const char16_t *what) -> QString {
        return u"为了方便您的管理，"_s + QString::fromUtf16(what) + u"不能为空！"_s;
    };
    if (number.trimmed().isEmpty())
        return warn(emptyText(texts.number), F::Number);
    if (!CustomerStore::isValidNumber(number))
        return warn(NumberRefusal, F::Number, true);
    if (name.trimmed().isEmpty())
        return warn(emptyText(texts.name), F::Name);
    if (phone.trimmed().isEmpty())
        return warn(emptyText(u"联系电话"), F::Phone);
    if (type.trimmed().isEmpty())
        return warn(emptyText(texts.type), F::Type);
    return std::nullopt;
}

// The columns the customer editor writes, and the draft's values for them.
const QStringList EditorColumns{u"顾客编号"_s,   u"顾客名"_s,     u"性别"_s,      u"类型"_s,     u"联系电话"_s,
                                u"生日"_s,       u"身份证号"_s,   u"电子邮箱"_s,  u"通信地址"_s, u"邮编"_s,
                                u"工作单位"_s,   u"兴趣"_s,       u"爱好"_s,      u"备注"_s,     u"推荐人编号"_s,
                                u"推荐人姓名"_s, u"推荐人性别"_s, u"推荐人类型"_s};

// The order must match EditorColumns one for one, because write pairs columns and values by
// position and reads the number from the first value.
QVariantList editorValues(const CustomerStore::Customer &c)
{
    return {text(c.number),        text(c.name),         text(c.sex),          text(c.type),    text(c.phone),
            day(c.birthday),       text(c.idNumber),     text(c.email),        text(c.address), text(c.postcode),
            text(c.employer),      text(c.interests),    text(c.hobbies),      text(c.remark),  text(c.referrer.number),
            text(c.referrer.name), text(c.referrer.sex), text(c.referrer.type)};
}

const QStringList QuickColumns{u"顾客编号"_s, u"顾客名"_s, u"联系电话"_s, u"电子邮箱"_s, u"类型"_s, u"备注"_s};

// The same rule holds here against QuickColumns: the values go in the same order, and the number
// comes first.
QVariantList quickValues(const CustomerStore::QuickCustomer &c)
{
    return {text(c.number), text(c.name), text(c.phone), text(c.email), text(c.type), text(c.remark)};
}

} // namespace

std::optional<CustomerStore::Refusal> CustomerStore::checkSave(const Customer &d)
{
    // The two windows differ only in the words of their empty-field messages (会员 or 贵宾); the
    // checks and their order are the same.
    return check(d.number, d.name, d.phone, d.type, {u"会员编号", u"顾客姓名", u"会员类型"});
}

std::optional<CustomerStore::Refusal> CustomerStore::checkQuickSave(const QuickCustomer &d)
{
    return check(d.number, d.name, d.phone, d.type, {u"贵宾编号", u"顾客名", u"贵宾类型"});
}

CustomerStore::Referrer CustomerStore::referrerToSave(const Referrer &shown, const Referrer &old)
{
    const QString n = shown.number.trimmed();
    const QString m = shown.name.trimmed();
    // Both entries cleared means the referrer is removed, so an empty referrer is saved.
    if (n.isEmpty() && m.isEmpty())
        return {};
    // A name typed without a number keeps the stored referrer unchanged.
    if (n.isEmpty())
        return old;
    // A stored referrer is not replaced by a different number. For example, old "C0007" with
    // "C0012" shown keeps C0007. Only clearing both entries and saving removes it.
    if (!old.number.trimmed().isEmpty() && old.number.trimmed() != n)
        return old;
    // This is reached when nothing was stored or the same number is shown; the shown name, sex and
    // type are taken, trimmed.
    return {n, m, shown.sex.trimmed(), shown.type.trimmed()};
}

CustomerStore::SaveResult CustomerStore::insert(const Customer &c)
{
    return write(nullptr, EditorColumns, editorValues(c));
}

CustomerStore::SaveResult CustomerStore::update(const QString &storedNumber, const Customer &c)
{
    const QString stored = storedNumber.trimmed();
    return write(&stored, EditorColumns, editorValues(c));
}

CustomerStore::SaveResult CustomerStore::insertQuick(const QuickCustomer &c)
{
    return write(nullptr, QuickColumns, quickValues(c));
}

CustomerStore::SaveResult CustomerStore::updateQuick(const QString &storedNumber, const QuickCustomer &c)
{
    const QString stored = storedNumber.trimmed();
    return write(&stored, QuickColumns, quickValues(c));
}

CustomerStore::SaveResult CustomerStore::write(const QString *storedNumber, const QStringList &columns,
                                               QVariantList values)
{
    // The number is taken from the first value, so every column list passed in must start with
    // 顾客编号.
    const QString number = values.front().toString();
    try {
        return runCommand(m_db, [&](Transaction &tx) {
            if (storedNumber) {
                QStringList sets;
                for (const QString &c : columns)
                    sets << c + u" = ?"_s;
                QVariantList bound = values;
                // The stored number is bound last, matching the `?` of the where clause that
                // follows the set list.
                bound << *storedNumber;
                // No row under the stored number means the customer was deleted meanwhile. Gone is
                // returned before the commit.
                if (m_db.write(u"update 顾客信息 set "_s + sets.join(u", "_s) + u" where 顾客编号 = ?"_s, bound) == 0)
                    return SaveResult::Gone;
                // References move only when the number really changed, and they move inside the
                // same transaction, so they are committed together with the row.
                if (number != *storedNumber)
                    carryReferences(*storedNumber, number);
            } else {
                // Points and balance start at 0 whatever the entry window wrote.
                const QStringList all = columns + QStringList{u"积分"_s, u"可用积分"_s, u"已用积分"_s, u"储蓄金额"_s};
                QVariantList bound = values;
                bound << 0 << 0 << 0 << Money().toVariant();
                // There is one `?` per column: the 18 editor columns plus 4 give 22 placeholders,
                // and the 6 quick columns plus 4 give 10.
                m_db.write(u"insert into 顾客信息 ("_s + all.join(u", "_s) + u") values ("_s
                               + QStringList(all.size(), u"?"_s).join(u", "_s) + u')',
                           bound);
            }
            tx.commit();
            return SaveResult::Saved;
        });
    } catch (const DbError &e) {
        // A unique-key failure becomes Duplicate. That covers a new customer whose number is taken
        // and an update to a number another row already has. Any other database error is rethrown.
        if (isUniqueViolation(e))
            return SaveResult::Duplicate;
        throw;
    }
}

void CustomerStore::carryReferences(const QString &from, const QString &to)
{
    // The table and column names come only from the fixed References list; only the two numbers
    // are bound. Other customers whose 推荐人编号 is `from` are moved through the 顾客信息 entry.
    for (const auto &[table, column] : References)
        m_db.write(u"update "_s + QString::fromUtf16(table) + u" set "_s + QString::fromUtf16(column) + u" = ? where "_s
                       + QString::fromUtf16(column) + u" = ?"_s,
                   {to, from});
}

CustomerStore::DeleteResult CustomerStore::remove(const QString &number)
{
    const QString n = number.trimmed();
    QStringList tests;
    QVariantList values;
    // Each References entry adds one exists test bound to the number. The tests are or-ed into a
    // single select that gives 1 as soon as any of them holds.
    for (const auto &[table, column] : References) {
        QString test = u"exists (select 1 from "_s + QString::fromUtf16(table) + u" where "_s
            + QString::fromUtf16(column) + u" = ?"_s;
        values << n;
        if (QString::fromUtf16(table) == u"顾客信息"_s) {
            test += u" and 顾客编号 <> ?"_s; // referring to oneself is no history of another
            values << n;
        }
        tests << test + u')';
    }
    const QString historySql = u"select case when "_s + tests.join(u" or "_s) + u" then 1 else 0 end"_s;
    // The history test and the delete run in one command. HasHistory and Gone return without
    // reaching the commit.
    return runCommand(m_db, [&](Transaction &tx) {
        if (m_db.scalar(historySql, values).toInt() != 0)
            return DeleteResult::HasHistory;
        if (m_db.write(u"delete from 顾客信息 where 顾客编号 = ?"_s, {n}) == 0)
            return DeleteResult::Gone;
        tx.commit();
        return DeleteResult::Deleted;
    });
}

SearchFilter CustomerStore::searchFilter(const Search &s)
{
    SearchFilter f;
    f.contains(u"顾客编号"_s, s.number);
    f.contains(u"顾客名"_s, s.name);
    f.contains(u"联系电话"_s, s.phone);
    f.contains(u"类型"_s, s.type);
    // Points filter only when both ends are given; a single end is ignored. Any end that is not a
    // whole number throws, even when its partner is empty.
    const auto pointsFrom = wholeNumber(s.pointsFrom), pointsTo = wholeNumber(s.pointsTo);
    if (pointsFrom && pointsTo)
        f.between(u"积分"_s, *pointsFrom, *pointsTo);

    const auto countFrom = wholeNumber(s.countFrom), countTo = wholeNumber(s.countTo);
    const auto amountFrom = wholeNumber(s.amountFrom), amountTo = wholeNumber(s.amountTo);
    // The bill conditions are period (both dates valid), count and amount; each one needs both of
    // its ends.
    const bool period = s.from.isValid() && s.to.isValid();
    const bool count = countFrom && countTo;
    const bool amount = amountFrom && amountTo;
    if (!period && !count && !amount)
        return f;
    // "0 to 0" bills asks for the customers the counted bills do not name at all.
    const bool none = count && *countFrom == 0 && *countTo == 0;
    QString where;
    QVariantList values;
    // Values are appended in the order their `?` appear in the text: the period's in the where
    // part, then the count's, then the amount's in having.
    if (period) {
        where += u" and b.营业日期 >= ? and b.营业日期 <= ?"_s;
        values << QVariant(s.from) << QVariant(s.to);
    }
    QStringList having;
    if (count && !none) {
        having << u"count(*) >= ? and count(*) <= ?"_s;
        values << *countFrom << *countTo;
    }
    if (amount) {
        // Exact at four decimals: a sum of REAL amounts on SQLite is 99.99999999999 as often as 100.
        having << exactCompare(u"coalesce(sum(b.折后金额), 0)"_s, u">="_s) + u" and "_s
                + exactCompare(u"coalesce(sum(b.折后金额), 0)"_s, u"<="_s);
        // Each end is clamped to ±Money::LimitYuan before it is converted, so a very large typed
        // end compares as the limit.
        const auto yuan
            = [](qint64 v) { return Money::fromYuan(std::clamp<qint64>(v, -Money::LimitYuan, Money::LimitYuan)); };
        values << exactValue(yuan(*amountFrom)) << exactValue(yuan(*amountTo));
    }
    // Grouping by customer is added only for a count or amount range. A period alone asks for any
    // one bill inside it.
    const QString grouped = having.isEmpty() ? QString() : u" group by b.客户编号 having "_s + having.join(u" and "_s);
    if (none)
        // Not "not in": a bill without a member has a null number, which would hide every customer.
        f.add(u"not exists (select 1 from 消费单 b where b.客户编号 = 顾客信息.顾客编号"_s + where + grouped + u')',
              values);
    else
        f.add(u"顾客编号 in (select b.客户编号 from 消费单 b where b.客户编号 is not null"_s + where + grouped + u')',
              values);
    return f;
}

Prompter::Message CustomerStore::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"完成"_s);
}

Prompter::Message CustomerStore::duplicateMessage()
{
    return Prompter::Message::warning(u"您录入的顾客编号已经存在，请您重新输入！"_s);
}

Prompter::Message CustomerStore::goneMessage()
{
    return Prompter::Message::warning(u"该顾客信息已被删除，无法保存！"_s);
}

Prompter::Message CustomerStore::historyMessage()
{
    return Prompter::Message::warning(u"该顾客已有消费、挂帐、预定、充值、积分或推荐记录，不能删除！"_s, u"提示"_s);
}

Prompter::Message CustomerStore::modifyEmptyMessage()
{
    return Prompter::Message::warning(u"库中数据为空，无法执行修改操作！"_s);
}

Prompter::Message CustomerStore::deleteQuestion()
{
    return Prompter::Message::deleteQuestion();
}
