#pragma once

#include "Database.h"

#include <QDate>
#include <QString>

// What the reservation tests share.
namespace ReservationTestSupport {

// A reservation of `table` for `customer`, taken on `takenOn`, stored as the reservation window
// stores one; its ID.
inline qint64 addReservation(Database &db, const QDate &takenOn, const QString &table, const QString &customer,
                             const QDate &date, const QString &time, bool due, bool cancelled)
{
    db.exec(
        QStringLiteral("insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
                       "values (?, ?, ?, ?, ?, ?, ?)"),
        {table, customer, takenOn, date, time, due, cancelled});
    return db.scalar(QStringLiteral("select max(ID) from 预定台位")).toLongLong();
}

} // namespace ReservationTestSupport
