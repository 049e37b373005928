/*
 * Checks and writes the rows of 台位信息 for the table editor and the batch entry, returning each
 * refusal as a message paired with the field to focus. checkSave and checkBatch run their checks
 * in a fixed order and stop at the first failure; save and addBatch call them before writing
 * inside runCommand, where a return before tx.commit() leaves the transaction uncommitted. Whether
 * a table is in use is tested inside the SQL through TableUse's condition, and a write that
 * changed nothing is explained afterwards by reading the row back with find. A unique-name
 * violation becomes a refusal; any other DbError is rethrown.
 */
#include "TableStore.h"
#include "CommonTexts.h"

#include "Database.h"
#include "TableUse.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;
using Field = TableStore::Field;
using Refusal = TableStore::Refusal;

// Caption of the conversion errors and of the batch success message.
const QString AppTitle = u"Lunet餐饮管理专家"_s;

Refusal warning(const QString &caption, const QString &text, Field focus)
{
    return {Prompter::Message::warning(text, caption), focus};
}

Refusal information(const QString &text, Field focus)
{
    return {Prompter::Message::info(text), focus};
}

// The number entries take digits only, so anything else (or a number past the range) is what the
// conversion of a typed number rejects.
std::optional<int> wholeNumber(const QString &text)
{
    // For example " 12 " gives 12, while "-3", "+5" and "1.5" give nothing, since only ASCII 0 to
    // 9 pass the loop; "3000000000" passes the loop but fails toInt, so it gives nothing too.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

Refusal conversionError(const QString &text, Field focus)
{
    // The typed text is quoted trimmed, so "abc " becomes 'abc' is not a valid integer value.
    return {Prompter::Message::error(u"'"_s + text.trimmed() + u"' is not a valid integer value"_s, AppTitle), focus};
}

// find selects exactly these columns, and readTable reads each one of them by name.
const QString Columns = u"编号, 名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id"_s;

TableStore::Table readTable(const QSqlRecord &r)
{
    TableStore::Table t;
    t.number = r.value(u"编号"_s).toInt();
    t.name = r.value(u"名称"_s).toString();
    t.seats = r.value(u"座位数"_s).toInt();
    t.area = r.value(u"位置"_s).toString();
    t.state = r.value(u"状态"_s).toString();
    t.billNo = r.value(u"单号"_s).toString();
    t.minimumConsumption = r.value(u"最低消费"_s).toBool();
    t.ruleName = r.value(u"类型"_s).toString();
    t.ruleId = r.value(u"id"_s).toInt();
    return t;
}

QString insertSql()
{
    // 编号 is not among the inserted columns; the trailing three values are the rule flag, rule name
    // and rule id.
    return u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) values (?, ?, ?, ?, ?, ?, ?, ?)"_s;
}

} // namespace

TableStore::TableStore(Database &db) : m_db(db) { }

QString TableStore::listSql()
{
    return u"select * from 台位信息"_s;
}

std::optional<TableStore::Table> TableStore::find(int number)
{
    QSqlQuery q = m_db.exec(u"select "_s + Columns + u" from 台位信息 where 编号 = ?"_s, {number});
    if (!q.next())
        return std::nullopt;
    return readTable(q.record());
}

std::optional<TableStore::Refusal> TableStore::checkSave(const Draft &draft)
{
    // Blank fields are tested before the digit check, so seats of "  " report as empty, not as
    // non-numeric.
    if (draft.name.trimmed().isEmpty())
        return warning(u"警告"_s, u"为了方便您的管理，台位名称不能为空！"_s, Field::Name);
    if (draft.seats.trimmed().isEmpty())
        return warning(u"警告"_s, u"为了方便您的管理，座位数不能为空！"_s, Field::Seats);
    if (draft.area.trimmed().isEmpty())
        return warning(u"警告"_s, u"为了方便您的管理，台位所属区域不能为空！"_s, Field::Area);
    if (draft.minimumConsumption && draft.ruleName.trimmed().isEmpty())
        return warning(u"警告"_s, u"最低消费设置项不能为空！"_s, Field::RuleName);
    if (!wholeNumber(draft.seats))
        return warning(u"警告"_s, u"座位数只能填写数字！"_s, Field::Seats);
    return std::nullopt;
}

