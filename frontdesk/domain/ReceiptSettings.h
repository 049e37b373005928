#pragma once

#include "Tickets.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class TIniIo;

// Where receipts print: this workstation's receipt printers, the test print of the receipt printer
// settings, and the title and closing lines of every receipt.
namespace ReceiptSettings {

// This workstation's receipt printers, by list position. A row keeps the printer's name beside its
// position, so receipts still find it when the system's printer list changes.
QList<Tickets::PrinterRow> receiptPrinters(Database &db, const QString &workstation);
// Replaces this workstation's receipt printers; one transaction. Ticket printers stay.
void replaceReceiptPrinters(Database &db, const QString &workstation, const QList<Tickets::PrinterChoice> &printers);

// The test print's lines for 58 mm paper (or 76 mm when `wide`).
QStringList testPrintLines(Tickets::Output output, bool wide);
// Writes the port test print, each line ended by CR LF; PortNotReady, with its text, when the port cannot take it.
Tickets::SendResult printPortTest(const QString &port, bool wide);

struct Texts {
    QString title;
    QString end1;
    QString end2;

    // A key never saved gives its built-in text.
    static Texts read(const TIniIo &ini);
    void write(TIniIo &ini) const;
};

inline constexpr auto DefaultTitle = u"欢迎光临";
inline constexpr auto DefaultEnd1 = u"谢谢惠顾，欢迎再次光临！";
inline constexpr auto DefaultEnd2 = u"Lunet餐饮管理专家";

} // namespace ReceiptSettings
