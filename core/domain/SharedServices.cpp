/*
 * Helpers that the windows share. timeWindowCondition builds an SQL fragment plus its bound
 * values. centerPad turns a text's width into the blanks that centre it on a receipt line, with
 * the line width taken from the settings. isDiscountable reads a dish's flag from the database.
 */
#include "SharedServices.h"

#include "Database.h"
#include "Gbk.h"
#include "IniIo.h"
#include "SettingsKeys.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
namespace Pos = Settings::Pos;

namespace SharedServices {

SqlCondition timeWindowCondition(const std::optional<QTime> &from, const std::optional<QTime> &to,
                                 const QString &column, bool enabled)
{
    // The column name is pasted into the statement text, so only letters, digits, underscores and
    // dots pass. Any other name gives the empty condition.
    static const QRegularExpression identifier(u"^[\\p{L}\\p{N}_.]+$"_s);
    if (!enabled || !from || !to || !from->isValid() || !to->isValid() || !identifier.match(column).hasMatch())
        return {};
    // Times of day are stored as zero-padded hh:mm:ss text, so text order is time order.
    return {u" and "_s + column + u" between ? and ?"_s, {from->toString(u"hh:mm:ss"_s), to->toString(u"hh:mm:ss"_s)}};
}

QString centerPad(const QString &text, int lineWidth)
{
    // Example: on a 32-wide line, text 10 wide gives (32-10)/2 = 11 blanks. Text wider than the
    // line gives a negative count and no blanks.
    const int blanks = (lineWidth - Gbk::byteWidth(text)) / 2;
    return blanks > 0 ? QString(blanks, u' ') : QString();
}

QString centerPad(const QString &text, const TIniIo &ini)
{
    return centerPad(text, ini.ReadString(Pos::Section, Pos::JPos).trimmed() == u"58"_s ? 32 : 42);
}

bool isDiscountable(Database &db, const QString &dishName)
{
    const QVariant flag = db.scalar(u"select 不打折 from 菜品 where 菜品全名 = ?"_s, {dishName.trimmed()});
    // An invalid result counts as discountable. A valid flag is inverted: a set flag means no
    // discount.
    if (!flag.isValid())
        return true;
    return !flag.toBool();
}

} // namespace SharedServices
