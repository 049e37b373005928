#include "StockAlarm.h"

#include "Database.h"
#include "IniIo.h"
#include "SettingsKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace StockAlarm {

namespace {

// One condition for both users: the quantity compared exactly with the threshold's decimal value,
// never through a float.
QString below()
{
    return exactCompare(u"存货数量"_s, u"<"_s);
}

} // namespace

Money threshold(const TIniIo &ini)
{
    const QString text = ini.ReadString(Tavro::Section, Tavro::StoreNum).trimmed();
    if (const std::optional<Money> m = Money::parse(text)) {
        // Money rounds beyond four decimals, so "0.50001" would read as 0.5. Quantities are kept at
        // four decimals: one lies below the typed figure exactly when it lies below the least
        // ten-thousandth not below that figure.
        const qsizetype dot = text.indexOf(u'.');
        if (dot < 0 || text.size() - dot - 1 <= 4)
            return *m;
        const bool beyond = std::any_of(text.begin() + dot + 5, text.end(), [](QChar c) { return c != u'0'; });
        Money least = Money::parse(text.left(dot + 5)).value_or(*m); // cut toward zero
        if (beyond && !text.startsWith(u'-'))
            least += Money::fromUnits(1);
        return std::min(least, Money::fromUnits(Money::LimitUnits - 1));
    }
    if (Money::isDecimalText(text))
        return Money::fromUnits(text.startsWith(u'-') ? -Money::LimitUnits + 1 : Money::LimitUnits - 1);
    return Money::fromYuan(-1);
}

QString listStatement()
{
    return u"select * from 库存表 where "_s + below() + u" order by 存货数量, ID"_s;
}

QVariantList listValues(const Money &threshold)
{
    return {exactValue(threshold)};
}

bool any(Database &db, const Money &threshold)
{
    return db.scalar(u"select count(*) from 库存表 where "_s + below(), listValues(threshold)).toInt() > 0;
}

} // namespace StockAlarm
