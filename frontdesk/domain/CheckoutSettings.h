#pragma once

#include <QString>
#include <QStringList>

class TIniIo;

// The rules checkout applies: the largest rounding-off, the display masks of money and quantities,
// and the service charge.
struct CheckoutSettings {
    double blotout = -1; // TAVRO.BLOTOUT; -1 when never saved or beyond what an amount can be
    QString moneyMask; // as MoneyMask reads and writes it
    QString quantityMask; // TAVRO.POINT_COUNT
    bool serviceCharge = false;
    bool fixedCharge = true; // else a percentage
    double chargeValue = 0; // TAVRO.S_VALUE; 0 when beyond what an amount can be

    // The masks the windows offer, coarsest first.
    static const QStringList Masks; // "0", "0.0", "0.00"

    static CheckoutSettings read(const TIniIo &ini);
    // A rounding-off limit or a service charge the window may save: from 0 below Money's limit.
    static bool allowedAmount(double value);
    // Without a service charge the charge is stored as a fixed amount of 0.
    void write(TIniIo &ini) const;
};
