#pragma once

#include <QString>
#include <QStringList>

class TIniIo;

// The rules checkout applies: the largest rounding-off, the display masks of money and quantities,
// and the service charge.
struct CheckoutSettings {
    double blotout = -1;  // TAVRO.BLOTOUT; -1 when never saved
    QString moneyMask;    // TAVRO.VIRTUAL
    QString quantityMask; // TAVRO.POINT_COUNT
    bool serviceCharge = false;
    bool fixedCharge = true; // else a percentage
    double chargeValue = 0;

    // The masks the windows offer, coarsest first.
    static const QStringList Masks; // "0", "0.0", "0.00"

    static CheckoutSettings read(const TIniIo &ini);
    // Without a service charge the charge is stored as a fixed amount of 0.
    void write(TIniIo &ini) const;
};
