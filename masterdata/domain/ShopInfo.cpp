/*
 * Moves the shop's details between a ShopInfo value and one INI section through TIniIo. read
 * fetches the section's key list once and reads only the keys listed there, so an absent key
 * yields empty text. It parses the establishment date and falls back to the given today. write
 * puts each text on one line and writes the date as yyyy-MM-dd, the format read tries first.
 */
#include "ShopInfo.h"

#include "IniIo.h"
#include "SettingsKeys.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
namespace Info = Settings::Info;

namespace {

QString readText(const TIniIo &ini, const QStringList &present, const QString &key)
{
    // ReadString answers "NULL" for a missing key; only the keys the section holds are read.
    if (!present.contains(key, Qt::CaseInsensitive))
        return {};
    return ini.ReadString(Info::Section, key);
}

QString oneLine(const QString &text)
{
    // Runs of CR and LF collapse to one space before trimming, so "a\r\nb\n" is written as "a b".
    static const QRegularExpression breaks(u"[\\r\\n]+"_s);
    return QString(text).replace(breaks, u" "_s).trimmed();
}

} // namespace

ShopInfo ShopInfo::read(const TIniIo &ini, const QDate &today)
{
    const QStringList present = ini.ReadSection(Info::Section);
    ShopInfo info;
    info.name = readText(ini, present, Info::Name);
    info.boss = readText(ini, present, Info::Boss);
    info.telephone = readText(ini, present, Info::Tel);
    info.mail = readText(ini, present, Info::Mail);
    info.address = readText(ini, present, Info::Add);
    info.description = readText(ini, present, Info::Memo);
    const QString bt = readText(ini, present, Info::Bt).trimmed();
    QDate date = QDate::fromString(bt, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        date = QDate::fromString(bt, u"yyyy-M-d"_s); // files written with a Windows short date
    if (!date.isValid())
        date = QDate::fromString(bt, u"yyyy/M/d"_s);
    // When none of the three formats reads, which includes an absent key, the caller's today is
    // used.
    info.established = date.isValid() ? date : today;
    return info;
}

void ShopInfo::write(TIniIo &ini, const ShopInfo &info)
{
    ini.WriteString(Info::Section, Info::Name, oneLine(info.name));
    ini.WriteString(Info::Section, Info::Boss, oneLine(info.boss));
    ini.WriteString(Info::Section, Info::Tel, oneLine(info.telephone));
    ini.WriteString(Info::Section, Info::Mail, oneLine(info.mail));
    ini.WriteString(Info::Section, Info::Add, oneLine(info.address));
    ini.WriteString(Info::Section, Info::Bt, info.established.toString(u"yyyy-MM-dd"_s));
    ini.WriteString(Info::Section, Info::Memo, oneLine(info.description));
}

Prompter::Message ShopInfo::savedMessage()
{
    return Prompter::Message::info(u"操作完成！"_s, u"完成"_s);
}
