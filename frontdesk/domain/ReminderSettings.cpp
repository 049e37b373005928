/*
 * Reads and saves the front desk's reminder settings. Stock and birthday go through
 * saveSwitchAndValue, which checks the entry before any write and returns a refusal that names the
 * field to fix. Reservation and upgrade are written without checks. Each value key is written
 * before its switch key.
 */
#include "ReminderSettings.h"

#include "IniIo.h"
#include "SettingsKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Prearrange = Settings::Prearrange;

namespace {

ReminderSettings::Refusal refusal(ReminderSettings::Field field, const QString &text)
{
    // The refusal carries a warning with the 提示 title and the field the user must correct.
    return {Prompter::Message::warning(text, u"提示"_s), field, true};
}

// A start-up reminder's switch and, while it is on, its whole-number value; nothing is written
// unless the value passes.
std::optional<ReminderSettings::Refusal> saveSwitchAndValue(TIniIo &ini, const QString &switchKey, bool on,
                                                            const QString &valueKey, const QString &entry,
                                                            ReminderSettings::Field field, const QString &emptyText,
                                                            const QString &notWholeText)
{
    if (on) {
        // An empty entry gets its own message: "  " gives emptyText, while "1.5" gives
        // notWholeText.
        if (entry.trimmed().isEmpty())
            return refusal(field, emptyText);
        const std::optional<int> n = ReminderSettings::wholeNumber(entry);
        if (!n)
            return refusal(field, notWholeText);
        // The value before its switch: a write that fails between them leaves the switch as it was.
        ini.WriteInteger(Tavro::Section, valueKey, *n);
    }
    // Switched off, only the switch is written, and the stored value stays as it was.
    ini.WriteBool(Tavro::Section, switchKey, on);
    return std::nullopt;
}

} // namespace

ReminderSettings ReminderSettings::read(const TIniIo &ini)
{
    ReminderSettings s;
    // Reservation keys come from the PREARRANGE section, the rest from TAVRO.
    s.reservationOn = ini.ReadBool(Prearrange::Section, Prearrange::Awake);
    s.graceIndex = ini.ReadInteger(Prearrange::Section, Prearrange::Time);
    s.stockOn = ini.ReadBool(Tavro::Section, Tavro::Store);
    s.stockCount = ini.ReadInteger(Tavro::Section, Tavro::StoreNum);
    s.birthdayOn = ini.ReadBool(Tavro::Section, Tavro::BirthWarn);
    s.daysAhead = ini.ReadInteger(Tavro::Section, Tavro::WarnDate);
    s.upgradeOn = ini.ReadBool(Tavro::Section, Tavro::UpType);
    return s;
}

void ReminderSettings::saveReservation(TIniIo &ini, bool on, int graceIndex)
{
    // The value before its switch, as for the start-up reminders.
    ini.WriteInteger(Prearrange::Section, Prearrange::Time, on ? graceIndex : 0);
    ini.WriteBool(Prearrange::Section, Prearrange::Awake, on);
}

std::optional<ReminderSettings::Refusal> ReminderSettings::saveStock(TIniIo &ini, bool on, const QString &count)
{
    return saveSwitchAndValue(ini, Tavro::Store, on, Tavro::StoreNum, count, Field::StockCount,
                              u"请您填写库存预警数量！"_s, u"库存预警数量必须是不小于0的整数！"_s);
}

std::optional<ReminderSettings::Refusal> ReminderSettings::saveBirthday(TIniIo &ini, bool on, const QString &days)
{
    return saveSwitchAndValue(ini, Tavro::BirthWarn, on, Tavro::WarnDate, days, Field::DaysAhead,
                              u"请您填写提前提醒的天数！"_s, u"提前提醒的天数必须是不小于0的整数！"_s);
}

void ReminderSettings::saveUpgrade(TIniIo &ini, bool on)
{
    ini.WriteBool(Tavro::Section, Tavro::UpType, on);
}

std::optional<int> ReminderSettings::wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    // Digits only: no sign, point or exponent, so "1.5", "-1" and "1e3" are all refused.
    if (t.isEmpty() || !std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // Digits alone can still overflow an int: "99999999999" passes the digit check, but toInt
    // fails, so nothing is returned.
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}
