#pragma once

#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_backup;

// An open SQLite connection, closed when it goes.
struct SqliteConnection {
    sqlite3 *db = nullptr;
    ~SqliteConnection();
};

// SQLite's text of `code`, or of the last error on `db` when there is a connection.
QString sqliteText(sqlite3 *db, int code);

// Runs an online backup begun with sqlite3_backup_init to its end and finishes it: `pagesPerStep`
// pages at a time, `progress(done, total)` in pages after each step. A step that finds a database
// locked by another connection is tried again every 20 ms until `patienceMs` of waiting have passed.
// A stop request (StopRequest) breaks the copy off before the next step with SQLITE_INTERRUPT.
// Returns the last step's result: SQLITE_DONE when the copy is whole.
int runSqliteBackup(sqlite3_backup *backup, int pagesPerStep, int patienceMs,
                    const std::function<void(int done, int total)> &progress);
