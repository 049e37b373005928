#pragma once

#include <QString>
#include <QVariantList>

// When a dining table may not lose its name. Bills and reservations refer to a table by its name
// (消费单.台位编号, 预定台位.台位编号) and a table to its area by the area's name (台位信息.位置), and
// nothing carries a name along. So a table that an open bill or a live reservation names keeps its
// name and its row, and its area keeps its name and its row too.
namespace TableUse {

// SQL condition that holds for the 台位信息 row written as `row` (a table name or alias) while it is
// occupied or reserved, or while a reservation that is not cancelled names it. Needs values() bound
// in its place.
QString condition(const QString &row);
QVariantList values();

} // namespace TableUse
