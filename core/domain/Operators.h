#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The operators table: names for the login's picker, the rights columns, the first administrator.
namespace Operators {

// Rights in the order of the table's columns.
QStringList rightColumns();
QStringList names(Database &db);
int count(Database &db);
// The operator's whole row (rights included) by the name, which is unique; an empty record when
// there is none.
QSqlRecord row(Database &db, const QString &name);
// Whether the operator holds `right` (one of rightColumns()) as stored now: a command gated by a right
// asks when it runs, since another workstation may have taken it since the login. Throws DbError,
// and AppError for a name that is no right.
bool holdsRight(Database &db, const QString &name, const QString &right);

// Why a first administrator cannot be created with these values; empty when it can.
QString checkFirstAdministrator(const QString &name, const QString &password, const QString &repeated);
// Creates the first operator with every right; the password is stored as a hash only. Only while
// the table is empty, checked in the same transaction: false when another workstation created an
// operator first. Throws DbError.
bool createFirstAdministrator(Database &db, const QString &name, const QString &password);

// Replaces a password that older versions kept in the clear with its hash, once `password` matched
// it, unless the stored value is no longer `clearText`. Returns the hash stored, or nothing when the
// password had changed meanwhile. Throws DbError.
std::optional<QString> replaceClearPassword(Database &db, const QString &name, const QString &clearText,
                                            const QString &password);

} // namespace Operators
