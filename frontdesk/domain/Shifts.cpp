/*
 * Opens, takes over, hands over, settles and closes the cash shifts of this workstation in 交班表,
 * keeping the settings file's shift keys in step with the database. Each database change runs
 * inside runCommand and commits at its end. The settings writes come after runCommand returns.
 * BianHao holds the current shift number, Remain the drawer amount carried into the next shift,
 * and Reckoning marks the start of a new cash period. runLoginSteps calls followDatabase first,
 * then keeps or closes open shifts and opens a new one through ShiftRefresh when none is kept.
 */
#include "Shifts.h"

#include "Bast.h"
#include "Clock.h"
#include "Database.h"
#include "Errors.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "Transaction.h"
#include "Workstation.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace Shifts {

namespace {
Money readMoney(const TIniIo &ini, const QString &key)
{
    const double v = ini.ReadFloat(Tavro::Section, key);
    // A negative setting, or one Money::fromDouble cannot represent, reads as zero.
    return v < 0 ? Money() : Money::fromDouble(v).value_or(Money());
}

QString workstationOf(const TIniIo &ini)
{
    return Workstation::name(ini);
}

qint64 numberValue(const QString &number)
{
    bool ok = false;
    const qint64 v = number.trimmed().toLongLong(&ok);
    // Text that is not a whole number counts as 0, so the other candidate wins.
    return ok ? v : 0;
}

// The next shift number: past every shift row and every number a bill still carries, so that a
// shift deleted by the clean-up never lends its bills to a new one.
QString nextShiftNumber(TBast &bast)
{
    const QString fromShifts = bast.NextNumber(u"交班表"_s, u"编号"_s, 4);
    const QString fromBills = bast.NextNumber(u"消费单"_s, u"当班编号"_s, 4);
    // The numerically larger candidate is used; on a tie the shifts' candidate is kept.
    return numberValue(fromBills) > numberValue(fromShifts) ? fromBills : fromShifts;
}

std::vector<QString> openNumbers(Database &db, TBast &bast, const QString &workstation)
{
    std::vector<QString> numbers;
    // Ordering by length then text sorts unpadded numbers by value, so front() is the
    // lowest-numbered open shift.
    for (const QSqlRecord &r : db.rows(u"select 编号 from 交班表 where 客户机编号 = ? and 是否交班 = "_s
                                           + bast.SqlFalse() + u" order by length(编号), 编号"_s,
                                       {workstation}))
        numbers.push_back(r.value(0).toString());
    return numbers;
}

std::optional<Figures> figuresOf(Database &db, const QString &workstation, const QString &number)
{
    // An empty number picks the first open shift of the workstation by value. A given number must
    // still be open, or nullopt results.
    const std::vector<QSqlRecord> rows = db.rows(
        u"select 编号, 当班时间, 当班时钱箱初始金额, 提款金额 from 交班表 where 客户机编号 = ? and 是否交班 = ?"_s
            + (number.isEmpty() ? u""_s : u" and 编号 = ?"_s) + u" order by length(编号), 编号 limit 1"_s,
        number.isEmpty() ? QVariantList{workstation, false} : QVariantList{workstation, false, number});
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    Figures f;
    f.number = r.value(0).toString().trimmed();
    f.openedAt = r.value(1).toString();
    f.start = Money::fromVariant(r.value(2));
    f.withdrawn = Money::fromVariant(r.value(3));
    const std::vector<QSqlRecord> sums
        = db.rows(u"select coalesce(sum(实付金额), 0), count(单号) from 消费单 where 当班编号 = ?"_s, {f.number});
    // coalesce makes the sum 0 for a shift without bills, so a null here means the sums could not
    // be read, and the throw aborts the command.
    if (sums.empty() || sums.front().value(0).isNull())
        throw DbError(u"无法读取当班的收银总额！"_s, QString(), QString());
    f.taken = Money::fromVariant(sums.front().value(0)).rounded(4);
    f.bills = sums.front().value(1).toInt();
    return f;
}

// Closes an open row with its figures; the row must still be open.
void closeRow(Database &db, TBast &bast, const Figures &f, const QString &timeText)
{
    const int changed
        = db.write(u"update 交班表 set 是否交班 = ?, 交班时间 = ?, 当班营利额 = ?, 开单数 = ?, 交班时钱箱余额 = ? "
                   u"where 编号 = ? and 是否交班 = "_s
                       + bast.SqlFalse(),
                   {true, timeText, f.taken.toVariant(), f.bills, f.balance().toVariant(), f.number});
    // A count other than 1 means the row was closed or changed after it was read; the throw keeps
    // the command from committing.
    if (changed != 1)
        throw DbError(u"当班记录已被其他操作改变，请您重试！"_s, QString(), QString());
}

QString clockText(const Clock &clock)
{
    return clock.now().time().toString(u"hh:mm:ss"_s);
}
} // namespace

