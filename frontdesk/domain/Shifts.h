#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class Database;
class TBast;
class TIniIo;

// The shift state kept in the settings file and the shift rows of this workstation.
namespace Shifts {

struct Context {
    Database &db;
    TBast &bast;
    TIniIo &ini;
    const Clock &clock;
    QString operatorName;
};

// Opens a new shift row for this workstation and records its number in TAVRO.BIANHAO. The initial
// amount comes from the start cash after a settlement, else from the carried balance. One
// transaction; the settings are written after it committed.
void ShiftRefresh(Context &c, Money &startCash);

// What the start-cash dialog reports.
enum class StartCash { Entered, Quit };

// The login's shift steps, run while the shift feature is on. `askStartCash` runs the start-cash
// dialog when a settlement closed the last cash period and no fixed amount is set; Quit ends the
// login before any shift is opened. Returns false when the login must end.
bool runLoginSteps(Context &c, Money &startCash, const std::function<StartCash()> &askStartCash);

// The start-cash dialog's confirmed amount: records it as the carried balance, so that the login's
// next step opens the shift with it.
void confirmStartCash(Context &c, Money &startCash, Money amount);

// The money of this workstation's open shift.
struct Figures {
    QString number; // 编号
    QString openedAt; // 当班时间
    Money start; // 当班时钱箱初始金额
    Money taken; // the paid amounts of the shift's bills
    Money withdrawn; // 提款金额
    int bills = 0;
    Money balance() const { return start + taken - withdrawn; }
};

// The figures of this workstation's open shift; none when it has no open shift. A sum that cannot
// be read throws DbError: the drawer's balance is never guessed.
std::optional<Figures> openShift(Database &db, const QString &workstation);

// Hands the open shift over: closes its row with its figures (read again in the same transaction),
// then records in the settings that the program may close and the balance to carry. None when the
// workstation has no open shift.
std::optional<Figures> handOver(Context &c, const QString &timeText);

struct Settlement {
    Figures figures;
    QString serial; // 前台结款.序号
};

// Settles the open shift: closes and settles its row and stores the settlement in one transaction,
// then starts a new cash period in the settings. None when the workstation has no open shift.
std::optional<Settlement> settle(Context &c, const QString &signature, QDate day, const QString &timeText);

// Switches the feature off: this workstation's open shifts are closed with their figures, its
// unsettled shifts settled under the operator's name, and the bills of closed shifts lose their
// shift number. The settings follow once the rows are stored.
void switchOff(Context &c);

// Switches the feature on; the next login starts a new cash period from `amount` when fixed, else
// from an amount typed in.
void switchOn(TIniIo &ini, bool fixedAmount, Money amount);

// The fixed initial amount as its box shows it: one decimal, at least two digits before the point
// ("00.0"); a missing setting (negative) shows as 0.
QString fixedCashText(double cash);
// The amount typed into that box, or nothing when it is empty, not an amount, negative or finer
// than the box shows: what is saved is what the box shows when it opens again.
std::optional<Money> parseFixedCash(const QString &text);

// Brings the settings in line with the row of the shift they name, after a crash between the
// database and the settings write: a settled shift starts a new cash period, a handed-over one
// carries its balance.
void followDatabase(Context &c);

// The close rule of the main window: true when the exit dialog may open. Only an open shift of
// this workstation keeps it, so a fresh install, the demo and a workstation whose shift is gone can
// always close.
bool mayExit(Database &db, const TIniIo &ini);

} // namespace Shifts
