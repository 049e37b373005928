/*
 * Answers the two start-up reminder tests. The first asks whether some stored birthday's month and
 * day match today plus daysAhead, ignoring the year. The second asks whether the stock alarm lists
 * any row at its configured threshold.
 */
#include "Reminders.h"

#include "Database.h"
#include "StockAlarm.h"

using namespace Qt::StringLiterals;

namespace Reminders {

bool hasBirthdayDue(Database &db, const QDate &today, int daysAhead)
{
    const QDate target = today.addDays(daysAhead);
    QSqlQuery q = db.exec(u"select 生日 from 顾客信息 where 生日 is not null"_s);
    while (q.next()) {
        const QDate birthday = q.value(u"生日"_s).toDate();
        if (birthday.isValid() && birthday.month() == target.month() && birthday.day() == target.day())
            return true;
    }
    return false;
}

bool hasLowStock(Database &db, const TIniIo &ini)
{
    return StockAlarm::any(db, StockAlarm::threshold(ini));
}

} // namespace Reminders
