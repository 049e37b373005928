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

void MoneyMask::write(TIniIo &ini, const QString &mask)
{
    ini.WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, mask);
}

QString HeldMoneyMask::current(const TIniIo &ini)
{
    // Stamped before the read: a write in between only costs one more read next time.
    const QString path = ini.IniFilePath();
    const std::optional<FileStamp> now = FileStamp::of(path);
    if (now && m_stamp == now && m_path == path)
        return m_mask;
    m_stamp.reset();
    m_mask = MoneyMask::read(ini);
    m_path = path;
    // A file changed within the last tick is read again each time until it has been still for longer.
    if (now && now->settled())
        m_stamp = now;
    return m_mask;
}
