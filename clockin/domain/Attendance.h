#pragma once

#include <QStringList>

// The attendance rules (shifts, rules, classification of a punch) belong to this library: the
// clock-in program links it with core alone, and hotel's attendance windows reach it through staff.
namespace Attendance {

// The tables through which the clock-in program meets hotel: the employees it punches for, the
// shifts and their rules it judges by, and the day's rows it writes.
QStringList sharedTables();

} // namespace Attendance
