#pragma once

#include "CheckoutModel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class Database;
class TIniIo;

// What the checkout window opens with for one table: the bill's header and a totals model filled
// with the bill's lines, the table's minimum consumption at the time of opening and the settings
// the totals need. Only reads. Throws DbError.
struct CheckoutBill {
    QString tableName;
    QString area; // 台位信息.位置, for the postings after payment
    int ruleId = 0; // 台位信息.id, 0 when none or unreadable
    QString billNo; // 消费单.单号 of the table
    QString token; // 消费单.开单标识: tells this bill from a later one with the same number
    QDate businessDate; // 营业日期, the bill's own day
    QString orderTime; // 点菜时间
    QString waiter; // 开单服务员
    int guests = 0; // 人数
    CheckoutModel model;

    // A table whose bill has no lines, or that is gone, opens with no lines. A line whose dish is no
    // longer on the menu is listed and charged under its dish number.
    // `voucherCategories`: the voucher rights as the caller keeps them; read here when none are given.
    static CheckoutBill load(Database &db, const TIniIo &ini, const QString &tableName, const QTime &now,
                             const QStringList *voucherCategories = nullptr);
    // The big categories whose dishes vouchers may pay for (代金券权限.获准类型), as stored.
    static QStringList voucherCategories(Database &db);
};
