#pragma once

#include "Database.h"

#include <QString>

// Figures of the checkout's payment: a 20-line bill whose dishes each take two goods from stock, paid
// by a member with a referrer, against its statements run bare in one transaction, on a year of bills
// and postings.
namespace PaymentBench {

// Uses `params` (an empty server database; for SQLite a file in `home`). False when the goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs);

} // namespace PaymentBench
