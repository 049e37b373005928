#pragma once

#include <QDate>

class Database;
class TIniIo;

// The tests behind the reminders the main window runs when it is first activated.
namespace Reminders {

// A member's birthday (month and day) falls on today plus `daysAhead`.
bool hasBirthdayDue(Database &db, const QDate &today, int daysAhead);
// Some stock row holds less than TAVRO.STORENUM: exactly when the stock alarm has a row to list.
bool hasLowStock(Database &db, const TIniIo &ini);

} // namespace Reminders
