// hotel-demo DIR: prepares DIR as a home folder with settings for an embedded installation and a
// database holding a small restaurant. It never touches a home that already has either.

#include "Bast.h"
#include "Clock.h"
#include "Database.h"
#include "DemoData.h"
#include "Errors.h"
#include "IniIo.h"
#include "Prompter.h"
#include "SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "hotel-demo: %s\n", text.toUtf8().constData());
}

// Nobody is there to answer: every message goes to the terminal and questions get their default.
class StderrPrompter : public Prompter {
public:
    Button ask(const Message &message) override
    {
        say(message.caption + u": "_s + message.text);
        return message.defaultButton;
    }
};

void writeSettings(const QString &path)
{
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    const QString t = u"TAVRO"_s;
    ini.WriteString(t, u"DATAOBJECT"_s, u"ACCESS"_s);
    ini.WriteBool(t, u"ISFIRSTRUN"_s, false);
    ini.WriteString(t, u"PORT"_s, u"SINGLE"_s);
    ini.WriteString(t, u"COMPUTERNAME"_s, u"stand-alone"_s);
    ini.WriteString(t, u"VIRTUAL"_s, u"0.00"_s);
    ini.WriteString(t, u"POINT_COUNT"_s, u"0"_s);
    ini.WriteBool(t, u"OPENSHIFT"_s, false);
    // With shifts off the main window may always close through the exit dialog.
    ini.WriteBool(t, u"SHIFT"_s, true);
    ini.WriteBool(u"SKIN"_s, u"FLAG"_s, false);
    ini.WriteString(u"INFO"_s, u"NAME"_s, u"悦来酒家"_s);
    const QString pos = u"POS"_s;
    ini.WriteString(pos, u"JPOS"_s, u"58"_s);
    ini.WriteString(pos, u"XPOS"_s, u"58"_s);
    ini.WriteString(pos, u"PORT"_s, u"COM1"_s);
    ini.WriteString(pos, u"PORT1"_s, u"COM2"_s);
    // Kitchen tickets go raw to the ticket printer's port (scripts/run makes it a file).
    ini.WriteBool(t, u"XPRINTKIND"_s, true);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"hotel-demo"_s);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        std::fprintf(stderr, "usage: hotel-demo DIR\n"
                             "Prepares DIR as a home folder for hotel (--home DIR) with a small demo restaurant.\n");
        return 2;
    }

    const QString home = QDir(args[1]).absolutePath();
    const QString databaseFolder = home + u"/database"_s;
    const QString dbPath = databaseFolder + u"/food.db"_s;
    const QString settingsPath = databaseFolder + u"/collocate.ini"_s;

    for (const QString &existing : {dbPath, settingsPath}) {
        if (QFileInfo::exists(existing)) {
            say(QDir::toNativeSeparators(existing) + u" already exists; nothing was changed."_s);
            return 1;
        }
    }
    if (!QDir().mkpath(databaseFolder) || !QDir().mkpath(home + u"/backup"_s)) {
        say(u"cannot create the folders of "_s + QDir::toNativeSeparators(home));
        return 1;
    }

    // Claim the database file first, so that a second run started meanwhile cannot share it.
    {
        QFile claim(dbPath);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            say(QDir::toNativeSeparators(dbPath) + u" already exists or cannot be created; nothing was changed."_s);
            return 1;
        }
    }

    bool settingsWritten = false;
    try {
        if (QFileInfo::exists(settingsPath))
            throw AppError(QDir::toNativeSeparators(settingsPath) + u" appeared meanwhile; nothing was changed."_s);
        writeSettings(settingsPath);
        settingsWritten = true;

        Database db;
        ConnectionParams params;
        params.engine = Engine::SQLite;
        params.sqlitePath = dbPath;
        db.open(params);
        SchemaUpgrade::createNew(db);

        StderrPrompter prompter;
        TBast bast(db, prompter, Clock::system());
        bast.setDBObject(pAccess);
        DemoData::fill(db, bast);
        db.close();
    } catch (const AppError &e) {
        QString text = e.text();
        if (const auto *dbError = dynamic_cast<const DbError *>(&e); dbError && !dbError->driverText().isEmpty())
            text += u" ("_s + dbError->driverText() + u')';
        say(text);
        // Leave no half-made home behind: only what this run created goes.
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QFile::remove(dbPath + suffix);
        if (settingsWritten)
            QFile::remove(settingsPath);
        return 1;
    }

    std::printf("Demo home ready: %s\n", QDir::toNativeSeparators(home).toUtf8().constData());
    std::printf("Start it with: hotel --home %s\n", QDir::toNativeSeparators(home).toUtf8().constData());
    std::printf("Operator: %s  password: %s\n", DemoData::OperatorName, DemoData::OperatorPassword);
    std::printf("Clock-in password of every employee: %s\n", DemoData::ClockInPassword);
    return 0;
}
