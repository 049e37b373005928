#pragma once

#include <QString>
#include <QStringList>

class Database;

// The layout of a database written by an older version: none of the columns, tables, keys and
// indexes that the start-up upgrade adds, and the three dish columns it drops. `dishExtras` chooses
// which of those three the old dish table has.
void createOlderSchema(Database &db,
                       const QStringList &dishExtras
                       = {QStringLiteral("简介"), QStringLiteral("特价"), QStringLiteral("是否特价")});

// An operator as an older version stored one (administrator, no checkout right; password "x").
void addOlderOperator(Database &db, const QString &number, const QString &name);

// Drops every table (PostgreSQL: the whole public schema), for a test that rebuilds the older layout.
void dropAllTables(Database &db);
