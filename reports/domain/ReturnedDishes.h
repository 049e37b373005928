#pragma once

#include "Prompter.h"
#include "SearchFilter.h"

#include <QDate>
#include <QString>

class Database;

// The log of dishes returned from open bills (退菜记录): its list, its search and the deletion of a row.
namespace ReturnedDishes {

inline const QString Table = QStringLiteral("退菜记录");

// The rows as the list and its search read them, 退菜时间 as "yyyy-MM-dd hh:mm:ss" text on both engines.
QString rowsSource();
// Every row, newest bill first (rows of one bill in the order they were written).
QString listStatement();
// The order of a search's result: oldest bill first.
QString searchOrder();
// The reasons offered by the search, in their text's order.
QString reasonsStatement();

struct Search {
    QString dish; // 菜品名称 contains
    QString bill; // 所属单号 contains
    QDate from; // 退菜时间 on these days, both included, only with both dates
    QDate to;
    QString reason; // 退菜原因 contains
};
// The conditions of the filled fields. 退菜时间 holds the moment of the return, so the days run from the
// first date's midnight up to (not including) the midnight after the second. Throws AppError for a
// text that cannot be searched for.
SearchFilter filter(const Search &search);

// Deletes one row as one command; false when it was already gone.
bool remove(Database &db, qint64 id);

Prompter::Message emptyDeleteMessage(); // "数据为空，没有可以删除的对象！"
Prompter::Message deleteQuestion(); // "您确信要删除次条记录吗？" Yes / No

} // namespace ReturnedDishes
