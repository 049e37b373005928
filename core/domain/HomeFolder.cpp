#include "HomeFolder.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString findHomeFolder(const QStringList &arguments, const QString &executableFolder)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--home"_s && i + 1 < arguments.size())
            return QDir(arguments[i + 1]).absolutePath();
        if (a.startsWith(u"--home="_s))
            return QDir(a.mid(7)).absolutePath();
    }
    const QString fromEnv = qEnvironmentVariable("HOTEL_HOME");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    return QDir(executableFolder).absolutePath();
}
