/*
 * Supplies the SQL that lists the checkout's stock usage rows in their different orders, and
 * deletes those rows either one at a time or over a range of sale dates. Each delete runs as one
 * command and commits whether or not a row matched; the return value gives the outcome.
 */
#include "StockConsumption.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace StockConsumption {

QString openStatement()
{
    return u"select * from 前台销售 order by 销售日期 desc, ID desc"_s;
}

QString refreshStatement()
{
    return u"select * from 前台销售 order by ID"_s;
}

QString searchOrder()
{
    return u"销售日期 desc, ID desc"_s;
}

bool deleteRow(Database &db, qint64 id)
{
    return runCommand(db, [&](Transaction &t) {
        const bool gone = db.write(u"delete from 前台销售 where ID = ?"_s, {id}) > 0;
        t.commit();
        return gone;
    });
}

int cleanUp(Database &db, const QDate &from, const QDate &to)
{
    return runCommand(db, [&](Transaction &t) {
        const int n = db.write(u"delete from 前台销售 where 销售日期 >= ? and 销售日期 <= ?"_s, {from, to});
        t.commit();
        return n;
    });
}

} // namespace StockConsumption
