/*
 * Paints a table icon for the board. It draws on a transparent square pixmap of the given size:
 * four chairs in a darker shade, a round table top in the state's colour, and a bowl or a card on
 * top for the occupied and reserved states.
 */
#include "BoardIcons.h"

#include <QPainter>
#include <QPixmap>

namespace BoardIcons {

QIcon table(int stateIcon, int size)
{
    QColor top;
    switch (stateIcon) {
    case 0:
        top = QColor(0x3a, 0x9d, 0x5d);
        break; // free: green
    case 1:
        top = QColor(0xc0, 0x39, 0x2b);
        break; // occupied: red
    case 2:
        top = QColor(0xe0, 0x9a, 0x1e);
        break; // reserved: amber
    default:
        top = QColor(0x9a, 0x9a, 0x9a);
        break;
    }
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Four chairs around a round table.
    p.setPen(Qt::NoPen);
    p.setBrush(top.darker(140));
    // Each chair is a fifth of the side and is set 2% in from its edge. At size 32 a chair is 6.4
    // pixels.
    const qreal chair = s * 0.2;
    p.drawRoundedRect(QRectF(s / 2 - chair / 2, s * 0.02, chair, chair), chair * 0.3, chair * 0.3);
    p.drawRoundedRect(QRectF(s / 2 - chair / 2, s * 0.98 - chair, chair, chair), chair * 0.3, chair * 0.3);
    p.drawRoundedRect(QRectF(s * 0.02, s / 2 - chair / 2, chair, chair), chair * 0.3, chair * 0.3);
    p.drawRoundedRect(QRectF(s * 0.98 - chair, s / 2 - chair / 2, chair, chair), chair * 0.3, chair * 0.3);
    p.setBrush(top);
    // The outline grows with the size but never falls below one pixel; at size 64 it is 2.
    p.setPen(QPen(top.darker(160), std::max(1.0, s / 32)));
    p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    if (stateIcon == 1) {
        // A bowl on an occupied table.
        p.setBrush(QColor(0xf6, 0xe7, 0xc8));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(s * 0.38, s * 0.38, s * 0.24, s * 0.24));
    } else if (stateIcon == 2) {
        // A reservation card.
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(s * 0.4, s * 0.36, s * 0.2, s * 0.28));
    }
    return QIcon(pm);
}

} // namespace BoardIcons
