/*
 * Turns a skin number into its display name and into a Qt style sheet, both read from one fixed
 * table of palettes. Both functions accept only 0 to Count-1 and return an empty string for any
 * other number. The sheet's placeholders %1 to %6 take the window, text, button, button text,
 * accent and base colours in that order, so every selector that repeats %2 or %5 gets the same
 * colour.
 */
#include "Skins.h"

using namespace Qt::StringLiterals;

namespace {
// One row per skin: its display name, then six colours as hex strings, held as UTF-16 literals
// that become QStrings only when asked for.
struct Palette {
    const char16_t *name;
    const char16_t *window, *text, *button, *buttonText, *accent, *base;
};

// Sized by Skins::Count, so more rows than Count fail to compile; a skin's number is its row's
// position here.
const Palette palettes[Skins::Count] = {
    {u"经典蓝", u"#e8eef7", u"#1b2a41", u"#d4e0f2", u"#1b2a41", u"#2f6db5", u"#ffffff"},
    {u"中国红", u"#f7ecea", u"#3d1512", u"#efd3cf", u"#3d1512", u"#b3261e", u"#fffaf9"},
    {u"翡翠绿", u"#e9f4ee", u"#16331f", u"#d0e8da", u"#16331f", u"#2e7d4f", u"#ffffff"},
    {u"沉稳灰", u"#e6e6e6", u"#222222", u"#d0d0d0", u"#222222", u"#555f6b", u"#fafafa"},
    {u"夜间", u"#2b2f36", u"#e8e8e8", u"#3a404a", u"#f0f0f0", u"#e0a030", u"#1f2328"},
};
} // namespace

namespace Skins {

QString name(int kind)
{
    // The range check comes first, so an out-of-range kind never indexes the table.
    return kind >= 0 && kind < Count ? QString::fromUtf16(palettes[kind].name) : QString();
}

QString styleSheet(int kind)
{
    if (kind < 0 || kind >= Count)
        return {};
    const Palette &p = palettes[kind];
    auto c = [](const char16_t *s) { return QString::fromUtf16(s); };
    // The six-argument arg fills %1 to %6 in one pass, so a filled-in colour is never scanned
    // again for placeholders.
    return uR"(
QWidget { background-color: %1; color: %2; }
QPushButton, QToolButton { background-color: %3; color: %4; border: 1px solid %5; border-radius: 3px; padding: 4px 12px; }
QPushButton:hover, QToolButton:hover { border-color: %2; }
QPushButton:default { border-width: 2px; }
QPushButton:disabled, QToolButton:disabled { color: gray; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTextEdit, QPlainTextEdit, QListView, QTreeView, QTableView {
  background-color: %6; color: %2; border: 1px solid %5; selection-background-color: %5; }
QMenuBar, QMenu { background-color: %3; color: %4; }
QMenu::item:selected, QMenuBar::item:selected { background-color: %5; color: white; }
QHeaderView::section { background-color: %3; color: %4; border: 1px solid %1; padding: 2px; }
QTabBar::tab { background-color: %3; color: %4; padding: 4px 10px; }
QTabBar::tab:selected { background-color: %5; color: white; }
)"_s.arg(c(p.window), c(p.text), c(p.button), c(p.buttonText), c(p.accent), c(p.base));
}

} // namespace Skins
