/*
 * Validates and books a withdrawal into 支出入帐, and adds a drawer withdrawal to its workstation's
 * open shift. book() runs check() before touching the database, then inside one command picks a
 * number, inserts the row under a savepoint, retrying on taken numbers, raises the open shift's
 * 提款金额 and commits. A duplicate that still escapes becomes a refusal rather than an error. The
 * remaining helpers read the drawer setting and supply the messages shown afterwards.
 */
#include "Expenses.h"

#include "Bast.h"
#include "CommonTexts.h"
#include "Database.h"
#include "Errors.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace Expenses {

namespace {
constexpr int NumberWidth = 4;
constexpr int NumberAttempts = 50;

Refusal refuse(const QString &text, Field focus)
{
    return Refusal{Prompter::Message::info(text), focus, false};
}

// Text that is not a whole non-negative number counts as 0, so it never wins a comparison; "0012"
// gives 12.
qulonglong numericValue(const QString &number)
{
    bool ok = false;
    const qulonglong v = number.trimmed().toULongLong(&ok);
    return ok ? v : 0;
}

// The open shift of the workstation that a drawer withdrawal counts for: the latest one, should a
// crash have left more than one open.
QString openShift(Database &db, TBast &bast, const QString &workstation)
{
    QString latest;
    for (const QSqlRecord &r :
         db.rows(u"select 编号 from 交班表 where 是否交班 = "_s + bast.SqlFalse() + u" and 客户机编号 = ?"_s,
                 {workstation.trimmed()})) {
        const QString n = r.value(0).toString();
        // Keeps the numerically highest shift number; of equal ones the first row read stays.
        if (latest.isEmpty() || numericValue(n) > numericValue(latest))
            latest = n;
    }
    return latest;
}
} // namespace

std::optional<Refusal> check(const Entry &entry)
{
    const QString amount = entry.amount.trimmed();
    if (amount.isEmpty() || !Money::isDecimalText(amount))
        return refuse(u"请您支出金额！"_s, Field::Amount);
    // Money refuses what no column holds; a withdrawal takes money out, never puts it in.
    if (const std::optional<Money> m = Money::parse(amount); !m || *m <= Money())
        return Refusal{CommonMessages::numberOutOfRange(u"支出金额"_s, false, Money::limitText()), Field::Amount, true};
    if (entry.taker.trimmed().isEmpty())
        return refuse(u"请您填写提款人！"_s, Field::Taker);
    if (entry.cashier.trimmed().isEmpty())
        return refuse(u"请您填写当班收银员！"_s, Field::Cashier);
    return std::nullopt;
}

QString proposedNumber(TBast &bast)
{
    return bast.NextNumber(u"支出入帐"_s, u"入帐编号"_s, NumberWidth);
}

Outcome book(Database &db, TBast &bast, const Entry &entry)
{
    Outcome out;
    // A refused entry returns before any database work, with no number set.
    if ((out.refusal = check(entry)))
        return out;
    const Money amount = *Money::parse(entry.amount.trimmed());
    try {
        return runCommand(db, [&](Transaction &tx) {
            Outcome done;
            QString number = proposedNumber(bast);
            // The number shown on the form wins only when numerically higher: shown "0015" against
            // proposed "0012" books "0015".
            if (numericValue(entry.shownNumber) > numericValue(number))
                number = entry.shownNumber.trimmed();
            // Each taken number moves on with paddedNext at width 4; the failure at attempt 50, or
            // any error other than a unique violation, is rethrown and ends the whole command.
            for (int attempt = 1;; ++attempt) {
                try {
                    // A savepoint, so that a taken number leaves the transaction usable on PostgreSQL.
                    Transaction row(db);
                    db.write(u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 支出说明, 提款出处, 提款人, "
                             u"提款机号, 当班收银员) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                             {number, entry.date, amount.toVariant(), entry.description.trimmed(),
                              entry.fromDrawer ? FromDrawer : FromFinance, entry.taker.trimmed(), entry.workstation,
                              entry.cashier.trimmed()});
                    row.commit();
                    break;
                } catch (const DbError &e) {
                    if (!isUniqueViolation(e) || attempt >= NumberAttempts)
                        throw;
                    number = paddedNext(number, NumberWidth);
                }
            }
            done.number = number;
            if (entry.fromDrawer) {
                done.shiftNumber = openShift(db, bast, entry.workstation);
                if (!done.shiftNumber.isEmpty()) {
                    // An increment, with the shift still open: a handover that came first keeps its figures.
                    const int raised = db.write(
                        u"update 交班表 set 提款金额 = coalesce(提款金额, 0) + ? where 编号 = ? and 是否交班 = "_s
                            + bast.SqlFalse(),
                        {amount.toVariant(), done.shiftNumber});
                    // No row raised means the shift was handed over between the lookup and the
                    // update, so the outcome names no shift.
                    if (raised != 1)
                        done.shiftNumber.clear();
                }
            }
            tx.commit();
            return done;
        });
    } catch (const DbError &e) {
        // Only a unique violation, as when all attempts found numbers taken, becomes the duplicate
        // refusal; other database errors propagate.
        if (!isUniqueViolation(e))
            throw;
        out.refusal = Refusal{duplicateMessage(), Field::None, false};
        return out;
    }
}

bool opensDrawer(const TIniIo &ini)
{
    try {
        return ini.ReadBool(Settings::Pos::Section, Settings::Pos::CashBox);
    } catch (const IniError &) {
        return false; // an unreadable file keeps the drawer shut, as a missing key does
    }
}

Prompter::Message bookedMessage()
{
    return Prompter::Message::info(u"支出成功入帐！"_s);
}

Prompter::Message duplicateMessage()
{
    return Prompter::Message::warning(u"主键存在重复，无法录入！"_s);
}

} // namespace Expenses
