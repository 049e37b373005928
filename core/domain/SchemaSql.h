#pragma once

#include "Database.h"
#include "Schema.h"

#include <QStringList>

// The DDL of the schema description for one engine.
QString columnTypeSql(Engine engine, const ColumnDef &column);
// CREATE TABLE followed by its unique constraints and indexes.
QStringList createTableSql(Engine engine, const TableDef &table);
