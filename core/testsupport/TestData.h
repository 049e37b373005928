#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>

class Database;

// Seed rows and before/after pictures of tables, for the database tests.
namespace TestData {

// Every row of each table as "column=value|..." (NULL as "<null>"), each table's name followed by its
// rows sorted: equal when nothing was written.
QStringList tableSnapshot(Database &db, const QStringList &tables);
// The rows of each statement as "value|...", each statement's rows followed by "--".
QStringList querySnapshot(Database &db, const QStringList &statements);

// The first sheet of an .xlsx file, as XML (empty when the file is no workbook).
QString sheetXml(const QString &path);

struct Dish {
    QString number, name, code;
    double price;
    QString unit, big, small;
};
// Adds the dish categories and dishes as rows, past the editors.
void addCategories(Database &db, const QStringList &big, const QStringList &small);
void addDishes(Database &db, const std::initializer_list<Dish> &dishes);

// A goods row in store 一号库 (type 原料, 10 in stock at `cost`, worth `cost`); its ID.
qint64 addStock(Database &db, const QString &goods, const QString &unit, const QString &cost,
                const QString &code = QString());

// An operator's rights as the operators table holds them: every right granted but the denied ones.
QSqlRecord rightsWithout(const QStringList &denied = {});

} // namespace TestData
