#include "MoneyMask.h"

#include "IniIo.h"
#include "SettingsKeys.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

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

std::optional<HeldMoneyMask::Stamp> HeldMoneyMask::stampOf(const QString &path)
{
    struct stat st { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    constexpr qint64 ns = 1000000000;
    return Stamp{path,
                 quint64(st.st_dev),
                 quint64(st.st_ino),
                 qint64(st.st_size),
                 qint64(st.st_mtim.tv_sec) * ns + st.st_mtim.tv_nsec,
                 qint64(st.st_ctim.tv_sec) * ns + st.st_ctim.tv_nsec};
}

QString HeldMoneyMask::current(const TIniIo &ini)
{
    // Stamped before the read: a write in between only costs one more read next time.
    const std::optional<Stamp> now = stampOf(ini.IniFilePath());
    if (now && m_stamp == now)
        return m_mask;
    m_stamp.reset();
    m_mask = MoneyMask::read(ini);
    // File times move in clock ticks, so an edit in place within the tick of a write keeps the stamp: a
    // file changed within the last second is read again each time until it has been still for longer.
    constexpr qint64 settledNs = 1000000000;
    if (now && now->modifiedNs < QDateTime::currentMSecsSinceEpoch() * 1000000 - settledNs)
        m_stamp = now;
    return m_mask;
}
