#pragma once

#include <QString>

class TIniIo;

// The workstation's identity (TAVRO.COMPUTERNAME), fixed at each login, and the name the main window
// shows for it, which keys this workstation's printers.
namespace Workstation {

// This computer's name, at most 15 characters as the old network names were.
QString localComputerName();

// Writes the identity for the installation kind and role: "stand-alone" on the embedded database,
// "服务器" for the server role, this computer's name for a client still marked "0"; anything else
// stays. Comparisons are exact, as the settings' writer leaves the values.
void updateIdentity(TIniIo &ini, const QString &localName);

// The stored identity (TAVRO.COMPUTERNAME), trimmed: the one way every reader takes it, so that the
// shift a login opens, the one a handover closes and the drawer's rows all name the same workstation.
QString name(const TIniIo &ini);

// "单机版" on the embedded database, else the stored identity.
QString shownName(const TIniIo &ini);

} // namespace Workstation
