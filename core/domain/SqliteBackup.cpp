/*
 * Three pieces around the SQLite C API. A connection holder closes its handle when destroyed, an
 * error-text helper prefers the connection's message over the code's, and a loop drives an online
 * backup step by step. The loop checks for a stop before each step and reports progress after each
 * one. It always finishes the backup object before returning.
 */
#include "SqliteBackup.h"

#include "StopRequest.h"

#include <sqlite3.h>

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(db);
}

QString sqliteText(sqlite3 *db, int code)
{
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // sqlite3_errmsg may give null, so the code's generic text stands in.
    return QString::fromUtf8(text ? text : sqlite3_errstr(code));
}

int runSqliteBackup(sqlite3_backup *backup, int pagesPerStep, int patienceMs,
                    const std::function<void(int done, int total)> &progress)
{
    constexpr int pause = 20;
    int waited = 0;
    int rc = SQLITE_OK;
    for (;;) {
        // Broken off between steps: finishing an unfinished copy undoes what it wrote to the target.
        if (StopRequest::requested()) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (progress)
            progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                     sqlite3_backup_pagecount(backup));
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_OK)
            continue;
        // The waiting total is kept over the whole copy, not reset after a good step. With
        // patienceMs 100, five 20 ms sleeps happen (after 0, 20, 40, 60 and 80 ms), then BUSY or
        // LOCKED ends the loop.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < patienceMs) {
            sqlite3_sleep(pause);
            waited += pause;
            continue;
        }
        break;
    }
    // Returns the last step's code, not the code from finish.
    sqlite3_backup_finish(backup);
    return rc;
}
