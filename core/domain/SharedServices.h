#pragma once

#include <QString>
#include <QTime>
#include <QVariantList>

#include <optional>

class Database;
class TIniIo;

// A condition to append to a statement, with the values it binds.
struct SqlCondition {
    QString text;
    QVariantList values;
    bool isEmpty() const { return text.isEmpty(); }
};

// Small services that windows of every part of the system share.
namespace SharedServices {

// " and <column> between ? and ?" on a time-of-day column (text hh:mm:ss), when enabled and both
// times are given; otherwise empty.
SqlCondition timeWindowCondition(const std::optional<QTime> &from, const std::optional<QTime> &to,
                                 const QString &column, bool enabled);

// Blanks that centre a text on a receipt line: 32 columns on 58 mm paper (POS.JPOS), else 42.
QString centerPad(const QString &text, const TIniIo &ini);
QString centerPad(const QString &text, int lineWidth);

// Whether a dish may be discounted: a dish not in the dish table may; otherwise unless it is marked
// not discountable.
bool isDiscountable(Database &db, const QString &dishName);

} // namespace SharedServices
