#pragma once

#include "Database.h"
#include "PostgresTools.h"
#include "Prompter.h"

#include <QDate>
#include <QString>

#include <functional>

class TIniIo;

// A backup set: a copy of the database and a copy of the settings file. Each is written beside its
// target and renamed over it only once both are whole, so a failed backup leaves an earlier one of
// the same name as it was. SQLite: SQLite's own online backup from a read-only connection of its own,
// never a copy of the file, whose latest writes may still sit in the write-ahead log; PostgreSQL:
// pg_dump in its custom format. The settings copy is read under the settings writers' lock.
class DatabaseBackup {
public:
    static const QString FailureText; // "数据备份失败！"

    struct Outcome {
        bool ok = false;
        QString reason; // why not, for the user
    };
    // Pages copied so far of `total`; a total of 0: the work cannot tell how far it is.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // "2007-05-05备份文件": the name the backup proposes for the day.
    static QString proposedName(const QDate &day);
    // The settings copy beside `databaseCopy`: its folder, the day and "collocate".
    static QString settingsCopyPath(const QString &databaseCopy, const QDate &day);
    // "数据备份失败！" with the reason, as an error box.
    static Prompter::Message failureMessage(const QString &reason);
    // Makes `folder` and any missing parent, readable by their owner only (the settings copy holds
    // the protected server password); an existing folder is left as it is. False with the reason.
    static bool makeFolder(const QString &folder, QString *reason = nullptr);

    // Takes from the program's connection and settings, on the thread that owns them, what run()
    // needs: the engine, the connection, the server's version and the pg_dump to run. An empty
    // `settingsCopy` copies the database alone. A failure here is reported by run().
    DatabaseBackup(Database &db, const TIniIo &settings, const QString &databaseCopy, const QString &settingsCopy);

    const QString &databaseCopy() const { return m_databaseCopy; }
    const QString &settingsCopy() const { return m_settingsCopy; }
    // Where pg_dump is looked for (tests give their own).
    void setToolSearch(const PostgresTools::Search &search) { m_search = search; }

    // Writes the set; runs on any thread, since it uses neither the program's connection nor its
    // settings object. Blocks until done.
    Outcome run(const Progress &progress = {}) const;

private:
    Outcome copyDatabase(const QString &temp, const Progress &progress) const;
    QString refusedTarget() const;

    ConnectionParams m_params;
    QString m_settingsPath;
    QString m_databaseCopy;
    QString m_settingsCopy;
    PostgresTools::Search m_search;
    int m_serverMajor = 0;
    QString m_failure;
};