std::optional<TableStore::Refusal> TableStore::save(const Draft &draft)
{
    if (auto r = checkSave(draft))
        return r;
    const QString name = draft.name.trimmed();
    // The rule triple (flag, name, id) follows the first values in both the insert and the update;
    // with the box unticked it is false, '' and 0 even if a rule was picked.
    const QVariantList rule = draft.minimumConsumption ? QVariantList{QVariant(true), draft.ruleName, draft.ruleId}
                                                       : QVariantList{QVariant(false), u""_s, 0};
    const Refusal duplicate = warning(u"警告"_s, u"您录入的台位已经存在，请您重新输入！"_s, Field::Name);
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        // The board shows a table under its area's tab only: a table of an area that does not exist (a
        // name typed, or an area deleted at another workstation meanwhile) would be lost to it.
        if (m_db.scalar(u"select count(*) from 台位区域设置 where 区域名 = ?"_s, {draft.area}).toInt() == 0)
            return warning(u"警告"_s, u"您选择的台位区域不存在，请您重新选择！"_s, Field::Area);
        int changed = 0;
        try {
            // Number 0 marks a new table: it is inserted free with an empty bill number, and the
            // returned nullopt skips the update path.
            if (draft.number == 0) {
                // checkSave has already accepted the seats, so wholeNumber yields a value here.
                QVariantList values{name, *wholeNumber(draft.seats), draft.area, TableStates::Free, u""_s};
                values << rule;
                m_db.exec(insertSql(), values);
                tx.commit();
                return std::nullopt;
            }
            // The name may change only while nothing refers to it; tested in the update itself, so
            // that a table occupied meanwhile at another workstation keeps its name.
            QVariantList values{name, *wholeNumber(draft.seats), draft.area};
            // Bind order matches the placeholders: six set values, then 编号, then the trimmed name
            // for trim(名称) = ?, then TableUse's three values. Renaming occupied "A1" to "A01"
            // makes the name test false and the use condition true, so no row changes.
            values << rule << draft.number << name << TableUse::values();
            changed = m_db.write(u"update 台位信息 set 名称 = ?, 座位数 = ?, 位置 = ?, 最低消费 = ?, 类型 = ?, id = ? "
                                 u"where 编号 = ? and (trim(名称) = ? or not "_s
                                     + TableUse::condition(u"台位信息"_s) + u")"_s,
                                 values);
        } catch (const DbError &e) {
            // Only a unique violation means the name is taken; every other database error leaves
            // the command unhandled here.
            if (!isUniqueViolation(e))
                throw;
            return duplicate;
        }
        // Zero rows changed means the row is gone or its use blocked the rename.
        if (changed > 0) {
            tx.commit();
            return std::nullopt;
        }
        // What refused the update is read in the same command.
        const auto stored = find(draft.number);
        if (!stored)
            return warning(u"警告"_s, u"该台位已经不存在，无法保存！"_s, Field::Name);
        if (stored->state == TableStates::Occupied)
            return warning(u"警告"_s, u"此台位处于占用状态，无法修改台位名称！"_s, Field::Name);
        if (stored->state == TableStates::Reserved)
            return warning(u"警告"_s, u"此台位处于预定状态，无法修改台位名称！"_s, Field::Name);
        // Neither occupied nor reserved, so what blocked the rename is a reservation that is not
        // cancelled and still names the table.
        return warning(u"警告"_s, u"此台位尚有未撤消的预定，无法修改台位名称！"_s, Field::Name);
    });
}

std::optional<TableStore::Refusal> TableStore::remove(int number)
{
    QVariantList values{number};
    // The number binds first, then the three values of the use condition.
    values << TableUse::values();
    // The delete and the look-up of what refused it are one command: a table freed in between makes
    // it run again rather than report a use that is over.
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        if (m_db.write(u"delete from 台位信息 where 编号 = ? and not "_s + TableUse::condition(u"台位信息"_s), values)
            > 0) {
            tx.commit();
            return std::nullopt;
        }
        const auto stored = find(number);
        // A table already deleted reports as success, the same as a delete that worked.
        if (!stored)
            return std::nullopt;
        if (stored->state == TableStates::Occupied)
            return warning(u"警告"_s, u"此台位处于占用状态，无法删除！"_s, Field::None);
        if (stored->state == TableStates::Reserved)
            return warning(u"警告"_s, u"此台位处于预定状态，无法删除！"_s, Field::None);
        return warning(u"警告"_s, u"此台位尚有未撤消的预定，无法删除！"_s, Field::None);
    });
}

