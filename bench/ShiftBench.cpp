/*
 * Times how quickly the handover figures of a workstation's open shift are read through
 * Shifts::openShift, against a minimal client running its own two statements, on a data set of a
 * thousand shifts and on one of ten. For each set, buildData writes fresh rows, the connection is
 * reopened, and measure runs batches of Calls reads per round, ours then bare, keeping the best
 * per-read time after a warm-up round. It also checks that both reads agree. run turns the full
 * set's times into a ratio checked against Goal, and the full and few sets' times into a flatness
 * ratio, and returns false when either misses.
 */
#include "ShiftBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "Money.h"
#include "SchemaUpgrade.h"
#include "Shifts.h"
#include "Transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QStringList>

#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace ShiftBench {

namespace {

// The most the shift's read may take as a multiple of the bare read on the full set; above it run
// prints MISSED and returns false.
constexpr double Goal = 1.5;
// full/few within these counts as flat, as for the other figures by rows
constexpr double FlatLow = 0.8, FlatHigh = 1.25;
// Also sets the spacing of shift days in buildData, whatever the set, so the few set's shifts fall
// in the year's first days.
constexpr int ManyShifts = 1000;
constexpr int FewShifts = 10;
constexpr int BillsPerShift = 100; // a thousand shifts hold a year of a busy restaurant's bills
constexpr int Calls = 50; // figures read per measured run: one read is well under a millisecond
const QString Workstation = u"FRONT1"_s;
const QDate FirstDay(2026, 1, 1);

// `shifts` shifts of this workstation, every one handed over but the last, and another workstation's
// open shift; each shift holds the same number of paid bills.
void buildData(Database &db, int shifts)
{
    // A new schema, then every shift and bill row in one transaction committed once, so a failed
    // build leaves nothing half written.
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    // Runs one past `shifts`: the extra row is FRONT2's open shift, so the workstation's lookup
    // has to pass over another workstation's open shift. With shifts = 10, rows 1 to 9 are handed
    // over, 10 is FRONT1's open shift and 11 is FRONT2's.
    for (int s = 1; s <= shifts + 1; ++s) {
        const bool other = s == shifts + 1;
        // Both open shifts carry a withdrawal of 120 and have their handed-over and settled flags
        // false.
        const bool open = s >= shifts;
        // Example: with ManyShifts = 1000, shift 1000 lands on day 999 * 365 / 1000 = 364; in the
        // few set, shift 11 lands on day 10 * 365 / 1000 = 3.
        const QDate day = FirstDay.addDays((s - 1) * 365 / ManyShifts);
        db.exec(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, 提款金额, "
                u"是否交班, 是否结款) "
                u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {padded(s, 4), u"收银员%1"_s.arg(s % 3 + 1), other ? u"FRONT2"_s : Workstation, day,
                 s % 2 ? u"09:00:00"_s : u"15:00:00"_s, Money::fromYuan(500).toVariant(),
                 Money::fromYuan(open ? 120 : s % 7 * 10).toVariant(), !open, !open});
        QStringList rows;
        QVariantList values;
        for (int b = 0; b < BillsPerShift; ++b) {
            rows << u"(?, ?, '12:00:00', ?, '13:00:00', ?, ?, ?, ?, ?)"_s;
            // Example: s = 1, b = 0 gives 80 + 7 % 400 = 87. The paid amount is amount − b % 5, so
            // it falls short of the due amount on four bills in five.
            const double amount = 80 + (s * 7 + b * 13) % 400;
            values << u"B%1%2"_s.arg(padded(s, 4), padded(b, 3)) << day << u"A%1"_s.arg(b % 40 + 1)
                   << u"收银员%1"_s.arg(s % 3 + 1) << padded(s, 4) << amount << amount << amount - b % 5;
        }
        db.exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 结帐时间, 收银员, 当班编号, 应付金额, "
                u"折后金额, 实付金额) "
                u"values "_s
                    + rows.join(u", "_s),
                values);
    }
    tx.commit();
    // A server in use has its statistics.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(u"analyze"_s);
}

struct Read {
    Money balance;
    int bills = 0;
};

// Throws when no open shift is found, so a broken data set stops the figure instead of timing an
// empty read.
Read ours(Database &db)
{
    const std::optional<Shifts::Figures> f = Shifts::openShift(db, Workstation);
    if (!f)
        throw std::runtime_error("the workstation has no open shift");
    return {f->balance(), f->bills};
}

