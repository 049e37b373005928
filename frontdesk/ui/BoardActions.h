#pragma once

#include <Qt>

// The board's nine actions: panel button number, action number (the menu entry "Action<n>"), key,
// panel caption and menu caption.
struct BoardAction {
    int number; // SpeedButton number
    int action; // Action number
    Qt::Key key;
    const char16_t *caption;
    const char16_t *menuCaption;
};

inline constexpr BoardAction boardActions[] = {
    {1, 1, Qt::Key_F3, u"开    单[F3]", u"开单"},       {5, 2, Qt::Key_F4, u"加菜/退菜[F4]", u"加菜"},
    {2, 3, Qt::Key_F5, u"买    单[F5]", u"买单"},       {6, 6, Qt::Key_F6, u"换    台[F6]", u"换台"},
    {12, 13, Qt::Key_F7, u"并台结算[F7]", u"并台结算"}, {3, 4, Qt::Key_F8, u"台位预定[F8]", u"台位预定"},
    {4, 5, Qt::Key_F9, u"预定入座[F9]", u"预定入座"},   {8, 8, Qt::Key_F10, u"预定撤消[F10]", u"预定撤消"},
    {7, 7, Qt::Key_F11, u"退    单[F11]", u"退单"},
};
