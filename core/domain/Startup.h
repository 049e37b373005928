#pragma once

#include "Database.h"

#include <QString>

struct Services;

// What the program does after the login window's set-up.
enum class StartupOutcome {
    Ready,  // connected (the upgrade may have failed; the login is still offered)
    Quit,   // end the program
    Wizard, // run the database wizard, which ends the program
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::Quit;
    bool hideLoginBeforeWizard = false; // the wizard follows a failed connection
    bool upgradeFailed = false;
};

// The set-up the login window runs when it is created (and again after a shift handover): settings,
// dialect, connection, schema upgrade. Questions and messages go through the services' prompter. A
// settings file without the database setting is reported as damaged; a server password found in the
// clear is stored protected once the connection has succeeded.
StartupResult runStartup(Services &services);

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
