#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The database's tables, declared once. Both engines' DDL and the start-up upgrade are made from
// this description, so a column is defined in exactly one place.

enum class ColumnKind {
    Text, // free text; `length` is the editors' limit (0: none), not enforced by the engine
    Memo, // long text
    Integer, // whole number
    Number, // floating point (rates, factors, stock quantities)
    Money, // exact amount, four decimals
    Boolean, // flag
    Date, // calendar date, yyyy-MM-dd
    DateTime, // date and time of day, yyyy-MM-dd hh:mm:ss
    AutoKey, // number filled by the database, never reused
};

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int length = 0; // Text: characters the editors accept (0: unlimited)
    bool notNull = false; // Text/Date: NOT NULL. Numeric kinds and Boolean are always NOT NULL DEFAULT 0
    bool nullable = false; // numeric kinds/Boolean only: keep NULL allowed and no default
    QString defaultValue; // SQL literal for a default other than the kind's own (rarely needed)
    bool addedByUpgrade = false; // absent from databases of older versions; an upgrade step adds it
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey; // empty: none (AutoKey columns are their table's key)
    std::vector<QStringList> uniques; // unique column sets (duplicate messages of the editors rely on them)
    std::vector<QStringList> indexes; // plain indexes for the columns searched by
    bool addedByUpgrade = false; // the whole table is created by an upgrade step

    const ColumnDef *column(const QString &columnName) const;
};

// Every table of the system, in a stable order.
const std::vector<TableDef> &schemaTables();
const TableDef *schemaTable(const QString &tableName);
