#pragma once

#include <QDate>
#include <QString>

class Database;

// What the checkout took out of stock (前台销售): one row per day, stock item and area.
namespace StockConsumption {

inline const QString Table = QStringLiteral("前台销售");
// The list as it opens and after a delete: newest day first.
QString openStatement();
// " 刷新 ": in the order the rows were posted.
QString refreshStatement();
// The order of a search.
QString searchOrder();

// Deletes one row by its ID, as one command; false when another workstation removed it first.
bool deleteRow(Database &db, qint64 id);
// Deletes every row of the days from `from` to `to`, both included, as one command; the rows deleted.
int cleanUp(Database &db, const QDate &from, const QDate &to);

} // namespace StockConsumption
