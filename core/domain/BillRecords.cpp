#include "BillRecords.h"

#include "Database.h"

using namespace Qt::StringLiterals;

namespace BillRecords {

void deleteWholeBill(Database &db, const QString &billNo)
{
    db.write(u"delete from 消费单 where 单号 = ?"_s, {billNo});
    db.write(u"delete from 消费菜品 where 消费单号 = ?"_s, {billNo});
    db.write(u"delete from 消费菜品明细 where 消费单号 = ?"_s, {billNo});
    db.write(u"delete from 退菜记录 where 所属单号 = ?"_s, {billNo});
    // The day's next bill may get this number again; stale scratch rows would then belong to it.
    db.write(u"delete from 加菜退菜零时表 where 单号 = ?"_s, {billNo});
}

} // namespace BillRecords
