#include "Shifts.h"

#include "Bast.h"
#include "Clock.h"
#include "Database.h"
#include "IniIo.h"
#include "Transaction.h"
#include "SettingsKeys.h"

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace Shifts {

namespace {
Money readMoney(const TIniIo &ini, const QString &key)
{
    const double v = ini.ReadFloat(Tavro::Section, key);
    return v < 0 ? Money() : Money::fromDouble(v);
}
} // namespace

void ShiftRefresh(Context &c, Money &startCash)
{
    const bool reckoning = c.ini.ReadBool(Tavro::Section, Tavro::Reckoning);
    const bool fixedAmount = c.ini.ReadBool(Tavro::Section, Tavro::Auto);
    const QString workstation = c.ini.ReadString(Tavro::Section, Tavro::ComputerName);
    Money initial;
    bool resetRemain = false;
    Money cash = readMoney(c.ini, Tavro::Cash);
    if (reckoning) {
        if (fixedAmount)
            startCash = cash;
        initial = startCash;
        startCash = Money();
        resetRemain = true;
    } else {
        initial = readMoney(c.ini, Tavro::Remain);
    }
    const QDateTime now = c.clock.now();
    const QString number = runCommand(c.db, [&](Transaction &tx) {
        const QString next = c.bast.NextNumber(u"交班表"_s, u"编号"_s, 4);
        c.db.write(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, "
                  u"是否交班, 是否结款) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {next, c.operatorName.trimmed(), workstation, now.date(), now.time().toString(u"hh:mm:ss"_s),
                   initial.toVariant(), false, false});
        tx.commit();
        return next;
    });
    c.ini.WriteString(Tavro::Section, Tavro::BianHao, number);
    if (resetRemain)
        c.ini.WriteFloat(Tavro::Section, Tavro::Remain, cash.toDouble());
}

bool runLoginSteps(Context &c, Money &startCash, const std::function<StartCash()> &askStartCash)
{
    if (!c.ini.ReadBool(Tavro::Section, Tavro::Auto) && c.ini.ReadBool(Tavro::Section, Tavro::Reckoning)) {
        if (askStartCash() == StartCash::Quit)
            return false;
    }
    // A shift left open without a handover (and the one the start-cash dialog just opened) goes.
    c.db.write(u"delete from 交班表 where 是否交班 = "_s + c.bast.SqlFalse() + u" and 客户机编号 = ?"_s,
              {c.ini.ReadString(Tavro::Section, Tavro::ComputerName).trimmed()});
    ShiftRefresh(c, startCash);
    c.ini.WriteBool(Tavro::Section, Tavro::Shift, false);
    c.ini.WriteBool(Tavro::Section, Tavro::Reckoning, false);
    return true;
}

void confirmStartCash(Context &c, Money &startCash, Money amount)
{
    startCash = amount;
    c.ini.WriteFloat(Tavro::Section, Tavro::Cash, amount.toDouble());
    ShiftRefresh(c, startCash);
    c.ini.WriteBool(Tavro::Section, Tavro::Shift, false);
    c.ini.WriteBool(Tavro::Section, Tavro::Reckoning, false);
}

} // namespace Shifts
