#include "ShopInfo.h"

#include "IniIo.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"INFO"_s;

QString readText(const TIniIo &ini, const QStringList &present, const QString &key)
{
    // ReadString answers "NULL" for a missing key; only the keys the section holds are read.
    if (!present.contains(key, Qt::CaseInsensitive))
        return {};
    return ini.ReadString(Section, key);
}

QString oneLine(const QString &text)
{
    static const QRegularExpression breaks(u"[\\r\\n]+"_s);
    return QString(text).replace(breaks, u" "_s).trimmed();
}

} // namespace

ShopInfo ShopInfo::read(const TIniIo &ini, const QDate &today)
{
    const QStringList present = ini.ReadSection(Section);
    ShopInfo info;
    info.name = readText(ini, present, u"NAME"_s);
    info.boss = readText(ini, present, u"BOSS"_s);
    info.telephone = readText(ini, present, u"TEL"_s);
    info.mail = readText(ini, present, u"MAIL"_s);
    info.address = readText(ini, present, u"ADD"_s);
    info.description = readText(ini, present, u"MEMO"_s);
    const QString bt = readText(ini, present, u"BT"_s).trimmed();
    QDate date = QDate::fromString(bt, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        date = QDate::fromString(bt, u"yyyy-M-d"_s); // files written with a Windows short date
    if (!date.isValid())
        date = QDate::fromString(bt, u"yyyy/M/d"_s);
    info.established = date.isValid() ? date : today;
    return info;
}

void ShopInfo::write(TIniIo &ini, const ShopInfo &info)
{
    ini.WriteString(Section, u"NAME"_s, oneLine(info.name));
    ini.WriteString(Section, u"BOSS"_s, oneLine(info.boss));
    ini.WriteString(Section, u"TEL"_s, oneLine(info.telephone));
    ini.WriteString(Section, u"MAIL"_s, oneLine(info.mail));
    ini.WriteString(Section, u"ADD"_s, oneLine(info.address));
    ini.WriteString(Section, u"BT"_s, info.established.toString(u"yyyy-MM-dd"_s));
    ini.WriteString(Section, u"MEMO"_s, oneLine(info.description));
}

Prompter::Message ShopInfo::savedMessage()
{
    return {Prompter::Icon::Information, u"完成"_s, u"操作完成！"_s, Prompter::Ok, Prompter::Ok};
}