void ShiftRefresh(Context &c, Money &startCash)
{
    const bool reckoning = c.ini.ReadBool(Tavro::Section, Tavro::Reckoning);
    const bool fixedAmount = c.ini.ReadBool(Tavro::Section, Tavro::Auto);
    const QString workstation = workstationOf(c.ini);
    Money initial;
    bool resetRemain = false;
    Money cash = readMoney(c.ini, Tavro::Cash);
    // In a new cash period the drawer starts from startCash, replaced by the Cash setting when
    // Auto is on. startCash is then zeroed, and Remain is reset to Cash after the insert. Outside
    // a period the carried Remain is used.
    if (reckoning) {
        if (fixedAmount)
            startCash = cash;
        initial = startCash;
        startCash = Money();
        resetRemain = true;
    } else {
        initial = readMoney(c.ini, Tavro::Remain);
    }
    const QDateTime now = c.clock.now();
    const QString number = runCommand(c.db, [&](Transaction &tx) {
        // Choosing the number inside the command keeps the read of the next number and its insert
        // together.
        const QString next = nextShiftNumber(c.bast);
        c.db.write(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, "
                   u"是否交班, 是否结款) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                   {next, c.operatorName.trimmed(), workstation, now.date(), now.time().toString(u"hh:mm:ss"_s),
                    initial.toVariant(), false, false});
        tx.commit();
        return next;
    });
    // BianHao records the new shift's number for followDatabase on the next start.
    c.ini.WriteString(Tavro::Section, Tavro::BianHao, number);
    if (resetRemain)
        c.ini.WriteFloat(Tavro::Section, Tavro::Remain, cash.toDouble());
}

bool runLoginSteps(Context &c, Money &startCash, const std::function<StartCash()> &askStartCash)
{
    followDatabase(c);
    const QString workstation = workstationOf(c.ini);
    // Read after followDatabase, which may have set Reckoning because the last shift was settled.
    const bool reckoning = c.ini.ReadBool(Tavro::Section, Tavro::Reckoning);
    // A shift left open (the program ended without a handover) keeps its takings and withdrawals:
    // within a cash period the next operator carries on with it; a new period closes it with its
    // figures first.
    const std::optional<QString> takenOver = runCommand(c.db, [&](Transaction &tx) -> std::optional<QString> {
        std::vector<QString> open = openNumbers(c.db, c.bast, workstation);
        std::optional<QString> kept;
        // Example: outside a new period with open 0007 and 0009, 0007 is kept for the next
        // operator and 0009 is closed with its figures; in a new period both are closed.
        if (!reckoning && !open.empty()) {
            kept = open.front();
            open.erase(open.begin());
        }
        const QString now = clockText(c.clock);
        for (const QString &number : open)
            if (const auto f = figuresOf(c.db, workstation, number))
                closeRow(c.db, c.bast, *f, now);
        tx.commit();
        return kept;
    });
    if (takenOver) {
        // With every other open row closed, openShift returns the kept one, whose start amount
        // becomes Remain.
        const auto f = openShift(c.db, workstation);
        c.ini.WriteString(Tavro::Section, Tavro::BianHao, *takenOver);
        if (f)
            c.ini.WriteFloat(Tavro::Section, Tavro::Remain, f->start.toDouble());
    } else {
        // Start cash is asked for only at the start of a cash period without a fixed amount; Quit
        // returns before any setting is written.
        if (!c.ini.ReadBool(Tavro::Section, Tavro::Auto) && reckoning) {
            if (askStartCash() == StartCash::Quit)
                return false;
        }
        ShiftRefresh(c, startCash);
    }
    c.ini.WriteBool(Tavro::Section, Tavro::Shift, false);
    c.ini.WriteBool(Tavro::Section, Tavro::Reckoning, false);
    return true;
}

