// A workstation's restore for the tests that kill one part-way: restoreprobe SETTINGS FILE DATABASE STAMP.
// Connects to DATABASE on the server named by HOTEL_TEST_PG, restores FILE with the time STAMP
// (yyyyMMddHHmmss) and prints "ok" or "failed" and the reason.
#include "Database.h"
#include "DatabaseRestore.h"
#include "IniIo.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return 2;
    ConnectionParams params = serverFromText(qEnvironmentVariable("HOTEL_TEST_PG"));
    params.database = args[3];
    try {
        Database db;
        db.open(params);
        const TIniIo settings(args[1]);
        const DatabaseRestore restore(db, settings, args[2], QDateTime::fromString(args[4], u"yyyyMMddHHmmss"_s));
        const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
        const QByteArray line = done.ok ? QByteArray("ok\n") : ("failed " + done.reason.toUtf8() + '\n');
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        return done.ok ? 0 : 1;
    } catch (const AppError &e) {
        std::printf("failed %s\n", e.text().toUtf8().constData());
        return 1;
    }
}
