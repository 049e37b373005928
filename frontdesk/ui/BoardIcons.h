#pragma once

#include <QIcon>

// The board's pictures of a table in each state, drawn at both sizes.
namespace BoardIcons {
// State icon 0 free, 1 occupied, 2 reserved; anything else a neutral table.
QIcon table(int stateIcon, int size);
} // namespace BoardIcons
