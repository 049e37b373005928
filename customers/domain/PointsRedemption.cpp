/*
 * Checks what the redemption window holds, turns it into a Redemption and writes it as one command
 * that moves points from 可用积分 to 已用积分 and adds a 积分兑换 row. check() works on the window's texts
 * alone, while redeem() lets the guarded update decide. redeem()'s NotEnough and MemberGone
 * outcomes go back to the window as refusals through refusalFor(). The remaining functions supply
 * the window's fixed texts.
 */
#include "PointsRedemption.h"

#include "Errors.h"

#include "Database.h"
#include "PointsRule.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

// Starts from a warning. With the Error icon it also takes the caption 错误, and `select` travels
// with the field.
PointsRedemption::Refusal refuse(const QString &text, PointsRedemption::Field field, bool select = false,
                                 Prompter::Icon icon = Prompter::Icon::Warning)
{
    Prompter::Message m = Prompter::Message::warning(text);
    if (icon == Prompter::Icon::Error) {
        m.icon = icon;
        m.caption = u"错误"_s;
    }
    return {{m, field, select}};
}

const QString TooManyText = u"所使用的积分超过该顾客的可用积分!请重新输入积分!"_s;

} // namespace

std::variant<PointsRedemption::Redemption, PointsRedemption::Refusal> PointsRedemption::check(const Request &r,
                                                                                              const QDate &today)
{
    using F = Field;
    const QString number = r.number.trimmed();
    if (number.isEmpty())
        return refuse(u"请输入会员卡号,按回车键调用客户信息!"_s, F::Number);
    // The name, type and points shown came from the last look-up, so a number edited since then is
    // refused with its text selected.
    if (r.lookedUp.isEmpty() || number != r.lookedUp)
        return refuse(u"卡号与调出的会员不符,请按回车键重新调用客户信息!"_s, F::Number, true);
    if (r.usableShown.isEmpty() || r.usableShown == u"0"_s)
        return refuse(u"顾客积分为空,无法兑换!"_s, F::Number, true);
    if (r.points.isEmpty() || r.points == u"0"_s)
        return refuse(u"请输入所要使用的积分数量!"_s, F::Points, true);
    // Both texts must be digits only and fit an int, so "abc" or "-5" in either gives the error
    // refusal. "00" reads 0 and is refused at the n <= 0 check below.
    const auto n = typedWholeNumber(r.points), usable = typedWholeNumber(r.usableShown);
    if (!n || !usable)
        return refuse(u"会员积分有误!"_s, F::Points, true, Prompter::Icon::Error);
    // This is the same refusal redeem()'s NotEnough yields, so the window empties the points
    // either way; usable "30" with points "50" ends here.
    if (*usable < *n)
        return {refusalFor(Outcome::NotEnough)};
    if (*n <= 0)
        return refuse(u"请输入所要使用的积分数量!"_s, F::Points, true);
    if (r.note.trimmed().isEmpty())
        return refuse(u"请输入兑换说明,可以按[预制说明]按钮,选择预选设置好的兑换说明!"_s, F::Note);
    return Redemption{today, number, r.name.trimmed(), r.type.trimmed(), *n, r.note.trimmed()};
}

bool PointsRedemption::exceedsShown(const QString &points, const QString &usableShown)
{
    const auto n = typedWholeNumber(points), usable = typedWholeNumber(usableShown);
    return n && usable && *n > *usable;
}

PointsRedemption::Outcome PointsRedemption::redeem(Database &db, const Redemption &x)
{
    // Redeeming takes points off: a count not above 0 would add them, whatever the window let through.
    if (x.points <= 0)
        throw AppError(u"请输入所要使用的积分数量!"_s);
    return runCommand(db, [&](Transaction &tx) {
        // The guard in the statement decides: what the window showed may be stale by now.
        if (db.write(u"update 顾客信息 set 可用积分 = 可用积分 - ?, 已用积分 = 已用积分 + ? "
                     "where 顾客编号 = ? and 可用积分 >= ?"_s,
                     {x.points, x.points, x.number, x.points})
            != 1) {
            // No row changed either because the member is gone or because the guard failed, and
            // counting the number tells which.
            const bool there = db.scalar(u"select count(*) from 顾客信息 where 顾客编号 = ?"_s, {x.number}).toInt() > 0;
            return there ? Outcome::NotEnough : Outcome::MemberGone;
        }
        db.write(u"insert into 积分兑换 (兑换日期, 会员编号, 会员姓名, 会员类型, 使用积分, 兑换说明) "
                 "values (?, ?, ?, ?, ?, ?)"_s,
                 {x.day, x.number, x.name, x.type, x.points, x.note});
        tx.commit();
        return Outcome::Redeemed;
    });
}

bool PointsRedemption::remove(Database &db, qint64 id)
{
    return db.write(u"delete from 积分兑换 where ID = ?"_s, {id}) == 1;
}

PointsRedemption::Refusal PointsRedemption::refusalFor(Outcome outcome)
{
    if (outcome == Outcome::MemberGone)
        return {{notFoundMessage(), Field::Number, true}};
    return {{Prompter::Message::warning(TooManyText), Field::Points, false}, Reason::NotEnough};
}

Prompter::Message PointsRedemption::notFoundMessage()
{
    return Prompter::Message::warning(u"卡号有误,不存在拥有此卡号的会员!"_s);
}

Prompter::Message PointsRedemption::typedTooManyMessage()
{
    return Prompter::Message::warning(u"所使用的积分超过该会员所拥有的积分!请重新输入积分!"_s);
}

Prompter::Message PointsRedemption::cardFailedMessage()
{
    return Prompter::Message::error(u"初始化失败！"_s);
}

QString PointsRedemption::failedContext()
{
    return u"兑换操作失败!"_s;
}

Prompter::Message PointsRedemption::againQuestion()
{
    return Prompter::Message::question(u"积分兑换成功!是否继续进行积分兑换操作?"_s, u"确认"_s,
                                       Prompter::Yes | Prompter::No, Prompter::Yes);
}
