/*
 * Reads, checks and writes the rules of 最低消费设置, and works out what a rule charges at a time of
 * day. Each rule is a name plus SlotCount slots stored column by column. ruleColumns fixes one
 * column order: name, every flag, every start, every end, every amount. selectRules reads rows in
 * that order through readRule, and save must fill its values in that same order. save runs
 * checkSave first, so a refusal touches no table; save and remove then write inside runCommand and
 * commit through the Transaction it hands in.
 */
#include "MinimumConsumption.h"

#include "ConsumptionSlots.h"
#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = Prompter::Icon;
using Field = MinimumConsumption::Field;
using Refusal = MinimumConsumption::Refusal;

// slot stays -1 for refusals about no slot, such as an empty name; checkSave passes the slot index
// for Start, End and Amount refusals.
Refusal warning(const QString &text, Field focus, int slot = -1)
{
    return {{Prompter::Message::warning(text), focus}, slot};
}

// Column names of one slot: flag, start, end, amount.
QString flagColumn(int i)
{
    // Slot i maps to a lower-case letter counted from 'a', so i = 2 gives column c and, through
    // the helpers below, c_b, c_e and c_m.
    return QString(QChar(u'a' + i));
}
QString startColumn(int i)
{
    return flagColumn(i) + u"_b"_s;
}
QString endColumn(int i)
{
    return flagColumn(i) + u"_e"_s;
}
QString amountColumn(int i)
{
    return flagColumn(i) + u"_m"_s;
}

QStringList ruleColumns()
{
    // With SlotCount 4 this gives 17 columns: name, a..d, a_b..d_b, a_e..d_e, a_m..d_m. save
    // builds its values in exactly this order.
    QStringList c{u"name"_s};
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i)
        c << flagColumn(i);
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i)
        c << startColumn(i);
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i)
        c << endColumn(i);
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i)
        c << amountColumn(i);
    return c;
}

MinimumConsumption::Rule readRule(const QSqlRecord &r)
{
    MinimumConsumption::Rule rule;
    rule.id = r.value(u"id"_s).toInt();
    rule.name = r.value(u"name"_s).toString();
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i) {
        MinimumConsumption::Slot &s = rule.slots.at(std::size_t(i));
        s.inForce = r.value(flagColumn(i)).toBool();
        s.start = r.value(startColumn(i)).toString();
        s.end = r.value(endColumn(i)).toString();
        s.amount = Money::fromVariant(r.value(amountColumn(i)));
    }
    return rule;
}

QString selectRules()
{
    return u"select id, "_s + ruleColumns().join(u", "_s) + u" from 最低消费设置"_s;
}

// A time of day from its text; invalid when it cannot be read.
QTime timeOf(const QString &text)
{
    const QString t = text.trimmed();
    // Formats are tried in this order, and the first valid read wins. A text without seconds, such
    // as 09:05, fails the first two and is read by hh:mm as 09:05:00.
    for (const QString &format : {u"hh:mm:ss"_s, u"h:mm:ss"_s, u"hh:mm"_s, u"h:mm"_s}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return time;
    }
    return {};
}

} // namespace

MinimumConsumption::MinimumConsumption(Database &db) : m_db(db) { }

QString MinimumConsumption::listSql()
{
    return u"select * from 最低消费设置"_s;
}

std::vector<MinimumConsumption::Rule> MinimumConsumption::rules()
{
    std::vector<Rule> out;
    for (const QSqlRecord &r : m_db.rows(selectRules()))
        out.push_back(readRule(r));
    return out;
}

std::optional<MinimumConsumption::Rule> MinimumConsumption::find(int id)
{
    // id is bound as a parameter; no row gives nullopt, and if several rows match, the first is
    // taken.
    const auto found = m_db.rows(selectRules() + u" where id = ?"_s, {id});
    if (found.empty())
        return std::nullopt;
    return readRule(found.front());
}

QString MinimumConsumption::slotLetter(int slot)
{
    return QString(QChar(u'A' + slot));
}

std::optional<MinimumConsumption::Refusal> MinimumConsumption::checkSave(const QString &name,
                                                                         const ConsumptionSlots &slots)
{
    // Checks run in a fixed order and the first failure wins: the name, then each slot in force
    // (its start, end and amount), then the format of every amount.
    if (name.trimmed().isEmpty())
        return warning(u"名称不能为空！"_s, Field::Name);
    for (int i = 0; i < SlotCount; ++i) {
        const ConsumptionSlots::Slot &s = slots.slot(i);
        if (!s.inForce)
            continue;
        const QString letter = slotLetter(i);
        if (s.start.trimmed().isEmpty())
            return warning(letter + u"段起始时间不能为空！"_s, Field::Start, i);
        if (s.end.trimmed().isEmpty())
            return warning(letter + u"段终止时间不能为空！"_s, Field::End, i);
        if (s.amount.trimmed().isEmpty())
            return warning(letter + u"段最低消费金额不能为空值！"_s, Field::Amount, i);
    }
    // The amount field of a money column takes no other text.
    for (int i = 0; i < SlotCount; ++i) {
        // This pass covers all slots, in force or not. A slot switched off but holding text such
        // as x as its amount is still refused, because save stores every amount.
        const QString amount = slots.slot(i).amount.trimmed();
        if (!amount.isEmpty() && !Money::parse(amount))
            return warning(slotLetter(i) + u"段最低消费金额必须是数字！"_s, Field::Amount, i);
    }
    return std::nullopt;
}

