#pragma once

#include "Database.h"

#include <QtTest>

// Runs `command` with its first statement failing, then its second, and so on until it completes.
// After every failure the data, as `snapshot()` reads it, must be exactly as before the command, and
// no transaction may be left open. Call QTest::currentTestFailed() afterwards in the test.
template <typename Command, typename Snapshot>
void failAtEveryStatement(Database &db, Command &&command, Snapshot &&snapshot, qint64 limit = 200)
{
    const auto before = snapshot();
    bool completed = false;
    for (qint64 n = 1; n < limit && !completed; ++n) {
        db.failAtStatement(n);
        try {
            command();
            completed = true;
        } catch (const DbError &) {
            db.failAtStatement(0);
            QCOMPARE(db.transactionDepth(), 0);
            QCOMPARE(snapshot(), before);
        }
        db.failAtStatement(0);
    }
    QVERIFY2(completed, "the command never completed");
}
