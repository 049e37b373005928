#pragma once

#include "Bast.h"
#include "Clock.h"
#include "Database.h"
#include "HomeFolder.h"
#include "IniIo.h"
#include "ListCache.h"
#include "PasswordThrottle.h"

#include <QDir>
#include <QString>

class Prompter;

// What the login window holds for the whole run and lends to every other window: the connection,
// the settings file, the dialect helper and the paths of the home folder.
struct Services {
    Services(const QString &homeFolder, Prompter &prompterValue, const Clock &clockValue = Clock::system())
        : home(QDir(homeFolder).absolutePath()), prompter(prompterValue), clock(clockValue),
          Bast1(ADOConnection1, prompterValue, clockValue)
    {
    }

    QString home;
    Prompter &prompter;
    const Clock &clock;
    Database ADOConnection1;
    TIniIo IniIo1;
    TBast Bast1;
    // Wrong passwords in a row per name, for every password check of this program's run.
    PasswordThrottle passwordTries;
    // Master-data lists read at every checkout, kept until a change is announced.
    ListCache lists;

    QString DatabasePath; // the embedded database file
    int CardPort = -1; // card reader port read when the login window shows
    QString StrDelimText; // literal delimiters of the connected dialect
    QString DateDelimText;
    QString serverDatabaseName = QStringLiteral("food"); // the server catalogue; tests use their own

    QString databaseFolder() const { return HomePaths::databaseFolder(home); }
    QString settingsPath() const { return HomePaths::settingsFile(home); }
    QString keyFile() const { return HomePaths::keyFile(home); }
    QString backupFolder() const { return HomePaths::backupFolder(home); }
};
