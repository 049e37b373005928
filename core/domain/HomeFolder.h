#pragma once

#include <QString>
#include <QStringList>

// The folder that holds database/collocate.ini, database/food.db and backup/: "--home DIR" on the
// command line, else HOTEL_HOME, else the folder of the executable.
QString findHomeFolder(const QStringList &arguments, const QString &executableFolder);
