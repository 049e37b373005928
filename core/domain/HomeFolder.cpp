/*
 * Picks the home folder from the command line, then the environment, then the executable's folder,
 * and builds the fixed paths inside it. It also checks that the home folder, its database folder
 * and its settings file belong to the running user and cannot be written by group or others.
 */
#include "HomeFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString findHomeFolder(const QStringList &arguments, const QString &executableFolder)
{
    // Index 0 is skipped as the program's name; the first form of --home found wins, and a bare
    // --home as the last argument is ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--home"_s && i + 1 < arguments.size())
            return QDir(arguments[i + 1]).absolutePath();
        // mid(7) drops the seven characters of "--home=".
        if (a.startsWith(u"--home="_s))
            return QDir(a.mid(7)).absolutePath();
    }
    const QString fromEnv = qEnvironmentVariable("HOTEL_HOME");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    return QDir(executableFolder).absolutePath();
}

namespace HomePaths {

QString databaseFolder(const QString &home)
{
    return QDir(home).filePath(u"database"_s);
}

QString settingsFile(const QString &home)
{
    return QDir(databaseFolder(home)).filePath(SettingsFileName);
}

QString databaseFile(const QString &home)
{
    return QDir(databaseFolder(home)).filePath(DatabaseFileName);
}

QString keyFile(const QString &home)
{
    return QDir(databaseFolder(home)).filePath(u"secret.key"_s);
}

QString lockFile(const QString &home, const QString &program)
{
    return QDir(databaseFolder(home)).filePath(program + u".lock"_s);
}

QString backupFolder(const QString &home)
{
    return QDir(home).filePath(u"backup"_s);
}

QString cardFolder(const QString &home)
{
    return QDir(home).filePath(u"cards"_s);
}

QString helpFile(const QString &home)
{
    return QDir(home).filePath(u"help/index.html"_s);
}

} // namespace HomePaths

QString unsafeHomeFolder(const QString &home, unsigned user)
{
    const QString root = QDir(home).absolutePath();
    // The order of this list is the order of the checks, so the first path that fails is the one
    // reported.
    const struct {
        QString what;
        QString path;
    } checked[] = {
        {u"主文件夹"_s, root},
        {u"数据库文件夹"_s, HomePaths::databaseFolder(root)},
        {u"设置文件"_s, HomePaths::settingsFile(root)},
    };
    for (const auto &c : checked) {
        // Followed through links: what counts is who can change what the program reads.
        struct stat st { };
        // A path stat() cannot reach is passed over, so a home without a settings file passes
        // here.
        if (::stat(QFile::encodeName(c.path).constData(), &st) != 0)
            continue;
        const QString shown = QDir::toNativeSeparators(c.path);
        // Ownership is checked before permissions; a file owned by another user is refused even
        // when only its owner can write it.
        if (st.st_uid != user)
            return u"%1“%2”属于另一个用户，程序不使用它：其中的设置决定备份时运行的程序。"
                   u"请以它的主人运行程序，或用 chown 把它交给运行程序的用户。"_s.arg(c.what, shown);
        if (st.st_mode & (S_IWGRP | S_IWOTH))
            return u"%1“%2”可被其他用户写入，程序不使用它：其中的设置决定备份时运行的程序。"
                   u"请用 chmod go-w 去掉组和其他用户的写权限。"_s.arg(c.what, shown);
    }
    return {};
}

QString unsafeHomeFolder(const QString &home)
{
    // The effective user id is used, since its rights are the ones the process acts with.
    return unsafeHomeFolder(home, unsigned(::geteuid()));
}
