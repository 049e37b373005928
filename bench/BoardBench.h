#pragma once

#include "Database.h"

#include <QString>

// Figures of the table board: rebuilding it on a shown main window against its two queries run bare,
// and the peer refresh of a server and eight clients on loopback.
namespace BoardBench {

// Builds a dining room of 300 tables in 10 areas with 60 open bills in `params` (an empty server
// database; for SQLite a file in `home` is used) and prints the figures. `label` names the engine.
// False when a goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs, bool profile);

} // namespace BoardBench