// The shift row and the sums over its bills, as a minimal client would read them.
Read bare(BareStatements &b)
{
    // In the built data FRONT1 has exactly one open shift, so limit 1 takes it. The numbers are
    // all padded to one length, so the length-then-text order is their numeric order.
    QSqlQuery &row = b.run(u"select 编号, 当班时间, 当班时钱箱初始金额, 提款金额 from 交班表 where 客户机编号 = ? "
                           u"and 是否交班 = ? order by length(编号), 编号 limit 1"_s,
                           {Workstation, false});
    if (!row.next())
        throw std::runtime_error("the bare read found no open shift");
    const QString number = row.value(0).toString();
    const Money start = Money::fromVariant(row.value(2));
    const Money withdrawn = Money::fromVariant(row.value(3));
    QSqlQuery &sums
        = b.run(u"select coalesce(sum(实付金额), 0), count(单号) from 消费单 where 当班编号 = ?"_s, {number});
    if (!sums.next())
        throw std::runtime_error("the bare sums returned no row");
    // Balance = start amount + paid takings − withdrawals. For the open shift that is 500 + the
    // sum of its bills' 实付金额 − 120.
    Read r{start + Money::fromVariant(sums.value(0)) - withdrawn, sums.value(1).toInt()};
    b.finish();
    return r;
}

struct Timing {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    qint64 statements = 0;
    Read read;
};

// The best of `runs` runs of `Calls` reads each, ours and bare interleaved, per read.
Timing measure(const QString &label, const ConnectionParams &given, const QString &home, const QString &file,
               int shifts, int runs)
{
    const ConnectionParams params = figureDatabase(label, given, home, file);
    Database db;
    db.open(params);
    buildData(db, shifts);
    // Closed and opened again, so the timed reads run on a new connection and not the one that
    // wrote the rows.
    db.close();
    db.open(params);
    BareStatements b(db.connection());
    Timing t;
    Read bareRead;
    // runs + 1 rounds: round 0 only warms both reads up and is never kept.
    for (int r = 0; r <= runs; ++r) {
        const qint64 before = db.statementCount();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Calls; ++i)
            t.read = ours(db);
        const double oursRun = double(clock.nsecsElapsed()) / 1e6 / Calls;
        // Statements per read, by integer division over the Calls reads of this round.
        t.statements = (db.statementCount() - before) / Calls;
        clock.restart();
        for (int i = 0; i < Calls; ++i)
            bareRead = bare(b);
        const double bareRun = double(clock.nsecsElapsed()) / 1e6 / Calls;
        if (r == 0)
            continue; // both warm up
        t.ours = std::min(t.ours, oursRun);
        t.bare = std::min(t.bare, bareRun);
    }
    // Both reads must see all BillsPerShift bills and the same balance to the unit; otherwise the
    // two times would measure different work.
    if (t.read.bills != BillsPerShift || bareRead.bills != t.read.bills
        || bareRead.balance.units() != t.read.balance.units())
        throw std::runtime_error("the shift's figures and their bare sums differ");
    return t;
}

} // namespace

bool run(const QString &label, const ConnectionParams &many, const ConnectionParams &few, const QString &home, int runs)
{
    const Timing full = measure(label, many, home, u"shifts-many.db"_s, ManyShifts, runs);
    const Timing small = measure(label, few, home, u"shifts-few.db"_s, FewShifts, runs);
    // Example: 0.30 ms against a bare 0.25 ms gives 1.2, within Goal, so OK.
    const double ratio = full.ours / full.bare;
    const bool met = ratio <= Goal;
    out(u"shift handover figures %1 (%2 bills in %3 shifts): %4 vs bare %5 = %6 (goal <= %7x) %8"_s.arg(label)
            .arg(ManyShifts * BillsPerShift)
            .arg(ManyShifts)
            .arg(ms(full.ours), ms(full.bare), ratioText(ratio))
            .arg(Goal, 0, 'g')
            .arg(met ? u"OK"_s : u"MISSED"_s));
    out(u"  %1 statements in Shifts::openShift(), 2 bare"_s.arg(full.statements));
    // Example: 0.30 ms on a thousand shifts against 0.27 ms on ten gives 1.11, inside 0.8 to 1.25,
    // so the read counts as flat.
    const double rows = full.ours / small.ours;
    const bool flat = rows >= FlatLow && rows <= FlatHigh;
    out(u"shift handover figures by shifts %1: %2 with %3 shifts vs %4 with %5 = %6 (goal ~1x, flat) %7"_s.arg(label)
            .arg(ms(full.ours))
            .arg(ManyShifts)
            .arg(ms(small.ours))
            .arg(FewShifts)
            .arg(ratioText(rows), flat ? u"OK"_s : u"MISSED"_s));
    return met && flat;
}

} // namespace ShiftBench
