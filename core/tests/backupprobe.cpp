// A workstation's backup from the menu, for the tests that end one part-way:
// backupprobe SETTINGS DATABASE COPY. Runs as the program does (its application object, the backup
// on a thread of its own behind the progress window), connected to DATABASE on the server named by
// HOTEL_TEST_PG; prints "ok" or "failed" and the reason.
#include "BackupCommand.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "Errors.h"
#include "GuardedApplication.h"
#include "IniIo.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return 2;
    ConnectionParams params = serverFromText(qEnvironmentVariable("HOTEL_TEST_PG"));
    params.database = args[2];
    int code = 1;
    try {
        Database db;
        db.open(params);
        const TIniIo settings(args[1]);
        const DatabaseBackup backup(db, settings, args[3], DatabaseBackup::settingsCopyPath(args[3]));
        const DatabaseBackup::Outcome done = BackupCommand::runWithProgress(backup, nullptr);
        const QByteArray line = done.ok ? QByteArray("ok") : QByteArray("failed " + done.reason.toUtf8());
        std::printf("%s\n", line.constData());
        code = done.ok ? 0 : 1;
    } catch (const AppError &e) {
        std::printf("failed %s\n", e.text().toUtf8().constData());
    }
    std::fflush(stdout);
    return app.endingSignal() != 0 ? 128 + app.endingSignal() : code;
}