void confirmStartCash(Context &c, Money &startCash, Money amount)
{
    // The drawer cannot start below nothing, whatever a caller typed.
    if (amount.units() < 0)
        throw AppError(u"请您填写初始化金额！"_s);
    startCash = amount;
    c.ini.WriteFloat(Tavro::Section, Tavro::Cash, amount.toDouble());
    // The amount is used once, as the carried balance of the shift the login opens next.
    c.ini.WriteFloat(Tavro::Section, Tavro::Remain, amount.toDouble());
    // Remain now carries the amount, and Reckoning is cleared below, so the next ShiftRefresh
    // takes its start from Remain.
    startCash = Money();
    c.ini.WriteBool(Tavro::Section, Tavro::Shift, false);
    c.ini.WriteBool(Tavro::Section, Tavro::Reckoning, false);
}

std::optional<Figures> openShift(Database &db, const QString &workstation)
{
    return figuresOf(db, workstation.trimmed(), QString());
}

std::optional<Figures> handOver(Context &c, const QString &timeText)
{
    const QString workstation = workstationOf(c.ini);
    const std::optional<Figures> f = runCommand(c.db, [&](Transaction &tx) {
        std::optional<Figures> open = figuresOf(c.db, workstation, QString());
        // Without an open shift nothing is closed, and the settings below stay untouched.
        if (open)
            closeRow(c.db, c.bast, *open, timeText);
        tx.commit();
        return open;
    });
    if (!f)
        return std::nullopt;
    c.ini.WriteBool(Tavro::Section, Tavro::Shift, true);
    const bool reckoning = c.ini.ReadBool(Tavro::Section, Tavro::Reckoning);
    // While Reckoning is set the next shift starts from 0; otherwise the closing balance carries
    // over, e.g. a shift closing at 350 leaves Remain 350.
    c.ini.WriteFloat(Tavro::Section, Tavro::Remain, reckoning ? 0.0 : f->balance().toDouble());
    return f;
}

std::optional<Settlement> settle(Context &c, const QString &signature, QDate day, const QString &timeText)
{
    const QString workstation = workstationOf(c.ini);
    const QString &computer = workstation;
    const std::optional<Settlement> s = runCommand(c.db, [&](Transaction &tx) -> std::optional<Settlement> {
        std::optional<Figures> f = figuresOf(c.db, workstation, QString());
        // No open shift: the command commits without writing and nothing is settled.
        if (!f) {
            tx.commit();
            return std::nullopt;
        }
        closeRow(c.db, c.bast, *f, timeText);
        c.db.write(u"update 交班表 set 是否结款 = ?, 结款人 = ?, 结款日期 = ?, 结款时间 = ? where 编号 = ?"_s,
                   {true, signature.trimmed(), day, timeText.trimmed(), f->number});
        // The settlement stores the closed shift's balance under a new six-digit 序号.
        Settlement out{*f, c.bast.NextNumber(u"前台结款"_s, u"序号"_s, 6)};
        c.db.write(u"insert into 前台结款 (序号, 当班收款机, 结款日期, 结款时间, 结款时当班收银员, 结款金额, 结款人, "
                   u"当班与交班编号) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                   {out.serial, computer, day, timeText.trimmed(), c.operatorName, f->balance().toVariant(),
                    signature.trimmed(), f->number});
        tx.commit();
        return out;
    });
    if (!s)
        return std::nullopt;
    // Reckoning true makes the next login begin a new cash period.
    c.ini.WriteFloat(Tavro::Section, Tavro::Remain, 0);
    c.ini.WriteBool(Tavro::Section, Tavro::Reckoning, true);
    return s;
}

