#pragma once

#include <QString>

// Section and key names of the settings file, exactly as stored: both programs and files written by
// earlier versions share them, so the texts must never change.
namespace Settings {

namespace Tavro {
inline const QString Section = QStringLiteral("TAVRO");
// Database kind: "ACCESS" or "MSSQL".
inline const QString DataObject = QStringLiteral("DATAOBJECT");
// Database host, port or socket folder.
inline const QString Server = QStringLiteral("SERVER");
// Copy of the server the wizard wrote; nothing reads it.
inline const QString Ip = QStringLiteral("IP");
inline const QString Uid = QStringLiteral("UID");
// Database password, stored protected.
inline const QString Pwd = QStringLiteral("PWD");
// Log in to the database as the system user.
inline const QString IsNt = QStringLiteral("ISNT");
// Password of the stand-alone database.
inline const QString DbPassword = QStringLiteral("DBPASSWORD");
inline const QString IsFirstRun = QStringLiteral("ISFIRSTRUN");
// Workstation role: "SINGLE", "SVER" or "CLIENT".
inline const QString Port = QStringLiteral("PORT");
// Workstation name kept with shifts and bills.
inline const QString ComputerName = QStringLiteral("COMPUTERNAME");
// TCP port of the relay between workstations.
inline const QString PeerPort = QStringLiteral("PEERPORT");
// Display format of amounts.
inline const QString Virtual = QStringLiteral("VIRTUAL");
// Display format of quantities.
inline const QString PointCount = QStringLiteral("POINT_COUNT");
// Card reader in use.
inline const QString OpenCard = QStringLiteral("OPENCARD");
// Font size of receipts on a system printer.
inline const QString Size = QStringLiteral("SIZE");
// Shifts are kept.
inline const QString OpenShift = QStringLiteral("OPENSHIFT");
// The shift is handed over, so the program may end.
inline const QString Shift = QStringLiteral("SHIFT");
// The shift is settled; the next one asks for start cash.
inline const QString Reckoning = QStringLiteral("RECKONING");
// Every shift starts with the fixed amount in CASH.
inline const QString Auto = QStringLiteral("AUTO");
// Start cash of a shift.
inline const QString Cash = QStringLiteral("CASH");
// Cash left in the drawer by the last shift.
inline const QString Remain = QStringLiteral("REMAIN");
// Number of the current shift.
inline const QString BianHao = QStringLiteral("BIANHAO");
// Order tickets go to the port in POS/PORT1, not to printers.
inline const QString XPrintKind = QStringLiteral("XPRINTKIND");
// Page length of order tickets in lines.
inline const QString LCount = QStringLiteral("LCOUNT");
// Remind of customers' birthdays.
inline const QString BirthWarn = QStringLiteral("BIRTHWARN");
// Days ahead for the birthday reminder.
inline const QString WarnDate = QStringLiteral("WARNDATE");
// Remind of low stock.
inline const QString Store = QStringLiteral("STORE");
// Stock level below which the reminder shows.
inline const QString StoreNum = QStringLiteral("STORENUM");
// Check customers due for a higher type.
inline const QString UpType = QStringLiteral("UPTYPE");
// Sales deduct stock by recipe.
inline const QString AutoDec = QStringLiteral("AUTODEC");
// Checkout offers a service charge.
inline const QString ServerF = QStringLiteral("SERVER_F");
// The service charge is the fixed amount S_VALUE, else S_VALUE percent of the full price.
inline const QString SFlag = QStringLiteral("S_FLAG");
inline const QString SValue = QStringLiteral("S_VALUE");
// Largest amount checkout may round off a bill, in yuan; 0 switches rounding-off off.
inline const QString Blotout = QStringLiteral("BLOTOUT");
// Receipts go to the port in POS/PORT, not to printers.
inline const QString MPrintKind = QStringLiteral("MPRINTKIND");
// The folder of the last backup from the menu, proposed by the next one.
inline const QString BackupDir = QStringLiteral("BACKUPDIR");
// The pg_dump program to run, when not the one found on PATH or in the versioned folders.
inline const QString PgDump = QStringLiteral("PGDUMP");
// The pg_restore program to run, likewise.
inline const QString PgRestore = QStringLiteral("PGRESTORE");
// Seconds within which a silent link to the server is noticed, on both sides (default 15).
inline const QString LinkTimeout = QStringLiteral("LINKTIMEOUT");
// Seconds a statement waits for a row another workstation holds before the command tries again (default 5).
inline const QString LockWait = QStringLiteral("LOCKWAIT");
} // namespace Tavro

namespace Pos {
inline const QString Section = QStringLiteral("POS");
// Receipt printer and cash drawer port.
inline const QString Port = QStringLiteral("PORT");
// Open the cash drawer after payments.
inline const QString CashBox = QStringLiteral("CASHBOX");
// Receipt paper width: "58" or "76".
inline const QString JPos = QStringLiteral("JPOS");
// Order ticket port.
inline const QString Port1 = QStringLiteral("PORT1");
// Order ticket paper width: "58" or "76".
inline const QString XPos = QStringLiteral("XPOS");
// A blank line after each dish on order tickets.
inline const QString LineFlag = QStringLiteral("LINEFLAG");
// Lines fed after an order ticket on the port.
inline const QString LineControl = QStringLiteral("LINECONTROL");
// Subtotals per big category on receipts.
inline const QString SubTotal = QStringLiteral("SUBTOTAL");
// The title line and the two closing lines of every receipt.
inline const QString PrintTitle = QStringLiteral("PRINTTITLE");
inline const QString PrintEnd1 = QStringLiteral("PRINTEND1");
inline const QString PrintEnd2 = QStringLiteral("PRINTEND2");
} // namespace Pos

namespace Info {
// The restaurant's own details.
inline const QString Section = QStringLiteral("INFO");
inline const QString Name = QStringLiteral("NAME");
inline const QString Boss = QStringLiteral("BOSS");
inline const QString Tel = QStringLiteral("TEL");
inline const QString Mail = QStringLiteral("MAIL");
// Address.
inline const QString Add = QStringLiteral("ADD");
// Date of establishment.
inline const QString Bt = QStringLiteral("BT");
inline const QString Memo = QStringLiteral("MEMO");
} // namespace Info

namespace Skin {
inline const QString Section = QStringLiteral("SKIN");
// A skin is in use.
inline const QString Flag = QStringLiteral("FLAG");
// Which of the built-in skins.
inline const QString Kind = QStringLiteral("KIND");
} // namespace Skin

namespace SetCard {
inline const QString Section = QStringLiteral("SETCARD");
// Serial port number of the card reader.
inline const QString ComPost = QStringLiteral("COMPOST");
} // namespace SetCard

namespace Grade {
// The points rule: every BRIM yuan spent earn STANDARD points; 0 in either switches it off.
inline const QString Section = QStringLiteral("GRADE");
inline const QString Brim = QStringLiteral("BRIM");
inline const QString Standard = QStringLiteral("STANDARD");
} // namespace Grade

namespace Prearrange {
inline const QString Section = QStringLiteral("PREARRANGE");
// The reservation due test runs.
inline const QString Awake = QStringLiteral("AWAKE");
// Grace after the reserved time, as the index 0 to 5 of the reminder settings' choices.
inline const QString Time = QStringLiteral("TIME");
} // namespace Prearrange

namespace SpendMemo {
// The expense descriptions the cashiers pick from, one key per phrase in list order.
inline const QString Section = QStringLiteral("SPENDMEMO");
} // namespace SpendMemo

} // namespace Settings
