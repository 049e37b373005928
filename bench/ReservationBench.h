#pragma once

#include "Database.h"

#include <QString>

// Figures of the reservation due check that every workstation's clock runs each second: its time on
// a year of old reservations against a hundred, with the same reservations to come in both.
namespace ReservationBench {

// `many` and `few` are empty server databases (for SQLite, files in `home`). False when the check
// does not stay flat.
bool run(const QString &label, const ConnectionParams &many, const ConnectionParams &few, const QString &home,
         int runs);

} // namespace ReservationBench
