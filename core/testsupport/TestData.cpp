/*
 * Seeds rows for the database tests through Database::exec with bound values. It also flattens
 * tables and query results into string lists that a test compares before and after an action.
 */
#include "TestData.h"

#include "Database.h"
#include "Money.h"
#include "Operators.h"

#include <QProcess>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace TestData {

QStringList tableSnapshot(Database &db, const QStringList &tables)
{
    QStringList out;
    for (const QString &t : tables) {
        QStringList rows;
        for (const QSqlRecord &r : db.rows(u"select * from "_s + t)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.fieldName(i) + u'=' + (r.isNull(i) ? u"<null>"_s : r.value(i).toString());
            rows << cells.join(u'|');
        }
        // Sorted so that the comparison does not depend on the order in which the server returns
        // rows.
        rows.sort();
        out << t << rows;
    }
    return out;
}

QStringList querySnapshot(Database &db, const QStringList &statements)
{
    QStringList out;
    for (const QString &sql : statements) {
        QSqlQuery q = db.exec(sql);
        // Rows stay in the order the query returns them. "--" follows even an empty result, so
        // each statement's place in the list stays visible.
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(u'|');
        }
        out << u"--"_s;
    }
    return out;
}

QString sheetXml(const QString &path)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s});
    // Waits up to ten seconds; only standard output is read, so unzip's own messages never reach
    // the result.
    unzip.waitForFinished(10000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

void addCategories(Database &db, const QStringList &big, const QStringList &small)
{
    for (const QString &c : big)
        db.exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    for (const QString &c : small)
        db.exec(u"insert into 菜品小类 (小类) values (?)"_s, {c});
}

void addDishes(Database &db, const std::initializer_list<Dish> &dishes)
{
    // Each price goes through Money::fromDouble before it is bound.
    for (const Dish &d : dishes)
        db.exec(
            u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, ?, ?, ?, ?, ?)"_s,
            {d.number, d.name, d.code, Money::fromDouble(d.price).value().toVariant(), d.unit, d.big, d.small});
}

qint64 addStock(Database &db, const QString &goods, const QString &unit, const QString &cost, const QString &code)
{
    // The quantity is 10 and the total value is `cost` itself; the new row's ID comes back from
    // RETURNING.
    return db
        .scalar(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 简码) "
                u"values (?, ?, ?, ?, ?, ?, ?, ?) returning ID"_s,
                {goods, u"原料"_s, u"一号库"_s, unit, 10, cost, cost, code})
        .toLongLong();
}

QSqlRecord rightsWithout(const QStringList &denied)
{
    QSqlRecord rights;
    for (const QString &right : Operators::rightColumns()) {
        QSqlField f(right, QMetaType(QMetaType::Bool));
        // One Bool field per right column, in the order rightColumns gives, true unless the right
        // is denied.
        f.setValue(!denied.contains(right));
        rights.append(f);
    }
    return rights;
}

} // namespace TestData
