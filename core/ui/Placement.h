#pragma once

#include <QScreen>
#include <QWidget>

// Centres a window on the free area of the screen it is on; without a screen it stays where it is.
inline void centreOnScreen(QWidget &window)
{
    if (QScreen *s = window.screen())
        window.move(s->availableGeometry().center() - window.rect().center());
}
