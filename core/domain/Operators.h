#pragma once

#include <QString>
#include <QStringList>

class Database;
class TBast;

// The operators table: names for the login's picker, the rights columns, the first administrator.
namespace Operators {

// Rights in the order of the table's columns.
QStringList rightColumns();
QStringList names(Database &db);
int count(Database &db);

// Why a first administrator cannot be created with these values; empty when it can.
QString checkFirstAdministrator(const QString &name, const QString &password, const QString &repeated);
// Creates the first operator with every right; the password is stored as a hash only. One
// transaction; throws DbError.
void createFirstAdministrator(Database &db, TBast &bast, const QString &name, const QString &password);

} // namespace Operators
