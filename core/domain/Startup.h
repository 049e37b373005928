#pragma once

#include "Database.h"

#include <QString>

struct Services;

// What the program does after the login window's set-up.
enum class StartupOutcome {
    Ready, // connected (the upgrade may have failed; the login is still offered)
    Quit, // end the program
    Wizard, // run the database wizard, which ends the program
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::Quit;
    bool hideLoginBeforeWizard = false; // the wizard follows a failed connection
    bool upgradeFailed = false;
};

// The set-up the login window runs when it is created (and again after a shift handover): the home
// folder's safety (unsafeHomeFolder: refused, the program ends), settings, dialect, connection, schema
// upgrade. Questions and messages go through the services' prompter. A settings file without the
// database setting is reported as damaged; a server password found in the clear is stored protected
// once the connection has succeeded.
StartupResult runStartup(Services &services);

// What a program that only uses the database (velmar) found when it opened it.
struct ExistingDatabase {
    bool opened = false;
    QString reason; // why not, for the user
    QString cause; // the driver's detail, for standard error (empty when the reason says it all)
};

// Opens the database the settings describe as hotel does (dialect, embedded file or server, the
// protected password read with the home's key), but never creates, upgrades or switches one and never
// writes the settings: an unsafe home folder, a missing embedded file and an empty, foreign or newer
// database are refused, and the connection stays closed, as it does for a database of an older layout
// that lacks one of `neededTables` (hotel's next start adds them). Throws IniError when the settings file is missing or
// unreadable.
ExistingDatabase openExistingDatabase(Services &services, const QStringList &neededTables = {});

// The connection the settings describe. Throws AppError when they cannot describe one (a protected
// password that cannot be opened).
ConnectionParams connectionFromSettings(Services &services);

// "host", "host:port" or "host,port"; a folder path names the server's socket folder.
void parseServer(const QString &server, QString &host, int &port);

// The operating-system user this program runs as.
QString osUserName();

class TIniIo;
// The embedded database's password of the deployment (setting TAVRO.DBPASSWORD). The file engine
// has no password of its own; both programs read the value the same way.
QString embeddedDatabasePassword(const TIniIo &ini);
