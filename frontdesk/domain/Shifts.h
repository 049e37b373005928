#pragma once

#include "Money.h"

#include <QString>

#include <functional>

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

// The start-cash dialog's confirmed amount: records it and opens the shift.
void confirmStartCash(Context &c, Money &startCash, Money amount);

} // namespace Shifts
