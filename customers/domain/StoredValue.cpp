/*
 * Looks up members for the top-up window, reads its boxes into a TopUp and writes the top-up as
 * one command. read() checks the texts in the window's order and names the box to focus on
 * refusal. topUp() repeats the range checks and raises the balance by a guarded increment. In the
 * same transaction it adds the 充值表 row and awards any bonus points through Members::awardPoints.
 * listStatement and listSource give the joined rows of top-ups and members.
 */
#include "StoredValue.h"

#include "CommonTexts.h"
#include "Database.h"
#include "Transaction.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace StoredValue {

namespace {

Refusal refusal(Prompter::Icon icon, const QString &caption, const QString &text, Field focus, bool select = false)
{
    return {Prompter::Message::box(icon, caption, text), focus, select};
}

// As the conversions of the original program report a text that is not a number.
Refusal notANumber(const QString &text, const QString &kind, Field focus)
{
    return refusal(Prompter::Icon::Error, u"Lunet餐饮管理专家"_s, u"'"_s + text + u"' is not a valid "_s + kind, focus,
                   true);
}

const QString JoinedRows = u"顾客信息 c join 充值表 s on c.顾客编号 = s.会员编号"_s;

// Uses the common out-of-range message with Money's limit unless another limit is passed, and
// selects the field.
Refusal outOfRange(const QString &what, bool zeroAllowed, Field focus, const QString &limit = Money::limitText())
{
    return {CommonMessages::numberOutOfRange(what, zeroAllowed, limit), focus, true};
}

} // namespace

Prompter::Message noNumberMessage()
{
    return Prompter::Message::warning(u"请您输入会员编号！"_s);
}

Prompter::Message wrongNumberMessage()
{
    return Prompter::Message::error(u"您输入的会员编号有误！请您确认正确编号后重新输入！"_s);
}

Prompter::Message noAmountMessage()
{
    return Prompter::Message::warning(u"请您输入充值金额！"_s);
}

Prompter::Message cardFailedMessage()
{
    return Prompter::Message::error(u"初始化失败！"_s);
}

Prompter::Message continueQuestion()
{
    return {Prompter::Icon::Question, u"确认"_s, u"充值成功，是否继续进行充值操作？"_s, Prompter::Yes | Prompter::No,
            Prompter::Yes};
}

std::variant<Members::Member, Refusal> lookUp(Database &db, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return Refusal{noNumberMessage(), Field::Number};
    const std::optional<QString> number = Members::checkedNumber(typed);
    if (!number)
        return Refusal{wrongNumberMessage(), Field::Number};
    std::optional<Members::Member> m = Members::find(db, *number);
    // A member whose type has no row of 顾客类型 gets the same text as an unknown number.
    if (!m || !m->typeKnown)
        return Refusal{wrongNumberMessage(), Field::Number};
    return *m;
}

std::variant<TopUp, Refusal> read(const Entry &entry)
{
    if (entry.number.trimmed().isEmpty())
        return Refusal{noNumberMessage(), Field::Number};
    const std::optional<QString> number = Members::checkedNumber(entry.number);
    if (!number)
        return Refusal{wrongNumberMessage(), Field::Number};
    const QString amountText = entry.amount.trimmed();
    // Only an empty text or exactly "0" takes this path; "0.00" passes on and is refused below as
    // out of range.
    if (amountText.isEmpty() || amountText == u"0"_s)
        return Refusal{noAmountMessage(), Field::Amount, true};
    TopUp t;
    t.number = *number;
    const QString floatKind = u"floating point value"_s;
    const std::optional<Money> amount = Money::parse(amountText);
    // A text that neither parses nor is decimal is reported as not a number. A decimal text that
    // Money cannot hold falls to the range check instead.
    if (!amount && !Money::isDecimalText(amountText))
        return notANumber(amountText, floatKind, Field::Amount);
    // Money refuses what no balance could hold; a top-up takes money in, never out.
    if (!amount || *amount <= Money())
        return outOfRange(u"充值金额"_s, false, Field::Amount);
    t.amount = *amount;
    const QString bonusText = entry.bonus.trimmed();
    const std::optional<Money> bonus = Money::parse(bonusText);
    if (!bonus && !Money::isDecimalText(bonusText))
        return notANumber(bonusText, floatKind, Field::Bonus);
    if (!bonus || *bonus < Money())
        return outOfRange(u"奖励金额"_s, true, Field::Bonus);
    t.bonus = *bonus;
    const QString pointsText = entry.points.trimmed();
    bool ok = false;
    // toInt accepts a sign, so "-3" reads and is refused as out of range with the limit
    // 2147483648, while an empty box fails toInt.
    t.points = pointsText.toInt(&ok);
    if (!ok)
        return notANumber(pointsText, u"integer value"_s, Field::Points);
    if (t.points < 0)
        return outOfRange(u"奖励积分"_s, true, Field::Points,
                          QString::number(qint64(std::numeric_limits<int>::max()) + 1));
    return t;
}

