#pragma once

#include "Database.h"
#include "DatabaseBackup.h"
#include "PostgresTools.h"
#include "Prompter.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TIniIo;

// Puts a backup set back: the database from the chosen file, then its settings copy when it is
// evidently of the same backup. Nothing changes before the file has been checked to be a whole backup of this system,
// of this installation's engine and of a layout this program knows, holding no object this system does not have.
// The restored database's structure is always this program's own, made by its schema code as the backup's layout
// has it (the start-up's upgrade then brings an older one up to date); from the backup come only rows, into our
// tables and columns. SQLite: a new file beside the live database, the backup attached read-only, each table filled
// from it; then a safety copy of the live database beside it, and SQLite's online backup from the new file into the
// live database, in one write transaction, so the connections of both programs stay open and see the restored data.
// PostgreSQL: no statement of the dump reaches the server. pg_restore writes the dump's rows as a script, read as a
// stream: the rows of each COPY go to the server as data through the program's own COPY, into a new database built
// by the schema code; only once it is complete are the old one renamed aside and the new one given its name, in one
// transaction.
class DatabaseRestore {
public:
    static const QString FailureText; // "数据还原失败！"
    static const QString InUseText; // another session holds the server's database
    static const QString DoneText; // "数据还原完成,请您重新登录"
    // What a settings copy never brings (section, key): this workstation's connection, identity and
    // devices, and every setting that names a program or a folder.
    static const QList<std::pair<QString, QString>> KeptSettings;

    struct Outcome {
        bool ok = false;
        QString reason; // why not, for the user
        bool unchanged = true; // false only when a failure left the data otherwise than it was
        QString before; // where the data before the restore is kept: a file or a database
        QString settingsCopy; // the settings copy taken; empty when none was
        QString note; // the data is back, but something after it did not work: what
    };

    // Where the work is, on a scale of 0 to 10000: `reached` is done, the step under way ends at
    // `next` (equal when the step tells how far it is).
    using Progress = std::function<void(int reached, int next)>;

    // The program's connection: closed before the server's database is renamed and opened again
    // afterwards, whichever way the restore ends. run() calls them on its own thread.
    struct Connection {
        std::function<void()> close;
        std::function<QString()> reopen; // empty when open again; else why not
    };
    // For a caller on the connection's own thread.
    static Connection sameThread(Database &db);

    // The settings copy a backup writes with the database copy `file` (see DatabaseBackup).
    static QString settingsCopyFor(const QString &file);
    // The settings copy of older backups, named after the day the backup's name begins with
    // ("2026-05-05备份文件" -> "2026-05-05collocate"); empty when the name begins with no day.
    static QString datedSettingsCopyFor(const QString &file);
    // The settings copy that belongs to the backup `file`: its own, when its mark names the file's
    // content; else an older backup's dated copy without a mark, when the file was written on the
    // day its name begins with. Empty when there is none; `refused` then says why a copy found
    // beside it was not taken (empty when none was found).
    static QString pairedSettingsCopy(const QString &file, QString *refused);
    // Takes the settings copy into the settings file, keeping KeptSettings as they are, under
    // the settings writers' lock. A missing copy leaves the file as it is. Empty when taken or when
    // there was none (`taken` tells which); else why not.
    static QString restoreSettings(const QString &settingsPath, const QString &settingsCopy, bool *taken = nullptr);
    // Drops the temporary databases of restores of `name` that were killed: those that no session
    // uses and no restore under way has claimed. Returns how many.
    static int dropAbandonedTemporaries(Database &maintenance, const QString &name);
    // "数据还原失败！" with the reason (the server's refusal alone), as an error box.
    static Prompter::Message failureMessage(const Outcome &outcome);

    // Takes from the program's connection and settings, on the thread that owns them, what run()
    // needs. `now` names the copies of the data before the restore.
    DatabaseRestore(Database &db, const TIniIo &settings, const QString &file, const QDateTime &now);
    ~DatabaseRestore();

    const QString &file() const { return m_file; }
    // SQLite: the file the live database is copied to first.
    const QString &safetyCopy() const { return m_safetyCopy; }
    // Where pg_restore is looked for (tests give their own).
    void setToolSearch(const PostgresTools::Search &search) { m_search = search; }

    // Checks the file, restores it and takes the settings copy; runs on any thread and blocks until
    // done.
    Outcome run(const Progress &progress, const Connection &connection) const;

private:
    enum class Kind { Unreadable, Folder, Sqlite, PgDump, SettingsCopy, Other };
    Kind kindOf(QString *error) const;
    QString refusedKind(Kind kind, const QString &error) const;
    Outcome restoreSqlite(const Progress &progress) const;
    Outcome restorePostgres(const Progress &progress, const Connection &connection) const;
    // Empty when the dump's table of contents `list` holds only this system's kinds of entry, else what
    // it holds besides; the tables whose rows it holds into `withRows`, in lower case.
    QString onlyOurEntries(const QString &list, QSet<QString> *withRows) const;
    void takeSettings(Outcome &outcome) const;

    ConnectionParams m_params;
    QString m_settingsPath;
    QString m_file;
    QString m_stamp;
    QString m_safetyCopy;
    std::unique_ptr<DatabaseBackup> m_safety;
    PostgresTools::Search m_search;
    int m_serverMajor = 0;
    QString m_schema; // where this system's tables are on the server
    QString m_failure;
};
