#include "SchemaUpgrade.h"

#include "Bast.h"
#include "Database.h"
#include "Money.h"
#include "Schema.h"
#include "SchemaSql.h"
#include "Transaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace SchemaUpgrade {

const QString VersionTable = u"数据库版本"_s;

namespace {
const QString OperatorTable = u"管理员设置"_s;

int storedVersion(Database &db, const QStringList &tables)
{
    if (!tables.contains(VersionTable))
        return 0;
    return db.scalar(u"select max(版本) from "_s + VersionTable).toInt();
}

// Whether a unique index or constraint covers exactly `columns` of `table`.
bool hasUniqueKey(Database &db, const QString &table, const QStringList &columns)
{
    const QString marks = QStringList(columns.size(), u"?"_s).join(u", "_s);
    const bool sqlite = db.engine() == Engine::SQLite;
    // PostgreSQL keeps the names folded to lower case.
    QVariantList values{sqlite ? table : table.toLower(), int(columns.size())};
    for (const QString &c : columns)
        values << (sqlite ? c : c.toLower());
    values << int(columns.size());
    if (sqlite)
        return db.scalar(u"select count(*) from pragma_index_list(?) l where l.\"unique\" = 1 "
                         u"and (select count(*) from pragma_index_info(l.name)) = ? "
                         u"and (select count(*) from pragma_index_info(l.name) i where i.name in ("_s
                             + marks + u")) = ?"_s,
                         values)
                   .toInt()
            > 0;
    return db.scalar(u"select count(*) from pg_index x join pg_class t on t.oid = x.indrelid "
                     u"join pg_namespace n on n.oid = t.relnamespace "
                     u"where n.nspname = current_schema() and t.relname = ? and x.indisunique and x.indnatts = ? "
                     u"and (select count(*) from pg_attribute a where a.attrelid = t.oid and a.attnum = any(x.indkey) "
                     u"and a.attname in ("_s
                         + marks + u")) = ?"_s,
                     values)
               .toInt()
        > 0;
}

// The same, answered from a catalogue read before.
bool hasUniqueKey(const Database::IndexCatalogue &catalogue, const QString &table, const QStringList &columns)
{
    QStringList wanted;
    for (const QString &c : columns)
        wanted << c.toLower();
    wanted.sort();
    const QHash<QString, QStringList> indexes = catalogue.byTable.value(table.toLower());
    for (const QString &name : catalogue.unique.value(table.toLower())) {
        QStringList covered = indexes.value(name);
        covered.sort();
        if (covered == wanted)
            return true;
    }
    return false;
}

// Rows that repeat a key agree in it, so only their place in the table tells them apart.
QString placeColumn(Database &db)
{
    return db.engine() == Engine::SQLite ? u"rowid"_s : u"ctid"_s;
}

QString placeType(Database &db)
{
    return db.engine() == Engine::SQLite ? u"integer"_s : u"tid"_s;
}

// The place of the row stored first (lowest ID, else first in the table) of those `where` finds with `key`.
QString firstStored(Database &db, const QString &table, const QString &where, const QVariantList &key)
{
    const TableDef *def = schemaTable(table);
    const QString place = placeColumn(db);
    return db
        .rows(u"select "_s + place + u" from "_s + table + u" where "_s + where + u" order by "_s
                  + (def && def->column(u"ID"_s) ? u"ID"_s : place),
              key)
        .front()
        .value(0)
        .toString();
}

// Deletes the rows `where` finds with `key` but the one at `keep`; returns how many.
int deleteAllBut(Database &db, const QString &table, const QString &where, const QVariantList &key, const QString &keep)
{
    return db.write(u"delete from "_s + table + u" where "_s + where + u" and "_s + placeColumn(db)
                        + u" <> cast(? as "_s + placeType(db) + u')',
                    QVariantList(key) << keep);
}

// Folds every group of rows that repeat a key of `columns` into its first row, which receives the
// sums of `sums`, and declares the key. Rows with an empty (NULL) key part never clash and stay.
// Returns the rows folded away.
int mergeIntoKey(Database &db, const QString &table, const QStringList &columns, const QStringList &sums)
{
    const TableDef *def = schemaTable(table);
    QStringList notNull, sameKey, sumOf, sumSets;
    for (const QString &c : columns) {
        notNull << c + u" is not null"_s;
        sameKey << c + u" = ?"_s;
    }
    for (const QString &s : sums) {
        sumOf << u"sum("_s + s + u')';
        sumSets << s + u" = ?"_s;
    }
    const QString keyList = columns.join(u", "_s);
    const QString where = sameKey.join(u" and "_s);
    int merged = 0;
    const auto groups = db.rows(u"select "_s + keyList + u" from "_s + table + u" where "_s + notNull.join(u" and "_s)
                                + u" group by "_s + keyList + u" having count(*) > 1"_s);
    for (const QSqlRecord &group : groups) {
        QVariantList key;
        for (int i = 0; i < group.count(); ++i)
            key << group.value(i);
        const QString keep = firstStored(db, table, where, key);
        // Summed before the others go; an update moves a PostgreSQL row, so the kept row is written last.
        const QSqlRecord totals
            = db.rows(u"select "_s + sumOf.join(u", "_s) + u" from "_s + table + u" where "_s + where, key).front();
        QVariantList values;
        for (int i = 0; i < sums.size(); ++i) {
            const ColumnDef *c = def ? def->column(sums[i]) : nullptr;
            values << (c && c->kind == ColumnKind::Money ? Money::fromVariant(totals.value(i)).toVariant()
                                                         : QVariant(totals.value(i).toDouble()));
        }
        merged += deleteAllBut(db, table, where, key, keep);
        db.exec(u"update "_s + table + u" set "_s + sumSets.join(u", "_s) + u" where "_s + placeColumn(db)
                    + u" = cast(? as "_s + placeType(db) + u')',
                values << keep);
    }
    db.exec(u"CREATE UNIQUE INDEX ux_"_s + table + u"_key ON "_s + table + u" ("_s + keyList + u')');
    return merged;
}

// Deletes every row that repeats a key of `columns` and agrees with the first stored in `same`, and
// declares the key; nullopt, with nothing changed, when rows of one key differ in `same`. Returns
// the rows deleted.
std::optional<int> dropRepeatsIntoKey(Database &db, const QString &table, const QStringList &columns,
                                      const QStringList &same)
{
    const TableDef *def = schemaTable(table);
    QStringList notNull, sameKey, differ;
    for (const QString &c : columns) {
        notNull << c + u" is not null"_s;
        sameKey << c + u" = ?"_s;
    }
    for (const QString &c : same) {
        const ColumnDef *column = def ? def->column(c) : nullptr;
        const bool money = column && column->kind == ColumnKind::Money;
        differ << u"count(distinct "_s
                + (money ? u"coalesce(round("_s + c + u", 4), 0)"_s : u"coalesce(trim("_s + c + u"), '')"_s)
                + u") > 1"_s;
    }
    const QString keyList = columns.join(u", "_s);
    const QString repeated = u" from "_s + table + u" where "_s + notNull.join(u" and "_s) + u" group by "_s + keyList
        + u" having count(*) > 1"_s;
    if (!differ.isEmpty()
        && !db.rows(u"select "_s + keyList + repeated + u" and ("_s + differ.join(u" or "_s) + u')').empty())
        return std::nullopt;
    int dropped = 0;
    for (const QSqlRecord &group : db.rows(u"select "_s + keyList + repeated)) {
        QVariantList key;
        for (int i = 0; i < group.count(); ++i)
            key << group.value(i);
        const QString where = sameKey.join(u" and "_s);
        const QString keep = firstStored(db, table, where, key);
        dropped += deleteAllBut(db, table, where, key, keep);
    }
    db.exec(u"CREATE UNIQUE INDEX ux_"_s + table + u"_key ON "_s + table + u" ("_s + keyList + u')');
    return dropped;
}

// Gives every row that repeats a number of `column`, but the first one stored, the next free number,
// and declares the key. Returns the rows renumbered.
int addNumberKey(Database &db, const QString &table, const QString &column, int width)
{
    // Counted on from the greatest whole number stored; others ("A1") are passed over.
    static const QRegularExpression whole(u"^[0-9]+$"_s);
    QString last = u"0"_s;
    for (const QSqlRecord &r :
         db.rows(u"select "_s + column + u" from "_s + table + u" where "_s + column + u" is not null"_s)) {
        QString digits = r.value(column).toString().trimmed();
        if (!whole.match(digits).hasMatch())
            continue;
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove(0, 1);
        if (digits.size() > last.size() || (digits.size() == last.size() && digits > last))
            last = digits;
    }
    // Rows that repeat a number agree in it, so only their place in the table tells them apart.
    const bool sqlite = db.engine() == Engine::SQLite;
    const QString place = sqlite ? u"rowid"_s : u"ctid"_s;
    const QString placeType = sqlite ? u"integer"_s : u"tid"_s;
    const auto repeated = db.rows(u"select "_s + place + u" as place, "_s + column + u" from "_s + table + u" where "_s
                                  + column + u" in (select "_s + column + u" from "_s + table + u" group by "_s + column
                                  + u" having count(*) > 1) order by "_s + column + u", "_s + place);
    int renumbered = 0;
    QVariant previous;
    for (const QSqlRecord &row : repeated) {
        const QVariant number = row.value(column);
        if (number == previous) {
            last = paddedNext(last, width);
            db.exec(u"update "_s + table + u" set "_s + column + u" = ? where "_s + place + u" = cast(? as "_s
                        + placeType + u')',
                    {last, row.value(u"place"_s).toString()});
            ++renumbered;
        }
        previous = number;
    }
    db.exec(u"CREATE UNIQUE INDEX ux_"_s + table + u'_' + column + u" ON "_s + table + u" ("_s + column + u')');
    return renumbered;
}

// Runs one step in a transaction of its own. Another workstation may be upgrading the same database
// at the same time: when the step fails and a fresh look finds its work done, the other one did it,
// and that is no failure. `work` returns what it changed, counted only once it was committed.
int runStep(Database &db, const std::function<int()> &work, const std::function<bool()> &done)
{
    try {
        return runCommand(db, [&](Transaction &tx) {
            const int changed = work();
            tx.commit();
            return changed;
        });
    } catch (const DbError &) {
        bool finished = false;
        try {
            finished = done();
        } catch (const DbError &) {
        }
        if (!finished)
            throw;
        return 0;
    }
}

bool hasAll(Database &db, const QString &table, const QStringList &columns)
{
    const QStringList have = db.columnNames(table);
    return std::all_of(columns.begin(), columns.end(),
                       [&](const QString &c) { return have.contains(c, Qt::CaseInsensitive); });
}

bool hasNone(Database &db, const QString &table, const QStringList &columns)
{
    const QStringList have = db.columnNames(table);
    return std::none_of(columns.begin(), columns.end(),
                        [&](const QString &c) { return have.contains(c, Qt::CaseInsensitive); });
}

// The declared plain indexes of `t` that no index of the table covers, under whatever name: an index
// on the same columns in the same order serves the same searches.
std::vector<qsizetype> lackingIndexes(const TableDef &t, const QHash<QString, QStringList> &present)
{
    std::vector<qsizetype> out;
    for (qsizetype i = 0; i < qsizetype(t.indexes.size()); ++i) {
        QStringList columns;
        for (const QString &c : t.indexes[size_t(i)])
            columns << c.toLower();
        if (std::find(present.begin(), present.end(), columns) == present.end())
            out.push_back(i);
    }
    return out;
}

bool lacksAnyIndex(const QHash<QString, QHash<QString, QStringList>> &present)
{
    return std::any_of(schemaTables().begin(), schemaTables().end(),
                       [&](const TableDef &t) { return !lackingIndexes(t, present.value(t.name.toLower())).empty(); });
}

// Creates the declared plain indexes the database lacks, by the names a new database gives them.
// Returns how many.
int addMissingIndexes(Database &db)
{
    const auto present = db.indexesByTable();
    int added = 0;
    for (const TableDef &t : schemaTables()) {
        QHash<QString, QStringList> mine = present.value(t.name.toLower());
        // An older layout that numbered the table's indexes otherwise holds a name on other columns:
        // the name is ours and now means the declared index. What the old one covered, if still
        // declared, is created again under its own name below.
        for (bool dropped = true; dropped;) {
            dropped = false;
            for (const qsizetype i : lackingIndexes(t, mine)) {
                if (mine.remove(indexName(t, i).toLower())) {
                    db.exec(u"DROP INDEX "_s + indexName(t, i));
                    dropped = true;
                }
            }
        }
        for (const qsizetype i : lackingIndexes(t, mine)) {
            db.exec(createIndexSql(t, i));
            ++added;
        }
    }
    return added;
}

void writeVersion(Database &db, bool tableExists)
{
    if (!tableExists)
        db.exec(createVersionTableSql());
    db.exec(u"delete from "_s + VersionTable);
    db.exec(u"insert into "_s + VersionTable + u" (版本) values (?)"_s, {CurrentVersion});
}
} // namespace

