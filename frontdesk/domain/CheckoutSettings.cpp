#include "CheckoutSettings.h"

#include "IniIo.h"
#include "SettingsKeys.h"

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

const QStringList CheckoutSettings::Masks = {u"0"_s, u"0.0"_s, u"0.00"_s};

CheckoutSettings CheckoutSettings::read(const TIniIo &ini)
{
    CheckoutSettings s;
    s.blotout = ini.ReadFloat(Tavro::Section, Tavro::Blotout);
    s.moneyMask = ini.ReadString(Tavro::Section, Tavro::Virtual);
    s.quantityMask = ini.ReadString(Tavro::Section, Tavro::PointCount);
    s.serviceCharge = ini.ReadBool(Tavro::Section, Tavro::ServerF);
    s.fixedCharge = ini.ReadBool(Tavro::Section, Tavro::SFlag);
    s.chargeValue = ini.ReadFloat(Tavro::Section, Tavro::SValue);
    return s;
}

void CheckoutSettings::write(TIniIo &ini) const
{
    ini.WriteFloat(Tavro::Section, Tavro::Blotout, blotout);
    ini.WriteString(Tavro::Section, Tavro::Virtual, moneyMask);
    ini.WriteString(Tavro::Section, Tavro::PointCount, quantityMask);
    ini.WriteBool(Tavro::Section, Tavro::ServerF, serviceCharge);
    ini.WriteBool(Tavro::Section, Tavro::SFlag, serviceCharge ? fixedCharge : true);
    ini.WriteFloat(Tavro::Section, Tavro::SValue, serviceCharge ? chargeValue : 0.0);
}
