#pragma once

// A window that stays on top (the ordering window, the table-name box) would cover a message or a
// modal window opened from the board beside it: the cashier would see nothing and could not type.
// Once installed, every modal window shown while such a window is visible stays on top as well.
namespace OnTopModals {

// Installs the watch on the application once; later calls do nothing.
void install();

} // namespace OnTopModals
