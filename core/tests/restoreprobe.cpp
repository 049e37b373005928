// A workstation's restore for the tests that kill one part-way or weigh it:
// restoreprobe SETTINGS FILE DATABASE STAMP [--progress] [--peak].
// DATABASE is the embedded database's file when it is an absolute path, else a database on the server
// named by HOTEL_TEST_PG. Restores FILE with the time STAMP (yyyyMMddHHmmss) and prints "ok" or
// "failed" and the reason. --progress prints "progress REACHED NEXT" at every report, as it comes;
// --peak prints "peak SELF CHILDREN" last: the peak resident sizes in KiB of this process and of the
// largest program it ran.
#include "Database.h"
#include "DatabaseRestore.h"
#include "IniIo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {
void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // The test acts on each line as it comes.
    std::fflush(stdout);
}

// VmHWM: the most this process ever held resident.
long ownPeakKib()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return 2;
    const bool progress = args.contains(u"--progress"_s);
    const bool peak = args.contains(u"--peak"_s);
    ConnectionParams params;
    if (QDir::isAbsolutePath(args[3])) {
        params.engine = Engine::SQLite;
        params.sqlitePath = args[3];
        params.createIfMissing = false;
    } else {
        params = serverFromText(qEnvironmentVariable("HOTEL_TEST_PG"));
        params.database = args[3];
    }
    int code = 1;
    try {
        Database db;
        db.open(params);
        const TIniIo settings(args[1]);
        const DatabaseRestore restore(db, settings, args[2], QDateTime::fromString(args[4], u"yyyyMMddHHmmss"_s));
        DatabaseRestore::Progress report;
        if (progress)
            report = [](int reached, int next) {
                say("progress " + QByteArray::number(reached) + ' ' + QByteArray::number(next) + '\n');
            };
        const DatabaseRestore::Outcome done = restore.run(report, DatabaseRestore::sameThread(db));
        say(done.ok ? QByteArray("ok\n") : ("failed " + done.reason.toUtf8() + '\n'));
        code = done.ok ? 0 : 1;
    } catch (const AppError &e) {
        say("failed " + e.text().toUtf8() + '\n');
    }
    if (peak) {
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        say("peak " + QByteArray::number(qlonglong(ownPeakKib())) + ' '
            + QByteArray::number(qlonglong(children.ru_maxrss)) + '\n');
    }
    return code;
}
