#pragma once

#include <QString>
#include <QStringList>

// The folder that holds database/collocate.ini, database/food.db and backup/: "--home DIR" on the
// command line, else HOTEL_HOME, else the folder of the executable.
QString findHomeFolder(const QStringList &arguments, const QString &executableFolder);

// The paths in a home folder, named here alone for both programs. `home` is an absolute path.
namespace HomePaths {
inline const QString SettingsFileName = QStringLiteral("collocate.ini");
inline const QString DatabaseFileName = QStringLiteral("food.db");

QString databaseFolder(const QString &home); // database/
QString settingsFile(const QString &home); // database/collocate.ini
QString databaseFile(const QString &home); // database/food.db: the embedded database
QString keyFile(const QString &home); // database/secret.key
QString lockFile(const QString &home, const QString &program); // database/<program>.lock
QString backupFolder(const QString &home); // backup/
QString cardFolder(const QString &home); // cards/: the emulated card readers
QString helpFile(const QString &home); // help/index.html
} // namespace HomePaths

// Why the programs must not use `home`: the home folder, its database/ folder or the settings file
// in it belongs to another user than `user` or may be written by group or others. Whoever can
// change the settings chooses the programs that a backup runs. Empty when it may be used; what
// does not exist is left to the start-up, which reports a missing settings file itself.
QString unsafeHomeFolder(const QString &home, unsigned user);
// The same for the user this program runs as.
QString unsafeHomeFolder(const QString &home);
