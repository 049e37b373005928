#include "Workstation.h"

#include "IniIo.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace Workstation {

QString localComputerName()
{
    return QSysInfo::machineHostName().section(u'.', 0, 0).left(15);
}

void updateIdentity(TIniIo &ini, const QString &localName)
{
    const QString t = u"TAVRO"_s;
    const QString kind = ini.ReadString(t, u"DATAOBJECT"_s);
    const QString role = ini.ReadString(t, u"PORT"_s);
    if (kind == u"ACCESS"_s) {
        ini.WriteString(t, u"COMPUTERNAME"_s, u"stand-alone"_s);
    } else if (kind == u"MSSQL"_s && role == u"SVER"_s) {
        ini.WriteString(t, u"COMPUTERNAME"_s, u"服务器"_s);
    } else if (kind == u"MSSQL"_s && role == u"CLIENT"_s) {
        if (ini.ReadString(t, u"COMPUTERNAME"_s) == u"0"_s)
            ini.WriteString(t, u"COMPUTERNAME"_s, localName);
    }
}

QString shownName(const TIniIo &ini)
{
    if (ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s).trimmed() == u"ACCESS"_s)
        return u"单机版"_s;
    return ini.ReadString(u"TAVRO"_s, u"COMPUTERNAME"_s);
}

} // namespace Workstation