std::optional<MinimumConsumption::Refusal> MinimumConsumption::save(int id, const QString &name,
                                                                    const ConsumptionSlots &slots)
{
    if (auto r = checkSave(name, slots))
        return r;
    // The update binds these values by position against ruleColumns, followed by id, so this build
    // order and that column order must stay in step.
    QVariantList values{name.trimmed()};
    for (int i = 0; i < SlotCount; ++i)
        values << QVariant(slots.slot(i).inForce);
    for (int i = 0; i < SlotCount; ++i)
        values << slots.slot(i).start.trimmed();
    for (int i = 0; i < SlotCount; ++i)
        values << slots.slot(i).end.trimmed();
    for (int i = 0; i < SlotCount; ++i)
        values << Money::parse(slots.slot(i).amount).value_or(Money()).toVariant();

    const QStringList columns = ruleColumns();
    return runCommand(m_db, [&](Transaction &tx) -> std::optional<Refusal> {
        int changed = 0;
        try {
            if (id == 0) {
                QStringList marks;
                for (qsizetype i = 0; i < columns.size(); ++i)
                    marks << u"?"_s;
                m_db.write(u"insert into 最低消费设置 ("_s + columns.join(u", "_s) + u") values ("_s
                               + marks.join(u", "_s) + u')',
                           values);
                tx.commit();
                return std::nullopt;
            }
            QVariantList row = values;
            row << id;
            // Joining with " = ?, " and appending " = ? where id = ?" yields name = ?, a = ?, ...
            // d_m = ? where id = ?. That is why id is appended last to row.
            changed
                = m_db.write(u"update 最低消费设置 set "_s + columns.join(u" = ?, "_s) + u" = ? where id = ?"_s, row);
        } catch (const DbError &e) {
            // Only a unique violation becomes a refusal, focused on Name as a duplicate name; any
            // other DbError is rethrown.
            if (!isUniqueViolation(e))
                throw;
            return Refusal{Prompter::Message::error(u"名称重复！数据无法保存！"_s), Field::Name};
        }
        // No changed row means the id no longer exists; the refusal returns without tx.commit.
        if (changed == 0)
            return warning(u"该最低消费设置已经不存在，无法保存！"_s, Field::Name);
        tx.commit();
        return std::nullopt;
    });
}

void MinimumConsumption::remove(int id)
{
    runCommand(m_db, [&](Transaction &tx) {
        // Table rows pointing at this rule id are reset before the rule row is deleted; one commit
        // covers both statements.
        m_db.write(u"update 台位信息 set 最低消费 = ?, 类型 = ?, id = 0 where id = ?"_s, {QVariant(false), u""_s, id});
        m_db.write(u"delete from 最低消费设置 where id = ?"_s, {id});
        tx.commit();
    });
}

Money MinimumConsumption::amountAt(const Rule &rule, const QTime &now)
{
    Money amount;
    // Slots are scanned A to D and each match overwrites amount, so the last match wins. With A
    // 11:00–14:00 at 100 and C 12:00–13:00 at 200, now 12:30 gives 200 and now 13:30 gives 100.
    for (const Slot &s : rule.slots) {
        if (!s.inForce)
            continue;
        // A time that cannot be read never holds `now`; neither does a slot that ends before it starts.
        const QTime start = timeOf(s.start), end = timeOf(s.end);
        if (start.isValid() && end.isValid() && start < now && now < end)
            amount = s.amount;
    }
    return amount;
}

Money MinimumConsumption::amountAt(Database &db, int ruleId, const QTime &now)
{
    // An id of 0 or below returns the default Money without a query; an id with no row ends in the
    // same default.
    if (ruleId <= 0)
        return {};
    const auto rule = MinimumConsumption(db).find(ruleId);
    return rule ? amountAt(*rule, now) : Money();
}

QString MinimumConsumption::amountTextAt(Database &db, int ruleId, const QTime &now)
{
    return amountAt(db, ruleId, now).format(u"0"_s);
}

Prompter::Message MinimumConsumption::savedMessage()
{
    return Prompter::Message::info(u"数据保存成功！"_s);
}

Prompter::Message MinimumConsumption::emptyModifyMessage()
{
    return Prompter::Message::warning(u"数据为空，没有可以修改的数据！"_s);
}

Prompter::Message MinimumConsumption::emptyDeleteMessage()
{
    return Prompter::Message::warning(u"数据为空，没有可以删除的数据！"_s);
}

Prompter::Message MinimumConsumption::deleteQuestion()
{
    return Prompter::Message::question(u"是否确定删除该数据！"_s);
}
