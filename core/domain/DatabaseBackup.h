#pragma once

#include "Database.h"
#include "PostgresTools.h"
#include "Prompter.h"

#include <QDate>
#include <QString>

#include <functional>

class TIniIo;

// A backup set: a copy of the database and a copy of the settings file named after it. Each is
// written to a hidden temporary beside its target and renamed over it only once both are whole; the
// settings copy begins with a comment line holding the database copy's SHA-256, so a restore tells a
// pair apart from two halves of different backups (a backup killed between its two renames). SQLite: SQLite's own
// online backup from a read-only connection of its own, never a copy of the file, whose latest writes may still sit in
// the write-ahead log; PostgreSQL: pg_dump in its custom format. The settings copy is read under the settings writers'
// lock.
class DatabaseBackup {
public:
    static const QString FailureText; // "数据备份失败！"
    static const QString SettingsCopySuffix; // ".collocate"

    struct Outcome {
        bool ok = false;
        QString reason; // why not, for the user
    };
    // Pages copied so far of `total`; a total of 0: the work cannot tell how far it is.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // "2007-05-05备份文件": the name the backup proposes for the day.
    static QString proposedName(const QDate &day);
    // The settings copy of `databaseCopy`: its path and ".collocate".
    static QString settingsCopyPath(const QString &databaseCopy);
    // The file's SHA-256 in hex; empty when it cannot be read (`error` says why).
    static QByteArray fingerprint(const QString &file, QString *error = nullptr);
    // A settings copy: the mark line naming the database copy's fingerprint, then the settings.
    static QByteArray markedSettings(const QByteArray &fingerprint, const QByteArray &settings);
    // The fingerprint a settings copy names; empty when it has no mark (older backups).
    static QByteArray markOf(const QByteArray &settingsCopy);
    // The settings a copy holds, without its mark line.
    static QByteArray withoutMark(const QByteArray &settingsCopy);
    // Removes from `folder` the temporaries of backups that were killed: those no backup holds any
    // more. Returns how many.
    static int removeLeftovers(const QString &folder);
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
    // PostgreSQL: dump the data as the transaction that exported `snapshot` (pg_export_snapshot) sees
    // it, while that transaction stays open.
    void setSnapshot(const QString &snapshot) { m_snapshot = snapshot; }

    // Writes the set; runs on any thread, since it uses neither the program's connection nor its
    // settings object. Blocks until done.
    Outcome run(const Progress &progress = {}) const;

private:
    static const QByteArray SettingsMark;
    Outcome copyDatabase(const QString &temp, const Progress &progress) const;
    QString refusedTarget() const;

    ConnectionParams m_params;
    QString m_settingsPath;
    QString m_databaseCopy;
    QString m_settingsCopy;
    PostgresTools::Search m_search;
    QString m_snapshot;
    int m_serverMajor = 0;
    QString m_failure;
};
