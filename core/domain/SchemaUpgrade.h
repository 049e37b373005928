#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Database;
class TBast;

// Brings a database to the layout this program knows and creates a new one whole.
namespace SchemaUpgrade {

// Version of the layout written by this program. A database that says it is newer is refused.
constexpr int CurrentVersion = 2;
extern const QString VersionTable; // "数据库版本"

enum class State {
    Empty, // no tables at all: a new database, to be created whole
    Ours, // holds the operator table: ours, of this or an older layout
    Newer, // ours, written by a newer program
    Foreign, // tables, but none of ours: never touched
};

State inspect(Database &db);
// What inspect() finds, with the tables and the stored version it read on the way, for run() to go
// on from without reading them again.
struct Inspection {
    State state = State::Empty;
    QStringList tables;
    int version = 0;
};
Inspection inspectFully(Database &db);
// Whether a database holding these tables may be changed at all: a new one, or one of ours.
bool mayChange(const QStringList &tables);

// Creates every table and records the version, in one transaction.
void createNew(Database &db);

struct Step {
    // AddNumberKey: a unique key on the number column `columns[0]`; rows that repeat a number are
    // first given the next free numbers of `width` digits.
    // MergeIntoKey: a unique key on `columns`; rows that repeat a key are first merged into the one
    // stored first (lowest ID, else first in the table), which receives the sums of `sums`.
    // DropRepeatsIntoKey: a unique key on `columns`; rows that repeat a key and agree in `same` are
    // copies of one row, and all but the one stored first are deleted. When rows of a key differ in
    // `same`, each may be a record of its own that deleting would lose: nothing is changed and the
    // key waits for a later start that finds them resolved.
    enum Kind { AddColumns, AddRight, CreateTable, DropColumns, AddNumberKey, MergeIntoKey, DropRepeatsIntoKey } kind;
    QString table;
    QStringList columns;
    int width = 0;
    QStringList sums = {};
    QStringList same = {};
};
// The steps in the order they run; each only adds what is missing.
const std::vector<Step> &steps();
// The unique keys of `table` that a step declares: rows of an older layout may repeat them.
std::vector<QStringList> keysDeclaredByUpgrade(const QString &table);
// The columns of `table` that a step drops: a database of an older layout may still hold them.
QStringList columnsDroppedByUpgrade(const QString &table);
// The statement that makes the version table.
QString createVersionTableSql();

struct Report {
    int columnsAdded = 0;
    int tablesCreated = 0;
    int columnsDropped = 0;
    int keysAdded = 0;
    int rowsRenumbered = 0;
    int rowsMerged = 0; // rows folded into another of the same key (and deleted)
    int keysDeferred = 0; // keys not declared, since rows of one key differ
    int indexesAdded = 0; // declared plain indexes the database lacked
};

// Runs every step, each in its own transaction; a failing statement throws DbError and ends the
// upgrade at that step (what earlier steps did stays). Tables of the layout that the database lacks
// are created first, and the declared plain indexes it lacks after the steps. Throws AppError for a Newer or Foreign
// database without changing it.
Report run(Database &db, TBast &bast);
// The same, going on from what inspectFully() found just before.
Report run(Database &db, TBast &bast, const Inspection &found);

} // namespace SchemaUpgrade