namespace {
State inspect(Database &db, const QStringList &tables, int &version)
{
    version = 0;
    if (tables.isEmpty())
        return State::Empty;
    if (!tables.contains(OperatorTable))
        return State::Foreign;
    version = storedVersion(db, tables);
    return version > CurrentVersion ? State::Newer : State::Ours;
}
} // namespace

bool mayChange(const QStringList &tables)
{
    return tables.isEmpty() || tables.contains(OperatorTable, Qt::CaseInsensitive);
}

State inspect(Database &db)
{
    return inspectFully(db).state;
}

Inspection inspectFully(Database &db)
{
    Inspection found;
    if (std::optional<QStringList> atOpen = db.takeTablesReadAtOpen())
        found.tables = std::move(*atOpen);
    else
        found.tables = db.tableNames();
    found.state = inspect(db, found.tables, found.version);
    return found;
}

void createNew(Database &db)
{
    Transaction tx(db);
    for (const TableDef &t : schemaTables())
        for (const QString &statement : createTableSql(db.engine(), t))
            db.exec(statement);
    writeVersion(db, false);
    tx.commit();
}

const std::vector<Step> &steps()
{
    static const std::vector<Step> list{
        {Step::AddColumns, u"顾客信息"_s, {u"身份证号"_s}},
        {Step::AddColumns, u"顾客类型"_s, {u"启用"_s}},
        {Step::AddColumns, u"顾客类型"_s, {u"积分下限"_s}},
        {Step::AddColumns, u"顾客类型"_s, {u"积分上限"_s}},
        {Step::AddColumns, u"顾客信息"_s, {u"可用积分"_s}},
        {Step::AddColumns, u"顾客信息"_s, {u"已用积分"_s}},
        {Step::AddColumns, u"顾客信息"_s, {u"推荐人编号"_s}},
        {Step::AddColumns, u"顾客信息"_s, {u"推荐人姓名"_s}},
        {Step::AddColumns, u"顾客信息"_s, {u"推荐人性别"_s}},
        {Step::AddColumns, u"顾客信息"_s, {u"推荐人类型"_s}},
        {Step::CreateTable, u"积分记录"_s, {}},
        {Step::AddRight, OperatorTable, {u"开单数据删除"_s}},
        {Step::AddColumns, u"库存表"_s, {u"简码"_s}},
        {Step::AddColumns, u"前台销售"_s, {u"类型"_s}},
        {Step::AddColumns, u"菜品"_s, {u"不打折"_s}},
        {Step::AddRight, OperatorTable, {u"顾客管理"_s}},
        {Step::AddRight, OperatorTable, {u"顾客类型设置"_s}},
        {Step::AddRight, OperatorTable, {u"顾客积分设置"_s}},
        {Step::AddRight, OperatorTable, {u"顾客充值"_s}},
        {Step::CreateTable, u"套餐成分"_s, {}},
        {Step::DropColumns, u"菜品"_s, {u"简介"_s, u"特价"_s, u"是否特价"_s}},
        {Step::AddColumns, u"菜品"_s, {u"成本"_s}},
        {Step::AddColumns, u"菜品"_s, {u"套餐"_s}},
        {Step::AddColumns, u"消费单"_s, {u"备注"_s}},
        {Step::AddColumns, u"消费单"_s, {u"开单标识"_s}},
        {Step::AddNumberKey, OperatorTable, {u"编号"_s}, 4},
        {Step::MergeIntoKey,
         u"前台销售"_s,
         {u"销售日期"_s, u"货品名称"_s, u"所属区域"_s},
         0,
         {u"销售数量"_s, u"实收金额"_s}},
        {Step::MergeIntoKey, u"菜品销售排名"_s, {u"日期"_s, u"菜品编号"_s, u"所属区域"_s}, 0, {u"数量"_s}},
        // A bill put on credit twice by two workstations at once: one debt, unless the rows disagree.
        {Step::DropRepeatsIntoKey, u"挂帐信息"_s, {u"消费单号"_s}, 0, {}, {u"顾客编号"_s, u"挂帐金额"_s}},
    };
    return list;
}

