/*
 * Reads the drawer's port from the settings, writes a fixed byte sequence to it through
 * Devices::write, and shows a warning through the prompter when either step fails. open() chains
 * the three for callers that may block.
 */
#include "CashDrawer.h"

#include "Errors.h"
#include "IniIo.h"
#include "Prompter.h"
#include "SettingsKeys.h"

using namespace Qt::StringLiterals;
namespace Pos = Settings::Pos;

const QString CashDrawer::FailureCaption = u"警告"_s;
const QString CashDrawer::FailureText = u"没有找到钱箱，或者POS机电源没有打开，请您检查设备！"_s;

QByteArray CashDrawer::pulseBytes()
{
    static const char bytes[]
        = {'\x1B', '\x40', '\x0D', '\x0A', '\x1B', '\x70', '\x00', '\x3C', '\xFF', '\x0D', '\x0A'};
    return QByteArray(bytes, sizeof bytes);
}

std::optional<QString> CashDrawer::configuredPort(const TIniIo &ini)
{
    try {
        // An unreadable settings file throws IniError and yields an empty optional; any text read,
        // even one naming no port, is returned for pulse() to try.
        return ini.ReadString(Pos::Section, Pos::Port).trimmed();
    } catch (const IniError &) {
        // No port to pulse: the caller tells the drawer was not found.
        return std::nullopt;
    }
}

Devices::Result CashDrawer::pulse(const QString &port, std::chrono::milliseconds timeout)
{
    return Devices::write(port, pulseBytes(), timeout);
}

void CashDrawer::reportFailure(Prompter &prompter)
{
    prompter.warning(FailureCaption, FailureText);
}

bool CashDrawer::open(const TIniIo &ini, Prompter &prompter)
{
    const std::optional<QString> port = configuredPort(ini);
    if (port && pulse(*port).ok())
        return true;
    reportFailure(prompter);
    return false;
}