QStringList TableStore::batchNames(const QString &prefix, int first, int last)
{
    QStringList names;
    const QString p = prefix.trimmed();
    // The counter is qint64 so that last equal to INT_MAX ends the loop instead of overflowing;
    // prefix " A " with 1 to 3 gives A1, A2, A3, and first above last gives an empty list.
    for (qint64 n = first; n <= last; ++n)
        names << p + QString::number(n);
    return names;
}

std::optional<TableStore::Refusal> TableStore::checkBatch(const Batch &batch, int *firstOut, int *lastOut)
{
    // Only an empty first number has its own message; an empty last number reaches conversionError
    // with empty text.
    if (batch.first.trimmed().isEmpty())
        return information(u"请您输入要录入数量！"_s, Field::First);
    const auto first = wholeNumber(batch.first);
    if (!first)
        return conversionError(batch.first, Field::First);
    const auto last = wholeNumber(batch.last);
    if (!last)
        return conversionError(batch.last, Field::Last);
    if (*last < *first)
        return information(u"请您正确填写填写所要录入台位的号码，必须以生序填写！"_s, Field::None);
    // The width is computed in qint64, so first 0 and last 2147483647 cannot overflow; 1 to 1000
    // makes 1000 and passes, while 1 to 1001 is refused.
    if (qint64(*last) - qint64(*first) + 1 > MaxBatch)
        return information(u"一次最多录入%1个台位，请您缩小号码范围！"_s.arg(MaxBatch), Field::Last);
    if (batch.seats.trimmed().isEmpty())
        return information(u"请您输入座位数！"_s, Field::Seats);
    if (batch.area.trimmed().isEmpty())
        return information(u"请您选择录入台位所在区域！"_s, Field::Area);
    if (batch.minimumConsumption && batch.ruleName.trimmed().isEmpty())
        return warning(u"警告"_s, u"最低消费设置项不能为空！"_s, Field::RuleName);
    if (!wholeNumber(batch.seats))
        return conversionError(batch.seats, Field::Seats);
    // The out-parameters are written only after every check has passed, and each may be null.
    if (firstOut)
        *firstOut = *first;
    if (lastOut)
        *lastOut = *last;
    return std::nullopt;
}

std::optional<TableStore::Refusal> TableStore::addBatch(const Batch &batch)
{
    int first = 0, last = 0;
    if (auto r = checkBatch(batch, &first, &last))
        return r;
    // The seats are parsed once and reused for every row of the batch.
    const int seats = *wholeNumber(batch.seats);
    const QVariantList rule = batch.minimumConsumption ? QVariantList{QVariant(true), batch.ruleName, batch.ruleId}
                                                       : QVariantList{QVariant(false), u""_s, 0};
    const QStringList names = batchNames(batch.prefix, first, last);
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        for (const QString &name : names) {
            QVariantList values{name, seats, batch.area, TableStates::Free, u""_s};
            values << rule;
            try {
                // Every insert runs in the same transaction, so returning on a duplicate leaves
                // earlier rows of this batch uncommitted.
                m_db.exec(insertSql(), values);
            } catch (const DbError &e) {
                if (!isUniqueViolation(e))
                    throw;
                // The guard rolls back the tables of this batch already added.
                return information(u"台位“%1”已经存在，本次没有录入任何台位，请您重新输入！"_s.arg(name),
                                   Field::Prefix);
            }
        }
        // The commit follows only after every name has been inserted.
        tx.commit();
        return std::nullopt;
    });
}

Prompter::Message TableStore::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"成功"_s);
}

Prompter::Message TableStore::batchAddedMessage()
{
    return Prompter::Message::info(u"添加成功！"_s, AppTitle);
}

Prompter::Message TableStore::emptyDeleteMessage()
{
    // The same empty-record message as the other editors.
    return CommonMessages::emptyRecord();
}