std::vector<QStringList> keysDeclaredByUpgrade(const QString &table)
{
    std::vector<QStringList> keys;
    for (const Step &step : steps()) {
        if (step.table != table)
            continue;
        if (step.kind == Step::AddNumberKey)
            keys.push_back({step.columns.front()});
        else if (step.kind == Step::MergeIntoKey || step.kind == Step::DropRepeatsIntoKey)
            keys.push_back(step.columns);
    }
    return keys;
}

QStringList columnsDroppedByUpgrade(const QString &table)
{
    QStringList columns;
    for (const Step &step : steps())
        if (step.kind == Step::DropColumns && step.table == table)
            columns << step.columns;
    return columns;
}

QString createVersionTableSql()
{
    return u"CREATE TABLE "_s + VersionTable + u" (版本 integer NOT NULL)"_s;
}

Report run(Database &db, TBast &bast)
{
    return run(db, bast, inspectFully(db));
}

Report run(Database &db, TBast &bast, const Inspection &found)
{
    const QStringList &tables = found.tables;
    const int version = found.version;
    switch (found.state) {
    case State::Foreign:
        throw AppError(u"数据库中没有本系统的数据表，程序不会改动它。请检查数据库设置。"_s);
    case State::Newer:
        throw AppError(u"数据库由更新版本的程序建立，本程序无法使用。请升级程序。"_s);
    case State::Empty:
        createNew(db);
        return {};
    case State::Ours:
        break;
    }

    // One look at the catalogue tells which steps have work to do, so that an up-to-date database
    // costs a few statements however many rows it holds. A step with work re-checks inside its own
    // transaction, in case another workstation upgraded meanwhile.
    QStringList stepTables;
    for (const Step &step : steps())
        if (!stepTables.contains(step.table))
            stepTables << step.table;
    const QHash<QString, QStringList> present = db.columnsByTable(stepTables);
    auto hasTable = [&](const QString &t) { return tables.contains(t, Qt::CaseInsensitive); };
    auto lacksAny = [&](const QString &t, const QStringList &columns) {
        const QStringList have = present.value(t);
        for (const QString &c : columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                return true;
        return false;
    };
    auto hasAny = [&](const QString &t, const QStringList &columns) {
        const QStringList have = present.value(t);
        for (const QString &c : columns)
            if (have.contains(c, Qt::CaseInsensitive))
                return true;
        return false;
    };

    // Read once for the keys and the plain indexes; read again once a step may have changed them.
    std::optional<Database::IndexCatalogue> catalogue;
    auto indexes = [&]() -> const Database::IndexCatalogue & {
        if (!catalogue)
            catalogue = db.indexCatalogue();
        return *catalogue;
    };

    Report report;
    std::vector<const TableDef *> missing;
    for (const TableDef &t : schemaTables())
        if (!t.addedByUpgrade && !hasTable(t.name))
            missing.push_back(&t);
    if (!missing.empty()) {
        // Tables that a database of an older layout may lack entirely.
        catalogue.reset();
        report.tablesCreated += runStep(
            db,
            [&] {
                int created = 0;
                for (const TableDef *t : missing) {
                    if (db.hasTable(t->name))
                        continue;
                    for (const QString &statement : createTableSql(db.engine(), *t))
                        db.exec(statement);
                    ++created;
                }
                return created;
            },
            [&] {
                const QStringList now = db.tableNames();
                return std::all_of(missing.begin(), missing.end(),
                                   [&](const TableDef *t) { return now.contains(t->name, Qt::CaseInsensitive); });
            });
    }

    for (const Step &step : steps()) {
        switch (step.kind) {
        case Step::AddColumns:
            if (lacksAny(step.table, step.columns)) {
                catalogue.reset();
                report.columnsAdded += runStep(
                    db, [&] { return bast.AddMissingColumns(step.table, step.columns); },
                    [&] { return hasAll(db, step.table, step.columns); });
            }
            break;
        case Step::CreateTable:
            if (!hasTable(step.table)) {
                catalogue.reset();
                report.tablesCreated += runStep(
                    db, [&] { return bast.CreateTableIfMissing(step.table) ? 1 : 0; },
                    [&] { return db.hasTable(step.table); });
            }
            break;
        case Step::DropColumns:
            if (hasAny(step.table, step.columns)) {
                catalogue.reset();
                report.columnsDropped += runStep(
                    db, [&] { return bast.DropColumnsIfPresent(step.table, step.columns); },
                    [&] { return hasNone(db, step.table, step.columns); });
            }
            break;
        case Step::AddNumberKey:
        case Step::MergeIntoKey:
        case Step::DropRepeatsIntoKey: {
            const bool numbers = step.kind == Step::AddNumberKey;
            if (hasUniqueKey(indexes(), step.table, step.columns))
                break;
            catalogue.reset();
            try {
                bool deferred = false;
                const std::optional<int> changed = runCommand(db, [&](Transaction &tx) -> std::optional<int> {
                    deferred = false;
                    if (hasUniqueKey(db, step.table, step.columns))
                        return std::nullopt; // another workstation added it meanwhile
                    std::optional<int> n;
                    if (step.kind == Step::DropRepeatsIntoKey)
                        n = dropRepeatsIntoKey(db, step.table, step.columns, step.same);
                    else
                        n = numbers ? addNumberKey(db, step.table, step.columns.front(), step.width)
                                    : mergeIntoKey(db, step.table, step.columns, step.sums);
                    deferred = !n;
                    tx.commit();
                    return n;
                });
                if (deferred)
                    ++report.keysDeferred;
                if (changed) {
                    ++report.keysAdded;
                    (numbers ? report.rowsRenumbered : report.rowsMerged) += *changed;
                }
            } catch (const DbError &e) {
                // Another workstation declared the key at the same moment; or a repeat it stored
                // meanwhile defeats the key: the start goes on, and a later one adds it.
                bool keyed = false;
                try {
                    keyed = hasUniqueKey(db, step.table, step.columns);
                } catch (const DbError &) {
                }
                if (!keyed && !isUniqueViolation(e))
                    throw;
            }
            break;
        }
        case Step::AddRight: {
            const QString &right = step.columns.front();
            if (lacksAny(step.table, step.columns)) {
                // The new column starts false for everyone; the operators who exist now receive the right.
                catalogue.reset();
                report.columnsAdded += runStep(
                    db,
                    [&] {
                        if (bast.AddMissingColumns(step.table, step.columns) == 0)
                            return 0;
                        db.exec(u"update "_s + step.table + u" set "_s + right + u"="_s + bast.SqlTrue());
                        return 1;
                    },
                    [&] { return hasAll(db, step.table, step.columns); });
            }
            // No right is ever left without a value: the login relies on it.
            db.exec(u"update "_s + step.table + u" set "_s + right + u"="_s + bast.SqlTrue() + u" where "_s + right
                    + u" is Null"_s);
            break;
        }
        }
    }

    // Plain indexes come last: they may be on columns the steps added. One look at the catalogue
    // tells whether any is missing.
    if (lacksAnyIndex(indexes().byTable))
        report.indexesAdded += runStep(
            db, [&] { return addMissingIndexes(db); }, [&] { return !lacksAnyIndex(db.indexesByTable()); });

    if (version != CurrentVersion) {
        runStep(
            db,
            [&] {
                writeVersion(db, db.hasTable(VersionTable));
                return 0;
            },
            [&] { return storedVersion(db, db.tableNames()) == CurrentVersion; });
    }
    return report;
}

} // namespace SchemaUpgrade
