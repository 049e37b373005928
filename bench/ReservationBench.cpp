/*
 * Measures whether Reservations::markDue stays flat as old reservations pile up. figure builds a
 * database holding a given number of past reservations plus the same 30 reservations to come,
 * reopens it, and measure times batches of checks at noon on a fixed day. Any check that marks a
 * reservation throws. run compares the time per check on 100000 old rows against 100 with the Goal
 * ratio.
 */
#include "ReservationBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "Reservations.h"
#include "SchemaUpgrade.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QStringList>

#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace ReservationBench {

namespace {

// The check may cost this much more on a year of old rows than on a hundred.
constexpr double Goal = 2.0;
constexpr int ManyOld = 100000;
constexpr int FewOld = 100;
constexpr int Ticks = 200; // checks per measured run
// A fixed day, so the data and the check's clock agree whatever the real date.
const QDate Today(2026, 12, 16);

// `old` reservations of the past year, each seen due or cancelled, and the same reservations to
// come in every data set: later today and on the days ahead.
void buildData(Database &db, int old)
{
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    // Rows go in as multi-row inserts of 100 each, all inside one transaction.
    constexpr int Batch = 100;
    const QString row = u"(?, ?, ?, ?, ?, ?, ?)"_s;
    for (int start = 0; start < old; start += Batch) {
        const int n = std::min(Batch, old - start);
        QStringList rows;
        QVariantList values;
        for (int i = start; i < start + n; ++i) {
            rows << row;
            // Days spread over the 365 days before Today: i=0 is yesterday, i=364 is 365 days
            // back, and i=365 wraps to yesterday.
            const QDate day = Today.addDays(-1 - i % 365);
            // Each is booked two days ahead, at 11:00 to 20:59. Even rows are marked due and odd
            // rows cancelled, so each old row has exactly one flag.
            values << u"T%1"_s.arg(i % 40) << padded(i % 5000 + 1, 5) << day.addDays(-2) << day
                   << QTime(11 + i % 10, (i * 7) % 60).toString(u"hh:mm:ss"_s) << (i % 2 == 0) << (i % 2 == 1);
        }
        db.exec(u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) values "_s
                    + rows.join(u", "_s),
                values);
    }
    // Thirty reservations to come, five a day from Today on, all at 18:00 to 18:29, after the noon
    // check.
    for (int i = 0; i < 30; ++i)
        db.exec(u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
                u"values (?, ?, ?, ?, ?, ?, ?)"_s,
                {u"F%1"_s.arg(i), padded(i + 1, 5), Today, Today.addDays(i / 5), QTime(18, i).toString(u"hh:mm:ss"_s),
                 false, false});
    tx.commit();
    // Gives the planner statistics on the new rows before the measurement.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(u"analyze 预定台位"_s);
}

// The best of `runs` runs of `Ticks` checks that find nothing new, per check.
double measure(Database &db, int runs)
{
    const QDateTime now(Today, QTime(12, 0));
    double best = std::numeric_limits<double>::max();
    // Round 0 is a warm-up whose time is dropped, so runs+1 rounds are made.
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Ticks; ++i)
            if (Reservations::markDue(db, now, 1) != 0)
                throw std::runtime_error("a reservation became due in the benchmark");
        const double each = double(t.nsecsElapsed()) / 1e6 / Ticks;
        if (r > 0)
            best = std::min(best, each);
    }
    return best;
}

double figure(const QString &label, const ConnectionParams &given, const QString &home, const QString &file, int old,
              int runs)
{
    const ConnectionParams params = figureDatabase(label, given, home, file);
    Database db;
    db.open(params);
    buildData(db, old);
    db.close();
    // The measured connection is a new one, not the connection that built the data.
    db.open(params);
    return measure(db, runs);
}

} // namespace

bool run(const QString &label, const ConnectionParams &many, const ConnectionParams &few, const QString &home, int runs)
{
    const double manyMs = figure(label, many, home, u"reservations-many.db"_s, ManyOld, runs);
    const double fewMs = figure(label, few, home, u"reservations-few.db"_s, FewOld, runs);
    // For example, 0.3 ms on many rows against 0.2 ms on few gives 1.5, within Goal.
    const double ratio = manyMs / fewMs;
    out(u"reservation due check %1: %2 on %3 old reservations vs %4 on %5 = %6 (goal <= %7x) %8"_s.arg(label)
            .arg(ms(manyMs))
            .arg(ManyOld)
            .arg(ms(fewMs))
            .arg(FewOld)
            .arg(ratioText(ratio))
            .arg(Goal, 0, 'f', 0)
            .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
    return ratio <= Goal;
}

} // namespace ReservationBench
