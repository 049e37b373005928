#pragma once

#include <QString>

// The five skins a user can choose from the main menu, as style sheets built into the program.
namespace Skins {
constexpr int Count = 5;
// The style sheet of skin `kind` (0..4); empty for any other number (the plain look).
QString styleSheet(int kind);
QString name(int kind);
} // namespace Skins
