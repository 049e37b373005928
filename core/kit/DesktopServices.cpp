#include "DesktopServices.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

bool DesktopServices::canOpenSpreadsheets()
{
    // xdg-mime names the desktop entry that opens the type; nothing named means nothing opens it.
    if (QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty())
        return false;
    QProcess p;
    p.start(u"xdg-mime"_s,
            {u"query"_s, u"default"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s});
    if (!p.waitForFinished(3000) || p.exitCode() != 0)
        return false;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

bool DesktopServices::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