Outcome topUp(Database &db, const TopUp &t)
{
    // The command's own check, whatever the window let through: money in, never out.
    if (t.amount <= Money() || !t.amount.inRange())
        throw AppError(CommonMessages::numberOutOfRange(u"充值金额"_s, false, Money::limitText()).text);
    if (t.bonus < Money() || !t.bonus.inRange())
        throw AppError(CommonMessages::numberOutOfRange(u"奖励金额"_s, true, Money::limitText()).text);
    if (t.points < 0)
        throw AppError(CommonMessages::numberOutOfRange(u"奖励积分"_s, true, u"2147483648"_s).text);
    return runCommand(db, [&](Transaction &tx) {
        // A top-up of 100 with a bonus of 20 adds 120. The row changes only while the new balance
        // stays below Money's limit, compared exactly.
        const Money added = t.amount + t.bonus;
        if (db.write(u"update 顾客信息 set 储蓄金额 = 储蓄金额 + ? where 顾客编号 = ? and "_s
                         + exactCompare(u"储蓄金额 + ?"_s, u"<"_s),
                     {added.toVariant(), t.number, added.toVariant(), exactValue(Money::fromUnits(Money::LimitUnits))})
            != 1) {
            // When no row changed, a count of zero means the member is gone, and NoMember returns
            // before any commit; otherwise the limit refused the increment.
            if (db.scalar(u"select count(*) from 顾客信息 where 顾客编号 = ?"_s, {t.number}).toInt() == 0)
                return Outcome::NoMember;
            // The balance would outgrow what every money column holds.
            throw AppError(u"充值后的卡内余额将超出"_s + Money::limitText() + u"元！"_s);
        }
        db.write(
            u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values (?, ?, ?, ?, ?, ?)"_s,
            {t.number, t.day, t.amount.toVariant(), t.bonus.toVariant(), t.points, t.operatorName});
        if (t.points != 0) {
            Members::PointsAward award;
            award.day = t.day;
            award.number = t.number;
            award.type = t.type.trimmed();
            award.name = t.name.trimmed();
            award.source = u"充值获赠"_s;
            award.bill = u"无"_s;
            award.amount = t.amount;
            award.points = t.points;
            // Zero bonus points write no points record. A false here means the member vanished
            // after the update, and returning before the commit leaves nothing written.
            if (!Members::awardPoints(db, award))
                return Outcome::NoMember;
        }
        tx.commit();
        return Outcome::Done;
    });
}

QString listSource()
{
    // Wrapped as the derived table 充值明细 so a finder can append its own where clause.
    return u"(select * from "_s + JoinedRows + u") 充值明细"_s;
}

QString listStatement(bool newestFirst)
{
    // ID breaks ties between top-ups of the same day, so the order is fixed.
    return u"select * from "_s + JoinedRows
        + (newestFirst ? u" order by 充值日期 desc, ID desc"_s : u" order by 充值日期, ID"_s);
}

void remove(Database &db, qint64 id)
{
    db.write(u"delete from 充值表 where ID = ?"_s, {id});
}

} // namespace StoredValue
