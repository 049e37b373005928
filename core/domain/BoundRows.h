#pragma once

#include "Database.h"
#include "Money.h"

#include <QDate>
#include <QJsonArray>
#include <QString>
#include <QVariant>

#include <vector>

// Many rows bound as one value and read in SQL as a table, so that a command writes or reads all the
// lines of a bill in one statement: its number of statements, each a round trip to the server, stays
// the same however many lines there are. The text of the table expression depends only on the
// columns, never on the number of rows, so one prepared statement serves every bill.
//
//     BoundRows lines({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}});
//     lines.append({dishNo, quantity});
//     db.write(u"insert into 消费菜品 (消费单号, 菜品编号, 数量) select ?, l.no, l.q from "_s
//                  + lines.table(db, u"l"_s) + u" order by l.ord"_s,
//              {billNo, lines.bound()});
//
// The expression holds one "?", bound with bound(). Besides the named columns it has `ord`, the
// row's place from 0, to keep the order rows were appended in.
class BoundRows {
public:
    enum Type {
        Text, // QString; a null string travels as SQL NULL
        Integer, // 64-bit
        Real, // double
        Amount, // Money::toVariant() (its text), exact: numeric on the server, REAL on SQLite as a bound text is stored
        Date, // QDate
        Bool,
    };
    struct Column {
        QString name;
        Type type;
    };

    explicit BoundRows(std::vector<Column> columns);

    // One value per column, in the columns' order. Throws AppError on a wrong number of values.
    void append(const QVariantList &values);
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // "(select ... ) alias": the rows as a table on the connection's engine.
    QString table(const Database &db, const QString &alias) const;
    QString table(Engine engine, const QString &alias) const;
    // The one value the table expression binds.
    QVariant bound() const;

private:
    std::vector<Column> m_columns;
    QJsonArray m_rows;
};