void switchOff(Context &c)
{
    const QString workstation = workstationOf(c.ini);
    const QDateTime now = c.clock.now();
    const QString time = now.time().toString(u"hh:mm:ss"_s);
    runCommand(c.db, [&](Transaction &tx) {
        // Every open shift of this workstation is closed first, so the update below can settle all
        // its shifts with their final figures.
        for (const QString &number : openNumbers(c.db, c.bast, workstation))
            if (const auto f = figuresOf(c.db, workstation, number))
                closeRow(c.db, c.bast, *f, time);
        c.db.write(
            u"update 交班表 set 是否结款 = ?, 结款人 = ?, 结款日期 = ?, 结款时间 = ? where 客户机编号 = ? and 是否结款 = "_s
                + c.bast.SqlFalse(),
            {true, c.operatorName.trimmed(), now.date(), time, workstation});
        // Other workstations' open shifts keep their bills: their handover still counts them.
        c.db.write(u"update 消费单 set 当班编号 = '' where 当班编号 <> '' and 当班编号 not in "
                   u"(select 编号 from 交班表 where 是否交班 = "_s
                   + c.bast.SqlFalse() + u")"_s);
        tx.commit();
        return 0;
    });
    // Back to the switched-off state: no open-shift mode, shift handed over, no fixed amount and
    // zero drawer figures.
    c.ini.WriteBool(Tavro::Section, Tavro::OpenShift, false);
    c.ini.WriteBool(Tavro::Section, Tavro::Shift, true);
    c.ini.WriteBool(Tavro::Section, Tavro::Auto, false);
    c.ini.WriteFloat(Tavro::Section, Tavro::Cash, 0);
    c.ini.WriteFloat(Tavro::Section, Tavro::Remain, 0);
}

void switchOn(TIniIo &ini, bool fixedAmount, Money amount)
{
    // Cash holds the fixed amount only when one is used; Reckoning true makes the next login start
    // a cash period from it or ask for it.
    ini.WriteFloat(Tavro::Section, Tavro::Cash, fixedAmount ? amount.toDouble() : 0.0);
    ini.WriteBool(Tavro::Section, Tavro::Auto, fixedAmount);
    ini.WriteBool(Tavro::Section, Tavro::OpenShift, true);
    ini.WriteBool(Tavro::Section, Tavro::Shift, false);
    ini.WriteBool(Tavro::Section, Tavro::Reckoning, true);
    ini.WriteFloat(Tavro::Section, Tavro::Remain, 0);
}

QString fixedCashText(double cash)
{
    const Money amount = cash < 0 ? Money() : Money::fromDouble(cash).value_or(Money()).rounded(1);
    // Width 4 pads with zeros, e.g. 5 becomes 05.0; a negative value shows as 00.0.
    return QString::asprintf("%04.1f", amount.toDouble());
}

std::optional<Money> parseFixedCash(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<Money> amount = Money::parse(trimmed);
    // Rejects amounts that fail to parse, negative ones, and any value that rounded(1) would
    // change.
    if (!amount || amount->units() < 0 || amount->rounded(1) != *amount)
        return std::nullopt;
    return amount;
}

void followDatabase(Context &c)
{
    const QString number = c.ini.ReadString(Tavro::Section, Tavro::BianHao).trimmed();
    // No shift number, or the text NULL, leaves nothing to follow.
    if (number.isEmpty() || number == u"NULL"_s)
        return;
    const std::vector<QSqlRecord> rows
        = c.db.rows(u"select 是否交班, 是否结款, 交班时钱箱余额 from 交班表 where 编号 = ? and 客户机编号 = ?"_s,
                    {number, workstationOf(c.ini)});
    if (rows.empty())
        return;
    const QSqlRecord &r = rows.front();
    // A settled shift starts a new cash period with Remain 0. A closed but unsettled one marks the
    // handover done and, outside a cash period, carries its closing balance. An open one leaves
    // the settings alone.
    if (r.value(1).toBool()) {
        c.ini.WriteFloat(Tavro::Section, Tavro::Remain, 0);
        c.ini.WriteBool(Tavro::Section, Tavro::Reckoning, true);
    } else if (r.value(0).toBool()) {
        c.ini.WriteBool(Tavro::Section, Tavro::Shift, true);
        if (!c.ini.ReadBool(Tavro::Section, Tavro::Reckoning))
            c.ini.WriteFloat(Tavro::Section, Tavro::Remain, Money::fromVariant(r.value(2)).toDouble());
    }
}

bool mayExit(Database &db, const TIniIo &ini)
{
    // Exit is free outside open-shift mode or after a handover; otherwise only when this
    // workstation has no open row.
    if (!ini.ReadBool(Tavro::Section, Tavro::OpenShift) || ini.ReadBool(Tavro::Section, Tavro::Shift))
        return true;
    try {
        return db
            .rows(u"select 编号 from 交班表 where 客户机编号 = ? and 是否交班 = ? limit 1"_s,
                  {workstationOf(ini), false})
            .empty();
    } catch (const DbError &) {
        // An unreadable database never locks the workstation in.
        return true;
    }
}

} // namespace Shifts
