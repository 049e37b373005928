#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class TBast;
class TIniIo;

// Money paid out at the front desk: one row of 支出入帐 per expense. One paid out of the cash drawer
// also raises the withdrawals of this workstation's open shift, in the same transaction as its row,
// so the shift never counts a withdrawal whose expense was not stored.
namespace Expenses {

inline const QString FromFinance = QStringLiteral("财务提款");
inline const QString FromDrawer = QStringLiteral("钱箱提款");

enum class Field { None, Amount, Taker, Cashier };
using Refusal = FieldRefusal<Field>;

// The expense entry as the cashier filled it in; texts as typed.
struct Entry {
    QString shownNumber; // the number the window showed; the stored one may be later
    bool fromDrawer = false;
    QString cashier;
    QString amount;
    QString description;
    QDate date;
    QString taker;
    QString workstation; // TAVRO.COMPUTERNAME
};

// The first empty (or, for the amount, unreadable) field in the order amount, taker, cashier.
std::optional<Refusal> check(const Entry &entry);

// The number the entry shows when it opens. Throws DbError.
QString proposedNumber(TBast &bast);

struct Outcome {
    std::optional<Refusal> refusal;
    QString number; // 入帐编号 as stored
    QString shiftNumber; // the open shift that counted the withdrawal; empty when none did
};

// Stores the expense. The number is taken inside the transaction, starting from the one shown (or the
// next free one, when it is behind), and moves on when another workstation takes it at the same
// moment. Throws DbError; nothing is written then.
Outcome book(Database &db, TBast &bast, const Entry &entry);

// The cash drawer opens after every expense while POS.CASHBOX is on; an unreadable setting is off.
bool opensDrawer(const TIniIo &ini);

Prompter::Message bookedMessage(); // "支出成功入帐！"
Prompter::Message duplicateMessage(); // "主键存在重复，无法录入！"

} // namespace Expenses
