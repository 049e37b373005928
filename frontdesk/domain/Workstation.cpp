/*
 * Sets the workstation identity in TAVRO.COMPUTERNAME from the database kind and role, and reads
 * it back trimmed, or shows the stand-alone label instead.
 */
#include "Workstation.h"

#include "IniIo.h"
#include "SettingsKeys.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Info = Settings::Info;

namespace Workstation {

QString localComputerName()
{
    // Keeps only the part of the host name before the first dot, cut to 15 characters.
    return QSysInfo::machineHostName().section(u'.', 0, 0).left(15);
}

void updateIdentity(TIniIo &ini, const QString &localName)
{
    const QString kind = ini.ReadString(Tavro::Section, Tavro::DataObject);
    const QString role = ini.ReadString(Tavro::Section, Tavro::Port);
    if (kind == u"ACCESS"_s) {
        ini.WriteString(Tavro::Section, Tavro::ComputerName, u"stand-alone"_s);
    } else if (kind == u"MSSQL"_s && role == u"SVER"_s) {
        ini.WriteString(Tavro::Section, Tavro::ComputerName, u"服务器"_s);
    } else if (kind == u"MSSQL"_s && role == u"CLIENT"_s) {
        // A client keeps any name already set; only the value "0" is replaced.
        if (ini.ReadString(Tavro::Section, Tavro::ComputerName) == u"0"_s)
            ini.WriteString(Tavro::Section, Tavro::ComputerName, localName);
    }
}

QString name(const TIniIo &ini)
{
    return ini.ReadString(Tavro::Section, Tavro::ComputerName).trimmed();
}

QString shownName(const TIniIo &ini)
{
    if (ini.ReadString(Tavro::Section, Tavro::DataObject).trimmed() == u"ACCESS"_s)
        return u"单机版"_s;
    return name(ini);
}

} // namespace Workstation
