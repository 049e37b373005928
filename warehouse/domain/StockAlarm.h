#pragma once

#include "Money.h"

#include <QString>
#include <QVariantList>

class Database;
class TIniIo;

// The stock rows below the reminder's threshold. The main window's reminder and the alarm window ask
// the same question, so the reminder opens exactly when the window has a row to show.
namespace StockAlarm {

// TAVRO.STORENUM as a decimal number; a missing or unreadable value is -1. A value beyond any stored
// quantity is taken at that bound, which every row lies below. A figure with more than four decimals
// is taken at the least ten-thousandth not below it, which the quantities (kept at four decimals)
// lie below exactly when they lie below the figure as typed.
Money threshold(const TIniIo &ini);
// The rows holding strictly less than the threshold, the lowest quantity first.
QString listStatement();
QVariantList listValues(const Money &threshold);
// Whether the list would show a row.
bool any(Database &db, const Money &threshold);

} // namespace StockAlarm
