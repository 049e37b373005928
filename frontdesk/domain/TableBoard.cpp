/*
 * Reads the table board's data (areas, tables, a bill's dish lines and order time) and maps a
 * table's state to its icon index and its enabled popup items. Every query passes its values as
 * bound parameters through Database. The state constants are the TableStates texts, so comparisons
 * match what 台位信息.状态 holds. occupiedTime chains occupiedSince and occupiedTimeText, and a bill
 * without a readable order time yields empty text.
 */
#include "TableBoard.h"

#include "CommonTexts.h"

#include "Database.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace TableBoard {

const QString AllTables = u"所有台位"_s;
const QString Free = TableStates::Free;
const QString Occupied = TableStates::Occupied;
const QString Reserved = TableStates::Reserved;

// The state is compared exactly as given, without trimming, so any other spelling or padding
// yields -1.
int stateIcon(const QString &state)
{
    if (state == Free)
        return 0;
    if (state == Occupied)
        return 1;
    if (state == Reserved)
        return 2;
    return -1;
}

QStringList areas(Database &db)
{
    QStringList list;
    QSqlQuery q = db.exec(u"select 区域名 from 台位区域设置 order by ID"_s);
    while (q.next())
        list << q.value(u"区域名"_s).toString();
    return list;
}

// Each filter appends its placeholder and its value together, so the ? marks and the values line
// up. For example, area "A" with an empty state gives " where 位置 = ?" with values [A].
std::vector<Table> tables(Database &db, const QString &area, const QString &state)
{
    QString sql = u"select 名称, 状态, 位置, 单号 from 台位信息"_s;
    QStringList conditions;
    QVariantList values;
    const QString a = area.trimmed();
    // The area is trimmed before the AllTables test, so a padded "所有台位" still means every area.
    // The state is used as given.
    if (!a.isEmpty() && a != AllTables) {
        conditions << u"位置 = ?"_s;
        values << a;
    }
    if (!state.isEmpty()) {
        conditions << u"状态 = ?"_s;
        values << state;
    }
    if (!conditions.isEmpty())
        sql += u" where "_s + conditions.join(u" and "_s);
    sql += u" order by 编号"_s;
    std::vector<Table> out;
    QSqlQuery q = db.exec(sql, values);
    // The columns found by name once: a record asked of the driver for every row costs more than the row.
    const QSqlRecord layout = q.record();
    const int nameAt = layout.indexOf(u"名称"_s), stateAt = layout.indexOf(u"状态"_s),
              placeAt = layout.indexOf(u"位置"_s), billAt = layout.indexOf(u"单号"_s);
    while (q.next())
        out.push_back({q.value(nameAt).toString().trimmed(), q.value(stateAt).toString(), q.value(placeAt).toString(),
                       q.value(billAt).toString()});
    return out;
}

// Exact match on 名称 against the name as passed; with several matching rows only the first is used.
std::optional<Table> tableByName(Database &db, const QString &name)
{
    const auto rows = db.rows(u"select 名称, 状态, 位置, 单号 from 台位信息 where 名称 = ?"_s, {name});
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    return Table{r.value(u"名称"_s).toString().trimmed(), r.value(u"状态"_s).toString(), r.value(u"位置"_s).toString(),
                 r.value(u"单号"_s).toString()};
}

// The inner join leaves out lines whose dish number has no 菜品 row. Ordering is by 大类 only, so
// lines within one category come in the database's order.
std::vector<DishLine> dishLines(Database &db, const QString &billNo)
{
    std::vector<DishLine> out;
    // Kept prepared: the board reads the selected bill again at every rebuild.
    for (const QSqlRecord &r :
         db.rows(u"select 菜品.大类, 菜品.菜品全名, 消费菜品明细.数量, 消费菜品明细.价格 from 消费菜品明细, 菜品 "
                 u"where 菜品.菜品编号 = 消费菜品明细.菜品编号 and 消费菜品明细.消费单号 = ? order by 菜品.大类"_s,
                 {billNo}))
        out.push_back({r.value(u"大类"_s).toString(), r.value(u"菜品全名"_s).toString(), r.value(u"数量"_s).toDouble(),
                       Money::fromVariant(r.value(u"价格"_s))});
    return out;
}

QString occupiedTimeText(const QDateTime &start, const QDateTime &now)
{
    // llabs makes the text the same whichever time is earlier. Example: 7509 s gives 2 hours
    // (7200), then 309 s, which is 5 minutes and 9 seconds: " 2小时5分9秒". Hours are not wrapped at
    // 24.
    const qint64 ms = std::llabs(start.msecsTo(now));
    const qint64 seconds = ms / 1000;
    return u" "_s + QString::number(seconds / 3600) + u"小时"_s + QString::number((seconds % 3600) / 60) + u"分"_s
        + QString::number(seconds % 60) + u"秒"_s;
}

std::optional<QDateTime> occupiedSince(Database &db, const QString &billNo)
{
    const auto rows = db.rows(u"select 营业日期, 点菜时间 from 消费单 where 单号 = ?"_s, {billNo});
    if (rows.empty())
        return std::nullopt;
    const QDate day = rows.front().value(u"营业日期"_s).toDate();
    // 点菜时间 is text and must read as hh:mm:ss after trimming, so a value without seconds fails and
    // yields nothing.
    const QTime time = QTime::fromString(rows.front().value(u"点菜时间"_s).toString().trimmed(), u"hh:mm:ss"_s);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

QString occupiedTime(Database &db, const QString &billNo, const QDateTime &now)
{
    const std::optional<QDateTime> since = occupiedSince(db, billNo);
    return since ? occupiedTimeText(*since, now) : QString();
}

// No state, meaning no table selected, or an unrecognised state leaves every item disabled.
PopupItems popupItemsFor(const std::optional<QString> &state)
{
    PopupItems p;
    if (!state)
        return p;
    if (*state == Free) {
        p.open = p.reserve = true;
    } else if (*state == Occupied) {
        p.addReturn = p.pay = p.cancelBill = p.change = true;
    } else if (*state == Reserved) {
        p.change = p.seat = p.cancelReservation = true;
    }
    return p;
}

} // namespace TableBoard
