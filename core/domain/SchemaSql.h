#pragma once

#include "Database.h"
#include "Schema.h"

#include <QStringList>

// The DDL of the schema description for one engine.
QString columnTypeSql(Engine engine, const ColumnDef &column);
// CREATE TABLE followed by its unique constraints and indexes.
QStringList createTableSql(Engine engine, const TableDef &table);
// The name and statement of the table's plain index `i` (from 0): an upgraded database gets the
// same names as a new one.
QString indexName(const TableDef &table, qsizetype i);
QString createIndexSql(const TableDef &table, qsizetype i);

// One of our tables as a restore builds it for a backup's rows: only the columns the backup holds,
// in its order, each with our own definition; a column this layout no longer has (an upgrade step
// drops it) is plain text. What a later layout added is left to the upgrade, and so are the keys it
// declares (`upgradeKeys`), which older rows may repeat.
struct RestoredTableSql {
    QString create;
    // Run once the rows are in: the keys (SQLite declares them in `create`) and the plain indexes.
    QStringList afterRows;
    // The upgrade's keys, tried after the rows: where the rows repeat one, the upgrade merges them first.
    // SQLite declares them in `create` when `upgradeKeysInline`, else leaves them out.
    QStringList upgradeKeysAfterRows;
};
RestoredTableSql restoredTableSql(Engine engine, const TableDef &table, const QStringList &columns,
                                  const std::vector<QStringList> &upgradeKeys, bool upgradeKeysInline);
