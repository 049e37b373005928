/*
 * Makes a throwaway home with database and backup folders, and writes and reads its settings file
 * in GBK.
 */
#include "TempHome.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

TempHome::TempHome()
{
    // As the programs want them whatever the umask: the programs refuse a folder others may write.
    QDir(m_dir.path()).mkpath(u"database"_s);
    QFile::setPermissions(databaseFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_dir.path()).mkpath(u"backup"_s);
}

void TempHome::writeSettings(const QString &text) const
{
    QFile f(settingsPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the settings file");
    QString t = text;
    // CR LF is first made LF so that it is not doubled: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    t.replace(u"\r\n"_s, u"\n"_s).replace(u"\n"_s, u"\r\n"_s);
    f.write(Gbk::encode(t));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray TempHome::settingsBytes() const
{
    QFile f(settingsPath());
    // Empty when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
