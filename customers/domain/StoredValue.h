#pragma once

#include "Members.h"
#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QString>

#include <variant>

class Database;

// A member's stored value: the top-up with its bonus money and bonus points, and the records of the
// top-ups (充值表).
namespace StoredValue {

enum class Field { None, Number, Amount, Bonus, Points };
using Refusal = FieldRefusal<Field>;

// The texts of the top-up window's boxes, as typed.
struct Entry {
    QString number;
    QString amount; // 充值金额
    QString bonus; // 奖励金额
    QString points; // 奖励积分
};

// One top-up, ready to be written.
struct TopUp {
    QString number; // the member's 顾客编号
    QString name; // their name and type as the look-up showed them, for the points record
    QString type;
    Money amount;
    Money bonus;
    int points = 0;
    QDate day;
    QString operatorName;
};

Prompter::Message noNumberMessage(); // "请您输入会员编号！"
Prompter::Message wrongNumberMessage(); // "您输入的会员编号有误！请您确认正确编号后重新输入！"
Prompter::Message noAmountMessage(); // "请您输入充值金额！"
Prompter::Message cardFailedMessage(); // "初始化失败！"
// Put before the failure's own text when the top-up did not go through.
inline const QString FailedText = QStringLiteral("存储发生异常，充值失败！");
Prompter::Message continueQuestion(); // "充值成功，是否继续进行充值操作？"

// The member a typed or read number names, with their type's name and rate. Refused when the number is
// empty, cannot be a member number (see Members::checkedNumber), names nobody or a member whose type
// is not a row of 顾客类型. Throws DbError.
std::variant<Members::Member, Refusal> lookUp(Database &db, const QString &typed);

// The top-up the boxes describe, checked in order: a number, an amount other than "0", then each
// amount as a number (a decimal, the bonus points whole). The member's name, type, the day and the
// operator are the caller's to fill.
std::variant<TopUp, Refusal> read(const Entry &entry);

enum class Outcome { Done, NoMember };

// Adds the amount and the bonus to the member's balance, records the top-up and, for bonus points
// other than 0, adds them to 积分 and 可用积分 with their points record ("充值获赠"): all in one
// transaction, by increments. NoMember (nothing written) when the member is no longer there. Runs
// again on its own when it loses to another workstation. Throws DbError (nothing written); throws
// AppError (nothing written) for an amount not above 0, a bonus or points below 0, or a balance that
// would outgrow what Money holds.
Outcome topUp(Database &db, const TopUp &topUp);

// The list: every top-up joined with its member (all columns of both), by day.
QString listStatement(bool newestFirst);
// The same under a finder's condition ("select * from <this> where ...").
QString listSource();
// Deletes one top-up record; the balance and points stay as they are. Throws DbError.
void remove(Database &db, qint64 id);

} // namespace StoredValue
