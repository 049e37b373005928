/*
 * Reads and writes the checkout settings of the Settings::Tavro section, with the money mask going
 * through MoneyMask. read turns values that no Money can hold into fixed fallbacks: -1 for blotout
 * and 0 for the charge value. write saves every field. With the service charge off, it stores a
 * fixed charge of 0 instead of whatever the fields held.
 */
#include "CheckoutSettings.h"

#include "IniIo.h"
#include "Money.h"
#include "MoneyMask.h"
#include "SettingsKeys.h"

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

const QStringList CheckoutSettings::Masks = {u"0"_s, u"0.0"_s, u"0.00"_s};

CheckoutSettings CheckoutSettings::read(const TIniIo &ini)
{
    CheckoutSettings s;
    // A value no amount can be (1e308 typed into the file) reads as never saved, not as a wrapped figure.
    s.blotout = ini.ReadFloat(Tavro::Section, Tavro::Blotout);
    if (!Money::fromDouble(s.blotout))
        s.blotout = -1;
    // A mask never saved checks no choice.
    s.moneyMask = MoneyMask::read(ini, QString());
    s.quantityMask = ini.ReadString(Tavro::Section, Tavro::PointCount);
    s.serviceCharge = ini.ReadBool(Tavro::Section, Tavro::ServerF);
    s.fixedCharge = ini.ReadBool(Tavro::Section, Tavro::SFlag);
    s.chargeValue = ini.ReadFloat(Tavro::Section, Tavro::SValue);
    if (!Money::fromDouble(s.chargeValue))
        s.chargeValue = 0;
    return s;
}

bool CheckoutSettings::allowedAmount(double value)
{
    const std::optional<Money> m = Money::fromDouble(value);
    // Negative values and values beyond Money's range are refused.
    return m && *m >= Money();
}

void CheckoutSettings::write(TIniIo &ini) const
{
    ini.WriteFloat(Tavro::Section, Tavro::Blotout, blotout);
    MoneyMask::write(ini, moneyMask);
    ini.WriteString(Tavro::Section, Tavro::PointCount, quantityMask);
    ini.WriteBool(Tavro::Section, Tavro::ServerF, serviceCharge);
    // Fixed is written as true when no charge is offered, so a charge turned on later in the file
    // starts as a fixed amount.
    ini.WriteBool(Tavro::Section, Tavro::SFlag, serviceCharge ? fixedCharge : true);
    ini.WriteFloat(Tavro::Section, Tavro::SValue, serviceCharge ? chargeValue : 0.0);
}
