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
