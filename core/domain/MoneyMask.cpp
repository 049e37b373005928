#include "MoneyMask.h"

#include "IniIo.h"
#include "SettingsKeys.h"

using namespace Qt::StringLiterals;

const QStringList MoneyMask::Masks = {u"0"_s, u"0.0"_s, u"0.00"_s};
const QString MoneyMask::Fallback = u"0.00"_s;

QString MoneyMask::of(const QString &setting, const QString &fallback)
{
    // Exactly one of the masks: the settings file already drops the blanks around a value.
    return Masks.contains(setting) ? setting : fallback;
}

QString MoneyMask::read(const TIniIo &ini, const QString &fallback)
{
    return of(ini.ReadString(Settings::Tavro::Section, Settings::Tavro::Virtual), fallback);
}
